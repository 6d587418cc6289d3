/*
 * Exercises the create-a-tree question frame: target nodes, answer choices, the reorder-only mode,
 * the correct answer tab and the TAddNodeForm node dialog. The fixture replaces the modal node
 * dialog with a runner that records each dialog's title and answers from the Dialogs queue. Open
 * wires the page to the fixture's style, prompter and grid, then loads a question. Correct answers
 * are compared as int sequences built by Ints, starting with the count.
 */
#include "support/StreamFixtures.h"
#include "editors/EditorsTestSupport.h"

#include "editors/CreateATreeFrameUnit.h"
#include "editors/core/PropertyGrid.h"
#include "model/CreateATreeKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "services/TabSet.h"
#include "services/TreeViewEx.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <deque>

using namespace zel;

namespace create_a_tree_editor_test {

using zel::test::Ints;

// Text is typed into every dialog. Accepts and Shape are applied only when the dialog edits a
// target node.
struct TDialogAnswer {
    QString Text;
    bool Accepts = true;
    int Shape = 0;
};

class CreateATreeEditor : public test::EditorsTest {
protected:
    void SetUp() override {
        test::EditorsTest::SetUp();
        SetAddNodeDialogRunner([this](TAddNodeForm& AForm) {
            Titles.append(AForm.windowTitle());
            // An empty queue rejects the dialog, so an unexpected dialog adds nothing.
            if (Dialogs.empty())
                return int(QDialog::Rejected);
            const TDialogAnswer answer = Dialogs.front();
            Dialogs.pop_front();
            AForm.SetNodeText(answer.Text);
            if (AForm.EditTarget()) {
                AForm.SetCanAcceptNode(answer.Accepts);
                AForm.SetNodeImage(answer.Shape);
            }
            // Accepting through done lets the form's own check refuse empty text, as the direct
            // form test shows.
            AForm.done(QDialog::Accepted);
            return AForm.result();
        });
    }
    void TearDown() override {
        // Clearing the runner gives later code the real modal dialog again.
        SetAddNodeDialogRunner({});
        test::EditorsTest::TearDown();
    }
    void Open(TCreateATreeFrame& APage, TTreeNodeHolder* AQuestion) {
        APage.StyleLink = &Style;
        APage.PrompterLink = &Prompter;
        APage.PropertyInspectorLink = &Grid;
        APage.OnContentChangedLink = [this](QObject*) { ++Changes; };
        APage.InitializeControls();
        APage.resize(800, 600);
        // The frame is shown before LoadObject, and events are processed, so visibility and focus
        // checks see a laid-out page.
        APage.ToInitialState();
        APage.show();
        APage.LoadObject(AQuestion);
        APage.LoadInspectorProperties();
        QApplication::processEvents();
    }
    static std::unique_ptr<TTreeQuestion> NewQuestion(quint8 AType) {
        auto question = std::make_unique<TTreeQuestion>();
        question->AssignQuestionType(AType);
        return question;
    }

    TPropertyGrid Grid;
    int Changes = 0;
    std::deque<TDialogAnswer> Dialogs;
    QStringList Titles;
};

}  // namespace create_a_tree_editor_test
using namespace create_a_tree_editor_test;

