/*
 * Drives the player's exam-list main window and its dialogs through the TPlayerShellTest fixture.
 * Each test builds a window with MakeWindow, sometimes with command-line parameters, and shows it
 * with ShowAndSettle. It then checks the listed files, the enabled actions, the message texts
 * gathered in FBoxes and the start count in FStarts. Modal dialogs are answered by handlers queued
 * with WhenModal before the call that opens them, and a handler may queue the next one for a
 * dialog opened from inside it. Stored options and exam_list rows are read back from
 * FServices->Database() after windows close, and tests that switch the global language store set
 * it back to English before they end.
 */
#include "PlayerShellTestSupport.h"

#include "model/ZELExceptions.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "player/PlayerDialogs.h"
#include "player/PlayerProgram.h"
#include "player/SettingsFormUnit.h"
#include "services/ZELRoutine.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"
#include "views/controls/PlayerSkin.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELCaptionPanel.h"
#include "views/controls/ZELExamGrids.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace zel::player::test {
namespace {

using Shell = TPlayerShellTest;

// On the first start the two bundled samples are listed in this order, their files exist on disk
// and their titles come from the files. Once both are removed, a later start must not add them
// back.
TEST_F(Shell, FirstStartListsTheSampleOnlyOnce) {
    {
        // The block scope destroys this window before Restart, so the second window is built
        // against the state the first one left behind.
        auto window = MakeWindow();
        ASSERT_EQ(ListedFiles(*window), (QStringList{TZELManagerMainForm::SampleExamPath(),
                                                     TZELManagerMainForm::CaseStudySamplePath()}));
        EXPECT_TRUE(QFileInfo::exists(TZELManagerMainForm::SampleExamPath()));
        EXPECT_TRUE(QFileInfo::exists(TZELManagerMainForm::CaseStudySamplePath()));
        EXPECT_EQ(window->ExamList().GetExam(0)->Title(), QStringLiteral("ZEL-101 Sample Exam"));
        EXPECT_EQ(window->ExamList().GetExam(1)->Title(), QStringLiteral("ZEL-102 Case Study Sample"));
        ShowAndSettle(*window);
        SaveScreenshot(window.get(), QStringLiteral("main_window_first_start"));
        // The user removes them.
        window->ExamList().GetExam(0)->ListItem->SetSelected(true);
        window->ExamList().GetExam(1)->ListItem->SetSelected(true);
        // FBoxAnswer is the reply the fixture gives to a question box; IDYES lets RemoveExams go
        // ahead with both selected rows.
        FBoxAnswer = IDYES;
        window->RemoveExams();
        EXPECT_TRUE(ListedFiles(*window).isEmpty());
    }
    // Only the database survives into the next window, so the empty list below can come only from
    // what was stored, not from the first window's memory.
    Restart();
    auto again = MakeWindow();
    EXPECT_TRUE(ListedFiles(*again).isEmpty()) << "the flag table marks the first start as done";
    // The flag table is what marks the first start as done; the samples are not re-added because
    // it exists, not because the list is empty.
    EXPECT_TRUE(FServices->Database()->TableExists(TZELManagerMainForm::FirstStartFlagTable));
}

// Each switch, given after the exam path, shapes only the start it triggers. The path alone lists
// the file without starting it. An unknown switch, or a timer the Exam Mode dialog would refuse,
// lists the file but starts nothing.
TEST_F(Shell, CommandLineStartsWithItsSwitchesForThatRunOnly) {
    const QString exam = CopyOfSample(QStringLiteral("net exam.zel"));
    // One row per run: the switches appended after the path, whether exactly one start is
    // expected, and a check on the options handed to that start. Check is empty for rows that do
    // not start.
    struct TCase {
        QStringList Switches;
        bool Starts;
        std::function<void(const TZELExamLaunchOptions&)> Check;
    } cases[] = {
        {{}, false, {}},
        {{QStringLiteral("\\TAKE"), QStringLiteral("10")}, true,
         [](const TZELExamLaunchOptions& O) {
             EXPECT_EQ(O.QuestionSetMode, TQuestionSetMode::emNumberOfQuestions);
             EXPECT_EQ(O.QuestionNumberLimit, 10);
         }},
        {{QStringLiteral("\\T"), QStringLiteral("off")}, true, [](const auto& O) { EXPECT_FALSE(O.TimerOn); }},
        {{QStringLiteral("\\SECTION"), QStringLiteral("12,3")}, true,
         [](const auto& O) { EXPECT_EQ(O.SelectedSections, (QList<int>{12, 3})); }},
        {{QStringLiteral("\\RANGE"), QStringLiteral("5-9")}, true,
         [](const auto& O) {
             EXPECT_EQ(O.QuestionRangeFrom, 5);
             EXPECT_EQ(O.QuestionRangeTo, 9);
         }},
        {{QStringLiteral("\\EXAM"), QStringLiteral("x")}, false, {}},
        // A limit the Exam Mode dialog would refuse starts nothing either.
        {{QStringLiteral("\\T"), QStringLiteral("40000000"), QStringLiteral("\\TAKE"), QStringLiteral("3")}, false, {}},
        {{QStringLiteral("\\T"), QStringLiteral("0")}, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Switches.join(QLatin1Char(' ')).toStdString());
        // FStarts and FBoxes belong to the fixture and outlive each window, so they are reset for
        // every case before the new window counts into them.
        FStarts = 0;
        FBoxes.clear();
        // The path arrives split at its blank.
        QStringList parameters = exam.split(QLatin1Char(' '));
        parameters += c.Switches;
        auto window = MakeWindow(parameters);
        ShowAndSettle(*window);
        EXPECT_TRUE(ListedFiles(*window).contains(exam));
        // Starts maps to a count: true expects exactly one start and false expects none, so a
        // duplicated start also fails.
        EXPECT_EQ(FStarts, c.Starts ? 1 : 0);
        if (c.Starts) {
            EXPECT_TRUE(FStartedFromCommandLine);
            c.Check(FStartOptions);
        }
        // Only the unknown-switch row checks its box. The text must quote the switch with its
        // value upper-cased, as "\EXAM X" from the lower-case "x" given.
        if (c.Switches.value(0) == QStringLiteral("\\EXAM")) {
            ASSERT_EQ(FBoxes.size(), 1);
            EXPECT_TRUE(FBoxes[0].contains(QStringLiteral("\\EXAM X"))) << FBoxes[0].toStdString();
        }
        // This catches both refused timer rows, "40000000 with \TAKE 3" and "0"; each must show
        // exactly the timer-limit text and nothing else. The "\T off" row starts, so it is skipped
        // here.
        if (c.Switches.value(0) == QStringLiteral("\\T") && !c.Starts) {
            EXPECT_EQ(FBoxes, QStringList{LocalizedText(QStringLiteral("TIMER_LIMIT_ERROR"))});
        }
    }
}

// The administrator's locks of the Exam Mode dialog bind the command line:
// a switch that would make a locked choice starts nothing, and the box names
// the switch and the setting that locks it; the file is listed all the same.
TEST_F(Shell, CommandLineObeysTheAdministratorsLocks) {
    // Each row stores a pair of locks and then runs one command line. Setting names the options
    // key whose caption the refusal box must quote. A null Setting marks a switch the locks allow.
    const QString exam = CopyOfSample(QStringLiteral("locked.zel"));
    struct TCase {
        QStringList Switches;
        bool TimerLocked;
        bool ModeLocked;
        // The last row locks only the question-set mode, so a timer switch passes: it must start
        // with the timer on at 90 minutes and show no box.
        const char* Setting;  // the key of the setting named, or none: it starts
    } cases[] = {
        {{QStringLiteral("\\T"), QStringLiteral("90")}, true, false, "DisableTurnOffTimerCheckBox"},
        {{QStringLiteral("\\T"), QStringLiteral("OFF")}, true, false, "DisableTurnOffTimerCheckBox"},
        {{QStringLiteral("\\TAKE"), QStringLiteral("10")}, false, true, "DisableSelectingQuestionSetMode"},
        {{QStringLiteral("\\SECTION"), QStringLiteral("1")}, false, true, "DisableSelectingQuestionSetMode"},
        {{QStringLiteral("\\RANGE"), QStringLiteral("1-3")}, false, true, "DisableSelectingQuestionSetMode"},
        {{QStringLiteral("\\T"), QStringLiteral("90")}, false, true, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Switches.join(QLatin1Char(' ')).toStdString());
        FStarts = 0;
        FBoxes.clear();
        {
            // The options are saved and the object discarded before MakeWindow, so the window
            // reads the locks from the database. Each row overwrites both flags left by the row
            // before.
            TManagerOptions stored(FServices->Database());
            stored.LoadFromDataBase();
            stored.DisableTurnOffTimer = c.TimerLocked;
            stored.DisableSelectingQuestionSetMode = c.ModeLocked;
            stored.Save();
        }
        auto window = MakeWindow(QStringList{exam} + c.Switches);
        ShowAndSettle(*window);
        EXPECT_TRUE(ListedFiles(*window).contains(exam));
        if (!c.Setting) {
            EXPECT_EQ(FStarts, 1);
            EXPECT_TRUE(FStartOptions.TimerOn);
            EXPECT_EQ(FStartOptions.TimeLimitMin, 90);
            EXPECT_TRUE(FBoxes.isEmpty());
            continue;
        }
        EXPECT_EQ(FStarts, 0);
        ASSERT_EQ(FBoxes.size(), 1);
        // The caption text carries '&' accelerator markers; the box quotes the caption without
        // them, so the marker is removed before searching for it.
        const QString setting = LocalizedText(QLatin1String(c.Setting)).remove(QLatin1Char('&'));
        // The refused switch appears in double quotes, for example "\TAKE" for the third row, so a
        // mere mention of the letters elsewhere would not pass.
        EXPECT_TRUE(FBoxes[0].contains(QLatin1Char('"') + c.Switches[0] + QLatin1Char('"'))) << FBoxes[0].toStdString();
        EXPECT_TRUE(FBoxes[0].contains(setting)) << FBoxes[0].toStdString();
    }
}

TEST_F(Shell, CommandLineOptionSwitchesReachTheStartOnly) {
    const QString exam = CopyOfSample(QStringLiteral("a.zel"));
    // With the start reported as failed, the stored options are back in place at once, so anything
    // the switches changed in them would show in the checks below.
    FStartResult = false;  // the start fails: the stored options come back at once
    auto window = MakeWindow({exam, QStringLiteral("\\SA"), QStringLiteral("ON"), QStringLiteral("\\PS"),
                              QStringLiteral("on")});
    // These stored values are saved between MakeWindow and ShowAndSettle. The command-line start
    // below sees them as the stored options that its switches must override for that run only.
    window->ManagerOptions().EnableShowAnswerButton = false;
    window->ManagerOptions().EnablePauseButton = false;
    window->ManagerOptions().Save();
    ShowAndSettle(*window);
    EXPECT_EQ(FStarts, 1);
    // The switch values "ON" and "on" both read as true regardless of case, and they are kept
    // apart in CommandLineOptions as set optionals.
    EXPECT_EQ(window->CommandLineOptions().EnableShowAnswerButton, std::optional<bool>(true));
    EXPECT_EQ(window->CommandLineOptions().EnablePauseButton, std::optional<bool>(true));
    // The stored options are the same after the failed start.
    EXPECT_FALSE(window->ManagerOptions().EnableShowAnswerButton);
    EXPECT_FALSE(window->ManagerOptions().EnablePauseButton);
}

// Six kinds of bad command-line file: missing, not an exam, a folder, write-locked, a named pipe
// and, for non-root users, unreadable. For each one the list stays as loaded, exactly one box
// appears, nothing starts and no exam_list row names the file.
TEST_F(Shell, BadCommandLineFilesLeaveTheListAlone) {
    const QString missing = FDir.filePath(QStringLiteral("gone.zel"));
    const QString notExam = WriteFile(QStringLiteral("notes.zel"), QByteArray("just some text, not an exam"));
    const QString folder = FDir.filePath(QStringLiteral("folder.zel"));
    QDir().mkpath(folder);
    // The designer holds its open file with a write lock.
    const QString held = CopyOfSample(QStringLiteral("held.zel"));
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // A zeroed flock has l_start and l_len at 0, which locks from the start to the end of the file
    // whatever its size.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK asks for the lock without waiting and returns 0 once it is held. The lock
    // belongs to holder's open file, so it lasts until holder is closed at the end of the test.
    ASSERT_EQ(fcntl(holder.handle(), F_OFD_SETLK, &lock), 0);
    // A named pipe is refused at once, not read until someone writes to it.
    const QString pipe = FDir.filePath(QStringLiteral("pipe.zel"));
    // Opening a FIFO for reading blocks until a writer appears. The pipe row therefore also proves
    // the window checks the file type before reading.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QStringList names{missing, notExam, folder, held, pipe};
    // Everyone but root is refused a file without read permission.
    if (geteuid() != 0) {
        const QString unreadable = CopyOfSample(QStringLiteral("unreadable.zel"));
        // An empty Permissions value clears every permission bit, leaving the copy unreadable to
        // its owner.
        QFile::setPermissions(unreadable, QFileDevice::Permissions());
        names << unreadable;
    }
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        FBoxes.clear();
        auto window = MakeWindow({name, QStringLiteral("\\TAKE"), QStringLiteral("3")});
        // The list is captured after MakeWindow and before the window is shown, so the comparison
        // covers whatever showing with the bad parameter does.
        const QStringList before = ListedFiles(*window);
        ShowAndSettle(*window);
        EXPECT_EQ(ListedFiles(*window), before);
        EXPECT_EQ(FBoxes.size(), 1);
        if (name == pipe) {
            // For the pipe the box text is pinned exactly: the not-a-regular-file message built
            // from the corrected file name.
            EXPECT_EQ(FBoxes, QStringList{NotARegularFileMessage(GetCorrectFileName(pipe))});
        }
        EXPECT_EQ(FStarts, 0);
        // The window is destroyed before the table is read, so the rows checked are the ones left
        // after it is gone.
        window.reset();
        TSQLiteTable rows = FServices->Database()->GetTable(QStringLiteral("SELECT file_name FROM exam_list"));
        // The row cursor is advanced together with i, so each of the Count rows is compared once.
        for (int i = 0; i < rows.Count(); ++i, rows.Next())
            EXPECT_NE(rows.FieldAsString(0), name);
    }
}

