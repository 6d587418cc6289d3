#pragma once

// What the main window's tests share: settings started from none, the
// designer's database and store in English, and message boxes recorded and
// answered (No, unless an answer is queued) instead of shown.

#include "support/LoadProofTime.h"
#include "support/RecordedMessageBoxes.h"
#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "designer/document/ZELExamFile.h"
#include "editors/CreateATreeFrameUnit.h"
#include "editors/PropertyGridView.h"
#include "model/ZELExamDocument.h"
#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/ProgramLocalizationStores.h"
#include "services/RegistryManager.h"
#include "services/TabSet.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/base/ProgramGlobals.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QTextEdit>
#include <QElapsedTimer>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cstdio>

#include <deque>
#include <memory>

namespace zel::test {

// The shown tool button of a window's command, as a person clicks it.
inline QToolButton* ToolButtonOf(QWidget& AWindow, QAction* AAction) {
    QToolButton* button = nullptr;
    for (QToolButton* b : AWindow.findChildren<QToolButton*>())
        if (b->defaultAction() == AAction && b->isVisible())
            button = b;
    return button;
}

class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        FPrevious = GlobalLocalizationStore();
        SetProgramKind(TProgramKind::pkDesigner);
        FPreviousRegistry = AppRegistryManager;
        FRegistry = std::make_unique<TRegistryManager>();
        AppRegistryManager = FRegistry.get();
        // The settings live for the whole run: each test starts from none
        // (a recent-file list left by another test changes the menus).
        TRegistry().DeleteKey(AppRegistryManager->ApplicationKey());
        Database = std::make_unique<TSQLiteDatabase>(Dir.filePath(QStringLiteral("designer.db")));
        Store = std::make_unique<TDesignerLocalizationStore>(Database.get());
        Store->SetSaveSettingsOnDestroy(false);
        Store->SetCurrentLanguage(QStringLiteral("English"));
        SetGlobalLocalizationStore(Store.get());
        SetMessageBoxAnswerer(RecordingAnswerer(Boxes, Answers, IDNO));
    }
    // A test's other windows are gone before this runs; the main window
    // closes its file here, before the settings and texts it reads go.
    void TearDown() override {
        if (Window) {
            Window->ExamFile().CloseFile();
            Window.reset();
        }
        SetMessageBoxAnswerer({});
        SetGlobalLocalizationStore(FPrevious);
        AppRegistryManager = FPreviousRegistry;
        Store.reset();
        Database.reset();
    }

    QTemporaryDir Dir;
    std::unique_ptr<TSQLiteDatabase> Database;
    std::unique_ptr<TDesignerLocalizationStore> Store;
    QStringList Boxes;
    std::deque<int> Answers;
    // The test's main window, when it shows one.
    std::unique_ptr<TZELDesignerMainForm> Window;

private:
    TLocalizationStore* FPrevious = nullptr;
    TRegistryManager* FPreviousRegistry = nullptr;
    std::unique_ptr<TRegistryManager> FRegistry;
};

// The real main window on a new exam, saved as AFileName in the test's
// folder when it asks for a name; the Add Node dialog answers "Router".
class NewExamWindowTest : public DesignerWindowTest {
protected:
    // ADatabase: the window's connection (the last folder it keeps); none
    // unless a test needs it.
    void StartWindow(const QString& AFileName, TSQLiteDatabase* ADatabase = nullptr) {
        Path = Dir.filePath(AFileName);
        SetAddNodeDialogRunner([](TAddNodeForm& AForm) {
            AForm.SetNodeText(QStringLiteral("Router"));
            AForm.done(QDialog::Accepted);
            return AForm.result();
        });
        Window = std::make_unique<TZELDesignerMainForm>(ADatabase);
        Window->OnAskSaveFileName = [this](const QString&) { return Path; };
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        Window->Action(QStringLiteral("acFileNew"))->trigger();
        QApplication::processEvents();
    }
    void TearDown() override {
        SetAddNodeDialogRunner({});
        DesignerWindowTest::TearDown();
    }

