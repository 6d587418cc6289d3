// Fuzzes the exam-file reader: any input must scan or be refused with one
// of the file errors, and every question and testlet a scan found must build
// or be refused the same way, never crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ExamFileFuzzing.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

using namespace zel;

namespace {

void BuildAll(TZELReader& AReader, const TQuestionContainerRef& AContainer) {
    // A case-study exam keeps its questions under its sets.
    for (int q = 0; q < 64; ++q) {
        const TQuestionRef* question = AContainer.GetQuestionRef(q);
        if (!question)
            break;
        try {
            AReader.GetQuestion(question->StreamPos());
        } catch (const EZELException&) {
        }
    }
}

// Read as from disk, in one pass, the file must scan as from memory.
const char* StreamedEnding(const QByteArray& AFile) {
    fuzz::TOutsideStream outside(AFile);
    TZELReader reader(&outside);
    return fuzz::Ending([&] { return reader.Scan(); });
}

void ScanOnce(const QByteArray& AFile, bool AWithTargets) {
    TMemoryStream stream(AFile);
    TZELReader reader(&stream);
    TRVStyle screen = MakeStyleMain();
    TRVStyle print = MakeStyleMain();
    TRichDocument description;
    if (AWithTargets) {
        reader.Style = &screen;
        reader.PrintStyle = &print;
        reader.DescriptionControlLink = &description;
    }
    bool scanned = false;
    const char* ending = fuzz::Ending([&] { return scanned = reader.Scan(); });
    if (!AWithTargets && std::strcmp(ending, StreamedEnding(AFile)) != 0)
        std::abort();
    if (!scanned)
        return;
    reader.TotalQuestionCount();
    reader.GetQuestionCountForSelectedSections({-1, 0, 1, 2});
    for (int e = 0; e < reader.ExamCount(); ++e) {
        reader.GetExamRef(e)->GetExamTitle();
        BuildAll(reader, *reader.GetExamRef(e));
        const TCaseStudyExamRef* caseStudy = reader.GetCaseStudyExamRef(e);
        for (int s = 0; caseStudy && s < caseStudy->QuestionSetCount() && s < 16; ++s) {
            BuildAll(reader, *caseStudy->GetQuestionSetRef(s));
            try {
                reader.GetTestlet(e, s);
            } catch (const EZELException&) {
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArray input(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    ScanOnce(input, false);
    const QByteArray repaired = fuzz::WithGoodTrailer(input);
    if (repaired != input) {
        ScanOnce(repaired, false);
        ScanOnce(repaired, true);
    }
    return 0;
}