TEST_F(CreateATreeEditor, NodesAndChoicesAreBuiltWithTheNodeDialog) {
    auto question = NewQuestion(qtCreateATree);
    TCreateATreeFrame page;
    Open(page, question.get());
    TCreateATreeQuestionFrame* frame = page.QuestionFrame();
    // Network takes no choices and has shape 0. Routers and Switches take choices and have shape
    // 2. R1 and S1 become answer choices with the default fields.
    Dialogs = {{QStringLiteral("Network"), false, 0}, {QStringLiteral("Routers"), true, 2},
               {QStringLiteral("Switches"), true, 2}, {QStringLiteral("R1")}, {QStringLiteral("S1")}};
    frame->AddTarget();
    // Focusing node 0 before each child add puts Routers and Switches both under Network, which
    // gives Network the children 1 and 2.
    frame->FocusTarget(0);
    frame->AddChildTarget();
    frame->FocusTarget(0);
    frame->AddChildTarget();
    frame->AddSource();
    frame->AddSource();
    EXPECT_EQ(Titles, (QStringList{QStringLiteral("Add Node"), QStringLiteral("Add Child Node"),
                                   QStringLiteral("Add Child Node"), QStringLiteral("Add Answer Choice"),
                                   QStringLiteral("Add Answer Choice")}));
    ASSERT_EQ(frame->Tree().NodeCount(), 3);
    EXPECT_EQ(frame->Tree().Nodes[0].Children, (std::vector<int>{1, 2}));
    // an empty text is refused by the dialog
    TAddNodeForm form;
    form.SetNodeText(QStringLiteral("   "));
    form.done(QDialog::Accepted);
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
    EXPECT_EQ(Boxes.value(0), QStringLiteral("You must enter text."));
    // 250 characters at most
    form.TextEdit()->setPlainText(QString(300, QLatin1Char('a')));
    EXPECT_EQ(form.NodeText().size(), 250);

    // the answer tab places R1 under Routers, S1 under Switches
    page.SaveObject(question.get());
    const TCreateATreeData data = TCreateATreeData::Decode(question->QuestionData().Bytes(), ModeScrambledCodec());
    EXPECT_EQ(data.Choices, (QStringList{QStringLiteral("R1"), QStringLiteral("S1")}));
    // Count 2, then each choice's node, with -1 meaning not placed yet.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Ints({2, -1, -1}));
    // Writing 2, 1, 2 places R1 on node 1 and S1 on node 2. Reading it back sets choice 1 to node
    // 2.
    question->CorrectAnswerData().SetBytes(Ints({2, 1, 2}));
    frame->UpdateCorrectAnswerData(question.get());
    EXPECT_EQ(frame->Tree().Choices[1].CorrectNode, 2);

    // removing a node with children clears the choices under them
    frame->FocusTarget(0);
    // IDYES confirms removing Network with its children. The choices' placements are cleared, so
    // the next save writes -1 again.
    Answers.push_back(IDYES);
    frame->RemoveTarget();
    EXPECT_EQ(frame->Tree().NodeCount(), 0);
    page.SaveObject(question.get());
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Ints({2, -1, -1}));
}

TEST_F(CreateATreeEditor, ReorderOnlyFillsTheOrderAndTurnsOrderRowsOff) {
    auto question = NewQuestion(qtBuildListAndReorder);
    TCreateATreeFrame page;
    Open(page, question.get());
    TCreateATreeQuestionFrame* frame = page.QuestionFrame();
    EXPECT_FALSE(frame->TargetTree()->isVisible());
    EXPECT_TRUE(frame->MoveUpButton()->isVisible());
    ASSERT_NE(page.ReorderOnlyItem(), nullptr);
    // No keeps the row as it was
    EXPECT_FALSE(Grid.EnterChoice(page.ReorderOnlyItem(), 1));
    EXPECT_FALSE(question->ReorderOnly());
    Answers.push_back(IDYES);
    EXPECT_TRUE(Grid.EnterChoice(page.ReorderOnlyItem(), 1));
    EXPECT_TRUE(question->ReorderOnly());
    // Reorder-only forces order importance on and locks both order rows.
    EXPECT_TRUE(question->OrderIsImportant);
    EXPECT_FALSE(page.OrderRowsEnabled());
    // shown off, not only refused
    EXPECT_FALSE(page.OrderIsImportantItem()->Enabled);
    EXPECT_FALSE(page.TargetTitleItem()->Enabled);
    EXPECT_FALSE(Grid.EnterChoice(page.OrderIsImportantItem(), 0));
    EXPECT_FALSE(Grid.EnterText(page.TargetTitleItem(), QStringLiteral("Order")));

    Dialogs = {{QStringLiteral("one")}, {QStringLiteral("two")}, {QStringLiteral("three")}};
    frame->AddSource();
    frame->AddSource();
    frame->AddSource();
    // The correct order starts as the order in which the choices were added.
    EXPECT_EQ(frame->Tree().CorrectOrder, (std::vector<int>{0, 1, 2}));
    frame->FocusSource(0);
    QApplication::processEvents();
    // The first choice can't move up, so the button is disabled.
    EXPECT_FALSE(frame->MoveUpButton()->isEnabled());
    frame->FocusSource(2);
    frame->MoveUp();
    EXPECT_EQ(frame->Tree().Choices[1].Caption, QStringLiteral("three"));
    page.SaveObject(question.get());
    // Count 3, then the order 0, 2, 1 left by moving the third choice above the second.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Ints({3, 0, 2, 1}));

    // the same drag type again changes nothing
    auto tree = NewQuestion(qtCreateATree);
    // On a create-a-tree question, choosing the drag type it already has counts no change and
    // shows no Drag Type message.
    page.LoadObject(tree.get());
    page.LoadInspectorProperties();
    const int changes = Changes;
    EXPECT_TRUE(Grid.EnterChoice(page.DragTypeItem(), 0));
    EXPECT_EQ(Changes, changes);
    EXPECT_TRUE(Boxes.filter(QStringLiteral("Drag Type")).isEmpty());
}