    TTreeNode* Exam() { return Window->ExamFile().ExamTree().FirstTop()->Child(0); }

    // A new question of the type after the last one, selected alone.
    TTreeNode* AddQuestion(quint8 AType, bool AHasCaseStudy = false) {
        TTreeNode* last = Exam()->Child(Exam()->ChildCount() - 1);
        Window->SelectNodes({last}, last);
        Window->NewQuestion(AType, AHasCaseStudy);
        QApplication::processEvents();
        return Window->ExamFile().CurrentNode;
    }

    QString Path;
};

// ADocument saved to APath as an exam file, as the designer writes one.
inline void WriteExamFile(TZELExamDocument& ADocument, const QString& APath) {
    TMemoryStream bytes;
    ADocument.Save(bytes);
    TFileStream file(APath, fmCreate);
    file.Write(bytes.Memory(), bytes.Size());
}

// The real main window of ASize, shown and active, with the exam file APath
// opened in it (the caller checks that it opened); Save As answers APath.
inline std::unique_ptr<TZELDesignerMainForm> ShowWindowWithFile(const QString& APath, QSize ASize = {1100, 760}) {
    auto window = std::make_unique<TZELDesignerMainForm>(nullptr);
    window->OnAskSaveFileName = [APath](const QString&) { return APath; };
    window->resize(ASize);
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    window->ExamFile().OpenFile(APath);
    QApplication::processEvents();
    return window;
}

// A click on a node of the exam tree, as the author makes it.
inline void ClickTreeNode(TExamTreeView* ATree, TTreeNode* ANode, Qt::KeyboardModifiers AModifiers = {}) {
    const QRect rect = ATree->visualRect(ATree->Model()->IndexOf(ANode));
    QTest::mouseClick(ATree->viewport(), Qt::LeftButton, AModifiers, rect.center());
    QApplication::processEvents();
}

// The row of the main window's property grid shown under AName; null when
// there is none.
inline QTreeWidgetItem* GridRowNamed(TZELDesignerMainForm& AWindow, const QString& AName) {
    for (QTreeWidgetItemIterator it(AWindow.PropertyInspector()); *it; ++it)
        if ((*it)->text(0) == AName)
            return *it;
    return nullptr;
}

// A click on the value of the grid's row ARow, as the author opens its
// editor.
inline void ClickGridValue(TZELDesignerMainForm& AWindow, const QString& ARow) {
    TPropertyInspector* grid = AWindow.PropertyInspector();
    QTreeWidgetItem* row = GridRowNamed(AWindow, ARow);
    ASSERT_NE(row, nullptr) << ARow.toStdString();
    const QRect rect = grid->visualItemRect(row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      rect.topLeft() + QPoint(grid->columnWidth(0) + 20, rect.height() / 2));
    // A click on the row already selected opens its editor only once no
    // double click can follow.
    test::WaitPastDoubleClick(100);
}

// A value typed into the grid's row ARow after a click on it, and Enter.
inline void TypeIntoGridRow(TZELDesignerMainForm& AWindow, const QString& ARow, const QString& AValue) {
    ASSERT_NO_FATAL_FAILURE(ClickGridValue(AWindow, ARow));
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr) << ARow.toStdString();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, AValue);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::qWait(50);
}

// The entry under the chosen one of the grid's list row ARow, picked from
// the list opened by keys (Alt+Down, Down, Enter).
inline void PickNextInGridList(TZELDesignerMainForm& AWindow, const QString& ARow) {
    ASSERT_NO_FATAL_FAILURE(ClickGridValue(AWindow, ARow));
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr) << ARow.toStdString();
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QTest::qWait(100);
    QWidget* list = QApplication::focusWidget();
    ASSERT_NE(list, combo) << "the list did not open";
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::qWait(100);
}