// A listed file whose questions are damaged: the command-line start fails
// with the program's own words first and the cause after them, and the
// list comes back.
TEST_F(Shell, AFailedCommandLineStartNamesItselfBeforeItsCause) {
    // A listed file whose question data is damaged makes the command-line start fail. The box must
    // open with the program's own load-error text and a blank line, followed by the cause, and the
    // main window must stay shown with nothing launched.
    const QString sample = CopyOfSample(QStringLiteral("cut.zel"));
    QFile file(sample);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Integer arithmetic keeps the first two thirds, for example 1000 bytes become 666, which cuts
    // into the questions while the properties at the front stay readable.
    ASSERT_TRUE(file.resize(file.size() * 2 / 3));  // the properties stay whole
    file.close();
    FBoxAnswer = IDOK;
    // The program object is built directly with the parameters, rather than through MakeWindow,
    // and its main form is localized before showing so that the lead text is in the current
    // language.
    TPlayerProgram program(FServices->Database(), {sample, QStringLiteral("\\T"), QStringLiteral("OFF")});
    TZELManagerMainForm& main = program.MainForm();
    main.Localize();
    ShowAndSettle(main);
    EXPECT_TRUE(ListedFiles(main).contains(sample)) << "listed from its properties";
    ASSERT_EQ(FBoxes.size(), 1) << FBoxes.join(QLatin1Char('|')).toStdString();
    const QString lead = LocalizedText(QStringLiteral("LOAD_EXAM_FROM_CMD_LINE_ERROR"));
    ASSERT_FALSE(lead.isEmpty());
    // The lead is followed by two newlines. The next check needs at least one more character after
    // "\n\n", so a box holding only the lead fails.
    EXPECT_TRUE(FBoxes[0].startsWith(lead + QStringLiteral("\n\n"))) << FBoxes[0].toStdString();
    EXPECT_GT(FBoxes[0].size(), lead.size() + 2) << "the cause follows";
    EXPECT_FALSE(main.ExamIsLaunched());
    EXPECT_TRUE(main.isVisible());
}

