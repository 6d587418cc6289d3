// What the player does when the shared database cannot take what it
// stores or give what it reads: the player started without it, another
// program holding it locked when an exam ends or while the history window
// works, or the player killed in the middle of storing a result. Nothing
// the candidate did is lost in silence, nothing is stored half, and every
// box is the program's own.

#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerProgram.h"
#include "player/SettingsFormUnit.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"
#include "services/CommandGuard.h"
#include "services/base/TextFormat.h"
#include "support/PrivateMounts.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <vector>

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

// The score report's three retakes read the finished session back from its
// stored record: with the result kept (Retry once the other program let
// go) they are offered and the incorrect one starts; with the result given
// up (Cancel in the busy box) the Retake button's menu shows them disabled
// and a click on one leaves the report as it was.
TEST_F(BusyDatabase, TheReportOffersItsRetakesOnlyWithAStoredRecord) {
    const QString busy = test::English("HISTORY_STORE_BUSY");
    const char* const retakes[] = {"acTakeIncorrectOnly", "acTakeMarkedOnly", "acTakeIncompleteOnly"};
    for (const int answer : {IDRETRY, IDCANCEL}) {
        const bool kept = answer == IDRETRY;
        SCOPED_TRACE(kept ? "kept on Retry" : "given up on Cancel");
        ASSERT_NO_FATAL_FAILURE(StartOneOfTwoAnswered());
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        // The first question marked as well: every retake has a question.
        QTest::mouseClick(FForm->MarkCheckBox(), Qt::LeftButton, {}, FForm->MarkCheckBox()->rect().center());
        const int before = StoredResults();
        auto other = std::make_unique<TSQLiteDatabase>(FDatabase->FileName());
        other->ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
            if (ARequest.Text != busy)
                return IDYES;  // the end's own question
            if (kept && other) {
                other->ExecSQL(QStringLiteral("COMMIT"));
                other.reset();
            }
            return answer;
        });
        TRectButton* end = FForm->Button(QStringLiteral("EndButton"));
        QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
        QCoreApplication::processEvents();
        if (other)
            other->ExecSQL(QStringLiteral("COMMIT"));
        other.reset();
        ASSERT_EQ(FForm->ViewState(), vsScoreReport);
        ASSERT_EQ(StoredResults() - before, kept ? 1 : 0);

        // The Retake button's menu, opened by a press as a person opens it.
        auto* button = FForm->findChild<TPopupButton*>(QStringLiteral("RetakePopupButton"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QAction* incorrect = FForm->Action(QStringLiteral("acTakeIncorrectOnly"));
        std::vector<bool> offered;
        bool menuShown = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || menuShown)
                return;
            menuShown = true;
            for (const char* name : retakes)
                offered.push_back(FForm->Action(QString::fromLatin1(name))->isEnabled() &&
                                  menu->actions().contains(FForm->Action(QString::fromLatin1(name))));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(incorrect).center());
            if (menu->isVisible())
                menu->close();
        });
        watch.start();
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        QTest::qWait(50);
        watch.stop();
        ASSERT_TRUE(menuShown);
        EXPECT_EQ(offered, std::vector<bool>(3, kept));
        if (kept) {
            EXPECT_EQ(FForm->ViewState(), vsQuestion) << "the incorrect question taken again";
            EXPECT_FALSE(FForm->ExamFinished());
            EXPECT_EQ(FForm->PlaceCount(), 1);
        } else {
            EXPECT_EQ(FForm->ViewState(), vsScoreReport);
            EXPECT_TRUE(FForm->ExamFinished());
            EXPECT_EQ(FForm->PlaceCount(), 2);
        }
        EXPECT_EQ(StoredResults() - before, kept ? 1 : 0);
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
        EXPECT_EQ(listed, StoredResults()) << "a result not kept is not listed";
        EXPECT_EQ(main.HistoryManager().GetHistoryItem(0)->CandidateName, QStringLiteral("Zed"));
        EXPECT_EQ(boxes.size(), 2);
        form.close();
        QCoreApplication::processEvents();
    }
}

