// The candidate's commands while another program holds the shared
// database: History, Save Session, Options and Exit. Each is driven as a
// person does it (buttons clicked, menus opened by keys); what cannot be
// read or stored is offered again in the program's own Retry/Cancel box,
// after a wait the program shows, and nothing is lost or stored twice.

#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include "platform/SQLite.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerProgram.h"
#include "player/SettingsFormUnit.h"
#include "session/ExamSessionsContainer.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerOptions.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace zel::player::test {
namespace {

// A box as the candidate met it, with the cursor the window showed then.
struct TSeenBox {
    QString Caption;
    QString Text;
    unsigned Buttons = 0;
    bool WaitCursor = false;
};

class HeldByAnotherProgram : public TPlayerShellTest {
protected:
    void SetUp() override {
        TPlayerShellTest::SetUp();
        FDatabase = FServices->Database();
        // Long enough to be seen waiting, short for the suite.
        FDatabase->SetBusyTimeout(300);
    }
    void TearDown() override {
        FOther.reset();
        TPlayerShellTest::TearDown();
    }

    void Hold(const char* ABegin = "BEGIN EXCLUSIVE") {
        FOther = std::make_unique<TSQLiteDatabase>(FDatabase->FileName());
        FOther->ExecSQL(QString::fromLatin1(ABegin));
    }
    void LetGo() {
        if (FOther)
            FOther->ExecSQL(QStringLiteral("COMMIT"));
        FOther.reset();
    }
    // Every box is recorded; AAnswer answers it.
    void AnswerBoxes(std::function<int(const TSeenBox&)> AAnswer) {
        SetMessageBoxAnswerer([this, AAnswer](const TMessageBoxRequest& ARequest) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            FSeen.push_back({ARequest.Caption, ARequest.Text, ARequest.Type & MB_TYPEMASK,
                             cursor && cursor->shape() == Qt::WaitCursor});
            return AAnswer(FSeen.back());
        });
    }
    QString SeenText() const {
        QStringList texts;
        for (const TSeenBox& box : FSeen)
            texts << box.Caption + QStringLiteral(": ") + box.Text;
        return texts.join(QLatin1Char('|'));
    }
    // The box of a database another program holds: the program's caption,
    // Retry and Cancel, shown after a wait the window showed.
    void ExpectRetryBox(const TSeenBox& ABox, const char* AKey) {
        EXPECT_EQ(ABox.Text, zel::test::English(AKey));
        EXPECT_EQ(ABox.Caption, QStringLiteral("ZEL Player"));
        EXPECT_EQ(ABox.Buttons, unsigned(MB_RETRYCANCEL));
        EXPECT_TRUE(ABox.WaitCursor) << "the frozen window showed that it waits";
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    static void Click(QWidget* AControl) {
        ASSERT_NE(AControl, nullptr);
        QTest::mouseClick(AControl, Qt::LeftButton, {}, AControl->rect().center());
    }
    // Opens a caption menu with Alt and its letter and picks an item by its
    // letter, as from the keyboard.
    static void MenuCommand(TZELManagerMainForm& AMain, Qt::Key AMenu, QMenu* AOpened, Qt::Key AItem) {
        QApplication::setActiveWindow(&AMain);
        QTest::keyClick(&AMain, AMenu, Qt::AltModifier);
        ASSERT_TRUE(AOpened->isVisible());
        QTest::keyClick(AOpened, AItem);
    }
    // Runs AStep on the next modal dialog while the returned watch lives: a
    // dialog that rightly never comes leaves nothing behind to catch a
    // later one.
    static std::unique_ptr<QTimer> OnModal(std::function<void(QWidget*)> AStep) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(20);
        QTimer* raw = timer.get();
        QObject::connect(raw, &QTimer::timeout, raw, [raw, step = std::move(AStep)] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                raw->stop();
                step(modal);
            }
        });
        raw->start();
        return timer;
    }
    void AddEarlierResult(const QString& ACandidate) {
        const TZELHistoryManager history(FDatabase);
        TZELHistoryItem item(FDatabase);
        item.CandidateName = ACandidate;
        ASSERT_TRUE(item.InsertToDataBase(nullptr));
    }
    int StoredSessions() {
        return int(FDatabase->GetTable(QStringLiteral("SELECT count(*) FROM exam_sessions")).FieldAsInteger(0));
    }

    TSQLiteDatabase* FDatabase = nullptr;
    std::unique_ptr<TSQLiteDatabase> FOther;
    std::vector<TSeenBox> FSeen;
};

