// What the window keeps of its layout between runs and commands: the split
// between a question page's text editors and the rest is stored when the
// window closes and taken at the next start (whichever kind's page was on
// show at the close, every kind's page shows its question text and its
// explanation at the next start); Set Default Layout leaves the focus where
// it was; the exam's properties take their labels' letters before the menu
// bar does.

#include "DesignerWindowTestSupport.h"
#include "support/ZelTest.h"

#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/ZELExamFile.h"
#include "editors/DesignFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELUpDownControl.h"
#include "model/TreeNodeHolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace zel {
namespace {

using zel::test::L;

struct TKind {
    const char* Name;
    quint8 Type;
};

// One question of each page's kinds (build list shares the tree's page).
constexpr TKind kKinds[] = {
    {"multiple choice", 0},  {"fill in the blank", 8}, {"select and place", 2}, {"point and shoot", 3},
    {"hot area", 9},         {"create a tree", 4},     {"build list", 5},       {"drop and connect", 7},
};
constexpr int kKindCount = int(std::size(kKinds));

// Pixels of ACell that its scrolling stack shows.
int ShownHeight(QWidget* ACell) {
    auto* stack = qobject_cast<QScrollArea*>(ACell->parentWidget());
    for (QWidget* parent = ACell->parentWidget(); parent && !stack; parent = parent->parentWidget())
        stack = qobject_cast<QScrollArea*>(parent);
    if (!stack || !ACell->isVisible())
        return 0;
    QWidget* viewport = stack->viewport();
    const QRect cell(ACell->mapTo(viewport, QPoint(0, 0)), ACell->size());
    return cell.intersected(viewport->rect()).height();
}

class WindowLayoutTest : public test::NewExamWindowTest {
protected:
    // A window on a new file with a question of every kind, in kKinds'
    // order, as a new start shows it.
    void Start() {
        StartWindow(QStringLiteral("layout.zel"));
        TTreeNode* exam = Exam();
        Window->SelectNodes({exam}, exam);
        for (const TKind& kind : kKinds)
            Window->NewQuestion(kind.Type, false);
        QApplication::processEvents();
        ASSERT_EQ(exam->ChildCount(), kKindCount + 1);
    }
    // Shows kind AKind's question; its page's question text and explanation
    // cells.
    void Show(int AKind, QWidget*& AQuestion, QWidget*& AExplanation) {
        TTreeNode* node = Exam()->Child(AKind + 1);
        Window->SelectNodes({node}, node);
        QApplication::processEvents();
        TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
        ASSERT_NE(page, nullptr);
        TRichViewEditWrapper* wrapper = page->GetRichViewEditWrapper();
        ASSERT_NE(wrapper, nullptr);
        ASSERT_NE(wrapper->QuestionTextTable(), nullptr);
        ASSERT_NE(wrapper->ExplanationTextTable(), nullptr);
        AQuestion = wrapper->QuestionTextTable()->Cell(1);
        AExplanation = wrapper->ExplanationTextTable()->Cell(1);
    }
};

// A split stored too small by an earlier run is raised when a page shows.
TEST_F(WindowLayoutTest, AStoredSplitThatWouldHideTheExplanationIsRaised) {
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(AppRegistryManager->ApplicationKey(), true));
        registry.WriteString(L("SplitterHeight"), L("40"));
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int i = 0; i < kKindCount; ++i) {
        SCOPED_TRACE(kKinds[i].Name);
        QWidget* question = nullptr;
        QWidget* explanation = nullptr;
        ASSERT_NO_FATAL_FAILURE(Show(i, question, explanation));
        EXPECT_GT(ShownHeight(question), 0);
        EXPECT_GT(ShownHeight(explanation), 0);
    }
    Window->close();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(AppRegistryManager->ApplicationKey()));
    EXPECT_GT(registry.ReadString(L("SplitterHeight")).toInt(), 40);
}

