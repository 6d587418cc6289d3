#include "PlayerTestSupport.h"

#include <QFile>

#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "session/SessionScoring.h"
#include "views/MultipleChoiceViewFrameUnit.h"

using namespace zel;
using namespace zel::test;

// The exam file deleted, replaced by another file or written over while the
// session runs: the questions still to come either show as they were or
// say clearly that they cannot, and every answer given reaches the record.
TEST_F(ExamWindowTest, AnExamFileChangedDuringTheSessionLosesNoAnswer) {
    constexpr int kQuestions = 400;
    const QByteArray other = ChoiceExamFile({1});
    const struct {
        const char* Name;
        std::function<void(const QString&)> Change;
        bool Readable;  // the rest of the questions still show
    } cases[] = {
        {"deleted", [](const QString& APath) { ASSERT_TRUE(QFile::remove(APath)); }, true},
        {"replaced",
         [&](const QString& APath) {
             const QString next = APath + QStringLiteral(".new");
             QFile file(next);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(other);
             file.close();
             ASSERT_TRUE(QFile::remove(APath));
             ASSERT_TRUE(QFile::rename(next, APath));
         },
         true},
        {"written over",
         [](const QString& APath) {
             QFile file(APath);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.resize(0);
             file.write(QByteArray(64, 'x'));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        ViewBoxes() = {};
        // Larger than what the reader keeps in memory: the last question
        // is read from the disk again.
        const QByteArray file = ChoiceExamFile(std::vector<int>(kQuestions, 1));
        ASSERT_GT(file.size(), 128 * 1024);
        ASSERT_TRUE(Start(file));
        ChooseAnswer(0);
        c.Change(FDir.filePath(QStringLiteral("exam.zel")));
        FForm->GoToItem(kQuestions - 1, true);
        if (c.Readable) {
            EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
            ChooseAnswer(0);
        } else {
            ASSERT_EQ(BoxTexts().size(), 1);
            EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("Question %1 cannot be shown").arg(kQuestions)))
                << BoxTexts()[0].toStdString();
            EXPECT_EQ(FForm->VisibleFrame(), nullptr);
        }
        // Back to the first question: its answer is still there, shown when
        // the file can be read.
        FForm->GoToItem(0, true);
        const TQuestionTableItemCollection& table = FForm->Core().QuestionTable();
        EXPECT_EQ(table.GetQuestionTableUsingOrder(0)->ReviewString, QStringLiteral("A"));
        if (c.Readable) {
            auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->GetChoiceChecked(0));
        }
        ViewBoxes().Answers = {IDYES};
        FForm->End();
        ASSERT_EQ(FForm->ViewState(), vsScoreReport);
        TZELHistoryItem* record = FForm->Core().HistoryItem;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->CandidateScore, ExtendedRatioRound(c.Readable ? 2 : 1, kQuestions, 1000));
        EXPECT_EQ(FHistory->HistoryItemCount(), 1);
        TearDown();
    }
}

// The exam file written over while a stored session's answers are looked
// at: the question that cannot be read says so, and nothing stored changes,
// neither then nor when the window closes.
TEST_F(ExamWindowTest, AnExamFileChangedWhileItsAnswersAreViewedChangesNothingStored) {
    constexpr int kQuestions = 400;
    ASSERT_TRUE(Start(ChoiceExamFile(std::vector<int>(kQuestions, 1))));
    ChooseAnswer(0);
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    TZELHistoryItem* record = FForm->Core().HistoryItem;
    ASSERT_NE(record, nullptr);
    auto rows = [&] {
        TSQLiteTable table = FDatabase->GetTable(QStringLiteral("SELECT id, candidate_score, full_exam_info FROM history_items"));
        QStringList all;
        for (int i = 0; i < table.Count(); ++i, table.Next())
            all << table.FieldAsString(0) + QLatin1Char(' ') + table.FieldAsString(1) + QLatin1Char(' ') +
                       QString::fromLatin1(table.FieldAsBlob(2) ? table.FieldAsBlob(2)->Bytes().toHex() : QByteArray());
        return all;
    };
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 1);

    const QString fileName = FDir.filePath(QStringLiteral("exam.zel"));
    ViewBoxes() = {};
    ASSERT_TRUE(ViewStoredAnswers());
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.resize(0);
        file.write(QByteArray(64, 'x'));
    }
    FForm->GoToItem(kQuestions - 1, true);
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("Question %1 cannot be shown").arg(kQuestions)))
        << BoxTexts()[0].toStdString();
    FForm->GoToItem(0, true);
    FForm->close();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(FHistory->HistoryItemCount(), 1);
}