// The box's word holds for the history window: a result given up on with
// Cancel while another program held the database is not listed in the same
// run, and the next exam, stored normally, is listed once.
TEST_F(LockedAtTheEnd, AResultGivenUpIsNotListedAndTheNextIsListedOnce) {
    TSQLiteDatabase* database = FServices->Database();
    ASSERT_NE(database, nullptr);
    database->SetBusyTimeout(20);
    const QString exam = WriteFile(QStringLiteral("two.zel"), test::ChoiceExamFile({5, 5}));
    std::unique_ptr<player::TPlayerProgram> program = MakeProgram();
    player::TZELManagerMainForm& main = program->MainForm();
    FBoxAnswer = IDYES;
    ShowAndSettle(main);
    TExamForm& form = program->ExamForm();
    auto takeExam = [&](const QString& ACandidate, bool AHeld) {
        TZELExamLaunchOptions launch;
        launch.CandidateName = ACandidate;
        ASSERT_TRUE(form.LoadExamFileFromCommandLine(exam, launch));
        main.LaunchExamWindow();
        auto* choice = dynamic_cast<TMultipleChoiceViewFrame*>(form.VisibleFrame());
        ASSERT_NE(choice, nullptr);
        choice->ChoiceControl(0)->click();
        std::unique_ptr<TSQLiteDatabase> other;
        if (AHeld) {
            other = std::make_unique<TSQLiteDatabase>(database->FileName());
            other->ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
        }
        QStringList boxes;
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
            boxes << ARequest.Text;
            return (ARequest.Type & MB_TYPEMASK) == MB_RETRYCANCEL ? IDCANCEL : IDYES;
        });
        TRectButton* end = form.Button(QStringLiteral("EndButton"));
        ASSERT_NE(end, nullptr);
        QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
        QCoreApplication::processEvents();
        if (other)
            other->ExecSQL(QStringLiteral("COMMIT"));
        EXPECT_EQ(form.ViewState(), vsScoreReport);
        EXPECT_EQ(boxes.size(), AHeld ? 2 : 1) << boxes.join(QLatin1Char('|')).toStdString();
        form.close();
        QCoreApplication::processEvents();
    };
    // The candidates the history window lists, as it comes up.
    auto listedInHistory = [&] {
        QStringList names;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            EXPECT_NE(history, nullptr);
            if (!history)
                return;
            for (int i = 0; i < history->HistoryListView()->ItemCount(); ++i)
                names << history->HistoryListView()->GetZELListItem(i)->SubItems.value(0);
            history->reject();
        });
        main.ShowHistoryForm();
        QCoreApplication::processEvents();
        return names;
    };

    ASSERT_NO_FATAL_FAILURE(takeExam(QStringLiteral("Given up"), true));
    EXPECT_EQ(StoredResults(), 0);
    EXPECT_EQ(listedInHistory(), QStringList()) << "not kept, not listed";
    ASSERT_NO_FATAL_FAILURE(takeExam(QStringLiteral("Kept"), false));
    EXPECT_EQ(StoredResults(), 1);
    EXPECT_EQ(listedInHistory(), QStringList{QStringLiteral("Kept")});
}

// ---- the history and the main window while another program holds the database ----

using player::TPlayerProgram;
using player::TZELManagerMainForm;
using player::LoadColorSchemeRow;
using player::SaveColorSchemeRow;
using player::TColorSchemeRow;

void Choose(TExamForm& AExam, int AChoice) {
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(AExam.VisibleFrame());
    ASSERT_NE(frame, nullptr);
    frame->ChoiceControl(AChoice)->click();
}

void ClickButton(TExamForm& AExam, const QString& AName) {
    TRectButton* button = AExam.Button(AName);
    ASSERT_NE(button, nullptr) << AName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QCoreApplication::processEvents();
}

// Starts the two-question exam from the command line for ACandidate.
void StartExam(TPlayerProgram& AProgram, const QString& AExamFile, const QString& ACandidate) {
    TZELExamLaunchOptions launch;
    launch.CandidateName = ACandidate;
    ASSERT_TRUE(AProgram.ExamForm().LoadExamFileFromCommandLine(AExamFile, launch));
    AProgram.MainForm().LaunchExamWindow();
}

