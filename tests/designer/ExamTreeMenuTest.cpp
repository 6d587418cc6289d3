// The exam tree's context menu lists what applies to the node clicked,
// while the tool bars that share its commands keep every button.

#include "DesignerWindowTestSupport.h"
#include "designer/MainFormUnit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace zel {
namespace {

// Fixture for the context-menu test: the base fixture is set up, then the designer window is
// started on a file named menu.zel, and the tests reach it through Window.
class ExamTreeMenuTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("menu.zel"));
    }

    // A right click on the node; AOpen looks at the open menu, which is
    // closed afterwards.
    void RightClick(TTreeNode* ANode, const std::function<void(QMenu&)>& AOpen) {
        TExamTreeView* tree = Window->ExamTreeView();
        // The node is clicked before the right click, so the tree's current node is the one the
        // menu is asked for; the context event itself carries only a position.
        test::ClickTreeNode(tree, ANode);
        // visualRect is in viewport coordinates, so the same point serves as the event's local
        // position, and it is mapped to global coordinates for the event.
        const QPoint at = tree->visualRect(tree->Model()->IndexOf(ANode)).center();
        bool seen = false;
        // Armed before sendEvent: if the menu is opened with exec(), sendEvent blocks in the
        // menu's own loop, and this callback, run by that loop after 50 ms, inspects the menu and
        // closes it.
        QTimer::singleShot(50, Window.get(), [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // No popup at that moment: seen stays false and the assertion below fails.
            if (!popup)
                return;
            seen = true;
            AOpen(*popup);
            popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        // Activation is handed back to the main window, which the popup may have taken, before the
        // toolbar checks that follow.
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
        // ASSERT_TRUE in a void helper only leaves RightClick; the calling test goes on after the
        // failure is recorded.
        ASSERT_TRUE(seen);
    }

    // False when the bar is not found, when the action has no widget on that bar, or when that
    // widget is hidden.
    bool ButtonShown(const char* AToolbar, const char* AAction) {
        auto* bar = Window->findChild<QToolBar*>(QString::fromLatin1(AToolbar));
        QWidget* button = bar ? bar->widgetForAction(Window->Action(QString::fromLatin1(AAction))) : nullptr;
        return button && button->isVisible();
    }

    // Separators and hidden actions are skipped, and a submenu entry is named by its menu's object
    // name (for example QuestionTypeGroupBox). Names come in menu order, so the comparison against
    // the expected list is order-sensitive.
    static QStringList Listed(QMenu& AMenu) {
        QStringList names;
        for (QAction* action : AMenu.actions())
            if (!action->isSeparator() && action->isVisible())
                names << (action->menu() ? action->menu()->objectName() : action->objectName());
        return names;
    }
};

TEST_F(ExamTreeMenuTest, TheMenuListsTheNodesCommandsAndTheToolBarsKeepTheirButtons) {
    struct TCase {
        const char* Name;
        // Called when its case runs, so the node is looked up in the tree as it stands at that
        // point.
        std::function<TTreeNode*()> Node;
        QStringList Listed;
    };
    const std::vector<TCase> cases = {
        {"a question", [this] { return Exam()->Child(0); },
         {"QuestionTypeGroupBox", "acExamMoveUp", "acExamMoveDown", "acExamMoveTo", "acEditCut", "acEditCopy",
          "acEditPaste", "acEditDelete", "acViewPropertiesForPopUpMenu"}},
        {"the file", [this] { return Window->ExamFile().ExamTree().FirstTop(); },
         {"acExamNewExam", "acFileProperties"}},
        {"an exam", [this] { return Exam(); },
         {"acExamNewQuestion", "acExamMoveUp", "acExamMoveDown", "acEditCut", "acEditCopy", "acEditPaste",
          "acEditDelete", "acRenameExam"}},
    };
    const std::pair<const char*, const char*> buttons[] = {{"ExamExplorerToolbar", "acExamNewExam"},
                                                           {"ExamExplorerToolbar", "acExamNewQuestion"},
                                                           {"StandardToolbar", "acEditCut"},
                                                           {"StandardToolbar", "acEditCopy"},
                                                           {"StandardToolbar", "acEditPaste"}};
    // Checked before any menu opens, so a later failure is known to come from the menu.
    for (const auto& [bar, action] : buttons)
        ASSERT_TRUE(ButtonShown(bar, action)) << action;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RightClick(c.Node(), [&](QMenu& AMenu) {
            EXPECT_EQ(Listed(AMenu), c.Listed);
            // The buttons are checked while the menu is open and again after it closes, because
            // the bars share their actions with the menu.
            for (const auto& [bar, action] : buttons)
                EXPECT_TRUE(ButtonShown(bar, action)) << action << " while the menu is open";
        });
        for (const auto& [bar, action] : buttons)
            EXPECT_TRUE(ButtonShown(bar, action)) << action << " after the menu";
    }
}

}  // namespace
}  // namespace zel