// Dropped files are appended in drop order after the two first-start samples. A file already
// listed is refused with one box, not doubled. Bad drops each give a box, and a locked list
// ignores drops silently.
TEST_F(Shell, DroppedFilesAreAddedOnceEach) {
    auto window = MakeWindow();
    const QString first = CopyOfSample(QStringLiteral("one.zel"));
    const QString second = TZELManagerMainForm::SampleExamPath();  // listed at the first start
    // A long path is not cut.
    const QString deep = FDir.filePath(QString(120, QLatin1Char('d')) + QLatin1Char('/') + QString(120, QLatin1Char('e')));
    QDir().mkpath(deep);
    const QString third = QDir(deep).filePath(QStringLiteral("three.zel"));
    QFile::copy(BuiltSampleExam(), third);
    ASSERT_GT(third.size(), 255);
    window->DropFiles({first, second, third});
    // The expected order is the two samples, then "one" and "three". "second" keeps its original
    // place and gets no second row.
    EXPECT_EQ(ListedFiles(*window),
              (QStringList{second, TZELManagerMainForm::CaseStudySamplePath(), first, third}));
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], LocalizedText(QStringLiteral("ALREADY_EXISTS_IN_EXAM_LIST")));
    // Bad drops: a folder and a file that is no exam.
    FBoxes.clear();
    // One box per bad drop, the folder and a 100-byte file of 'x', and the list stays at four
    // entries.
    window->DropFiles({deep, WriteFile(QStringLiteral("x.zel"), QByteArray(100, 'x'))});
    EXPECT_EQ(FBoxes.size(), 2);
    EXPECT_EQ(ListedFiles(*window).size(), 4);
    // With the list locked drops are ignored.
    window->ManagerOptions().DisableEditExamList = true;
    FBoxes.clear();
    window->DropFiles({CopyOfSample(QStringLiteral("four.zel"))});
    EXPECT_EQ(ListedFiles(*window).size(), 4);
    EXPECT_TRUE(FBoxes.isEmpty());
}

// The list holds three rows here: the two samples and "b.zel". Each row of the table fixes which
// actions a selection and the edit lock leave enabled. The Show in Folder action follows Start in
// every case.
TEST_F(Shell, ActionsFollowTheSelectionAndTheRestrictions) {
    auto window = MakeWindow();
    window->DropFiles({CopyOfSample(QStringLiteral("b.zel"))});
    auto select = [&](std::initializer_list<int> ARows) {
        window->ExamList().DeselectAll();
        for (int row : ARows)
            window->ExamList().GetExam(row)->ListItem->SetSelected(true);
        // The enabled states are recomputed only here, so the selection made just before must be
        // followed by this call before any action is queried.
        window->UpdateActions();
    };
    auto enabled = [&](const char* AName) { return window->Action(QLatin1String(AName))->isEnabled(); };
    struct TCase {
        std::initializer_list<int> Rows;
        bool Locked;
        bool Add, Remove, Rename, Properties, Start;
    } cases[] = {
        {{}, false, true, false, false, false, false},
        {{0}, false, true, true, true, true, true},
        {{0, 1}, false, true, true, false, false, false},
        {{0}, true, false, false, false, true, true},
    };
    for (const TCase& c : cases) {
        window->ManagerOptions().DisableEditExamList = c.Locked;
        select(c.Rows);
        EXPECT_EQ(enabled("acFileAdd"), c.Add);
        EXPECT_EQ(enabled("acFileRemove"), c.Remove);
        EXPECT_EQ(enabled("acFileRename"), c.Rename);
        EXPECT_EQ(enabled("acFileProperteis"), c.Properties);
        EXPECT_EQ(enabled("acExamStart"), c.Start);
        EXPECT_EQ(enabled("acShowInFolder"), c.Start);
    }
    // Enter in the grid starts only while Start is enabled.
    window->ManagerOptions().DisableEditExamList = false;
    ShowAndSettle(*window);
    select({0, 1});
    // With two rows selected Start is disabled, so Return in the grid must not start an exam. With
    // one row it starts exactly one.
    QTest::keyClick(window->Grid(), Qt::Key_Return);
    EXPECT_EQ(FStarts, 0);
    select({1});
    QTest::keyClick(window->Grid(), Qt::Key_Return);
    EXPECT_EQ(FStarts, 1);
}

// With an admin password required before an exam, a wrong entry keeps the dialog open with a
// message and a cleared field. The right entry starts the exam, and cancelling starts nothing.
// History stays open because its own request flag is off.
TEST_F(Shell, PasswordGuardsStartHistoryAndOptions) {
    auto window = MakeWindow();
    TManagerOptions& options = window->ManagerOptions();
    options.UseAdminPassword = true;
    options.SetAdminPassword(QStringLiteral("Secret"));
    options.RequestAdminPasswordOnBeginExam = true;
    options.RequestAdminPasswordOnViewHistory = false;
    window->ExamList().GetExam(0)->ListItem->SetSelected(true);
    ShowAndSettle(*window);

    // A wrong password is refused with its message, then the right one passes.
    WhenModal([this](QWidget* AModal) {
        auto* form = qobject_cast<TEnterPasswordForm*>(AModal);
        ASSERT_NE(form, nullptr);
        SaveScreenshot(form, QStringLiteral("password_dialog"));
        form->PasswordEdit()->setText(QStringLiteral("secret"));
        form->OkButton()->DoButtonClick();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->PasswordEdit()->text().isEmpty());
        form->PasswordEdit()->setText(QStringLiteral("Secret"));
        form->OkButton()->DoButtonClick();
    });
    window->StartExam();
    EXPECT_EQ(FStarts, 1);
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], LocalizedText(QStringLiteral("INCORRECT_PASSWORD_MESSAGE")));
    // A started exam hides the main window; ShowAgain brings it back for the next steps.
    EXPECT_TRUE(window->ExamIsLaunched());
    EXPECT_FALSE(window->isVisible());
    window->ShowAgain();
    EXPECT_TRUE(window->isVisible());

    // Cancel cancels the start.
    WhenModal([](QWidget* AModal) { static_cast<TPlayerDialog*>(AModal)->reject(); });
    window->StartExam();
    EXPECT_EQ(FStarts, 1);

    // History is not asked for; the Options dialog always is.
    window->ShowHistoryForm();
    EXPECT_EQ(FHistoryShown, 1);
    bool asked = false;
    WhenModal([&](QWidget* AModal) {
        // asked is set only if the first modal opened by ShowOptions is the password form. It is
        // rejected so the Options dialog never opens.
        asked = qobject_cast<TEnterPasswordForm*>(AModal) != nullptr;
        EXPECT_TRUE(asked) << AModal->metaObject()->className();
        static_cast<QDialog*>(AModal)->reject();
    });
    window->ShowOptions();
    EXPECT_TRUE(asked);
}