TEST_F(WindowLayoutTest, EveryKindsPageShowsItsExplanationAfterAStartThatFollowsACloseOnAnyKindsPage) {
    for (int closed = 0; closed < kKindCount; ++closed) {
        SCOPED_TRACE(std::string("closed on ") + kKinds[closed].Name);
        ASSERT_NO_FATAL_FAILURE(Start());
        QWidget* question = nullptr;
        QWidget* explanation = nullptr;
        ASSERT_NO_FATAL_FAILURE(Show(closed, question, explanation));
        Window->close();  // the file is not saved (No)
        ASSERT_FALSE(Window->isVisible());
        Window.reset();

        ASSERT_NO_FATAL_FAILURE(Start());
        // Each kind is the first shown after some close.
        for (int i = 0; i < kKindCount; ++i) {
            const int shown = (closed + i) % kKindCount;
            SCOPED_TRACE(std::string("shown ") + kKinds[shown].Name);
            ASSERT_NO_FATAL_FAILURE(Show(shown, question, explanation));
            EXPECT_GT(ShownHeight(question), 0);
            EXPECT_GT(ShownHeight(explanation), 0) << "split " << Window->FrameCollection().GetSplitterHeight();
        }
        Window->ExamFile().CloseFile();
        Window.reset();
    }
}

// The author works in the tree, sets the default layout from the View menu
// and types on: the keys go to the tree, not into the exam's title.
TEST_F(WindowLayoutTest, SetDefaultLayoutLeavesTheFocusInTheTreeAndTheNextKeyChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Window->ExamFile().SaveFile(Path);
    ASSERT_FALSE(Window->ExamFile().NeedSaving());
    TTreeNode* root = Window->ExamFile().ExamTree().FirstTop();
    Window->SelectNodes({root}, root);
    Window->ExamTreeView()->setFocus();
    QApplication::processEvents();
    const QString title = Window->PropertiesFrame()->ExamTitleEdit()->text();
    Window->Action(L("acViewSetDefaultLayout"))->trigger();
    QTest::qWait(20);  // the layout's own follow-up runs
    EXPECT_EQ(QApplication::focusWidget(), Window->ExamTreeView());
    QTest::keyClicks(QApplication::focusWidget(), L("x"));
    QApplication::processEvents();
    EXPECT_EQ(Window->PropertiesFrame()->ExamTitleEdit()->text(), title);
    EXPECT_FALSE(Window->ExamFile().NeedSaving());
}

// Each underlined letter of the exam's properties takes the focus to its
// field, also E, which the Edit menu underlines too.
TEST_F(WindowLayoutTest, ThePropertiesLettersTakeTheFocusToTheirFieldsBeforeTheMenus) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TTreeNode* root = Window->ExamFile().ExamTree().FirstTop();
    Window->SelectNodes({root}, root);
    Window->ExamTreeView()->setFocus();
    QApplication::processEvents();
    TPropertiesFrame* page = Window->PropertiesFrame();
    ASSERT_EQ(Window->FrameCollection().VisibleDesignFrame(), page);
    const struct {
        Qt::Key Key;
        QWidget* Field;
    } cases[] = {
        {Qt::Key_T, page->ExamTitleEdit()},
        {Qt::Key_N, page->ExamNumberEdit()},
        {Qt::Key_V, page->FileVersionEdit()},
        {Qt::Key_S, page->PassingScoreUpDown()->Edit()},
        {Qt::Key_L, page->TimeLimitUpDown()->Edit()},
        {Qt::Key_E, page->DescriptionRichViewEdit()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field->objectName().toStdString());
        Window->ExamTreeView()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), c.Key, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.Field);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    // Elsewhere the menu bar keeps its letters.
    TTreeNode* exam = Exam();
    Window->SelectNodes({exam}, exam);
    Window->ExamTreeView()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(Window->ExamTreeView(), Qt::Key_E, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), page->DescriptionRichViewEdit());
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

}  // namespace
}  // namespace zel