TEST_F(CreateATreeEditor, TheAnswerTabEditsTheCorrectAnswerAndTitlesFollow) {
    auto question = NewQuestion(qtCreateATree);
    TCreateATreeFrame page;
    Open(page, question.get());
    Dialogs = {{QStringLiteral("Top"), true, 0}, {QStringLiteral("x")}};
    page.QuestionFrame()->AddTarget();
    page.QuestionFrame()->AddSource();
    // Tab 1 is the correct answer frame and tab 2 the preview.
    page.TabSet()->SetTabIndex(1);
    ASSERT_TRUE(page.CorrectAnswerFrame()->isVisible());
    EXPECT_EQ(page.CorrectAnswerFrame()->TargetNodeCount(), 1);
    EXPECT_EQ(page.CorrectAnswerFrame()->SourceNodeCount(), 1);
    // A source title entered in the grid reaches both the answer frame and the question.
    EXPECT_TRUE(Grid.EnterText(page.SourceTitleItem(), QStringLiteral("Devices")));
    EXPECT_EQ(page.CorrectAnswerFrame()->SourceTitle(), QStringLiteral("Devices"));
    EXPECT_EQ(question->SourceTitle, QStringLiteral("Devices"));
    page.TabSet()->SetTabIndex(2);
    EXPECT_TRUE(page.PreviewFrame()->isVisible());
    page.TabSet()->SetTabIndex(0);
    page.SaveObject(question.get());
    // One choice, not placed.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Ints({1, -1}));
}

namespace zel {
namespace {

// "Allow accept choices" as the author reaches it: Tab from the text, then
// the arrow keys change it whichever answer it starts from.
TEST_F(CreateATreeEditor, TheArrowKeysChangeAllowAcceptChoicesFromEitherAnswer) {
    // Starts from both values to show that each arrow press flips the value, and Return keeps the
    // last one.
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start);
        TAddNodeForm form;
        form.SetCanAcceptNode(start);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.TextEdit()->setFocus();
        QTest::keyClicks(form.TextEdit(), QStringLiteral("Core"));
        QTest::keyClick(form.TextEdit(), Qt::Key_Tab);
        auto* accept = form.findChild<QComboBox*>(QStringLiteral("cbCanAcceptNode"));
        ASSERT_NE(accept, nullptr);
        // Tab from the text must land on the accept combo, not insert a tab character.
        ASSERT_TRUE(accept->hasFocus());
        QTest::keyClick(accept, Qt::Key_Down);
        EXPECT_EQ(form.CanAcceptNode(), !start);
        QTest::keyClick(accept, Qt::Key_Down);
        EXPECT_EQ(form.CanAcceptNode(), start);
        QTest::keyClick(accept, Qt::Key_Up);
        EXPECT_EQ(form.CanAcceptNode(), !start);
        QTest::keyClick(accept, Qt::Key_Return);
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
        EXPECT_EQ(form.CanAcceptNode(), !start);
    }
}

