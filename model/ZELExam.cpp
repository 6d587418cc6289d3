/*
 * Defines exam and case-study exam objects: a factory keyed by an exam type byte, captions and
 * delete prompts, clipboard format names, writing in three codec generations, and print preview.
 * An exam writes a head of type byte and title before its container body. A case-study exam holds
 * question sets as children. To read each set it builds the set from a type byte and binds it to
 * the tree before reading its body, sharing the exam's version and codec only during that read.
 * Section edits, clipboard section data and question counts are passed down to each set in child
 * order.
 */
#include "model/ZELExam.h"

#include <QScopeGuard>

#include "model/ExamEncryption.h"
#include "model/RichTextRoutines.h"
#include "model/ZELClipboardFormats.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"

namespace zel {

namespace {

std::unique_ptr<TZELExam> NewExam() { return std::make_unique<TZELExam>(); }
std::unique_ptr<TZELExam> NewCaseStudyExam() { return std::make_unique<TZELCaseStudyExam>(); }

}  // namespace

// etStandard and etCaseStudyBased each map to a factory. Any other byte throws EZELUnknownExamType
// before anything is built.
TExamClass GetExamClass(quint8 AExamType) {
    switch (AExamType) {
    case etStandard: return &NewExam;
    case etCaseStudyBased: return &NewCaseStudyExam;
    default: throw EZELUnknownExamType();
    }
}

// ---- TZELExam ----

QString TZELExam::Caption() const { return LocalizedText(QStringLiteral("EXAM")); }
QString TZELExam::PromptForDelete() const { return LocalizedText(QStringLiteral("DELETE_EXAM_PROMPT")); }
QString TZELExam::TitleForDelete() const { return LocalizedText(QStringLiteral("DELETE_EXAM_TITLE")); }
QString TZELExam::ClipboardFormat() const { return ClipboardFormatExam; }

// Head shared by all three write formats: the type byte, then the title in the given codec's
// string form.
void TZELExam::WriteHead(TStream& ADest, const TZELCodec& ACodec) const {
    WriteStreamByte(ExamType(), ADest);
    ACodec.WriteString(ExamTitle, ADest);
}

void TZELExam::WriteToStream(TStream& ADest) {
    WriteHead(ADest, ZEL2Codec());
    TZELQuestionContainer::WriteToStream(ADest);
}

void TZELExam::WriteToStreamZEL30Format(TStream& ADest) {
    WriteHead(ADest, ZEL30Codec());
    TZELQuestionContainer::WriteToStreamZEL30Format(ADest);
}

void TZELExam::WriteToStreamZEL40Format(int ARealIndex, TStream& ADest) {
    // The ZEL40 codec is made for CurrentFileVersion.
    WriteHead(ADest, ZEL40Codec(CurrentFileVersion));
    TZELQuestionContainer::WriteToStreamZEL40Format(ARealIndex, ADest);
}

void TZELExam::GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) {
    AddPreviewHeadingOnNewPage(ARichView, ExamTitle);
    AddPreviewEmptyLine(ARichView);
    TZELQuestionContainer::GetPrintPreview(ARichView, APrintOptions);
}

// ---- TZELCaseStudyExam ----

QString TZELCaseStudyExam::ClipboardFormat() const { return ClipboardFormatCaseStudyExam; }

// Adds up each set's own total. Children for which GetQuestionSet gives null add nothing.
int TZELCaseStudyExam::GetTotalQuestionCount() {
    int total = 0;
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELQuestionSet* set = GetQuestionSet(i))
            total += set->GetTotalQuestionCount();
    return total;
}

// Version and codec are set before AddItem and before reading, so the set reads in the exam's
// generation. After AddItem the node owns the set. Callers clear FileCodecLink once the read is
// over.
TZELQuestionSet* TZELCaseStudyExam::ReadSet(TStream& ASource) {
    const quint8 type = ReadStreamByte(ASource);
    std::unique_ptr<TZELQuestionSet> owned = GetQuestionSetClass(type)();
    TZELQuestionSet* set = owned.get();
    set->FormatVersion = FormatVersion;
    set->FileCodecLink = FileCodecLink;
    AddItem(set);
    owned.release();  // the node owns it
    CopyQuestionLinksTo(*set);
    return set;
}

void TZELCaseStudyExam::ReadItem(int /*AIndex*/, TStream& ASource) {
    // When FileVersionHasSizePrefix holds, a leading scrambled integer is read and not used: the
    // set's record is read through in full anyway.
    if (FileVersionHasSizePrefix(FormatVersion))
        ReadScrambledInt40(ASource);  // the size of the set record
    TZELQuestionSet* set = ReadSet(ASource);
    // The guard clears the link even when reading throws, so the set never keeps the reader's
    // codec afterwards.
    const auto forgetCodec = qScopeGuard([set] { set->FileCodecLink = nullptr; });
    set->ReadFromStream(ASource);
    // Only for versions where FileVersionHasStoredOrder holds are the questions sorted, and then
    // added, in that order.
    if (FileVersionHasStoredOrder(FormatVersion)) {
        set->SortQuestions();
        set->AddQuestions();
    }
}

// Here no size prefix is read and no sort step runs.
void TZELCaseStudyExam::ReadItemWithoutConvert(int /*AIndex*/, TStream& ASource) {
    TZELQuestionSet* set = ReadSet(ASource);
    const auto forgetCodec = qScopeGuard([set] { set->FileCodecLink = nullptr; });
    set->ReadFromStreamWithOutConvert(ASource);
}

void TZELCaseStudyExam::ReplaceSectionID(int AFromSectionID, int AToSectionID) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELQuestionSet* set = GetQuestionSet(i))
            set->ReplaceSectionID(AFromSectionID, AToSectionID);
}

void TZELCaseStudyExam::SwapSections(int ASectionID1, int ASectionID2) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELQuestionSet* set = GetQuestionSet(i))
            set->SwapSections(ASectionID1, ASectionID2);
}

// Sets read in child order, the same order SaveItemSectionsForClipboard writes them, so the two
// must stay in step.
void TZELCaseStudyExam::ReadItemSectionsForClipboard(TStream& ASource) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELQuestionSet* set = GetQuestionSet(i))
            set->ReadItemSectionsForClipboard(ASource);
}

void TZELCaseStudyExam::SaveItemSectionsForClipboard(TStream& ADest) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TZELQuestionSet* set = GetQuestionSet(i))
            set->SaveItemSectionsForClipboard(ADest);
}

// Each set gets the exam's title and section link before its preview. No exam heading is added,
// unlike in TZELExam's preview.
void TZELCaseStudyExam::GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        TZELQuestionSet* set = GetQuestionSet(i);
        if (!set)
            continue;
        set->SubExamName = ExamTitle;
        set->SectionCollectionLink1 = SectionCollectionLink1;
        set->GetPrintPreview(ARichView, APrintOptions);
    }
}

}  // namespace zel