// The menu bar's menu AName opened by a click on its title; it is shown
// when this returns.
inline void OpenMenuByClick(TZELDesignerMainForm& AWindow, const char* AName, QMenu*& AMenu) {
    QMenuBar* bar = AWindow.menuBar();
    AMenu = bar->findChild<QMenu*>(QString::fromLatin1(AName), Qt::FindDirectChildrenOnly);
    ASSERT_NE(AMenu, nullptr) << AName;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(AMenu->menuAction()).center());
    for (int i = 0; i < 50 && !AMenu->isVisible(); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(AMenu->isVisible()) << AName;
    QTest::qWait(100);
}

// What File > Save As showed and did when the author pressed Enter in its
// name field (and Yes, should a replace prompt come).
struct TSaveAsEnter {
    QString Folder;
    QString Proposed = QStringLiteral("unset");
    bool OpenAfterEnter = false;
};

// The file dialog a command shows, once it is the modal window; null when
// none came within five seconds.
// Opens the first exam's node in the tree and clicks its AIndex-th
// question, as a person picks the question to edit.
inline void ClickQuestionOfFirstExam(TZELDesignerMainForm& AWindow, int AIndex = 0) {
    TExamTreeView* tree = AWindow.ExamTreeView();
    TTreeNode* exam = AWindow.ExamFile().ExamTree().FirstTop()->Child(0);
    ASSERT_LT(AIndex, exam->ChildCount());
    tree->expand(tree->Model()->IndexOf(exam));
    QApplication::processEvents();
    ClickTreeNode(tree, exam->Child(AIndex));
}

inline QFileDialog* ShownFileDialog() {
    QFileDialog* dialog = nullptr;
    for (int i = 0; i < 500 && !(dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); ++i)
        QTest::qWait(10);
    return dialog;
}

inline TSaveAsEnter PressEnterInSaveAs(TZELDesignerMainForm& AWindow) {
    TSaveAsEnter seen;
    QTimer::singleShot(0, [&seen] {
        QFileDialog* dialog = ShownFileDialog();
        ASSERT_NE(dialog, nullptr);
        seen.Folder = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        seen.Proposed = name->text();
        QTimer::singleShot(200, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
        });
        QTest::keyClick(name, Qt::Key_Return);
        QTest::qWait(300);
        seen.OpenAfterEnter = dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
    });
    AWindow.Action(QStringLiteral("acFileSaveAs"))->trigger();
    return seen;
}

// The child half's side: says "READY <temporary>" to the parent and keeps
// the process busy for a minute, its file half written, until the parent
// ends it.
inline void AnnounceReadyAndWait(const QString& ATemporary) {
    std::printf("READY %s\n", qPrintable(ATemporary));
    std::fflush(stdout);
    QElapsedTimer busy;
    busy.start();
    volatile quint64 spins = 0;
    while (busy.elapsed() < 60000)
        spins = spins + 1;
}

// Starts this test program again on one test (a child half that prints
// "READY <temporary>" once its file is half written) and waits for that
// line; answers the temporary's path, or an empty string with a failure.
inline QString StartChildUntilReady(QProcess& AChild, const QString& ATest, const QProcessEnvironment& AEnvironment,
                                    int AWaitMs) {
    AChild.setProcessEnvironment(AEnvironment);
    AChild.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + ATest});
    if (!AChild.waitForStarted()) {
        ADD_FAILURE() << "the child did not start";
        return QString();
    }
    QByteArray output;
    while (!output.contains("READY") && AChild.waitForReadyRead(AWaitMs))
        output += AChild.readAllStandardOutput();
    if (!output.contains("READY ")) {
        ADD_FAILURE() << output.constData();
        return QString();
    }
    return QString::fromLocal8Bit(output.mid(output.indexOf("READY ") + 6)).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// A click into the cell, all it holds selected, AData put on the clipboard
