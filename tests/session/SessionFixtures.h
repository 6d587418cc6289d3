#pragma once

// Exam files for the session tests, made by our own writers, and a session
// core wired to them.

#include "support/ZelTest.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "model/ZELExamDocument.h"
#include "session/ExamSessionCore.h"
#include "session/ZELManagerOptions.h"

namespace zel::test {

// One question of a fixture file.
struct TQuestionSpec {
    int Exam = 0;
    quint8 Type = 8;
    int Section = -1;
    int Points = 5;
    // Choices of a multiple-choice question.
    int Choices = 0;
};

// Sections get ids 1, 2, ... in the order of their titles.
struct TExamSpec {
    QStringList Sections;
    std::vector<TQuestionSpec> Questions;
    int PassingScore = 700;
    int Exams = 1;
};

// A standard exam document as ASpec describes it.
void BuildStandardDocument(TZELExamDocument& ADoc, const TExamSpec& ASpec);
QByteArray StandardExamFile(const TExamSpec& ASpec);
// n fill-in-the-blank questions worth 5 points each in one exam.
TExamSpec PlainExam(int ACount);

// A case-study document: one case-study exam whose sets are listed by
// their question counts; a negative count makes a testlet of that many.
QByteArray CaseStudyExamFile(const std::vector<int>& ASets, int ASection = -1);

// A session core on an exam held in memory, with options of its own and
// every message recorded.
class TSessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Opens the exam from its bytes (no file name); false when refused.
    bool Open(const QByteArray& AFile);
    // Writes the exam to a file of the run's temporary folder.
    QString WriteFile(const QByteArray& AFile, const QString& AName = QStringLiteral("exam.zel"));
    // Starts a new session in the mode; false when refused.
    bool Start(TQuestionSetMode AMode);
    // Answers every item: score as given, complete when the score is given.
    void Answer(const std::vector<int>& AScores);
    // Storage indexes of the table's items as their file order numbers (1
    // based), in storage order.
    std::vector<int> FileNumbers();
    QByteArray Record();

    TManagerOptions FOptions{nullptr};
    TExamSessionCore FCore;
    QStringList FMessages;
    QByteArray FFile;
    std::unique_ptr<TMemoryStream> FFileStream;
    QTemporaryDir FDir;
};

}  // namespace zel::test