// Clicks the history row of ACandidate (in the grid of the tab in front).
void ClickRowOf(TZELDrawGrid* AGrid, const QString& ACandidate) {
    for (int i = 0; i < AGrid->ItemCount(); ++i)
        if (AGrid->GetZELListItem(i)->SubItems.value(0) == ACandidate) {
            QTest::mouseClick(AGrid, Qt::LeftButton, {}, AGrid->CellRect(1, AGrid->FixedRows() + i).center());
            QCoreApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no row of " << ACandidate.toStdString();
}

QString BoxesText(const QList<TMessageBoxRequest>& ABoxes) {
    QStringList texts;
    for (const TMessageBoxRequest& box : ABoxes)
        texts << box.Caption + QStringLiteral(": ") + box.Text;
    return texts.join(QLatin1Char('|'));
}

using HeldDatabase = player::test::TPlayerShellTest;

// Another program holds the shared database, for writes or for reads and
// writes, while the candidate ends an exam, comes back to the main window,
// sorts and closes the history, opens answers, a retake and a saved
// session. What the database cannot give is said in the program's own box
// with what to do; the sort and the colour scheme are worth no box: the
// scheme in memory stays, and the sort chosen comes back at the next showing
// and is written once the database takes it.
TEST_F(HeldDatabase, HistoryAndMainWindowGoOnInTheProgramsOwnWords) {
    struct TCase {
        const char* Name;
        const char* Begin;
        bool ReadsHeld;
    };
    const TCase cases[] = {
        {"writes held", "BEGIN IMMEDIATE", false},
        {"reads and writes held", "BEGIN EXCLUSIVE", true},
    };
    TSQLiteDatabase* database = FServices->Database();
    ASSERT_NE(database, nullptr);
    // As long as a real start waits on a lock, in short.
    database->SetBusyTimeout(20);
    const QString exam = WriteFile(QStringLiteral("two.zel"), test::ChoiceExamFile({5, 5}));
    const QString busy = test::English("DATABASE_BUSY_TRY_AGAIN");
    ASSERT_FALSE(busy.isEmpty());
    const QColor custom(10, 20, 30);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case on the tables as a first run leaves them.
        for (const char* table : {"history_items", "exam_sessions", "incorrect_questions", "history_form"})
            database->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
        FBoxAnswer = IDYES;
        std::unique_ptr<TPlayerProgram> program = MakeProgram();
        TZELManagerMainForm& main = program->MainForm();
        ShowAndSettle(main);
        TExamForm& form = program->ExamForm();
        TColorSchemeRow scheme = LoadColorSchemeRow(*database);
        scheme.BackColor = custom;
        SaveColorSchemeRow(*database, scheme);
        main.ManagerOptions().ColorScheme = 2;
        main.LoadColorScheme();
        ASSERT_EQ(main.ManagerOptions().CustomColorScheme().BackgroundColor, custom);

        // Before the lock: Ann's exam ended with one wrong answer, Sam's
        // saved for later, Lee's running.
        ASSERT_NO_FATAL_FAILURE(StartExam(*program, exam, QStringLiteral("Ann")));
        ASSERT_NO_FATAL_FAILURE(Choose(form, 1));
        form.End();
        ASSERT_TRUE(form.ExamFinished());
        form.close();
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(StartExam(*program, exam, QStringLiteral("Sam")));
        ASSERT_NO_FATAL_FAILURE(ClickButton(form, QStringLiteral("SaveSessionButton")));
        ASSERT_FALSE(form.isVisible());
        ASSERT_NO_FATAL_FAILURE(StartExam(*program, exam, QStringLiteral("Lee")));
        ASSERT_NO_FATAL_FAILURE(Choose(form, 0));
        // The stored history is read already, as after a first look.
        ASSERT_EQ(main.HistoryManager().HistoryItemCount(), 1);

        auto other = std::make_unique<TSQLiteDatabase>(database->FileName());
        other->ExecSQL(QString::fromLatin1(c.Begin));
        QList<TMessageBoxRequest> boxes;
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
            boxes << ARequest;
            return (ARequest.Type & MB_TYPEMASK) == MB_RETRYCANCEL ? IDCANCEL : IDYES;
        });

        // Lee's end: the program's Retry/Cancel, given up; then the score
        // report closes and the main window comes back.
        ASSERT_NO_FATAL_FAILURE(ClickButton(form, QStringLiteral("EndButton")));
        ASSERT_EQ(form.ViewState(), vsScoreReport);
        EXPECT_EQ(boxes.size(), 2) << BoxesText(boxes).toStdString();
        form.close();
        QCoreApplication::processEvents();
        // Whichever window the screenless platform kept in front, the main
        // window becomes the active one, as the window system makes it.
        ASSERT_TRUE(main.isVisible());
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&main);
        QCoreApplication::processEvents();
        ASSERT_TRUE(main.isActiveWindow());
        EXPECT_EQ(boxes.size(), 2) << BoxesText(boxes).toStdString();
        EXPECT_EQ(main.ManagerOptions().CustomColorScheme().BackgroundColor, custom) << "the scheme in memory stays";
        boxes.clear();

        // The history sorted by candidate and closed.
        int sortColumn = -1;
        int sortDirection = -1;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr);
            TZELHistoryList* grid = history->HistoryListView();
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, 0).center());
            QCoreApplication::processEvents();
            sortColumn = grid->OrderCol;
            sortDirection = grid->GetCurrentSortDirection();
            history->reject();
        });
        main.ShowHistoryForm();
        QCoreApplication::processEvents();
        ASSERT_EQ(sortColumn, 1);
        EXPECT_TRUE(boxes.isEmpty()) << BoxesText(boxes).toStdString();

        // Again: the sort comes back; Answers, a retake and Resume either
        // run or say why not.
        bool answersShown = false;
        bool resumed = false;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr);
            EXPECT_EQ(history->HistoryListView()->OrderCol, sortColumn);
            EXPECT_EQ(history->HistoryListView()->GetCurrentSortDirection(), sortDirection);
            ClickRowOf(history->HistoryListView(), QStringLiteral("Ann"));
            if (c.ReadsHeld) {
                for (QAction* action : {history->acAnswers, history->acTakeIncorrectOnly}) {
                    ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
                    action->trigger();
                    EXPECT_TRUE(history->isVisible());
                }
                history->SetActiveTab(1);
                ClickRowOf(history->ExamSessionsListView(), QStringLiteral("Sam"));
                history->acResumeExam->trigger();
                EXPECT_TRUE(history->isVisible());
                EXPECT_FALSE(form.isVisible());
                history->reject();
                return;
            }
            history->acAnswers->trigger();
            QTimer::singleShot(0, [&] {
                answersShown = form.isVisible();
                // Back from Answers: Sam's session resumed, then ended.
                WhenModal([&](QWidget* AAgain) {
                    auto* again = qobject_cast<THistoryForm*>(AAgain);
                    ASSERT_NE(again, nullptr);
                    again->SetActiveTab(1);
                    ClickRowOf(again->ExamSessionsListView(), QStringLiteral("Sam"));
                    again->acResumeExam->trigger();
                    QTimer::singleShot(0, [&, again] {
                        resumed = form.isVisible() && !again->isVisible();
                        form.End();
                        form.close();
                    });
                });
                form.close();
            });
        });
        main.ShowHistoryForm();
        QCoreApplication::processEvents();
        if (c.ReadsHeld) {
            ASSERT_EQ(boxes.size(), 3) << BoxesText(boxes).toStdString();
            for (const TMessageBoxRequest& box : boxes)
                EXPECT_EQ(box.Text, busy);
        } else {
            EXPECT_TRUE(answersShown);
            EXPECT_TRUE(resumed);
            // Sam's end: its question, then the store's own Retry/Cancel.
            ASSERT_EQ(boxes.size(), 2) << BoxesText(boxes).toStdString();
            EXPECT_EQ(boxes[1].Text, test::English("HISTORY_STORE_BUSY"));
        }
        for (const TMessageBoxRequest& box : boxes) {
            EXPECT_NE(box.Caption, QStringLiteral("SQLite Exception")) << box.Text.toStdString();
            EXPECT_FALSE(box.Text.contains(QStringLiteral("locked"))) << box.Text.toStdString();
        }

        // Let go: the next showing keeps the sort and writes it.
        other->ExecSQL(QStringLiteral("COMMIT"));
        other.reset();
        boxes.clear();
        bool shownAgain = false;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr);
            shownAgain = true;
            EXPECT_EQ(history->HistoryListView()->OrderCol, sortColumn);
            history->reject();
        });
        main.ShowHistoryForm();
        QCoreApplication::processEvents();
        ASSERT_TRUE(shownAgain);
        EXPECT_TRUE(boxes.isEmpty()) << BoxesText(boxes).toStdString();
        TSQLiteTable stored =
            database->GetTable(QStringLiteral("SELECT history_sort_index, history_sort_dir FROM history_form"));
        ASSERT_EQ(stored.Count(), 1);
        EXPECT_EQ(stored.FieldAsInteger(0), sortColumn);
        EXPECT_EQ(stored.FieldAsInteger(1), sortDirection);
        SetMessageBoxAnswerer([this](const TMessageBoxRequest& ARequest) {
            FBoxes << ARequest.Text;
            return FBoxAnswer;
        });
        main.close();
    }
}

