// The main window's menus get their items when first opened: what they
// show then must be what a menu made with the window shows, whatever
// happened in between (a document, its kind, the recent files, a language
// switch), and every command's key works before any menu was opened.

#include "DesignerWindowTestSupport.h"
#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "designer/document/ZELExamFile.h"
#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "services/DeferredMenu.h"
#include "services/ProgramLocalizationStores.h"
#include "services/RegistryManager.h"
#include "services/UpdateChecker.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/base/ProgramGlobals.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zel {
namespace {

using zel::test::L;

const char* const kMenus[] = {"mnuFile", "mnuEdit", "mnuView", "mnuExam", "mnuHelp"};

class MainFormMenusTest : public test::DesignerWindowTest {
public:
    // Steps given the test as an argument reach its folder.
    using test::DesignerWindowTest::Dir;
    void TearDown() override {
        for (auto& window : Windows)
            window->ExamFile().CloseFile();
        Windows.clear();
        test::DesignerWindowTest::TearDown();
    }
    // A window as the program makes it: the update command joins Help.
    TZELDesignerMainForm& MakeWindow() {
        Windows.push_back(std::make_unique<TZELDesignerMainForm>(nullptr));
        TZELDesignerMainForm& window = *Windows.back();
        window.OnAskSaveFileName = [this](const QString&) { return SaveNames.empty() ? QString() : SaveNames.takeFirst(); };
        AddCheckForUpdateMenu(window);
        window.resize(1100, 760);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        return window;
    }
    // The menu as the menu bar holds it, without asking the window (which
    // would fill it).
    static QMenu* BarMenu(TZELDesignerMainForm& AWindow, const char* AName) {
        return AWindow.menuBar()->findChild<QMenu*>(L(AName), Qt::FindDirectChildrenOnly);
    }
    // Every item made at once, submenus too, as the window made them.
    static void FillAll(QMenu* AMenu) {
        FillMenu(AMenu);
        for (QAction* action : AMenu->actions())
            if (QMenu* submenu = action->menu())
                FillAll(submenu);
    }
    // Opened as a user opens it, and closed again.
    static void Open(QMenu* AMenu) {
        AMenu->popup(QPoint(40, 40));
        QApplication::processEvents();
        AMenu->hide();
    }
    // Every item of the menu, its submenus opened and listed in turn.
    static QStringList Items(QMenu* AMenu, const QString& AIndent = QString()) {
        QStringList items;
        for (QAction* action : AMenu->actions()) {
            if (action->isSeparator()) {
                items << AIndent + L("-") + (action->isVisible() ? QString() : L(" hidden"));
                continue;
            }
            items << AIndent +
                         QStringList{action->objectName(), action->text(), action->shortcut().toString(),
                                     action->isCheckable() ? (action->isChecked() ? L("checked") : L("unchecked"))
                                                           : L("-"),
                                     action->isEnabled() ? L("enabled") : L("disabled"),
                                     action->isVisible() ? L("shown") : L("hidden")}
                             .join(L(" | "));
            if (QMenu* submenu = action->menu()) {
                Open(submenu);
                items << Items(submenu, AIndent + L("    "));
            }
        }
        return items;
    }

    std::vector<std::unique_ptr<TZELDesignerMainForm>> Windows;
    QStringList SaveNames;
};

TEST_F(MainFormMenusTest, AMenuFirstOpenedLateListsWhatAMenuMadeAtStartLists) {
    // What happens between the start and the first opening, on both windows.
    const struct {
        const char* Name;
        std::function<void(MainFormMenusTest&, TZELDesignerMainForm&, int)> Steps;
    } cases[] = {
        {"nothing open", [](MainFormMenusTest&, TZELDesignerMainForm&, int) {}},
        {"a case-study file saved, spelling off, auto-save off, sorted by name",
         [](MainFormMenusTest& ATest, TZELDesignerMainForm& AWindow, int AIndex) {
             ATest.SaveNames << ATest.Dir.filePath(QStringLiteral("exam%1.zel").arg(AIndex));
             AWindow.Action(L("acFileNewCaseStudyExam"))->trigger();
             AWindow.Action(L("acFileSave"))->trigger();
             AWindow.Action(L("acSpellChecking"))->trigger();
             AWindow.Action(L("acDisableAutoSave"))->trigger();
             AWindow.Action(L("acPropertiesSortAlpha"))->trigger();
             AWindow.Action(L("acViewToolbarsNavigation"))->trigger();
             TTreeNode* exam = AWindow.ExamFile().ExamTree().FirstTop()->Child(0);
             AWindow.SelectNodes({exam}, exam);
             AWindow.UpdateCommandStates();
         }},
    };
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.Name);
        TZELDesignerMainForm& early = MakeWindow();
        // Made with the window, as they were before they waited.
        for (const char* name : kMenus)
            FillAll(BarMenu(early, name));
        FillAll(early.findChild<QMenu*>(L("TextEditorPopUpMenu")));
        TZELDesignerMainForm& late = MakeWindow();
        for (const char* name : kMenus)
            EXPECT_TRUE(BarMenu(late, name)->actions().isEmpty()) << name;
        scenario.Steps(*this, early, 0);
        scenario.Steps(*this, late, 1);
        // The states follow the focus: each window is listed while active.
        auto activate = [](TZELDesignerMainForm& AWindow) {
            QApplication::setActiveWindow(&AWindow);
            QApplication::processEvents();
            AWindow.UpdateCommandStates();
        };
        for (const char* name : kMenus) {
            SCOPED_TRACE(name);
            activate(early);
            QStringList want = Items(BarMenu(early, name));
            activate(late);
            Open(BarMenu(late, name));
            QStringList got = Items(BarMenu(late, name));
            // The recent files name each window's own file.
            want.replaceInStrings(L("exam0.zel"), L("examN.zel"));
            got.replaceInStrings(L("exam1.zel"), L("examN.zel"));
            EXPECT_EQ(got, want);
            EXPECT_FALSE(got.isEmpty());
        }
        auto textPopup = [](TZELDesignerMainForm& AWindow) {
            return AWindow.findChild<QMenu*>(L("TextEditorPopUpMenu"));
        };
        activate(early);
        const QStringList popupWanted = Items(textPopup(early));
        activate(late);
        EXPECT_TRUE(textPopup(late)->actions().isEmpty());
        Open(textPopup(late));
        EXPECT_EQ(Items(textPopup(late)), popupWanted);
        Windows.clear();
    }
}