// as its source program puts it there, and Ctrl+V.
inline void PasteIntoCell(QTextEdit* ACell, std::unique_ptr<QMimeData> AData) {
    ACell->ensureCursorVisible();
    QTest::mouseClick(ACell->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::qWait(30);
    ASSERT_EQ(QApplication::focusWidget(), ACell);
    QTest::keyClick(ACell, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setMimeData(AData.release());
    QTest::keyClick(ACell, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(30);
}

// The question's preview a page shows, once its Preview tab is clicked.
inline TRichView* ShownQuestionPreview(QWidget& APage) {
    for (TRichView* view : APage.findChildren<TRichView*>(QStringLiteral("QuestionRichView")))
        if (view->isVisible())
            return view;
    return nullptr;
}

// A click on the tab of a page's tab set that reads ACaption; the tab is
// then the shown one.
inline void ClickTabOf(TCustomTabSet* ATabs, const QString& ACaption) {
    ASSERT_NE(ATabs, nullptr);
    int index = -1;
    for (int i = 0; i < ATabs->Tabs().Count(); ++i)
        if (ATabs->Tabs().Strings(i) == ACaption)
            index = i;
    ASSERT_GE(index, 0) << ACaption.toStdString();
    QTest::mouseClick(ATabs, Qt::LeftButton, {}, ATabs->ItemRect(index).center());
    QTest::qWait(50);
    ASSERT_EQ(ATabs->TabIndex(), index);
}

// The Insert Picture button of AWindow clicked, and AFile typed into the
// dialog's name field with Enter (an empty name: Escape). Answers the folder
// the dialog started in; the focus is back in ACell afterwards.
inline QString InsertPictureByDialog(QWidget& AWindow, QWidget* ACell, const QString& AFile) {
    QAction* insert = AWindow.findChild<QAction*>(QStringLiteral("acEditInsertPicture"));
    QWidget* button = nullptr;
    for (QToolBar* bar : AWindow.findChildren<QToolBar*>())
        if (QWidget* widget = bar->widgetForAction(insert); widget && widget->isVisible())
            button = widget;
    EXPECT_NE(button, nullptr);
    if (!button)
        return QString();
    QString folder;
    bool answered = false;
    // The dialog is answered once it shows with its focus, however late a
    // loaded machine shows it; the loop goes on meanwhile, since the command
    // may pass through it before the dialog opens. Only a dialog that stays
    // without its focus for long is given up, by Escape, so that the test
    // fails instead of waiting on it for ever.
    QTimer look;
    QElapsedTimer shown;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Keys typed before the dialog is active reach a name field without
        // focus, whose text the dialog then overwrites with its selection.
        if (!dialog->isActiveWindow() || !dialog->focusWidget() || !dialog->focusWidget()->hasFocus()) {
            if (!shown.isValid()) {
                shown.start();
            } else if (shown.elapsed() > 120000) {
                look.stop();
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
            return;
        }
        look.stop();
        folder = dialog->directory().absolutePath();
        // Keys go where a keyboard's go: to the name's completion list while
        // the folder reading has it open.
        const auto keyboard = [dialog]() -> QWidget* {
            QWidget* popup = QApplication::activePopupWidget();
            return popup ? popup : dialog->focusWidget();
        };
        if (AFile.isEmpty()) {
            QTest::keyClick(keyboard(), Qt::Key_Escape);
        } else {
            QTest::keyClicks(dialog->focusWidget(), AFile);
            // Open stays off until the dialog's folder reading finds the
            // typed file, and Return meanwhile does nothing.
            QAbstractButton* open = nullptr;
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                open = buttons->button(QDialogButtonBox::Open);
            EXPECT_TRUE(QTest::qWaitFor([open] { return open && open->isEnabled(); }, 60000));
            QTest::keyClick(keyboard(), Qt::Key_Return);
        }
        answered = true;
    });
    look.start(50);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 60000));
    // The window takes the focus back once the dialog is gone (offscreen
    // there is no window manager to give it back its activation).
    if (!AWindow.isActiveWindow())
        QApplication::setActiveWindow(&AWindow);
    EXPECT_TRUE(QTest::qWaitFor([ACell] { return ACell->hasFocus(); }, 3000));
    return folder;
}

}  // namespace zel::test