// The program ends while another program holds the database: its options
// are offered again in the program's own box, kept with Retry once the
// database is free, and given up with Cancel; never the raw error.
TEST_F(HeldDatabase, TheEndOfTheProgramOffersToWaitForItsOptions) {
    TSQLiteDatabase* database = FServices->Database();
    ASSERT_NE(database, nullptr);
    database->SetBusyTimeout(20);
    const QString busy = test::English("OPTIONS_SAVE_BUSY");
    ASSERT_FALSE(busy.isEmpty());
    auto storedDisableDeleteHistory = [&] {
        TManagerOptions stored(database);
        stored.LoadFromDataBase();
        return stored.DisableDeleteHistory;
    };
    for (const int answer : {IDCANCEL, IDRETRY}) {
        SCOPED_TRACE(answer == IDRETRY ? "retried" : "given up");
        FBoxAnswer = IDYES;
        std::unique_ptr<TPlayerProgram> program = MakeProgram();
        TZELManagerMainForm& main = program->MainForm();
        ShowAndSettle(main);
        ASSERT_FALSE(storedDisableDeleteHistory());
        main.ManagerOptions().DisableDeleteHistory = true;
        auto other = std::make_unique<TSQLiteDatabase>(database->FileName());
        other->ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
        QList<TMessageBoxRequest> boxes;
        SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
            boxes << ARequest;
            if (answer == IDRETRY && other) {
                other->ExecSQL(QStringLiteral("COMMIT"));
                other.reset();
            }
            return answer;
        });
        main.close();
        QCoreApplication::processEvents();
        other.reset();
        ASSERT_EQ(boxes.size(), 1) << BoxesText(boxes).toStdString();
        EXPECT_EQ(boxes[0].Text, busy);
        EXPECT_EQ(boxes[0].Type & MB_TYPEMASK, MB_RETRYCANCEL);
        EXPECT_EQ(storedDisableDeleteHistory(), answer == IDRETRY);
        SetMessageBoxAnswerer([this](const TMessageBoxRequest& ARequest) {
            FBoxes << ARequest.Text;
            return FBoxAnswer;
        });
    }
}