// The password dialog is as wide as designed, centred on its owner, with
// the padlock beside its text; the colour dialog behind the Options
// dialog's scheme list is as wide as designed and centred on the screen.
TEST_F(Shell, PasswordAndColourDialogsKeepTheirWidthsAndPlaces) {
    // Both dialogs are checked for their designed widths and their places. The password form must
    // be 456 wide, centred on the main window, with its padlock drawn left of its text. The colour
    // dialog opened from the scheme list must be 560 wide and centred on the screen's available
    // area.
    auto window = MakeWindow();
    TManagerOptions& options = window->ManagerOptions();
    options.UseAdminPassword = true;
    options.SetAdminPassword(QStringLiteral("Secret"));
    ShowAndSettle(*window);
    // Low enough that the Options dialog, taller than the window, centres
    // over it without crossing the screen's top.
    window->move(60, 140);
    QCoreApplication::processEvents();
    // Centre is the top-left corner plus half the size; a 456 by 200 rect at (100, 50) gives (328,
    // 150).
    auto centre = [](const QRect& ARect) { return ARect.topLeft() + QPoint(ARect.width() / 2, ARect.height() / 2); };
    // Near allows 4 pixels of Manhattan distance: an offset of (3, 1) passes, (3, 2) does not.
    auto near = [](QPoint A, QPoint B) { return (A - B).manhattanLength() <= 4; };

    bool passwordChecked = false;
    WhenModal([&](QWidget* AModal) {
        auto* form = qobject_cast<TEnterPasswordForm*>(AModal);
        ASSERT_NE(form, nullptr) << AModal->metaObject()->className();
        passwordChecked = true;
        EXPECT_EQ(form->width(), 456);
        EXPECT_TRUE(near(centre(form->frameGeometry()), centre(window->frameGeometry())));
        auto* lock = form->findChild<QLabel*>(QStringLiteral("LockImage"));
        auto* comment = form->findChild<QLabel*>(QStringLiteral("DialogCommentStaticText"));
        ASSERT_NE(lock, nullptr);
        ASSERT_NE(comment, nullptr);
        EXPECT_TRUE(lock->isVisible());
        // The padlock's right edge, mapped into the form, must lie left of the comment text's left
        // edge.
        EXPECT_LT(lock->mapTo(form, QPoint(lock->width(), 0)).x(), comment->mapTo(form, QPoint(0, 0)).x());
        // The padlock is drawn: its golden body shows in the dialog.
        const QImage image = form->grab().toImage();
        const QRect area(lock->mapTo(form, QPoint(0, 0)), lock->size());
        int gold = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as gold when it is strongly red, fairly green and low in blue.
                // More than 100 such pixels in the label's area means the image was actually
                // drawn.
                gold += c.red() > 180 && c.green() > 120 && c.blue() < 90;
            }
        EXPECT_GT(gold, 100);
        SaveScreenshot(form, QStringLiteral("password_dialog_lock"));
        form->reject();
    });
    // Rejecting the password dialog makes AskAdminPassword return false.
    EXPECT_FALSE(window->AskAdminPassword());
    EXPECT_TRUE(passwordChecked);

    bool colourChecked = false;
    // Three nested handlers follow the chain of dialogs. Each queues the handler for the next
    // dialog before the action that opens it, because that dialog runs modally inside the action:
    // OK opens Options, and activating the scheme opens the colour dialog.
    WhenModal([&](QWidget* APassword) {
        auto* password = qobject_cast<TEnterPasswordForm*>(APassword);
        ASSERT_NE(password, nullptr);
        password->PasswordEdit()->setText(QStringLiteral("Secret"));
        WhenModal([&](QWidget* AOptions) {
            auto* settings = qobject_cast<TSettingsForm*>(AOptions);
            ASSERT_NE(settings, nullptr) << AOptions->metaObject()->className();
            EXPECT_TRUE(near(centre(settings->frameGeometry()), centre(window->frameGeometry())));
            auto* scheme = settings->Control<QComboBox>(QStringLiteral("ColorSchemeComboBox"));
            ASSERT_NE(scheme, nullptr);
            WhenModal([&](QWidget* AColour) {
                auto* colour = qobject_cast<TColorSchemeForm*>(AColour);
                ASSERT_NE(colour, nullptr) << AColour->metaObject()->className();
                colourChecked = true;
                EXPECT_EQ(colour->width(), 560);
                EXPECT_TRUE(near(centre(colour->frameGeometry()), centre(colour->screen()->availableGeometry())));
                colour->reject();
            });
            // setCurrentIndex does not emit activated, which Qt emits only for user choices, so
            // the signal is emitted by hand to reach the handler that opens the colour dialog.
            scheme->setCurrentIndex(2);
            Q_EMIT scheme->activated(2);
            // Cancelling the colour dialog puts the combo back to the scheme it showed before,
            // index 0 here.
            EXPECT_EQ(scheme->currentIndex(), 0) << "cancelled: the scheme chosen before";
            settings->reject();
        });
        password->OkButton()->DoButtonClick();
    });
    window->ShowOptions();
    EXPECT_TRUE(colourChecked);
}

// The custom scheme dialog opens with the focus on its first button and
// draws it there, and only there: Space opens the colour choice of the
// button drawn focused, and a button the focus left looks like the others.
TEST_F(Shell, TheCustomSchemeDialogDrawsTheFocusWhereTheKeysGo) {
    // The custom scheme dialog opened from the Options dialog must start with focus on the
    // background colour button. No push button may be default, so Space acts on the focused
    // button. The focus frame must be drawn only on the button that has the focus.
    auto window = MakeWindow();
    ShowAndSettle(*window);
    bool checked = false;
    WhenModal([&](QWidget* AOptions) {
        auto* settings = qobject_cast<TSettingsForm*>(AOptions);
        ASSERT_NE(settings, nullptr) << AOptions->metaObject()->className();
        auto* scheme = settings->Control<QComboBox>(QStringLiteral("ColorSchemeComboBox"));
        ASSERT_NE(scheme, nullptr);
        WhenModal([&](QWidget* AColour) {
            auto* colour = qobject_cast<TColorSchemeForm*>(AColour);
            ASSERT_NE(colour, nullptr) << AColour->metaObject()->className();
            QCoreApplication::processEvents();
            auto* back = colour->findChild<QPushButton*>(QStringLiteral("BackgroundColorButton"));
            auto* text = colour->findChild<QPushButton*>(QStringLiteral("TextColorButton"));
            ASSERT_NE(back, nullptr);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(colour->focusWidget(), back);
            for (QPushButton* button : colour->findChildren<QPushButton*>())
                EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
            // The two buttons have one size; their faces differ by the focus.
            ASSERT_EQ(back->size(), text->size());
            // The two buttons share one size, so differing grabs show that the focused face is
            // drawn differently from its neighbour.
            EXPECT_NE(back->grab().toImage(), text->grab().toImage().copy());
            SaveScreenshot(colour, QStringLiteral("custom_scheme_opened"));

            // Space does what the frame says: the background colour choice.
            bool picked = false;
            // Space opens a QColorDialog modally inside keyClick, which returns only when that
            // dialog closes. This timer fires every 20 ms inside the dialog's event loop, notes
            // that it appeared and rejects it.
            QTimer picker;
            picker.setInterval(20);
            QObject::connect(&picker, &QTimer::timeout, [&] {
                if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                    picked = true;
                    picker.stop();
                    dialog->reject();
                }
            });
            picker.start();
            QTest::keyClick(colour->focusWidget(), Qt::Key_Space);
            // The timer is stopped here as well, in case no colour dialog ever appeared to stop
            // it.
            picker.stop();
            EXPECT_TRUE(picked);
            EXPECT_TRUE(colour->isVisible()) << "Space did not close the dialog";

            // Tabbed on to OK, the background button looks like its
            // neighbour again (captions aside: the frame is the same).
            for (int i = 0; i < 8 && colour->focusWidget() != colour->OkButton(); ++i)
                QTest::keyClick(colour->focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(colour->focusWidget(), colour->OkButton());
            const QImage backFace = back->grab().toImage();
            const QImage textFace = text->grab().toImage();
            // Only columns 0, 1, 2 and the second from the right are compared, over every row.
            // These hold the frame, while the captions in the middle differ between the two
            // buttons.
            for (int y = 0; y < backFace.height(); ++y)
                for (int x : {0, 1, 2, backFace.width() - 2})
                    ASSERT_EQ(backFace.pixel(x, y), textFace.pixel(x, y)) << x << "," << y;
            checked = true;
            // Space on the focused OK button closes the dialog, which ends the modal run the
            // scheme activation started.
            QTest::keyClick(colour->OkButton(), Qt::Key_Space);
            EXPECT_FALSE(colour->isVisible()) << "Space on OK closes it";
        });
        scheme->setCurrentIndex(2);
        Q_EMIT scheme->activated(2);
        settings->reject();
    });
    window->ShowOptions();
    EXPECT_TRUE(checked);
}

