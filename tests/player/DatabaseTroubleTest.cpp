// What the exam window does when the shared database cannot take what it
// stores: the player started without it, or another program holding it
// locked when an exam ends. Nothing the candidate did is lost in silence.

#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "player/PlayerProgram.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/RectButtons.h"

#include <QCoreApplication>
#include <QTest>

namespace zel {
namespace {

// Through the real program on a player that started without its database:
// Save Session says why it cannot keep the session, and the exam goes on
// where it was.
using NoDatabase = player::test::TPlayerShellTest;

TEST_F(NoDatabase, SaveSessionSaysItCannotAndTheExamStaysOpen) {
    FBoxAnswer = IDYES;
    const QString exam = CopyOfSample(QStringLiteral("exam.zel"));
    auto program = std::make_unique<player::TPlayerProgram>(
        nullptr, QStringList{exam, QStringLiteral("\\T"), QStringLiteral("OFF")});
    player::TZELManagerMainForm& main = program->MainForm();
    main.Localize();
    ShowAndSettle(main);
    TExamForm* form = program->MadeExamForm();
    ASSERT_NE(form, nullptr) << FBoxes.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(form->isVisible());
    form->NextItem();
    ASSERT_EQ(form->CurrentPlace(), 1);
    FBoxes.clear();

    TRectButton* save = form->Button(QStringLiteral("SaveSessionButton"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isVisible());
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    QCoreApplication::processEvents();

    EXPECT_EQ(FBoxes, QStringList{LocalizedText(QStringLiteral("SAVE_SESSION_NO_DATABASE"))})
        << "no promise to continue later";
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->ExamFinished());
    EXPECT_EQ(form->ViewState(), vsQuestion);
    EXPECT_EQ(form->CurrentPlace(), 1);
    EXPECT_FALSE(main.isVisible()) << "the list stays behind the running exam";

    // Ended, the score shows, with word that it is not kept.
    FBoxes.clear();
    TRectButton* end = form->Button(QStringLiteral("EndButton"));
    ASSERT_NE(end, nullptr);
    QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(FBoxes.contains(LocalizedText(QStringLiteral("HISTORY_NO_DATABASE"))))
        << FBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->ViewState(), vsScoreReport);
}

// Another program holds the shared database locked when the exam ends: the
// candidate is told so (not that the file may be damaged), may try again
// while the result waits in memory, and the score report shows either way.
class BusyDatabase : public test::ExamWindowTest {
protected:
    int StoredResults() {
        return int(FDatabase->GetTable(QStringLiteral("SELECT count(*) FROM history_items")).FieldAsInteger(0));
    }
    // A fresh window on the same database file, an exam of two questions
    // started and the first answered right (the second stays wrong).
    void StartOneOfTwoAnswered() {
        TearDown();
        SetUp();
        FDatabase->SetBusyTimeout(20);
        ASSERT_TRUE(Start(test::ChoiceExamFile({5, 5})));
        ChooseAnswer(0);
    }
};

TEST_F(BusyDatabase, TheEndOffersRetryAndKeepsTheResultUntilStored) {
    const QString busy = test::English("HISTORY_STORE_BUSY");
    ASSERT_FALSE(busy.isEmpty());
    struct TCase {
        const char* Name;
        // Retries before the other program lets go; -1: it never does.
        int FreedAfter;
        int Answered;  // the box's answer once the retries are done
        int Stored;
    };
    const TCase cases[] = {
        {"retried until free", 2, IDRETRY, 1},
        {"given up", -1, IDCANCEL, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(StartOneOfTwoAnswered());
        const int before = StoredResults();
        TSQLiteDatabase other(FDatabase->FileName());
        other.ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
        bool held = true;
        QStringList boxes;
        int retries = 0;
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
            boxes << ARequest.Text;
            if (ARequest.Text != busy)
                return IDYES;  // the end's own question
            EXPECT_EQ(ARequest.Type & MB_TYPEMASK, MB_RETRYCANCEL);
            if (c.FreedAfter < 0)
                return retries++ < 2 ? IDRETRY : c.Answered;
            if (++retries == c.FreedAfter && held) {
                other.ExecSQL(QStringLiteral("COMMIT"));
                held = false;
            }
            return IDRETRY;
        });
        FForm->End();
        if (held)
            other.ExecSQL(QStringLiteral("COMMIT"));

        EXPECT_EQ(FForm->ViewState(), vsScoreReport);
        ASSERT_NE(FForm->Core().HistoryItem, nullptr);
        EXPECT_EQ(FForm->Core().HistoryItem->CandidateScore, 500);
        EXPECT_EQ(StoredResults() - before, c.Stored);
        EXPECT_EQ(boxes.count(busy), c.FreedAfter < 0 ? 3 : c.FreedAfter);
        for (const QString& text : boxes)
            EXPECT_FALSE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    }
}