// The first History of a run, the records not read yet: the window opens
// with them once the database gives them (Retry), or not at all (Cancel),
// never empty with every command grey; the next click shows them.
TEST_F(HeldByAnotherProgram, HistoryOpensWithItsRecordsOrNotAtAll) {
    for (const int answer : {IDCANCEL, IDRETRY}) {
        SCOPED_TRACE(answer == IDRETRY ? "retried" : "given up");
        AddEarlierResult(answer == IDRETRY ? QStringLiteral("Ann") : QStringLiteral("Zed"));
        FSeen.clear();
        std::unique_ptr<TPlayerProgram> program = ShownProgram();
        TZELManagerMainForm& main = program->MainForm();
        ASSERT_TRUE(main.HistoryManager().LoadPending());
        const int stored = int(FDatabase->GetTable(QStringLiteral("SELECT count(*) FROM history_items")).FieldAsInteger(0));
        Hold();
        AnswerBoxes([&](const TSeenBox&) {
            if (answer == IDRETRY)
                LetGo();
            return answer;
        });
        int listed = -1;
        bool scoreReportOn = false;
        auto lookAtHistory = [&] {
            listed = -1;
            const auto watch = OnModal([&](QWidget* AModal) {
                auto* history = qobject_cast<THistoryForm*>(AModal);
                ASSERT_NE(history, nullptr);
                listed = history->HistoryListView()->ItemCount();
                scoreReportOn = history->acScoreReport->isEnabled();
                QTest::keyClick(history, Qt::Key_Escape);
            });
            Click(main.findChild<TRectButton*>(QStringLiteral("HistoryButton")));
            Settle();
        };
        lookAtHistory();
        ASSERT_EQ(FSeen.size(), 1u) << SeenText().toStdString();
        ExpectRetryBox(FSeen[0], "HISTORY_LOAD_BUSY");
        if (answer == IDRETRY) {
            EXPECT_EQ(listed, stored);
            EXPECT_TRUE(scoreReportOn) << "the first record is selected";
        } else {
            EXPECT_EQ(listed, -1) << "no window without its records";
            EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
            LetGo();
            lookAtHistory();
            EXPECT_EQ(listed, stored);
            EXPECT_EQ(FSeen.size(), 1u) << SeenText().toStdString();
        }
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor goes with the wait";
        AnswerBoxes([](const TSeenBox&) { return IDOK; });
        main.close();
        Settle();
    }
}

