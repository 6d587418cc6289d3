// Every kind's question page, of long texts, shown again in the shown main
// window by each way the author has to it (the tree after the file's page
// and after another kind's page, Next and Previous Item, Go To): it opens
// at the question's first line each time.

#include "DesignerWindowTestSupport.h"

#include "designer/DesignerDialogs.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/DesignFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "support/ZelTest.h"
#include "support/model/QuestionFixtures.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zel::question_page_top_test {

using zel::test::ClickTreeNode;

// Builds a rich-text document of ACount paragraphs, each reading "AWhat line i" with i counting
// from 1, and returns it saved as bytes. SetUp asks for 61 lines of each text, so that every
// question page is tall enough to scroll. ExpectAtTop asserts that height. An ACount of 0 or less
// adds no lines at all.
QByteArray Lines(const QString& AWhat, int ACount) {
    TRichDocument document;
    for (int i = 1; i <= ACount; ++i)
        document.AddTextNL(QStringLiteral("%1 line %2").arg(AWhat).arg(i), 0, 0);
    return document.SaveToBytes();
}

// One question kind under test. Name labels the test case and its failure messages. Type is passed
// to AddNewQuestion. Tag is compared with the data of the actions in the tree's Question Type
// submenu when ChangeType looks for this kind's item.
struct TKind {
    const char* Name;
    quint8 Type;
    int Tag;  // of its item in the tree's Question Type menu
};

// Lets gtest print a TKind parameter by its name alone.
void PrintTo(const TKind& AKind, std::ostream* AOut) { *AOut << AKind.Name; }

// In the exam's order: question N of the exam is kKinds[N].
const TKind kKinds[] = {
    {"SingleSelect", 0, 0}, {"MultipleSelect", 1, 1}, {"SelectAndPlace", 2, 5},
    {"PointAndShoot", 3, 6}, {"CreateATree", 4, 8},    {"BuildList", 5, 9},
    {"DropAndConnect", 7, 10}, {"FillInTheBlank", 8, 4}, {"HotArea", 9, 7},
};
// Nine kinds, so the suite is instantiated for indexes 0 to 8.
constexpr int kKindCount = int(std::size(kKinds));

// The fixture writes one long question of each kind to a file and opens that file in the shown
// main window. The test parameter is an index into kKinds.
class QuestionPageTopTest : public test::DesignerWindowTest, public ::testing::WithParamInterface<int> {
protected:
    // The file is written and its document destroyed inside the inner block before the window
    // opens it. That way each page first shows a question as read from disk, not one built in
    // memory.
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        const QString path = Dir.filePath(QStringLiteral("long.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            for (const TKind& kind : kKinds) {
                // Questions are added in kKinds order, so question N of the exam has kind
                // kKinds[N]. Question(N) and ExpectAtTop depend on this.
                TQuestion* question = document.ExamCollection().AddNewQuestion(exam, kind.Type);
                TMemoryStream text(Lines(QStringLiteral("Question"), 61));
                TMemoryStream explanation(Lines(QStringLiteral("Explanation"), 61));
                question->InsertQuestionTextAndExplanation(text, explanation);
                // Only questions that dynamic_cast finds to be image questions get a 300 by 200
                // background picture, so their pages also carry an image.
                if (auto* image = dynamic_cast<TImageQuestion*>(question)) {
                    image->ImageType = 3;
                    image->BackgroundImage().SetBytes(test::PictureFile(300, 200));
                }
            }
            test::WriteExamFile(document, path);
        }
        Window = test::ShowWindowWithFile(path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        // Expanding the whole tree gives every question node a visible row, which scrollTo,
        // visualRect and ClickTreeNode need.
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
    }