// A result the candidate chose not to keep changes nothing: after Cancel in
// the busy box, or in the failure box of a database that takes no writes,
// neither the history nor the wrong-answer counters move, and the program's
// own box is the only one. The same file in three runs: kept, busy, read-only.
TEST_F(BusyDatabase, AResultNotKeptLeavesTheCountersAsTheyWere) {
    auto counters = [this] {
        TSQLiteTable table = FDatabase->GetTable(QStringLiteral("SELECT incorrect_data FROM incorrect_questions"));
        return table.Count() ? table.FieldAsBytes(0) : QByteArray();
    };
    const QString busy = test::English("HISTORY_STORE_BUSY");
    const QString failed = test::English("HISTORY_STORE_FAILED").section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(failed.isEmpty());
    enum TTrouble { None, Busy, ReadOnly };
    struct TCase {
        const char* Name;
        TTrouble Trouble;
    };
    const TCase cases[] = {{"kept", None}, {"busy, given up", Busy}, {"read-only, given up", ReadOnly}};
    QByteArray kept;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(StartOneOfTwoAnswered());
        const int before = StoredResults();
        std::unique_ptr<TSQLiteDatabase> other;
        if (c.Trouble == Busy) {
            other = std::make_unique<TSQLiteDatabase>(FDatabase->FileName());
            other->ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
        } else if (c.Trouble == ReadOnly) {
            FDatabase->ExecSQL(QStringLiteral("PRAGMA query_only = ON"));
        }
        QStringList boxes;
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
            boxes << ARequest.Text;
            if (ARequest.Text == busy || ARequest.Text.startsWith(failed))
                return IDCANCEL;
            return IDYES;  // the end's own question
        });
        FForm->End();
        if (other)
            other->ExecSQL(QStringLiteral("COMMIT"));
        FDatabase->ExecSQL(QStringLiteral("PRAGMA query_only = OFF"));

        EXPECT_EQ(FForm->ViewState(), vsScoreReport);
        ASSERT_EQ(boxes.size(), c.Trouble == None ? 1 : 2) << boxes.join(QLatin1Char('|')).toStdString();
        if (c.Trouble == None) {
            EXPECT_EQ(StoredResults() - before, 1);
            kept = counters();
            EXPECT_EQ(kept, QByteArray("\0\0\0\0\1\0\0\0", 8)) << "the second question was wrong";
            continue;
        }
        EXPECT_TRUE(c.Trouble == Busy ? boxes[1] == busy : boxes[1].startsWith(failed)) << boxes[1].toStdString();
        EXPECT_EQ(StoredResults(), before);
        EXPECT_EQ(counters(), kept);
    }
}

// The whole program on its shared database, another program holding the
// database as the candidate clicks End Exam: a lock on reads and writes, a
// lock on writes, or a database that takes no writes all bring the
// program's own box with Retry and Cancel, and nothing else. Cancel keeps
// nothing, the wrong answers' counters included; Retry once the database is
// free keeps the result and its counts once. The history holds an earlier
// record, which a read before the store would have to get past.
class LockedAtTheEnd : public player::test::TPlayerShellTest {
protected:
    int StoredResults() {
        return int(FServices->Database()
                       ->GetTable(QStringLiteral("SELECT count(*) FROM history_items"))
                       .FieldAsInteger(0));
    }
    QByteArray Counters() {
        TSQLiteTable table =
            FServices->Database()->GetTable(QStringLiteral("SELECT incorrect_data FROM incorrect_questions"));
        return table.Count() ? table.FieldAsBytes(0) : QByteArray();
    }
};