// Renaming changes the item's title and the stored title. File Properties shows the sample's
// header values under the new name. A listed file removed from disk gives one box naming that
// file.
TEST_F(Shell, RenameAndFileProperties) {
    auto window = MakeWindow();
    TExamItem* item = window->ExamList().GetExam(0);
    item->ListItem->SetSelected(true);
    ShowAndSettle(*window);
    WhenModal([](QWidget* AModal) {
        auto* form = qobject_cast<TRenameForm*>(AModal);
        ASSERT_NE(form, nullptr) << AModal->metaObject()->className();
        EXPECT_EQ(form->RenameZELEdit()->text(), QStringLiteral("ZEL-101 Sample Exam"));
        form->RenameZELEdit()->setText(QStringLiteral("My practice"));
        SaveScreenshot(form, QStringLiteral("rename_dialog"));
        form->OkButton()->DoButtonClick();
    });
    window->RenameExam();
    EXPECT_EQ(item->Title(), QStringLiteral("My practice"));
    // The title is read back from exam_list as well, so the rename must reach the database and not
    // only the list item.
    TSQLiteTable row = FServices->Database()->GetTable(QStringLiteral("SELECT title FROM exam_list"));
    EXPECT_EQ(row.FieldAsString(0), QStringLiteral("My practice"));

    WhenModal([](QWidget* AModal) {
        auto* form = qobject_cast<TFilePropertiesForm*>(AModal);
        ASSERT_NE(form, nullptr);
        // These are the sample exam's own values, read from its file: number ZEL-101, 10
        // questions, 3 sections and a passing score of 700.
        EXPECT_EQ(form->Value(QStringLiteral("NumberEdit")), QStringLiteral("ZEL-101"));
        EXPECT_EQ(form->Value(QStringLiteral("QuestionsEdit")), QStringLiteral("10"));
        EXPECT_EQ(form->Value(QStringLiteral("SectionsEdit")), QStringLiteral("3"));
        EXPECT_EQ(form->Value(QStringLiteral("PassingScoreEdit")), QStringLiteral("700"));
        EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(": My practice")));
        SaveScreenshot(form, QStringLiteral("file_properties_dialog"));
        form->accept();
    });
    window->ShowFileProperties();

    // A listed file deleted from disk: the not-found message with its name.
    QFile::remove(item->FileName());
    FBoxes.clear();
    window->ShowFileProperties();
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_TRUE(FBoxes[0].contains(item->FileName()));
}

// Every options flag, and the font, scheme, folder and name values, survives a trip from options
// into the Settings dialog, back out, into the database and reread. The unchanged password still
// checks afterwards.
TEST_F(Shell, OptionsRoundTripThroughTheDialog) {
    // Pointers to members let one loop set and compare each flag by index.
    bool TManagerOptions::*flags[] = {
        &TManagerOptions::RandomQuestions, &TManagerOptions::RandomChoices,
        &TManagerOptions::EnablePreviousAndReviewButtons, &TManagerOptions::EnableShowAnswerButton,
        &TManagerOptions::EnablePauseButton, &TManagerOptions::EnableViewAnswersButton,
        &TManagerOptions::DisableShowRealExamAndQuestionNumber, &TManagerOptions::DisableDeleteHistory,
        &TManagerOptions::DisableEditExamList, &TManagerOptions::DisableSelectingQuestionSetMode,
        &TManagerOptions::DisableTurnOffTimer, &TManagerOptions::DisableViewFileProperties,
        &TManagerOptions::DisablePrintScoreReport, &TManagerOptions::ScanFolder,
        &TManagerOptions::ResetCandidateName, &TManagerOptions::RequestAdminPasswordOnBeginExam,
        &TManagerOptions::RequestAdminPasswordOnViewHistory};
    // Every flag on its own, then all together.
    for (size_t round = 0; round <= std::size(flags); ++round) {
        TManagerOptions source(FServices->Database());
        for (size_t i = 0; i < std::size(flags); ++i)
            source.*flags[i] = round == std::size(flags) || i == round;
        source.UseAdminPassword = true;
        source.SetAdminPassword(QStringLiteral("pw"));
        // The other fields cycle with the round: round 5 gives font size index 1 and colour scheme
        // 1.
        source.FontSizeIndex = int(round % 4);
        source.ColorScheme = int(round % 2);
        source.FolderName = QStringLiteral("/exams/%1").arg(round);
        source.DefaultCandidateName = QStringLiteral("Ann %1").arg(round);
        auto form = TZELUIStateForm::Create<TSettingsForm>(nullptr, FServices->Database());
        form->LoadManagerOptions(source);
        // The expected copy is taken before SaveManagerOptions writes the form's state back into
        // source, so anything the dialog changed shows up as a mismatch.
        TManagerOptions expected = source;
        form->SaveManagerOptions(source);
        source.Save();
        // A fresh object reads the stored row, so the checks see only what reached the database.
        TManagerOptions reread(FServices->Database());
        reread.LoadFromDataBase();
        for (size_t i = 0; i < std::size(flags); ++i)
            EXPECT_EQ(reread.*flags[i], expected.*flags[i]) << round << " " << i;
        EXPECT_EQ(reread.FontSizeIndex, expected.FontSizeIndex);
        EXPECT_EQ(reread.ColorScheme, expected.ColorScheme);
        EXPECT_EQ(reread.FolderName, expected.FolderName);
        EXPECT_EQ(reread.DefaultCandidateName, expected.DefaultCandidateName);
        EXPECT_TRUE(reread.UseAdminPassword);
        // The unchanged password needs no retyping and stays the same.
        EXPECT_TRUE(reread.CheckAdminPassword(QStringLiteral("pw")));
    }
}

// The Options dialog refuses OK while the two password fields differ, then while scan-folder is on
// with a blank folder, and closes once both are right. The password is kept in a form that is not
// its plain text. Unticking the password option then empties it.
TEST_F(Shell, OptionsDialogChecksPasswordAndFolder) {
    // These options have no database; they only carry values in and out of the dialogs.
    TManagerOptions options(nullptr);
    auto form = TZELUIStateForm::Create<TSettingsForm>(nullptr, FServices->Database());
    form->LoadManagerOptions(options);
    form->show();
    QCoreApplication::processEvents();
    SaveScreenshot(form.get(), QStringLiteral("options_general"));
    // Tabs 0 to 3 are the four pages, each grabbed for a screenshot.
    form->SetActiveTab(1);
    SaveScreenshot(form.get(), QStringLiteral("options_administrative"));
    form->SetActiveTab(2);
    SaveScreenshot(form.get(), QStringLiteral("options_password"));
    form->SetActiveTab(3);
    SaveScreenshot(form.get(), QStringLiteral("options_proxy"));
    form->Control<QCheckBox>(QStringLiteral("UseAdminPasswordCheckBox"))->setChecked(true);
    QTest::keyClicks(form->Control<QLineEdit>(QStringLiteral("PasswordEdit")), QStringLiteral("one"));
    QTest::keyClicks(form->Control<QLineEdit>(QStringLiteral("ConfirmPasswordEdit")), QStringLiteral("two"));
    // A blank folder is not checked while a changed password is.
    form->Control<QCheckBox>(QStringLiteral("ScanFolderCheckBox"))->setChecked(true);
    form->Control<QLineEdit>(QStringLiteral("FolderNameEdit"))->setText(QStringLiteral("   "));
    // Passwords "one" and "two" differ, so the mismatch message comes first and the folder made of
    // blanks is not yet reported.
    form->OkButton()->DoButtonClick();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], LocalizedText(QStringLiteral("PASSWORDS_DONT_MATCH")));
    form->Control<QLineEdit>(QStringLiteral("ConfirmPasswordEdit"))->setText(QStringLiteral("one"));
    form->OkButton()->DoButtonClick();
    // With the passwords matching, the folder of three blanks is now refused as empty.
    ASSERT_EQ(FBoxes.size(), 2);
    EXPECT_EQ(FBoxes[1], LocalizedText(QStringLiteral("PLEASE_ENTER_FOLDER_NAME")));
    form->Control<QLineEdit>(QStringLiteral("FolderNameEdit"))->setText(QStringLiteral("/srv/exams"));
    form->OkButton()->DoButtonClick();
    EXPECT_FALSE(form->isVisible());
    form->SaveManagerOptions(options);
    EXPECT_TRUE(options.CheckAdminPassword(QStringLiteral("one")));
    // The stored value does not contain the typed text, though CheckAdminPassword accepts it.
    EXPECT_FALSE(options.AdminPassword().contains(QStringLiteral("one")));
    // Turning the password off empties it.
    auto again = TZELUIStateForm::Create<TSettingsForm>(nullptr, FServices->Database());
    again->LoadManagerOptions(options);
    again->Control<QCheckBox>(QStringLiteral("UseAdminPasswordCheckBox"))->setChecked(false);
    again->SaveManagerOptions(options);
    EXPECT_FALSE(options.HasAdminPassword());
}