// ---- a player killed inside the end of an exam ----

// Set in the child process: the data folder it works in.
constexpr char kStopInStoreVariable[] = "ZEL_TEST_STOP_IN_STORE";

bool InStoppedChild() { return qEnvironmentVariableIsSet(kStopInStoreVariable); }

// In the child, every connection stops the process at the first write to
// the wrong-answer counters, once the end of the exam is under way: the
// history record went in just before.
std::atomic<bool> gStopArmed{false};

void StopAtCounters(void*, int, const char*, const char* ATable, sqlite3_int64) {
    if (gStopArmed && std::strcmp(ATable, "incorrect_questions") == 0)
        ::raise(SIGSTOP);
}

int WatchCounters(sqlite3* ADatabase, const char**, const sqlite3_api_routines*) {
    sqlite3_update_hook(ADatabase, StopAtCounters, nullptr);
    return SQLITE_OK;
}

class StoppedInTheStore : public player::test::TPlayerShellTest {
protected:
    void SetUp() override {
        TPlayerShellTest::SetUp();
        if (!InStoppedChild())
            return;
        // The child works on the parent's data folder.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchCounters));
        FServices.reset();
        qputenv("ZEL_DATA_DIR", qgetenv(kStopInStoreVariable));
        Restart();
    }
    void TearDown() override {
        if (InStoppedChild())
            sqlite3_reset_auto_extension();
        TPlayerShellTest::TearDown();
    }
    QString ExamFile() const { return FDir.filePath(QStringLiteral("two.zel")); }
    int StoredResults() {
        return int(
            FServices->Database()->GetTable(QStringLiteral("SELECT count(*) FROM history_items")).FieldAsInteger(0));
    }
    QByteArray Counters() {
        TSQLiteTable table =
            FServices->Database()->GetTable(QStringLiteral("SELECT incorrect_data FROM incorrect_questions"));
        return table.Count() ? table.FieldAsBytes(0) : QByteArray();
    }
};