TEST_F(CreateATreeEditor, TheNodeDialogTakesEnterAsOkAndShowsTheShapesAsPictures) {
    struct TKeyCase {
        Qt::Key Key;
        int Result;
    };
    // Return and Enter both accept and Escape rejects. Each closes the dialog and leaves the typed
    // text in place.
    for (const TKeyCase& c : {TKeyCase{Qt::Key_Return, QDialog::Accepted}, TKeyCase{Qt::Key_Enter, QDialog::Accepted},
                              TKeyCase{Qt::Key_Escape, QDialog::Rejected}}) {
        TAddNodeForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        form.TextEdit()->setFocus();
        QTest::keyClicks(form.TextEdit(), QStringLiteral("Core"));
        QTest::keyClick(form.TextEdit(), c.Key);
        EXPECT_EQ(form.result(), c.Result) << c.Key;
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.TextEdit()->toPlainText(), QStringLiteral("Core"));
    }
    // What the page sets before showing it stays when it shows.
    TAddNodeForm add;
    add.setWindowTitle(QStringLiteral("Add Node"));
    // Values set before show must not be reset when the dialog appears.
    add.SetCanAcceptNode(false);
    add.show();
    EXPECT_EQ(add.windowTitle(), QStringLiteral("Add Node"));
    EXPECT_FALSE(add.CanAcceptNode());
    add.reject();

    // Enter on an empty memo keeps the dialog open with the warning.
    TAddNodeForm empty;
    empty.show();
    // Empty text keeps the dialog open and shows the warning instead of accepting.
    QTest::keyClick(empty.TextEdit(), Qt::Key_Return);
    EXPECT_TRUE(empty.isVisible());
    EXPECT_EQ(Boxes.value(0), QStringLiteral("You must enter text."));

    auto* shapes = empty.findChild<QComboBox*>(QStringLiteral("cbNodeImage"));
    ASSERT_NE(shapes, nullptr);
    // Seven shapes, each shown with a picture.
    ASSERT_EQ(shapes->count(), 7);
    for (int i = 0; i < shapes->count(); ++i)
        EXPECT_FALSE(shapes->itemIcon(i).isNull()) << i;

    // The question tab's tree draws each node's shape.
    auto question = NewQuestion(qtCreateATree);
    TCreateATreeFrame page;
    Open(page, question.get());
    Dialogs = {{QStringLiteral("Core")}};
    page.QuestionFrame()->AddTarget();
    TTreeViewEx* tree = page.QuestionFrame()->TargetTree();
    TTreeNode* node = tree->FocusedNode();
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(tree->Images().isEmpty());
    // The tree's drawn image index is a valid index into its images and matches the node record's
    // ImageIndex.
    const int image = tree->NodeImageIndex(node);
    ASSERT_GE(image, 0);
    EXPECT_LT(image, tree->Images().size());
    EXPECT_EQ(image, TCustomTreeViewEx::GetNodeRecord(node)->ImageIndex);
}

// An author on the keyboard: Tab leaves the Text box for the next control
// (Shift+Tab comes back) and types no tab; in the choice dialog the next
// control is OK. The real dialog, shown modally by the page's Add buttons.
TEST_F(CreateATreeEditor, TabMovesOnFromTheNodeDialogsText) {
    // Clearing the runner here makes the Add buttons show the real modal dialog.
    SetAddNodeDialogRunner({});
    auto question = NewQuestion(qtCreateATree);
    TCreateATreeFrame page;
    Open(page, question.get());
    struct TCase {
        const char* Button;
        std::vector<const char*> Order;  // what Tab reaches, one after another
    };
    const TCase cases[] = {
        {"cmdAddTarget", {"cbCanAcceptNode", "cbNodeImage", "OKButton"}},
        {"cmdAddSource", {"OKButton"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        QStringList reached;
        QStringList back;
        QString typed;
        // The timer fires inside the modal loop started by the click below, which blocks until
        // Return closes the dialog.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TAddNodeForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            QApplication::setActiveWindow(form);
            form->TextEdit()->setFocus();
            QTest::keyClicks(form->TextEdit(), QStringLiteral("Router"));
            for (std::size_t i = 0; i < c.Order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                reached << QApplication::focusWidget()->objectName();
            }
            for (std::size_t i = 0; i < c.Order.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                back << QApplication::focusWidget()->objectName();
            }
            typed = form->TextEdit()->toPlainText();
            // Back in the text: Enter closes with OK.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::mouseClick(page.findChild<QPushButton*>(QLatin1String(c.Button)), Qt::LeftButton);
        QStringList order;
        for (const char* name : c.Order)
            order << QLatin1String(name);
        EXPECT_EQ(reached, order);
        // The expected reverse path drops the last control and reverses the rest, ending in the
        // text. For a target that is cbNodeImage, cbCanAcceptNode, txtText; for a choice it is
        // txtText only.
        QStringList returning = order.mid(0, order.size() - 1);
        std::reverse(returning.begin(), returning.end());
        returning << QStringLiteral("txtText");
        EXPECT_EQ(back, returning);
        EXPECT_EQ(typed, QStringLiteral("Router"));
    }
    TCreateATreeQuestionFrame* frame = page.QuestionFrame();
    // The second case adds a choice, so the focused target node is still the one named Router from
    // the first case.
    EXPECT_EQ(frame->TargetTree()->FocusedNode() ? frame->TargetTree()->NodeText(frame->TargetTree()->FocusedNode())
                                                 : QString(),
              QStringLiteral("Router"));
}

}  // namespace
}  // namespace zel