using zel::test::MnemonicOf;

// The shown controls of a window by their keyboard letter: buttons, the
// window's flat buttons and labels that lead to a field.
QMap<QChar, QStringList> MnemonicOwners(QWidget* AWindow) {
    // Each visible control's text is grouped under its keyboard letter; a list of more than one
    // text marks a letter shared on this window.
    QMap<QChar, QStringList> owners;
    // findChildren searches all descendants, so controls on nested panels count too; hidden ones,
    // such as those on other pages, are skipped.
    for (QWidget* widget : AWindow->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* flat = qobject_cast<TRectButton*>(widget))
            text = flat->Caption();
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            text = label->text();
        // A text without a keyboard letter gives a null QChar and is left out.
        const QChar letter = MnemonicOf(text);
        if (!letter.isNull())
            owners[letter] << text;
    }
    return owners;
}

// On every page of the Russian Options dialog each keyboard letter belongs
// to one control, Cancel's included, and Alt with a check box's letter ticks
// that box, as it does in English for every box whose letter is its own:
// the Russian pages once gave two or three controls one letter, and the keys
// only hopped between them.
TEST_F(Shell, OptionsPagesGiveEachKeyboardLetterOneControlInEachLanguage) {
    // Each language is loaded and all four pages of a fresh Options dialog are walked. In Russian
    // no letter may be shared. In both languages, Alt with the letter of a check box whose letter
    // is unshared must toggle that box.
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    for (const char* language : {"Русский", "English"}) {
        store->SetCurrentLanguage(QString::fromUtf8(language));
        // Russian is detected from the store's current title, so the letter-sharing check runs for
        // any language other than English.
        const bool russian = store->CurrentLanguageTitle() != QStringLiteral("English");
        TManagerOptions options(nullptr);
        auto form = TZELUIStateForm::Create<TSettingsForm>(nullptr, FServices->Database());
        form->LoadManagerOptions(options);
        form->show();
        // The form is made active and awaited so that Alt shortcuts reach it and not another
        // window.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        for (int tab = 0; tab < 4; ++tab) {
            SCOPED_TRACE(testing::Message() << language << ", page " << tab + 1);
            form->SetActiveTab(tab);
            // A short wait lets the newly shown page become visible before its controls are
            // collected.
            QTest::qWait(20);
            const QMap<QChar, QStringList> owners = MnemonicOwners(form.get());
            QList<QCheckBox*> boxes;
            for (QCheckBox* box : form->findChildren<QCheckBox*>())
                if (box->isVisible() && box->isEnabled() && !MnemonicOf(box->text()).isNull())
                    boxes << box;
            // The English texts are kept as they are given, shared letters and all.
            if (russian) {
                for (auto it = owners.cbegin(); it != owners.cend(); ++it)
                    EXPECT_EQ(it.value().size(), 1) << it.value().join(u'|').toStdString();
            }
            for (QCheckBox* box : boxes) {
                const bool was = box->isChecked();
                // A box whose letter is shared on this page cannot be reached by its letter alone,
                // so it is not pressed.
                if (owners.value(MnemonicOf(box->text())).size() != 1)
                    continue;
                // Qt key codes for letters use the upper-case code; the event text carries the
                // lower-case letter.
                const QChar letter = MnemonicOf(box->text()).toUpper();
                const auto press = [&] {
                    QWidget* focus = QApplication::focusWidget();
                    // The key goes to the focus widget when there is one, the way a real key press
                    // would arrive, and otherwise to the form.
                    QTest::sendKeyEvent(QTest::Click, focus ? focus : form.get(), Qt::Key(letter.unicode()),
                                        QString(letter).toLower(), Qt::AltModifier);
                };
                press();
                // The box shows itself pressed a moment before it ticks.
                (void)QTest::qWaitFor([&] { return box->isChecked() != was; }, 2000);
                EXPECT_NE(box->isChecked(), was) << box->text().toStdString();
                // A box that toggled is pressed again and awaited back to its old state, so every
                // box keeps the state it was loaded with.
                if (box->isChecked() != was) {
                    press();
                    (void)QTest::qWaitFor([&] { return box->isChecked() == was; }, 2000);
                }
            }
        }
        form->hide();
    }
    // The store is set back to English for the tests that follow.
    store->SetCurrentLanguage(QStringLiteral("English"));
}

// The Russian file properties, opened by the mouse from the exam list, give
// each field its own letter, and Alt with a label's letter takes the focus
// to that label's field: four letters were once shared by two or three.
TEST_F(Shell, FilePropertiesInRussianGiveEachFieldItsOwnLetter) {
    // The Russian File Properties dialog, opened by clicking the Properties button, must give at
    // least 12 letters, each owned by one control. Alt with each visible buddy label's letter must
    // move the focus to that label's field.
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    store->SetCurrentLanguage(QStringLiteral("Русский"));
    auto window = MakeWindow();
    window->ExamList().GetExam(0)->ListItem->SetSelected(true);
    // The actions are recomputed after the selection so the Properties button is enabled when it
    // is clicked.
    window->UpdateActions();
    ShowAndSettle(*window);
    bool shown = false;
    WhenModal([&](QWidget* AModal) {
        auto* form = qobject_cast<TFilePropertiesForm*>(AModal);
        ASSERT_NE(form, nullptr) << AModal->metaObject()->className();
        shown = true;
        (void)QTest::qWaitForWindowActive(form);
        // The window may be active a moment before the focus leaves the
        // list window's button: a key pressed then would go there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->isAncestorOf(QApplication::focusWidget()); }, 5000));
        const QMap<QChar, QStringList> owners = MnemonicOwners(form);
        EXPECT_GE(owners.size(), 12);
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << it.value().join(u'|').toStdString();
        for (QLabel* label : form->findChildren<QLabel*>()) {
            if (!label->buddy() || !label->isVisible())
                continue;
            // Each label's letter is sent with Alt to the current focus widget, as a real key
            // would be. The focus must then land on the label's buddy.
            const QChar letter = MnemonicOf(label->text()).toUpper();
            QWidget* focus = QApplication::focusWidget();
            QTest::sendKeyEvent(QTest::Click, focus ? focus : form, Qt::Key(letter.unicode()),
                                QString(letter).toLower(), Qt::AltModifier);
            // A loaded machine may take a while to move the focus.
            (void)QTest::qWaitFor([&] { return QApplication::focusWidget() == label->buddy(); }, 2000);
            EXPECT_EQ(QApplication::focusWidget(), label->buddy()) << label->text().toStdString();
        }
        form->accept();
    });
    // The dialog is opened with a mouse click on the window's flat button, so the focus starts on
    // the list window's side.
    auto* properties = window->findChild<TRectButton*>(QStringLiteral("PropertiesButton"));
    ASSERT_NE(properties, nullptr);
    QTest::mouseClick(properties, Qt::LeftButton);
    EXPECT_TRUE(shown);
    store->SetCurrentLanguage(QStringLiteral("English"));
}