// Save Session while another program holds the database, and on a disk
// with no room left: the program's Retry/Cancel, never the library's box.
// Cancel leaves the exam running where it was and stores nothing; Retry
// once the trouble is over stores the session once and closes the exam.
TEST_F(HeldByAnotherProgram, SaveSessionOffersRetryAndStoresTheSessionOnce) {
    enum TTrouble { Held, DiskFull };
    struct TCase {
        const char* Name;
        TTrouble Trouble;
        int Answer;
    };
    const TCase cases[] = {
        {"held, given up", Held, IDCANCEL},
        {"held, retried", Held, IDRETRY},
        {"disk full, given up", DiskFull, IDCANCEL},
        {"disk full, retried", DiskFull, IDRETRY},
    };
    const QString exam = WriteFile(QStringLiteral("two.zel"), zel::test::ChoiceExamFile({5, 5}));
    // A row larger than a page: the file must grow to take it.
    const QString candidate = QStringLiteral("Kim ") + QString(6000, QLatin1Char('k'));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FSeen.clear();
        std::unique_ptr<TPlayerProgram> program = ShownProgram();
        TZELManagerMainForm& main = program->MainForm();
        TExamForm& form = program->ExamForm();
        TZELExamLaunchOptions launch;
        launch.CandidateName = candidate;
        ASSERT_TRUE(form.LoadExamFileFromCommandLine(exam, launch));
        main.LaunchExamWindow();
        form.show();
        auto* choice = dynamic_cast<TMultipleChoiceViewFrame*>(form.VisibleFrame());
        ASSERT_NE(choice, nullptr);
        Click(choice->ChoiceControl(0));
        Click(form.Button(QStringLiteral("NextButton")));
        ASSERT_EQ(form.CurrentPlace(), 1);
        const int before = StoredSessions();
        const int listed = main.ExamSessionsContainer().Count();

        const int pages = int(FDatabase->GetTable(QStringLiteral("PRAGMA page_count")).FieldAsInteger(0));
        if (c.Trouble == Held)
            Hold("BEGIN IMMEDIATE");
        else
            FDatabase->GetTable(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        auto endTrouble = [&] {
            LetGo();
            FDatabase->GetTable(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        };
        const QString question = zel::test::English("SAVE_SESSION_MESSAGE");
        AnswerBoxes([&](const TSeenBox& ABox) {
            if (ABox.Text == question)
                return IDYES;
            if (c.Answer == IDRETRY)
                endTrouble();
            return c.Answer;
        });
        Click(form.Button(QStringLiteral("SaveSessionButton")));
        Settle();
        endTrouble();

        ASSERT_EQ(FSeen.size(), 2u) << SeenText().toStdString();
        EXPECT_EQ(FSeen[0].Text, question);
        const TSeenBox& trouble = FSeen[1];
        EXPECT_EQ(trouble.Caption, QStringLiteral("ZEL Player"));
        EXPECT_EQ(trouble.Buttons, unsigned(MB_RETRYCANCEL));
        if (c.Trouble == Held) {
            ExpectRetryBox(trouble, "SAVE_SESSION_BUSY");
        } else {
            const QString failed = zel::test::English("SAVE_SESSION_FAILED").section(QLatin1Char('\n'), 0, 0);
            EXPECT_TRUE(trouble.Text.startsWith(failed)) << trouble.Text.toStdString();
        }
        if (c.Answer == IDRETRY) {
            EXPECT_EQ(StoredSessions(), before + 1);
            EXPECT_EQ(main.ExamSessionsContainer().Count(), listed + 1);
            EXPECT_FALSE(form.isVisible());
            EXPECT_TRUE(main.isVisible());
        } else {
            EXPECT_EQ(StoredSessions(), before);
            EXPECT_EQ(main.ExamSessionsContainer().Count(), listed) << "no session listed that is not stored";
            ASSERT_TRUE(form.isVisible());
            EXPECT_FALSE(form.ExamFinished());
            EXPECT_EQ(form.CurrentPlace(), 1);
            // Saved again once the database takes it: stored once.
            AnswerBoxes([](const TSeenBox&) { return IDYES; });
            Click(form.Button(QStringLiteral("SaveSessionButton")));
            Settle();
            EXPECT_EQ(StoredSessions(), before + 1);
            EXPECT_FALSE(form.isVisible());
        }
        AnswerBoxes([](const TSeenBox&) { return IDOK; });
        main.close();
        Settle();
    }
}

// Options confirmed while another program holds the database: one box,
// the program's Retry/Cancel. Retry stores the choices; Cancel keeps them
// for the run, and File > Exit offers them once more: Retry stores them,
// Cancel ends the program without them. Opening the dialog under the lock
// waits for the stored proxy settings or opens nothing.
TEST_F(HeldByAnotherProgram, OptionsUnderALockAreKeptForTheRunAndOfferedAgainAtExit) {
    auto stored = [&] {
        TManagerOptions options(FDatabase);
        options.LoadFromDataBase();
        return options.DisableDeleteHistory;
    };
    struct TCase {
        const char* Name;
        int AtOk;    // the answer when OK cannot store
        int AtExit;  // the answer at Exit (0: no box expected)
    };
    const TCase cases[] = {
        {"stored at OK", IDRETRY, 0},
        {"kept for the run, stored at exit", IDCANCEL, IDRETRY},
        {"kept for the run, given up at exit", IDCANCEL, IDCANCEL},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FSeen.clear();
        std::unique_ptr<TPlayerProgram> program = ShownProgram();
        TZELManagerMainForm& main = program->MainForm();
        ASSERT_FALSE(main.ManagerOptions().DisableDeleteHistory);
        ASSERT_FALSE(stored());

        // Opened under the lock: given up, nothing opens; retried, it opens.
        Hold();
        AnswerBoxes([](const TSeenBox&) { return IDCANCEL; });
        bool opened = false;
        auto watch = OnModal([&](QWidget* AModal) {
            opened = true;
            QTest::keyClick(AModal, Qt::Key_Escape);
        });
        ASSERT_NO_FATAL_FAILURE(MenuCommand(main, Qt::Key_E, main.ExamMenu(), Qt::Key_O));
        Settle();
        ASSERT_EQ(FSeen.size(), 1u) << SeenText().toStdString();
        ExpectRetryBox(FSeen[0], "OPTIONS_LOAD_BUSY");
        EXPECT_FALSE(opened);
        FSeen.clear();

        AnswerBoxes([&](const TSeenBox&) {
            // Let go only for the opening; the lock comes back below.
            if (FSeen.size() == 1) {
                LetGo();
                return IDRETRY;
            }
            if (c.AtOk == IDRETRY)
                LetGo();
            return c.AtOk;
        });
        watch = OnModal([&](QWidget* AModal) {
            auto* settings = qobject_cast<TSettingsForm*>(AModal);
            ASSERT_NE(settings, nullptr) << AModal->metaObject()->className();
            QTest::mouseClick(settings->Tabs(), Qt::LeftButton, {}, settings->Tabs()->TabRect(1).center());
            QCheckBox* check = settings->Control<QCheckBox>(QStringLiteral("DisableDeleteHistoryCheckBox"));
            ASSERT_NE(check, nullptr);
            ASSERT_TRUE(check->isVisible());
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
            ASSERT_TRUE(check->isChecked());
            Hold();
            QTest::mouseClick(settings->OkButton(), Qt::LeftButton, {}, settings->OkButton()->rect().center());
        });
        ASSERT_NO_FATAL_FAILURE(MenuCommand(main, Qt::Key_E, main.ExamMenu(), Qt::Key_O));
        Settle();
        ASSERT_EQ(FSeen.size(), 2u) << SeenText().toStdString();
        ExpectRetryBox(FSeen[0], "OPTIONS_LOAD_BUSY");
        ExpectRetryBox(FSeen[1], "OPTIONS_APPLY_BUSY");
        EXPECT_TRUE(main.ManagerOptions().DisableDeleteHistory) << "the choice holds for the run";
        FSeen.clear();

        // File > Exit, the database still held unless stored at OK.
        AnswerBoxes([&](const TSeenBox&) {
            if (c.AtExit == IDRETRY)
                LetGo();
            return c.AtExit;
        });
        ASSERT_NO_FATAL_FAILURE(MenuCommand(main, Qt::Key_F, main.FileMenu(), Qt::Key_X));
        Settle();
        EXPECT_FALSE(main.isVisible()) << "the program ends";
        if (c.AtExit == 0) {
            EXPECT_TRUE(FSeen.empty()) << SeenText().toStdString();
        } else {
            ASSERT_EQ(FSeen.size(), 1u) << SeenText().toStdString();
            ExpectRetryBox(FSeen[0], "OPTIONS_SAVE_BUSY");
        }
        LetGo();
        EXPECT_EQ(stored(), c.AtExit != IDCANCEL);
        FDatabase->ExecSQL(QStringLiteral("DELETE FROM manager_options"));
        FDatabase->ExecSQL(QStringLiteral("INSERT INTO manager_options (id, converting_flag) VALUES (1, 0)"));
    }
}

// A saved session resumed from the history and saved again while another
// program holds the database, given up: the sessions list keeps showing the
// progress that resuming it gives, not the one that was not stored.
TEST_F(HeldByAnotherProgram, AResumedSessionNotStoredAgainKeepsItsListedProgress) {
    const QString exam = WriteFile(QStringLiteral("two.zel"), zel::test::ChoiceExamFile({5, 5}));
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& form = program->ExamForm();
    TZELExamLaunchOptions launch;
    launch.CandidateName = QStringLiteral("Sam");
    ASSERT_TRUE(form.LoadExamFileFromCommandLine(exam, launch));
    main.LaunchExamWindow();
    form.show();
    auto choose = [&] {
        auto* choice = dynamic_cast<TMultipleChoiceViewFrame*>(form.VisibleFrame());
        ASSERT_NE(choice, nullptr);
        Click(choice->ChoiceControl(0));
    };
    ASSERT_NO_FATAL_FAILURE(choose());
    AnswerBoxes([](const TSeenBox&) { return IDYES; });
    Click(form.Button(QStringLiteral("SaveSessionButton")));
    Settle();
    ASSERT_FALSE(form.isVisible());
    ASSERT_EQ(main.ExamSessionsContainer().Count(), 1);
    const TExamSession stored = *main.ExamSessionsContainer().GetExamSession(0);
    ASSERT_EQ(stored.PercentComplete, 50);

    // Resumed from the Saved Sessions tab, the second question answered.
    bool resumed = false;
    bool checked = false;
    std::unique_ptr<QTimer> backInHistory;
    const auto watch = OnModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr);
        QTest::mouseClick(history->FlatTabControl(), Qt::LeftButton, {},
                          history->FlatTabControl()->TabRect(1).center());
        TZELExamSessionList* sessions = history->ExamSessionsListView();
        ASSERT_EQ(sessions->ItemCount(), 1);
        QTest::mouseClick(sessions, Qt::LeftButton, {}, sessions->CellRect(1, sessions->FixedRows()).center());
        QTimer::singleShot(0, &form, [&] {
            resumed = form.isVisible();
            if (!resumed)
                return;
            form.NextItem();
            ASSERT_NO_FATAL_FAILURE(choose());
            Hold("BEGIN IMMEDIATE");
            const QString question = zel::test::English("SAVE_SESSION_MESSAGE");
            AnswerBoxes([&](const TSeenBox& ABox) { return ABox.Text == question ? IDYES : IDCANCEL; });
            Click(form.Button(QStringLiteral("SaveSessionButton")));
            Settle();
            ASSERT_TRUE(form.isVisible());
            const TExamSession* listed = main.ExamSessionsContainer().GetExamSession(0);
            EXPECT_EQ(listed->PercentComplete, stored.PercentComplete);
            EXPECT_EQ(listed->ExamDate, stored.ExamDate);
            EXPECT_EQ(listed->ID, stored.ID);
            checked = true;
            // Saved once the database takes it; the history comes back.
            LetGo();
            AnswerBoxes([](const TSeenBox&) { return IDYES; });
            backInHistory = OnModal([](QWidget* AAgain) { QTest::keyClick(AAgain, Qt::Key_Escape); });
            Click(form.Button(QStringLiteral("SaveSessionButton")));
        });
        Click(history->findChild<QWidget*>(QStringLiteral("ResumeExamZELLabel")));
    });
    Click(main.findChild<TRectButton*>(QStringLiteral("HistoryButton")));
    Settle();
    ASSERT_TRUE(resumed);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(StoredSessions(), 1);
    EXPECT_EQ(main.ExamSessionsContainer().GetExamSession(0)->PercentComplete, 100);
    AnswerBoxes([](const TSeenBox&) { return IDOK; });
    main.close();
    Settle();
}

