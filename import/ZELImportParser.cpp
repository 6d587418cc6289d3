/*
 * Scans an exam file into a reader, lists its exams, sets and questions as indented check-list
 * rows, and counts handled questions to report progress. Parse must succeed first: until then
 * ItemRows is empty and ItemProcessed reports 0 percent.
 */
#include "import/ZELImportParser.h"

#include <QtMath>

#include "import/RTFExamParser.h"
#include "model/ZELReader.h"
#include "model/ZELReferenceObjects.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"

namespace zel {

TZELImportParser::TZELImportParser() = default;
TZELImportParser::~TZELImportParser() = default;

void TZELImportParser::Parse(const QString& AFileName) {
    // Cleared first, so a failed scan or a refused password leaves no reader and zero counts.
    FZELReader.reset();
    FTotalQuestionCount = 0;
    FProcessedQuestoinCount = 0;
    auto reader = std::make_unique<TZELReader>(AFileName);
    if (!reader->Scan(false))
        throw EZELImportError(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    const TZELFileProperties& properties = reader->ZELFileProperties();
    if (properties.UsePassword && !(OnAskPassword && OnAskPassword(AFileName, properties.Password)))
        throw EZELImportError(LocalizedText(QStringLiteral("IMPORT_PASSWORD_REFUSED")));
    // The reader is kept only after both checks pass.
    FZELReader = std::move(reader);
    FTotalQuestionCount = FZELReader->TotalQuestionCount();
}

std::vector<TZELImportParser::TItemRow> TZELImportParser::ItemRows() const {
    std::vector<TItemRow> rows;
    if (!FZELReader)
        return rows;
    const QString question = LocalizedText(QStringLiteral("QUESTION")) + u' ';
    for (int e = 0; e < FZELReader->ExamCount(); ++e) {
        // Exams are level 0 and lettered by index, so the third exam is C; their questions sit at
        // level 1.
        rows.push_back({0, LocalizedText(QStringLiteral("EXAM")) + u' ' + QChar(u'A' + e)});
        // A case-study exam instead puts its sets at level 1 and their questions at level 2,
        // numbering questions from 1 again in each set.
        if (TCaseStudyExamRef* caseStudy = FZELReader->GetCaseStudyExamRef(e)) {
            for (int s = 0; s < caseStudy->QuestionSetCount(); ++s) {
                TQuestionSetRef* set = caseStudy->GetQuestionSetRef(s);
                const QString kind = LocalizedText(set->QuestionSetType() == qstTestlet ? QStringLiteral("TESTLET")
                                                                               : QStringLiteral("QUESTION_SET"));
                rows.push_back({1, kind + u' ' + QString::number(s + 1)});
                for (int q = 0; q < set->QuestionCount(); ++q)
                    rows.push_back({2, question + QString::number(q + 1)});
            }
        } else {
            TExamRef* exam = FZELReader->GetExamRef(e);
            for (int q = 0; q < exam->QuestionCount(); ++q)
                rows.push_back({1, question + QString::number(q + 1)});
        }
    }
    return rows;
}

void TZELImportParser::ItemProcessed() {
    ++FProcessedQuestoinCount;
    if (OnComment)
        OnComment(FormatText(LocalizedText(QStringLiteral("IMPORT_QST_PROCESS_COMMENT_TEMPLATE")),
                             {QString::number(FProcessedQuestoinCount)}));
    if (OnProgress)
        OnProgress(FTotalQuestionCount > 0 ? qRound(double(FProcessedQuestoinCount) / FTotalQuestionCount * 100) : 0);
}

}  // namespace zel