// A saved colour-scheme row reads back as written. A row damaged by hand falls back to white on
// black with no font. The main window takes the custom background from the row only for scheme 2.
TEST_F(Shell, ColorSchemeRowFallsBackWhenDamaged) {
    TSQLiteDatabase& db = *FServices->Database();
    TColorSchemeRow fresh = LoadColorSchemeRow(db);
    EXPECT_EQ(fresh.BackColor, QColor(Qt::white));
    EXPECT_EQ(fresh.TextColor, QColor(Qt::black));
    EXPECT_FALSE(fresh.HasFont);
    fresh.BackColor = QColor(10, 20, 30);
    fresh.TextColor = QColor(200, 100, 0);
    fresh.HasFont = true;
    fresh.FontName = QStringLiteral("DejaVu Serif");
    fresh.FontSize = 14;
    fresh.StyleBits = 3;
    // The row round-trips colours, font name, size 14 and style bits 3.
    SaveColorSchemeRow(db, fresh);
    const TColorSchemeRow back = LoadColorSchemeRow(db);
    EXPECT_EQ(back.BackColor, fresh.BackColor);
    EXPECT_EQ(back.TextColor, fresh.TextColor);
    EXPECT_EQ(back.FontName, fresh.FontName);
    EXPECT_EQ(back.FontSize, 14);
    EXPECT_EQ(back.StyleBits, 3);
    // Damaged by hand: texts for colours, a font record cut short.
    db.ExecSQL(QStringLiteral("UPDATE color_scheme SET back_color = NULL, font_style = ? WHERE id = ?"),
               {QByteArray("\x05\x00", 2), back.ID});
    const TColorSchemeRow damaged = LoadColorSchemeRow(db);
    EXPECT_EQ(damaged.BackColor, QColor(Qt::white));
    EXPECT_EQ(damaged.TextColor, QColor(Qt::black));
    EXPECT_FALSE(damaged.HasFont);
    // The main window takes the custom colours only for scheme 2.
    auto window = MakeWindow();
    // The good row is saved again after the window exists, so LoadColorScheme reads the undamaged
    // values.
    SaveColorSchemeRow(db, fresh);
    window->ManagerOptions().ColorScheme = 2;
    window->LoadColorScheme();
    EXPECT_EQ(window->ManagerOptions().CustomColorScheme().BackgroundColor, fresh.BackColor);
}

// A folder scan at startup lists the exams found there, including "TWO.ZEL" with its upper-case
// extension, without storing them. A folder that does not exist gives exactly one box with the
// path-not-found text.
TEST_F(Shell, StartupFolderScanListsWithoutStoring) {
    const QString folder = FDir.filePath(QStringLiteral("scan"));
    QDir().mkpath(folder);
    QFile::copy(BuiltSampleExam(), folder + QStringLiteral("/one.zel"));
    QFile::copy(BuiltSampleExam(), folder + QStringLiteral("/TWO.ZEL"));
    // An empty file named .zel sits among the exams in the scanned folder.
    QFile(folder + QStringLiteral("/broken.zel")).open(QIODevice::WriteOnly);
    {
        TManagerOptions options(FServices->Database());
        options.ScanFolder = true;
        options.FolderName = folder;
        options.Save();
    }
    auto window = MakeWindow();
    const QStringList listed = ListedFiles(*window);
    EXPECT_TRUE(listed.contains(folder + QStringLiteral("/one.zel")));
    EXPECT_TRUE(listed.contains(folder + QStringLiteral("/TWO.ZEL")));
    TSQLiteTable rows = FServices->Database()->GetTable(QStringLiteral("SELECT count(*) FROM exam_list"));
    // Only the two first-start samples have rows, so the scanned files were listed but not stored.
    EXPECT_EQ(rows.FieldAsInteger(0), 2);  // the samples only
    // A missing folder: one box with the path-not-found text.
    window.reset();
    {
        TManagerOptions options(FServices->Database());
        options.LoadFromDataBase();
        options.FolderName = FDir.filePath(QStringLiteral("nowhere"));
        options.Save();
    }
    FBoxes.clear();
    window = MakeWindow();
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_TRUE(FBoxes[0].contains(LocalizedText(QStringLiteral("ERROR_3"))));
}

// The bar's menu captions get their width from the current language's word,
// so a longer word moves the next caption along instead of running into it.
// A window opened in each language, and one whose texts the store swaps while
// it is open, both keep the captions apart and each opens its menu.
TEST_F(Shell, CaptionMenusStandApartInEachLanguageAndOpenTheirMenus) {
    // Each of the three captions must be as wide as its text in the window's language, with
    // exactly MenuItemGap between neighbours and no light pixels in the gap. A click on each
    // caption opens its menu, in each language and after an in-place language swap.
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    auto check = [](TZELManagerMainForm& AWindow, const char* ATag) {
        SCOPED_TRACE(ATag);
        QCoreApplication::processEvents();
        auto* bar = AWindow.findChild<TZELPLayerCaptionPanel*>();
        ASSERT_NE(bar, nullptr);
        const QImage image = bar->grab().toImage();
        // Each caption's object name is paired with the menu its click must open.
        const std::pair<const char*, QMenu*> menus[] = {
            {"mnuFile", AWindow.FileMenu()}, {"mnuExam", AWindow.ExamMenu()}, {"mnuHelp", AWindow.HelpMenu()}};
        QRect before;
        for (const auto& [name, menu] : menus) {
            auto* button = bar->findChild<TZELTextButton*>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->Caption(), LocalizedText(QLatin1String(name)));
            const QRect r = button->geometry();
            // The width is the advance of the caption with ampersands stripped, so the accelerator
            // marker takes no room.
            EXPECT_EQ(r.width(), QFontMetrics(button->TextFont()).horizontalAdvance(StripAmpersands(button->Caption())));
            if (!before.isNull()) {
                // QRect::right is left plus width minus 1, so with a gap of 10 a caption ending at
                // x 99 must start at x 110.
                EXPECT_EQ(r.left() - before.right() - 1, TZELCaptionPanel::MenuItemGap) << name;
                // Nothing of either caption shows in the gap.
                for (int x = before.right() + 1; x < r.left(); ++x)
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        ASSERT_LE(qGray(image.pixel(x, y)), 160) << name << " at " << x << "," << y;
            }
            before = r;
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            EXPECT_TRUE(menu->isVisible()) << name;
            // Each menu is hidden before the next caption is clicked, so only one is open at a
            // time.
            menu->hide();
        }
        SaveScreenshot(bar, QStringLiteral("caption_menus_") + QLatin1String(ATag));
    };
    const std::pair<const char*, const char*> languages[] = {{"Русский", "ru"}, {"English", "en"}};
    for (const auto& [language, tag] : languages) {
        store->SetCurrentLanguage(QString::fromUtf8(language));
        auto window = MakeWindow();
        ShowAndSettle(*window);
        check(*window, tag);
    }
    // An English window, its texts swapped for Russian ones while it is open.
    auto window = MakeWindow();
    ShowAndSettle(*window);
    store->SetCurrentLanguage(QStringLiteral("Русский"));
    store->LocalizeForm(window.get());
    check(*window, "ru_in_place");
    store->SetCurrentLanguage(QStringLiteral("English"));
}