// The state letter of a process ('T' while stopped); 0 when it is gone.
char ProcessState(qint64 APid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}

TEST_F(StoppedInTheStore, ChildEndsAnExam) {
    if (!InStoppedChild())
        GTEST_SKIP() << "runs from StoppedInTheStore.AResultLandsWithItsCountersOrNotAtAll";
    const QString exam = QDir(qEnvironmentVariable(kStopInStoreVariable)).filePath(QStringLiteral("../two.zel"));
    FBoxAnswer = IDYES;
    std::unique_ptr<TPlayerProgram> program = MakeProgram();
    ShowAndSettle(program->MainForm());
    ASSERT_NO_FATAL_FAILURE(StartExam(*program, exam, QStringLiteral("Kim")));
    ASSERT_NO_FATAL_FAILURE(Choose(program->ExamForm(), 0));  // the second stays wrong
    gStopArmed = true;
    ASSERT_NO_FATAL_FAILURE(ClickButton(program->ExamForm(), QStringLiteral("EndButton")));
    ADD_FAILURE() << "the end of the exam wrote no counters";
}

// A player killed (kill -9) after the end of an exam wrote its history
// record and before its wrong answers were counted keeps neither: a result
// without its counts would hide its wrong answers from every later retake
// of incorrect questions. The next start stores the same exam whole, once.
TEST_F(StoppedInTheStore, AResultLandsWithItsCountersOrNotAtAll) {
    if (InStoppedChild())
        GTEST_SKIP();
    WriteFile(QStringLiteral("two.zel"), test::ChoiceExamFile({5, 5}));
    const QString data = FDir.filePath(QStringLiteral("data"));
    const QString childTemp = FDir.filePath(QStringLiteral("child-tmp"));
    ASSERT_TRUE(QDir().mkpath(childTemp));
    FServices.reset();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kStopInStoreVariable), data);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // What a killed child leaves behind goes with this test's folder.
    environment.insert(QStringLiteral("TMPDIR"), childTemp);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StoppedInTheStore.ChildEndsAnExam")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const qint64 pid = child.processId();
    bool stopped = false;
    for (int waited = 0; waited < 60000 && !stopped; waited += 20) {
        if (child.waitForFinished(20))
            break;
        stopped = ProcessState(pid) == 'T';
    }
    if (!stopped) {
        child.kill();
        child.waitForFinished(10000);
        FAIL() << "the child never reached the counters:\n" << child.readAll().toStdString();
    }
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));

    Restart();
    FServices->Database()->SetBusyTimeout(20);
    EXPECT_EQ(StoredResults(), 0) << "a result kept without its wrong answers' counts";
    EXPECT_EQ(Counters(), QByteArray());

    FBoxAnswer = IDYES;
    std::unique_ptr<TPlayerProgram> program = MakeProgram();
    ShowAndSettle(program->MainForm());
    ASSERT_NO_FATAL_FAILURE(StartExam(*program, ExamFile(), QStringLiteral("Kim")));
    ASSERT_NO_FATAL_FAILURE(Choose(program->ExamForm(), 0));
    ASSERT_NO_FATAL_FAILURE(ClickButton(program->ExamForm(), QStringLiteral("EndButton")));
    EXPECT_EQ(StoredResults(), 1);
    EXPECT_EQ(Counters(), QByteArray("\0\0\0\0\1\0\0\0", 8));
    program->ExamForm().close();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace zel