    // The file's node is the first top node of the exam tree.
    TTreeNode* FileNode() { return Window->ExamFile().ExamTree().FirstTop(); }
    // The questions are the children of the file node's first child, in exam order.
    TTreeNode* Question(int AIndex) { return FileNode()->Child(0)->Child(AIndex); }
    // The node is scrolled into view and events are processed before the click, so that
    // ClickTreeNode hits a row that is on screen. Settle then lets the page finish laying out.
    void Show(TTreeNode* ANode) {
        TExamTreeView* tree = Window->ExamTreeView();
        tree->scrollTo(tree->Model()->IndexOf(ANode));
        QApplication::processEvents();
        ClickTreeNode(tree, ANode);
        Settle();
    }
    // A person looks at the page a moment: the cells' steps and the layout
    // requests they bring are through.
    static void Settle() { QTest::qWait(250); }
    // Waits up to 300 times 10 ms, about 3 seconds, for the action to become enabled. It then
    // clicks the action's button on the navigation toolbar with the mouse rather than triggering
    // the action, so the button must exist and be visible.
    void ClickButton(const char* AAction) {
        QAction* action = Window->Action(QString::fromLatin1(AAction));
        for (int i = 0; i < 300 && !action->isEnabled(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(action->isEnabled()) << AAction;
        auto* bar = Window->findChild<QToolBar*>(QStringLiteral("NavigationToolbar"));
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(action);
        ASSERT_TRUE(button && button->isVisible()) << AAction;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    // Ctrl+G, the question's number and Enter, as the dialog is made for.
    void GoTo(int AIndex) {
        // The timer is queued before Ctrl+G so that it can run while the modal Go To dialog is up.
        // It polls for that dialog up to 100 times, 10 ms apart, and fails if it is not a
        // TGoToForm.
        QTimer::singleShot(0, [AIndex] {
            QWidget* dialog = QApplication::activeModalWidget();
            for (int i = 0; !dialog && i < 100; ++i) {
                QTest::qWait(10);
                dialog = QApplication::activeModalWidget();
            }
            auto* form = qobject_cast<TGoToForm*>(dialog);
            ASSERT_NE(form, nullptr);
            QApplication::setActiveWindow(form);
            QApplication::processEvents();
            // The dialog counts questions from 1, so index 3 is typed as "4", followed by Enter.
            QTest::keyClicks(QApplication::focusWidget(), QString::number(AIndex + 1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(Window->ExamTreeView(), Qt::Key_G, Qt::ControlModifier);
        Settle();
    }

    // Right-click on the question's node, then the kind's item of the
    // Question Type submenu.
    void ChangeType(int AIndex, const TKind& AKind) {
        Show(Question(AIndex));
        TExamTreeView* tree = Window->ExamTreeView();
        // The centre of the question's row in viewport coordinates. It is used both as the event's
        // local position and, mapped, as its global position.
        const QPoint at = tree->visualRect(tree->Model()->IndexOf(Question(AIndex))).center();
        bool chosen = false;
        // Runs once the context menu is showing. It finds the submenu by object name, picks the
        // last action whose data equals the kind's Tag, and closes the popup before triggering
        // that action. If the popup, the submenu or the item is missing, chosen stays false and
        // the assertion at the end fails.
        QTimer::singleShot(0, Window.get(), [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            auto* types = popup ? popup->findChild<QMenu*>(QStringLiteral("QuestionTypeGroupBox")) : nullptr;
            QAction* item = nullptr;
            for (QAction* candidate : types ? types->actions() : QList<QAction*>())
                if (candidate->data().toInt() == AKind.Tag)
                    item = candidate;
            if (popup)
                popup->close();
            if (item) {
                chosen = true;
                item->trigger();
            }
        });
        // A synthetic context-menu event sent straight to the viewport opens the same menu a
        // right-click would.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        // Makes the main window active again after the popup, so that later key and mouse events
        // reach it.
        QApplication::setActiveWindow(Window.get());
        Settle();
        ASSERT_TRUE(chosen);
    }
    // The editor of the rich-text wrapper on the visible design page. Returns nullptr when no page
    // is visible or the page has no wrapper.
    TCellStack* Stack() {
        TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
        TRichViewEditWrapper* wrapper = page ? page->GetRichViewEditWrapper() : nullptr;
        return wrapper ? wrapper->Editor() : nullptr;
    }
    // The author clicks the question's first line and goes to its end with
    // Ctrl+End: the page follows the caret down.
    void GoToTheTextsEnd() {
        TCellStack* stack = Stack();
        ASSERT_NE(stack, nullptr);
        // The front cell holds the question text. The click at (20, 8) puts the caret on its first
        // line before Ctrl+End.
        TZELdit* cell = stack->Cells().front();
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QTest::keyClick(cell, Qt::Key_End, Qt::ControlModifier);
        Settle();
        // Proves that the page really scrolled down. A later scroll value of 0 therefore shows
        // that the page was reset, not that it never moved.
        ASSERT_GT(stack->verticalScrollBar()->value(), 0);
    }

    // The current node must be the question, and its stack must be visible and scrollable. Its bar
    // must stand at 0, and the content widget's y must be the negative of the bar value: at a
    // value of 120, the widget would sit at y = -120.
    void ExpectAtTop(int AIndex, const std::string& AWhen) {
        const std::string when = std::string(kKinds[AIndex].Name) + ", " + AWhen;
        ASSERT_EQ(Window->ExamFile().CurrentNode, Question(AIndex)) << when;
        TCellStack* stack = Stack();
        ASSERT_NE(stack, nullptr) << when;
        ASSERT_TRUE(stack->isVisible()) << when;
        const QScrollBar* bar = stack->verticalScrollBar();
        ASSERT_GT(bar->maximum(), stack->viewport()->height()) << when << ": too short to scroll";
        EXPECT_EQ(bar->value(), 0) << when << ": the page stands at " << bar->value() << " of " << bar->maximum();
        // What is drawn is what the bar says.
        EXPECT_EQ(stack->widget()->y(), -bar->value()) << when;
    }
};

TEST_P(QuestionPageTopTest, OpensAtItsTopOnEveryShow) {
    const int index = GetParam();
    // The previous kind, wrapping around at the start: index 4 takes 3, and index 0 takes 8.
    const int other = index == 0 ? kKindCount - 1 : index - 1;
    Show(Question(index));
    ExpectAtTop(index, "first show");
    // Moves the page down, so that each following show has to bring it back to the top.
    ASSERT_NO_FATAL_FAILURE(GoToTheTextsEnd());
    Show(FileNode());
    Show(Question(index));
    ExpectAtTop(index, "after the file's page");
    Show(Question(other));
    ExpectAtTop(other, "another kind");
    Show(Question(index));
    ExpectAtTop(index, "after another kind's page");
    // The last kind has no next item, so it goes to Previous Item first and then returns with Next
    // Item.
    if (index + 1 < kKindCount) {
        ASSERT_NO_FATAL_FAILURE(ClickButton("acExamToNextItem"));
        ExpectAtTop(index + 1, "by Next Item");
        ASSERT_NO_FATAL_FAILURE(ClickButton("acExamToPrevItem"));
        ExpectAtTop(index, "by Previous Item");
    } else {
        ASSERT_NO_FATAL_FAILURE(ClickButton("acExamToPrevItem"));
        ExpectAtTop(index - 1, "by Previous Item");
        ASSERT_NO_FATAL_FAILURE(ClickButton("acExamToNextItem"));
        ExpectAtTop(index, "by Next Item");
    }
    // Go To starts from the file's page and then another question, so the jump itself must open
    // the page at its top.
    Show(FileNode());
    Show(Question(other));
    GoTo(index);
    ExpectAtTop(index, "by Go To");
    // The question becomes another kind: its text on that kind's page.
    ASSERT_NO_FATAL_FAILURE(GoToTheTextsEnd());
    ASSERT_NO_FATAL_FAILURE(ChangeType(index, kKinds[other]));
    ExpectAtTop(index, std::string("changed to ") + kKinds[other].Name);
}

// Each instance is named after its kind, for example
// EveryKind/QuestionPageTopTest.OpensAtItsTopOnEveryShow/HotArea.
INSTANTIATE_TEST_SUITE_P(EveryKind, QuestionPageTopTest, ::testing::Range(0, kKindCount),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                             return std::string(kKinds[AInfo.param].Name);
                         });

}  // namespace zel::question_page_top_test