TEST_F(LockedAtTheEnd, EndExamOffersRetryAndCancelWhateverHoldsTheDatabase) {
    enum TTrouble { ReadsAndWrites, Writes, NoWrites };
    struct TCase {
        const char* Name;
        TTrouble Trouble;
        int Answer;  // the box's answer, given once the trouble is over for Retry
    };
    const TCase cases[] = {
        {"reads and writes held, given up", ReadsAndWrites, IDCANCEL},
        {"reads and writes held, retried", ReadsAndWrites, IDRETRY},
        {"writes held, given up", Writes, IDCANCEL},
        {"writes held, retried", Writes, IDRETRY},
        {"no writes taken, given up", NoWrites, IDCANCEL},
        {"no writes taken, retried", NoWrites, IDRETRY},
    };
    TSQLiteDatabase* database = FServices->Database();
    ASSERT_NE(database, nullptr);
    // Each start makes its own connection wait as long as a real start does.
    database->SetBusyTimeout(20);
    const QString exam = WriteFile(QStringLiteral("two.zel"), test::ChoiceExamFile({5, 5}));
    {
        const TZELHistoryManager earlierRun(database);
        TZELHistoryItem earlier(database);
        earlier.CandidateName = QStringLiteral("Zed");
        ASSERT_TRUE(earlier.InsertToDataBase(nullptr));
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<player::TPlayerProgram> program = MakeProgram();
        player::TZELManagerMainForm& main = program->MainForm();
        FBoxAnswer = IDYES;
        ShowAndSettle(main);
        ASSERT_TRUE(main.HistoryManager().LoadPending()) << "a run that has not looked at its history yet";
        TExamForm& form = program->ExamForm();
        TZELExamLaunchOptions launch;
        launch.CandidateName = QStringLiteral("Kim");
        ASSERT_TRUE(form.LoadExamFileFromCommandLine(exam, launch));
        main.LaunchExamWindow();
        auto* choice = dynamic_cast<TMultipleChoiceViewFrame*>(form.VisibleFrame());
        ASSERT_NE(choice, nullptr);
        choice->ChoiceControl(0)->click();  // right; the second stays unanswered
        const int before = StoredResults();
        const QByteArray counted = Counters();

        std::unique_ptr<TSQLiteDatabase> other;
        if (c.Trouble == NoWrites) {
            database->ExecSQL(QStringLiteral("PRAGMA query_only = ON"));
        } else {
            other = std::make_unique<TSQLiteDatabase>(database->FileName());
            other->ExecSQL(c.Trouble == ReadsAndWrites ? QStringLiteral("BEGIN EXCLUSIVE")
                                                       : QStringLiteral("BEGIN IMMEDIATE"));
        }
        auto release = [&] {
            if (other)
                other->ExecSQL(QStringLiteral("COMMIT"));
            other.reset();
            database->ExecSQL(QStringLiteral("PRAGMA query_only = OFF"));
        };
        QList<TMessageBoxRequest> boxes;
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
            boxes << ARequest;
            if ((ARequest.Type & MB_TYPEMASK) != MB_RETRYCANCEL)
                return IDYES;  // the end's own question
            EXPECT_EQ(form.ViewState(), vsScoreReport) << "the box comes over the score, not the last question";
            if (c.Answer == IDRETRY)
                release();
            return c.Answer;
        });
        TRectButton* end = form.Button(QStringLiteral("EndButton"));
        ASSERT_NE(end, nullptr);
        QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
        QCoreApplication::processEvents();
        release();

        EXPECT_EQ(form.ViewState(), vsScoreReport);
        QStringList texts;
        for (const TMessageBoxRequest& box : boxes)
            texts << box.Caption + QStringLiteral(": ") + box.Text;
        ASSERT_EQ(boxes.size(), 2) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes[1].Type & MB_TYPEMASK, MB_RETRYCANCEL) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes[1].Text, c.Trouble == NoWrites ? boxes[1].Text : test::English("HISTORY_STORE_BUSY"));
        if (c.Answer == IDRETRY) {
            EXPECT_EQ(StoredResults(), before + 1);
            const QByteArray after = Counters();
            ASSERT_EQ(after.size(), 8);
            EXPECT_EQ(after.mid(0, 4), counted.isEmpty() ? QByteArray(4, '\0') : counted.mid(0, 4));
            EXPECT_EQ(after.at(4), (counted.isEmpty() ? 0 : counted.at(4)) + 1) << "the second question was wrong";
        } else {
            EXPECT_EQ(StoredResults(), before);
            EXPECT_EQ(Counters(), counted);
        }
        // The run's history lists what was kept, after the earlier record.
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
            boxes << ARequest;
            return IDOK;
        });
        const int listed = main.HistoryManager().HistoryItemCount();
        EXPECT_EQ(listed, StoredResults() + (c.Answer == IDRETRY ? 0 : 1))
            << "a result not kept stays in this run's memory only";
        EXPECT_EQ(main.HistoryManager().GetHistoryItem(0)->CandidateName, QStringLiteral("Zed"));
        EXPECT_EQ(boxes.size(), 2);
        form.close();
        QCoreApplication::processEvents();
    }
}

}  // namespace
}  // namespace zel