// The Options dialog opened and confirmed while another program holds the
// database for reads and writes: its proxy settings cannot be read, and the
// program says so in its own words, with what to do, not in the library's;
// nothing after it shows the library's words either.
TEST_F(HeldDatabase, TheOptionsDialogSaysInTheProgramsOwnWordsWhatToDo) {
    TSQLiteDatabase* database = FServices->Database();
    ASSERT_NE(database, nullptr);
    database->SetBusyTimeout(20);
    const QString busy = test::English("DATABASE_BUSY_TRY_AGAIN");
    ASSERT_FALSE(busy.isEmpty());
    QList<TMessageBoxRequest> boxes;
    SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
        boxes << ARequest;
        return IDOK;
    });
    auto other = std::make_unique<TSQLiteDatabase>(database->FileName());
    other->ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
    TManagerOptions options(nullptr);
    auto form = TZELUIStateForm::Create<player::TSettingsForm>(nullptr, database);
    form->LoadManagerOptions(options);
    form->show();
    QCoreApplication::processEvents();
    const qsizetype opened = boxes.size();
    form->OkButton()->DoButtonClick();
    QCoreApplication::processEvents();
    other.reset();
    EXPECT_EQ(opened, 1) << BoxesText(boxes).toStdString();
    for (const TMessageBoxRequest& box : boxes) {
        EXPECT_NE(box.Caption, SQLiteExceptionCaption()) << BoxesText(boxes).toStdString();
        EXPECT_EQ(box.Text, busy) << BoxesText(boxes).toStdString();
    }
}

// ---- a start without room for the database ----

namespace zel {
namespace {

// Set in the child: the data folder on a small file system with no room
// left.
constexpr char kFullDataVariable[] = "ZEL_TEST_FULL_DATA_DIR";

// The player started as main() starts it and looked at for a while (long
// enough for a box that comes back to come back): what boxes it showed,
// whether its window stood, and the tables its database holds then.
struct TPlayerStart {
    QList<TMessageBoxRequest> Boxes;
    bool WindowShown = false;
    bool Ready = false;
    QStringList Tables;
};

TPlayerStart StartPlayerAndLook() {
    TPlayerStart start;
    SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
        start.Boxes << ARequest;
        return IDOK;
    });
    RunProgramMain(TProgramKind::pkPlayer, [&](TApplicationServices& AServices) {
        start.Ready = AServices.Ready();
        player::TPlayerProgram program(AServices.Database(), {});
        player::TZELManagerMainForm& window = program.MainForm();
        window.Localize();
        window.show();
        QTest::qWait(1500);
        start.WindowShown = window.isVisible();
        if (TSQLiteDatabase* database = AServices.Database())
            start.Tables = test::TableNames(*database);
        window.close();
        QCoreApplication::processEvents();
        return 0;
    });
    SetMessageBoxAnswerer({});
    return start;
}

// One box, the program's own, then the main window on the list.
void ExpectOneBoxAndTheWindow(const TPlayerStart& AStart, const QString& AText) {
    EXPECT_FALSE(AStart.Ready);
    ASSERT_EQ(AStart.Boxes.size(), 1) << BoxesText(AStart.Boxes).toStdString();
    EXPECT_EQ(AStart.Boxes[0].Caption, QStringLiteral("ZEL Player"));
    EXPECT_EQ(AStart.Boxes[0].Text, AText);
    EXPECT_TRUE(AStart.WindowShown);
}