// A history sort chosen while another program holds the database is
// written once the database takes it, without a box: at the next return to
// the list, or at the end of the program at the latest.
TEST_F(HeldByAnotherProgram, AHistorySortChosenUnderALockIsWrittenOnceTheDatabaseTakesIt) {
    auto storedSort = [&] {
        TSQLiteTable table = FDatabase->GetTable(QStringLiteral("SELECT history_sort_index FROM history_form"));
        return table.Count() ? int(table.FieldAsInteger(0)) : -1;
    };
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit ? "at the end" : "back in the list");
        FDatabase->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS history_form"));
        AddEarlierResult(QStringLiteral("Ann"));
        FSeen.clear();
        std::unique_ptr<TPlayerProgram> program = ShownProgram();
        TZELManagerMainForm& main = program->MainForm();
        AnswerBoxes([](const TSeenBox&) { return IDOK; });
        const auto watch = OnModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr);
            // The lock comes while the window is open.
            Hold("BEGIN IMMEDIATE");
            TZELHistoryList* grid = history->HistoryListView();
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(2, 0).center());
            ASSERT_EQ(grid->OrderCol, 2);
            QTest::keyClick(history, Qt::Key_Escape);
        });
        Click(main.findChild<TRectButton*>(QStringLiteral("HistoryButton")));
        Settle();
        EXPECT_NE(storedSort(), 2);
        LetGo();
        if (atExit) {
            main.close();
        } else {
            QApplication::setActiveWindow(nullptr);
            QApplication::setActiveWindow(&main);
        }
        Settle();
        EXPECT_EQ(storedSort(), 2);
        EXPECT_TRUE(FSeen.empty()) << SeenText().toStdString();
        main.close();
        Settle();
    }
}

}  // namespace
}  // namespace zel::player::test