TEST_F(MainFormMenusTest, WhatTheMenusShowOnFirstOpening) {
    TZELDesignerMainForm& window = MakeWindow();
    // Nothing open: saving is off, and so is the empty recent list.
    const QString path = Dir.filePath(L("recent.zel"));
    QMenu* file = BarMenu(window, "mnuFile");
    Open(file);
    QAction* save = window.Action(L("acFileSave"));
    ASSERT_TRUE(file->actions().contains(save));
    EXPECT_FALSE(save->isEnabled());
    QMenu* recent = window.findChild<QMenu*>(L("mnuFileMRU"));
    ASSERT_TRUE(file->actions().contains(recent->menuAction()));
    EXPECT_FALSE(recent->menuAction()->isEnabled());
    // Help keeps the update command above About.
    QStringList help;
    QMenu* helpMenu = BarMenu(window, "mnuHelp");
    Open(helpMenu);
    for (QAction* action : helpMenu->actions())
        help << (action->isSeparator() ? L("-") : action->objectName());
    EXPECT_EQ(help, (QStringList{L("acHelpContents"), L("acHelpQuickStart"), L("-"), L("acHelpProgramOnTheWeb"),
                                 L("-"), L("mnuCheckForUpdate"), L("-"), L("acHelpAbout")}));

    // A second window made after a file was saved lists it when first opened.
    SaveNames << path;
    window.Action(L("acFileNew"))->trigger();
    window.Action(L("acFileSave"))->trigger();
    window.close();
    TZELDesignerMainForm& next = MakeWindow();
    QMenu* nextRecent = next.findChild<QMenu*>(L("mnuFileMRU"));
    Open(BarMenu(next, "mnuFile"));
    ASSERT_EQ(nextRecent->actions().size(), 1);
    EXPECT_EQ(nextRecent->actions().first()->text(), L("&1 ") + path);
    EXPECT_TRUE(nextRecent->menuAction()->isEnabled());
    EXPECT_TRUE(BarMenu(next, "mnuFile")->actions().contains(nextRecent->menuAction()));
}

TEST_F(MainFormMenusTest, EveryKeyWorksBeforeAnyMenuWasOpened) {
    TZELDesignerMainForm& window = MakeWindow();
    const QString path = Dir.filePath(L("keys.zel"));
    SaveNames << path;
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(window.ExamFile().IsOpened());
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(path));
    auto* properties = window.findChild<QDockWidget*>(L("PropertyPanel"));
    properties->hide();
    QTest::keyClick(&window, Qt::Key_F4);
    EXPECT_TRUE(properties->isVisible());
    // Next item, from the root to the first exam.
    TTreeNode* root = window.ExamFile().ExamTree().FirstTop();
    window.SelectNodes({root}, root);
    window.UpdateCommandStates();
    QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window.ExamTreeView()->FocusedNode(), root->Child(0));
    for (const char* name : kMenus)
        EXPECT_TRUE(BarMenu(window, name)->actions().isEmpty()) << name;
}

TEST_F(MainFormMenusTest, ALanguageSwitchRetitlesMenusOpenedBeforeOrAfterIt) {
    TZELDesignerMainForm& before = MakeWindow();
    for (const char* name : kMenus) {
        Open(BarMenu(before, name));
        Items(BarMenu(before, name));
    }
    TZELDesignerMainForm& after = MakeWindow();
    const QString english = before.Action(L("acFileOpen"))->text();
    Store->SetCurrentLanguage(L("Русский"));
    for (TZELDesignerMainForm* window : {&before, &after}) {
        Store->LocalizeForm(window);
        window->AfterLocalization();
    }
    for (const char* name : kMenus) {
        SCOPED_TRACE(name);
        Open(BarMenu(after, name));
        EXPECT_EQ(Items(BarMenu(after, name)), Items(BarMenu(before, name)));
    }
    EXPECT_NE(after.Action(L("acFileOpen"))->text(), english);
    EXPECT_EQ(after.Action(L("acFileOpen"))->text(), Store->GetString(L("acFileOpen")));
    EXPECT_EQ(after.findChild<QMenu*>(L("mnuFileNew"))->title(), Store->GetString(L("mnuFileNew")));
    EXPECT_EQ(after.Menu(L("mnuChangeLanguage"))->actions().last()->text(),
              Store->GetString(L("CUSTOM_LANGUAGE_CAPTION")));
}

}  // namespace
}  // namespace zel