// The caption bar's menus open from the keyboard as a menu bar's do: Alt
// with the caption's accelerator in the window's language, F10 for the
// first one, Left and Right along the row while one is open.
TEST_F(Shell, CaptionMenusOpenFromTheKeyboardInEachLanguage) {
    // Alt with each caption's letter opens its menu below the caption with its first item active,
    // and the bare letter opens nothing. F10 opens the first menu, and Left and Right move along
    // the row and wrap around at both ends.
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    struct TLanguage {
        const char* Title;
        Qt::Key File, Exam, Help;
    };
    const TLanguage languages[] = {
        {"English", Qt::Key_F, Qt::Key_E, Qt::Key_H},
        {"Русский", Qt::Key(0x0424), Qt::Key(0x042D), Qt::Key(0x0421)},  // Ф, Э, С
    };
    for (const TLanguage& language : languages) {
        SCOPED_TRACE(language.Title);
        store->SetCurrentLanguage(QString::fromUtf8(language.Title));
        auto window = MakeWindow();
        ShowAndSettle(*window);
        QMenu* menus[] = {window->FileMenu(), window->ExamMenu(), window->HelpMenu()};
        // Returns the index of the one visible menu, or -1 if none is visible, and fails the test
        // if two are visible at once.
        auto open = [&]() -> int {
            int shown = -1;
            for (int i = 0; i < 3; ++i)
                if (menus[i]->isVisible()) {
                    EXPECT_EQ(shown, -1) << "one menu at a time";
                    shown = i;
                }
            return shown;
        };
        const std::pair<Qt::Key, int> accelerators[] = {{language.File, 0}, {language.Exam, 1}, {language.Help, 2}};
        // Cyrillic keys carry their text: the test keyboard knows only ASCII.
        auto press = [&](Qt::Key AKey, Qt::KeyboardModifiers AModifiers) {
            // The event's text is the lower-cased key character; the key code alone would not
            // carry the Cyrillic letter.
            QTest::sendKeyEvent(QTest::Click, window.get(), AKey, QString(QChar(AKey)).toLower(), AModifiers);
        };
        for (const auto& [key, index] : accelerators) {
            press(key, Qt::AltModifier);
            ASSERT_EQ(open(), index) << key;
            QMenu* menu = menus[index];
            auto* button = window->findChild<TZELTextButton*>(QStringLiteral("mnu") +
                                                              QLatin1String(index == 0 ? "File" : index == 1 ? "Exam" : "Help"));
            ASSERT_NE(button, nullptr);
            // The menu must open at the caption's bottom-left corner in global coordinates.
            EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
            EXPECT_NE(menu->activeAction(), nullptr) << "the first item is ready for Enter";
            menu->hide();
        }
        // A letter without Alt opens nothing.
        press(language.File, Qt::NoModifier);
        EXPECT_EQ(open(), -1);

        // F10 opens the File menu. Right moves to Exam, then Help, then wraps to File; Left from
        // File wraps to Help; Escape closes it.
        QTest::keyClick(window.get(), Qt::Key_F10);
        ASSERT_EQ(open(), 0);
        QTest::keyClick(menus[0], Qt::Key_Right);
        EXPECT_EQ(open(), 1);
        QTest::keyClick(menus[1], Qt::Key_Right);
        EXPECT_EQ(open(), 2);
        QTest::keyClick(menus[2], Qt::Key_Right);
        EXPECT_EQ(open(), 0);
        QTest::keyClick(menus[0], Qt::Key_Left);
        EXPECT_EQ(open(), 2);
        QTest::keyClick(menus[2], Qt::Key_Escape);
        EXPECT_EQ(open(), -1);

    }
    store->SetCurrentLanguage(QStringLiteral("English"));
}

// The About form's name label shows the program name with its version.
TEST_F(Shell, AboutBoxNamesTheProgram) {
    auto form = TZELUIStateForm::Create<TAboutForm>(nullptr);
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->AppNameStaticText()->text(), QStringLiteral("ZEL Player 2.9.3"));
    SaveScreenshot(form.get(), QStringLiteral("about_dialog"));
}

}  // namespace
}  // namespace zel::player::test

namespace zel::player::test {
namespace {

// File Properties shows the whole path of a long one, the dialog widening
// to it; a path wider than the screen shows its end, the file's own name.
TEST_F(Shell, FilePropertiesShowsTheWholeFileName) {
    // The file name field shows the absolute path. When the path fits on the screen the dialog
    // widens so the whole path shows, otherwise the cursor sits at the end so the file's own name
    // is visible. Either way the dialog is never wider than the screen.
    const QString deep = QStringLiteral("a folder with a rather long name for the practice exams of this candidate");
    // Six copies of the long folder name are joined by '/', nested to make a path far wider than
    // the screen.
    const QString deeper = QStringLiteral("%1/%1/%1/%1/%1/%1").arg(deep);
    for (const QString& folder : {deep, deeper}) {
        SCOPED_TRACE(folder.size());
        ASSERT_TRUE(QDir(FDir.path()).mkpath(folder));
        const QString file = CopyOfSample(folder + QStringLiteral("/Case Study Sample.zel"));
        auto window = MakeWindow();
        window->AddExamFiles({file});
        // Only the newly added file is selected, so Properties opens for it and not for a sample.
        for (int i = 0; i < window->ExamList().Count(); ++i)
            window->ExamList().GetExam(i)->ListItem->SetSelected(window->ExamList().GetExam(i)->FileName() == file);
        window->UpdateActions();
        ShowAndSettle(*window);
        bool shown = false;
        WhenModal([&](QWidget* AModal) {
            auto* form = qobject_cast<TFilePropertiesForm*>(AModal);
            ASSERT_NE(form, nullptr);
            shown = true;
            auto* edit = form->findChild<QLineEdit*>(QStringLiteral("FileNameEdit"));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), QFileInfo(file).absoluteFilePath());
            const int textWidth = edit->fontMetrics().horizontalAdvance(edit->text());
            const QRect screen = form->screen()->availableGeometry();
            EXPECT_LE(form->width(), screen.width());
            // The fits case allows the text 12 pixels of room and 260 for the rest of the dialog.
            // On a 1920-wide screen a 1500-pixel path, 1512 with the room, is under 1660, so it
            // must fit in the edit within 4 pixels.
            if (textWidth + 12 < screen.width() - 260) {
                EXPECT_LE(textWidth, edit->width() - 4) << "the whole path fits";
            } else {
                EXPECT_EQ(edit->cursorPosition(), edit->text().size()) << "the file name at the end shows";
            }
            form->accept();
        });
        window->ShowFileProperties();
        EXPECT_TRUE(shown);
    }
}

// In Russian the list buttons grow for their captions; the Start button's
// face grows with them to the same width, its rounded ends kept.
TEST_F(Shell, TheStartFaceIsAsWideAsTheListButtonsInEachLanguage) {
    // In each language the Start button is as wide as the History button. Its skin face is
    // stretched across that width, and the corner area beyond its rounded end shows the button's
    // own background.
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    for (const char* language : {"Русский", "English"}) {
        SCOPED_TRACE(language);
        store->SetCurrentLanguage(QString::fromUtf8(language));
        auto window = MakeWindow();
        ShowAndSettle(*window);
        auto* begin = window->findChild<QWidget*>(QStringLiteral("BeginButton"));
        auto* history = window->findChild<QWidget*>(QStringLiteral("HistoryButton"));
        ASSERT_NE(begin, nullptr);
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(begin->width(), history->width());
        // The face to compare is the enabled or the disabled picture, matching the button's
        // current state.
        const QImage face = SkinPicture(begin->isEnabled() ? QStringLiteral("BUTTON_START")
                                                           : QStringLiteral("BUTTON_START_DISABLED"));
        const QImage image = begin->grab().toImage();
        // A row below the caption, above the rounded corners.
        const int row = face.height() - 8;
        // Samples near the left edge, in the middle and near the right edge must all match the
        // face's central column on that row. This shows the middle of the face stretched and not
        // left with a gap.
        for (int x : {3, begin->width() / 2, begin->width() - 4})
            EXPECT_EQ(image.pixelColor(x, row).rgb(), face.pixelColor(face.width() / 2, row).rgb()) << "at " << x;
        // Beyond the rounded corner the button's own background shows.
        EXPECT_EQ(image.pixelColor(begin->width() - 1, 0), image.pixelColor(0, 0));
    }
}

}  // namespace
}  // namespace zel::player::test

namespace zel::player::test {
namespace {

// The Start button's caption sits in the middle of its blue face, not low
// in the taller button.
TEST_F(Shell, TheStartCaptionIsCentredOnItsFace) {
    // The Start button is taller than its skin face, and the white caption pixels inside the
    // face's height must be centred on the face: within 3 pixels vertically and 4 horizontally.
    auto window = MakeWindow();
    ShowAndSettle(*window);
    auto* begin = window->findChild<QWidget*>(QStringLiteral("BeginButton"));
    ASSERT_NE(begin, nullptr);
    const QImage face = SkinPicture(QStringLiteral("BUTTON_START"));
    ASSERT_GT(begin->height(), face.height()) << "the case that shows the fault";
    const QImage image = begin->grab().toImage();
    QRect text;
    // The bounding box of all pure white pixels above the face's bottom edge is taken as the
    // caption's extent.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == QColor(Qt::white) && y < face.height())
                text |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(text.isEmpty());
    // For a face 40 pixels high the caption's centre must lie between rows 17 and 23.
    EXPECT_NEAR(text.center().y(), face.height() / 2, 3);
    EXPECT_NEAR(text.center().x(), face.width() / 2, 4);
}

}  // namespace
}  // namespace zel::player::test