TEST(FullDiskChild, PlayerStartsOnAFullDiskThenWithRoom) {
    const QString data = qEnvironmentVariable(kFullDataVariable);
    if (data.isEmpty())
        GTEST_SKIP() << "runs from StartWithoutTheDatabase.AFullDiskIsSaidOnceAndTheWindowShows";
    qputenv("ZEL_DATA_DIR", QFile::encodeName(data));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(test::FillFileSystem(data));
    player::TZELManagerMainForm::SetBundledSamplePath(player::test::BuiltSampleExam());
    const QString file = data + QStringLiteral("/ZEL Rida Zizerediz/zelridezedid.db");

    ExpectOneBoxAndTheWindow(StartPlayerAndLook(),
                             FormatText(test::English("DATABASE_DISK_FULL_ERROR"), {file}));

    // With room again, the next start makes the database whole, whatever
    // the full disk left of it.
    ASSERT_TRUE(QFile::remove(QDir(data).filePath(QStringLiteral("filler"))));
    const TPlayerStart again = StartPlayerAndLook();
    EXPECT_TRUE(again.Ready);
    EXPECT_TRUE(again.Boxes.isEmpty()) << BoxesText(again.Boxes).toStdString();
    EXPECT_TRUE(again.WindowShown);
    for (const char* table : {"exam_list", "history_items", "exam_sessions", "incorrect_questions", "manager_options"})
        EXPECT_TRUE(again.Tables.contains(QLatin1String(table))) << table << ": " << again.Tables.join(u' ').toStdString();

    // A file the designer made first holds only the tables both programs
    // share; on a full disk each of the player's own failed in its turn,
    // one box after another.
    {
        TSQLiteDatabase designers(file);
        for (const char* table : {"exam_list", "manager_options", "history_items", "exam_sessions",
                                  "incorrect_questions", "history_form", "color_scheme", "player_initial_dir",
                                  "first_start_player_flag", "last_checking"})
            designers.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
        designers.SetUserVersion(0);
        designers.ExecSQL(QStringLiteral("VACUUM"));
    }
    ASSERT_TRUE(test::FillFileSystem(data));
    ExpectOneBoxAndTheWindow(StartPlayerAndLook(),
                             FormatText(test::English("DATABASE_DISK_FULL_ERROR"), {file}));
    ASSERT_TRUE(QFile::remove(QDir(data).filePath(QStringLiteral("filler"))));
    player::TZELManagerMainForm::SetBundledSamplePath(QString());
}

// The player's first start finds no room for its database (a small file
// system, full), or finds it held by another program: either way it says
// so once in its own words, with the file and what to do, and shows its
// window without the database; with room, the next start creates it. A
// file the designer made first on that disk is said once the same way.
TEST(StartWithoutTheDatabase, AFullDiskIsSaidOnceAndTheWindowShows) {
    test::ExpectChildPassesOnASmallFileSystem(QStringLiteral("FullDiskChild.PlayerStartsOnAFullDiskThenWithRoom"),
                                              kFullDataVariable);
}

TEST(StartWithoutTheDatabase, ADatabaseHeldByAnotherProgramIsSaidOnceAndTheWindowShows) {
    QTemporaryDir folder(test::RunTempDir() + QStringLiteral("/held-start-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QByteArray oldData = qgetenv("ZEL_DATA_DIR");
    qputenv("ZEL_DATA_DIR", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    const QString file = folder.filePath(QStringLiteral("data/ZEL Rida Zizerediz/zelridezedid.db"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    {
        TSQLiteDatabase other(file);
        other.ExecSQL(QStringLiteral("CREATE TABLE held (id INTEGER)"));
        other.ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
        ExpectOneBoxAndTheWindow(StartPlayerAndLook(),
                                 FormatText(test::English("DATABASE_BUSY_OPEN_ERROR"), {file}));
        other.ExecSQL(QStringLiteral("COMMIT"));
    }
    qputenv("ZEL_DATA_DIR", oldData);
}

}  // namespace
}  // namespace zel
