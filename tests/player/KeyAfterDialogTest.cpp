#include "PlayerShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "player/PlayerProgram.h"
#include "player/StartExamFormUnit.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELExamGrids.h"

namespace zel::player::test {
namespace {

using KeyAfterDialog = TPlayerShellTest;

// Every modal window that shows while it lives is noted and closed, so a
// window opened by mistake is reported instead of waiting for a user.
class TUnexpectedModals {
public:
    TUnexpectedModals() {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal)
                return;
            Seen << QString::fromLatin1(modal->metaObject()->className());
            modal->reject();
        });
        FTimer.start();
    }
    QStringList Seen;

private:
    QTimer FTimer;
};

// The release of a key, sent where the window system may deliver it once
// the dialog that took its press is gone: the focused control and the
// buttons that had the focus before.
void ReleaseOver(Qt::Key AKey, std::initializer_list<QWidget*> AControls) {
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyRelease(focused, AKey);
    for (QWidget* control : AControls)
        QTest::keyRelease(control, AKey);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Enter in the list starts the exam, Enter confirms the Exam Mode dialog,
// and both releases land after the dialog they belonged to: the exam runs
// and nothing else opens; its History command is off while it runs.
TEST_F(KeyAfterDialog, EnterInTheExamModeDialogStartsTheExamAndOpensNothingElse) {
    FBoxAnswer = IDYES;
    std::unique_ptr<TPlayerProgram> program = MakeProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    ShowAndSettle(main);
    ASSERT_GE(main.ExamList().Count(), 1);
    main.ExamList().GetExam(0)->ListItem->SetSelected(true);
    main.UpdateActions();
    // The History button had the focus last (the user used it before).
    auto* history = main.findChild<TRectButton*>(QStringLiteral("HistoryButton"));
    ASSERT_NE(history, nullptr);
    history->setFocus();
    main.Grid()->setFocus();

    bool dialogStayedForTheFirstRelease = false;
    WhenModal([&](QWidget* AModal) {
        auto* dialog = qobject_cast<TStartExamForm*>(AModal);
        ASSERT_NE(dialog, nullptr) << AModal->metaObject()->className();
        // The release of the Enter that opened the dialog.
        dialog->OkButton()->setFocus();
        QTest::keyRelease(dialog->OkButton(), Qt::Key_Return);
        QCoreApplication::processEvents();
        dialogStayedForTheFirstRelease = dialog->isVisible();
        QWidget* focused = QApplication::focusWidget();
        QTest::keyPress(focused ? focused : dialog, Qt::Key_Return);
    });
    QTest::keyPress(main.Grid(), Qt::Key_Return);
    EXPECT_TRUE(dialogStayedForTheFirstRelease);
    ASSERT_TRUE(main.ExamIsLaunched());
    ASSERT_TRUE(exam.isVisible());

    const int place = exam.CurrentPlace();
    const TViewState state = exam.ViewState();
    TUnexpectedModals modals;
    history->setFocus();
    ReleaseOver(Qt::Key_Return, {history, main.findChild<TRectButton*>(QStringLiteral("BeginButton"))});
    EXPECT_EQ(modals.Seen, QStringList());
    EXPECT_EQ(main.CurrentHistoryForm(), nullptr);
    EXPECT_TRUE(exam.isVisible());
    EXPECT_EQ(exam.CurrentPlace(), place);
    EXPECT_EQ(exam.ViewState(), state);

    // History while the exam runs: its command is off and does nothing.
    QAction* historyCommand = main.Action(QStringLiteral("acExamHistory"));
    EXPECT_FALSE(historyCommand->isEnabled());
    historyCommand->trigger();
    main.ShowHistoryForm();
    main.ShowHistoryForm(true);
    QTest::mouseClick(history, Qt::LeftButton, {}, history->rect().center());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(modals.Seen, QStringList());
    EXPECT_TRUE(exam.isVisible());

    // Back in the list the command works again.
    exam.End();
    exam.close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(main.ExamIsLaunched());
    main.UpdateActions();
    EXPECT_TRUE(historyCommand->isEnabled());
}

// Print Report, then Enter in the Save As dialog: one file is written and
// the release of that Enter over the Print Report button opens no second
// Save As.
TEST_F(KeyAfterDialog, EnterInTheSaveAsDialogWritesTheReportOnce) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up";
    FBoxAnswer = IDYES;
    std::unique_ptr<TPlayerProgram> program = MakeProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    ShowAndSettle(main);
    StartListedExam(main, main.ExamList().GetExam(0)->FileName());
    exam.End();
    QCoreApplication::processEvents();
    ASSERT_TRUE(exam.ExamFinished());
    auto* print = exam.findChild<TRectButton*>(QStringLiteral("PrintReportButton"));
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isVisible());

    const QString target = FDir.filePath(QStringLiteral("report.pdf"));
    int saveDialogs = 0;
    WhenModal([&](QWidget* AModal) {
        auto* dialog = qobject_cast<QFileDialog*>(AModal);
        ASSERT_NE(dialog, nullptr) << AModal->metaObject()->className();
        ++saveDialogs;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->setText(target);
        QTest::keyPress(name, Qt::Key_Return);
    });
    QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_TRUE(QFileInfo(target).size() > 0);

    TUnexpectedModals modals;
    print->setFocus();
    ReleaseOver(Qt::Key_Return, {print});
    EXPECT_EQ(modals.Seen, QStringList());
    EXPECT_TRUE(exam.isVisible());
}

// A right click on a command button of the list runs nothing; the left
// click runs it.
TEST_F(KeyAfterDialog, ARightClickOnAListButtonRunsNothing) {
    auto window = MakeWindow();
    ShowAndSettle(*window);
    window->ExamList().GetExam(0)->ListItem->SetSelected(true);
    window->UpdateActions();
    const int listed = window->ExamList().Count();
    TUnexpectedModals modals;
    for (const char* name : {"AddExamButton", "RenameButton", "RemoveButton", "PropertiesButton", "HistoryButton"}) {
        auto* button = window->findChild<TRectButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::RightButton, {}, button->rect().center());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(modals.Seen, QStringList());
    EXPECT_EQ(FBoxes, QStringList());
    EXPECT_EQ(FHistoryShown, 0);
    EXPECT_EQ(window->ExamList().Count(), listed);
    auto* properties = window->findChild<TRectButton*>(QStringLiteral("PropertiesButton"));
    QTest::mouseClick(properties, Qt::LeftButton, {}, properties->rect().center());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(modals.Seen, QStringList{QStringLiteral("zel::player::TFilePropertiesForm")});
}

}  // namespace
}  // namespace zel::player::test
