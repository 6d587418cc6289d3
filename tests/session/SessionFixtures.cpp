/*
 * Builds exam files in memory from small specs through the document model and saves them to bytes,
 * including a case-study layout of question sets and testlets. TSessionTest gives each test a
 * session core that reads those bytes from a stream it owns, uses its own player options, and
 * collects every message text. A test calls Open first, then Start, and may then set scores with
 * Answer and serialize the session with Record. Open also keeps the file bytes, so a second core
 * can later read the same exam.
 */
#include "SessionFixtures.h"

#include <QFile>

#include "support/model/ExamFileFixture.h"
#include "support/model/QuestionFixtures.h"

namespace zel::test {

// Section titles are added in order, so their ids follow the list. Each question's Exam must index
// one of the ASpec.Exams exams created here. Questions are titled "Question 1", "Question 2" and
// so on in spec order.
void BuildStandardDocument(TZELExamDocument& ADoc, const TExamSpec& ASpec) {
    EnsureKeyBlock();
    for (const QString& title : ASpec.Sections)
        ADoc.SectionCollection().AddNewSection(title);
    ADoc.FileProperties().ExamTitle = QStringLiteral("Networks");
    ADoc.FileProperties().ExamNumber = QStringLiteral("70-1");
    ADoc.FileProperties().PassingScore = ASpec.PassingScore;
    std::vector<TZELExam*> exams;
    for (int e = 0; e < ASpec.Exams; ++e) {
        exams.push_back(ADoc.ExamCollection().AddNewExam(etStandard));
        exams.back()->ExamTitle = QStringLiteral("Exam %1").arg(e + 1);
    }
    int number = 0;
    for (const TQuestionSpec& spec : ASpec.Questions) {
        TQuestion* question = AddSampleQuestion(ADoc, exams[static_cast<size_t>(spec.Exam)], spec.Type, spec.Section,
                                                QStringLiteral("Question %1").arg(++number), TInnerForm::Scrambled);
        question->ComplexityLevel = spec.Points;
        // The choice count changes only for multiple-choice questions with a positive Choices
        // value; every other question keeps its sample choices.
        if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question); choice && spec.Choices > 0)
            choice->ChangeChoiceCount(spec.Choices);
    }
}

QByteArray StandardExamFile(const TExamSpec& ASpec) {
    TZELExamDocument doc;
    BuildStandardDocument(doc, ASpec);
    return SaveToBytes(doc);
}

// Every question takes the TQuestionSpec defaults.
TExamSpec PlainExam(int ACount) {
    TExamSpec spec;
    spec.Questions.resize(static_cast<size_t>(ACount));
    return spec;
}

// Each set's time limit is 10 plus the number of questions created before it, so sets differ: {2,
// -3} gives 10 and 12. Every question is worth 4 points.
QByteArray CaseStudyExamFile(const std::vector<int>& ASets, int ASection) {
    EnsureKeyBlock();
    TZELExamDocument doc;
    doc.FileProperties().FileType = vftCaseStudy;
    doc.FileProperties().ExamTitle = QStringLiteral("Cases");
    doc.SectionCollection().AddNewSection(QStringLiteral("Design"));
    auto* exam = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().AddNewExam(etCaseStudyBased));
    exam->ExamTitle = QStringLiteral("Case exam");
    int number = 0;
    for (int count : ASets) {
        TZELQuestionSet* set =
            doc.ExamCollection().AddNewQuestionSet(exam, count < 0 ? qstTestlet : qstQuestionSet);
        set->TimeLimit = 10 + number;
        for (int q = 0; q < std::abs(count); ++q) {
            TQuestion* question = AddSampleQuestion(doc, set, 8, ASection, QStringLiteral("Case question %1").arg(++number),
                                                    TInnerForm::Scrambled);
            question->ComplexityLevel = 4;
        }
    }
    return SaveToBytes(doc);
}

void TSessionTest::SetUp() {
    ASSERT_TRUE(FDir.isValid());
    // Sessions in file order unless a test asks for shuffling.
    FOptions.RandomQuestions = false;
    FOptions.RandomChoices = false;
    // The core reads options through this pointer, so FOptions must outlive FCore, which member
    // order ensures.
    FCore.ManagerOptionsLink = &FOptions;
    // Keeps only the text; the message kind is dropped.
    FCore.OnShowMessage = [this](TSessionMessageKind, const QString& AText) { FMessages << AText; };
}

bool TSessionTest::Open(const QByteArray& AFile) {
    FFile = AFile;
    // The core receives a raw pointer, so the stream is kept in a member for as long as the
    // session may read it.
    FFileStream = std::make_unique<TMemoryStream>(AFile);
    return FCore.OpenExam(QString(), FFileStream.get());
}

// The path is returned even when the file cannot be opened; the EXPECT records the failure.
QString TSessionTest::WriteFile(const QByteArray& AFile, const QString& AName) {
    const QString path = FDir.filePath(AName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AFile);
    return path;
}

bool TSessionTest::Start(TQuestionSetMode AMode) {
    FCore.ExamLaunchOptions().QuestionSetMode = AMode;
    // A null record starts a new session instead of resuming one.
    return FCore.StartSession(nullptr);
}

// Items are addressed by storage index. Items past the vector keep their state, and answered ones
// get a review text built from their index.
void TSessionTest::Answer(const std::vector<int>& AScores) {
    for (size_t i = 0; i < AScores.size(); ++i) {
        TQuestionTableItem& item = *FCore.QuestionTable().GetQuestionTableItem(static_cast<int>(i));
        item.UserScore = AScores[i];
        item.ReviewString = QStringLiteral("answer %1").arg(i);
        item.Incomplete = false;
    }
}

// For each item, walks every question of the file and counts them until the stream position
// matches. A result of 0 means no question matched. The cost is items times questions.
std::vector<int> TSessionTest::FileNumbers() {
    std::vector<int> numbers;
    const TQuestionTableItemCollection& table = FCore.QuestionTable();
    for (int i = 0; i < table.Count(); ++i) {
        int number = 0;
        int found = 0;
        ForEachQuestion(*FCore.Reader(), [&](const TQuestionPlace& APlace) {
            ++number;
            if (APlace.QuestionRef->StreamPos() == table.GetQuestionTableItem(i)->StreamPos)
                found = number;
        });
        numbers.push_back(found);
    }
    return numbers;
}

// The whole record as bytes, beginning with the file name and CRC that ReadBack skips.
QByteArray TSessionTest::Record() {
    TMemoryStream record;
    FCore.WriteFullExamInfo(record);
    return record.Bytes();
}

}  // namespace zel::test
