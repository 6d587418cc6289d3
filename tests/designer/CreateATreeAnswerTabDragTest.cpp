// The correct answer of a create-a-tree question built by dragging in the
// Answer tab of the shown main window, the pointer going through the window
// system as a person's does: a folder the author closed opens under the
// held item, and what the tab shows after the drop is what the page shows
// again and what the saved file brings back.

#include "DesignerWindowTestSupport.h"

#include "editors/CreateATreeFrameUnit.h"
#include "editors/DesignFrameUnit.h"
#include "model/CreateATreeKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/TabSet.h"
#include "services/TreeViewEx.h"
#include "support/LoadProofTime.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"
#include "views/CreateATreeAnswerFrameUnit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace zel::create_a_tree_answer_tab_drag_test {

// Two folders: Accounts holds Password, Network holds Firewall.
struct TModeCase {
    const char* Name;
    TDragDropType Mode;
    // Network's choices once Password was dropped on Firewall's row.
    QStringList Network;
};

void PrintTo(const TModeCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

QStringList Captions(TTreeNode* AParent) {
    QStringList result;
    for (int i = 0; AParent && i < AParent->ChildCount(); ++i)
        result << TCustomTreeViewEx::GetNodeRecord(AParent->Child(i))->Caption;
    return result;
}

TTreeNode* Find(TCustomTreeViewEx& ATree, const QString& ACaption) {
    for (TTreeNode* node = ATree.Nodes().GetFirst(); node; node = ATree.Nodes().GetNext(node))
        if (TCustomTreeViewEx::GetNodeRecord(node)->Caption == ACaption)
            return node;
    return nullptr;
}

QPoint CentreOf(TCustomTreeViewEx& ATree, TTreeNode* ANode) {
    return ATree.visualRect(ATree.NodeModel()->IndexOf(ANode)).center();
}

class AnswerTabDragTest : public test::DesignerWindowTest, public ::testing::WithParamInterface<TModeCase> {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        if (!test::OnDragPlatform())
            return;
        Path = Dir.filePath(QStringLiteral("tree.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            auto* question =
                dynamic_cast<TTreeQuestion*>(document.ExamCollection().AddNewQuestion(exam, qtCreateATree));
            ASSERT_NE(question, nullptr);
            question->SetDragDropType(GetParam().Mode);
            const TCreateATreeData data{
                {{QStringLiteral("Accounts"), 6, true, -1}, {QStringLiteral("Network"), 6, true, -1}},
                {QStringLiteral("Password"), QStringLiteral("Firewall")}};
            question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
            TCreateATreePlacement placement;
            placement.Mode = GetParam().Mode;
            if (placement.Mode == dtSingleInstance)
                placement.NodeOfChoice = {0, 1};
            else
                placement.ChoicesOfNode = {{0}, {1}};
            question->CorrectAnswerData().SetBytes(TCreateATreeAnswer{placement}.Encode());
            test::WriteExamFile(document, Path);
        }
        Window = test::ShowWindowWithFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        ASSERT_NO_FATAL_FAILURE(ShowQuestion());
        ASSERT_NO_FATAL_FAILURE(ClickTab(LocalizedText(QStringLiteral("ANSWER_TAB_TITLE"))));
    }

    TTreeNode* Exam() { return Window->ExamFile().ExamTree().FirstTop()->Child(0); }
    TCreateATreeFrame* Page() {
        return dynamic_cast<TCreateATreeFrame*>(Window->FrameCollection().VisibleDesignFrame());
    }
    TTreeViewEx* Tree() { return Page()->CorrectAnswerFrame()->TargetTree(); }
    QStringList Under(const char* AFolder) { return Captions(Find(*Tree(), QLatin1String(AFolder))); }

    void ShowQuestion() {
        TExamTreeView* tree = Window->ExamTreeView();
        tree->expand(tree->Model()->IndexOf(Exam()));
        QApplication::processEvents();
        test::ClickTreeNode(tree, Exam()->Child(0));
        QTest::qWait(50);
        ASSERT_NE(Page(), nullptr);
    }
    void ClickTab(const QString& ACaption) {
        TCustomTabSet* tabs = Page()->TabSet();
        int index = -1;
        for (int i = 0; i < tabs->Tabs().Count(); ++i)
            if (tabs->Tabs().Strings(i) == ACaption)
                index = i;
        ASSERT_GE(index, 0);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->ItemRect(index).center());
        QTest::qWait(50);
        ASSERT_EQ(tabs->TabIndex(), index);
        ASSERT_TRUE(Page()->CorrectAnswerFrame()->isVisible());
    }
    void Click(TTreeNode* ANode) {
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, CentreOf(*Tree(), ANode));
        test::WaitPastDoubleClick(50);
    }

    QString Path;
};

TEST_P(AnswerTabDragTest, AClosedFolderOpensAndTheDropShowsTheOrderTheFileKeeps) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const TModeCase& c = GetParam();
    ASSERT_EQ(Under("Accounts"), QStringList{"Password"});
    ASSERT_EQ(Under("Network"), QStringList{"Firewall"});

    // The author closes Network, then drags Password there from Accounts,
    // holds it over the closed folder until it opens and drops it on
    // Firewall's row.
    TTreeViewEx* tree = Tree();
    TTreeNode* network = Find(*tree, QStringLiteral("Network"));
    Click(network);
    QTest::mouseClick(Page()->CorrectAnswerFrame()->CollapseExpandButton(), Qt::LeftButton);
    ASSERT_FALSE(tree->Expanded(network));
    const QPoint start = CentreOf(*tree, Find(*tree, QStringLiteral("Password")));
    const QPoint over = CentreOf(*tree, network);
    bool opened = false;
    bool released = false;
    auto pointer = [tree](QEvent::Type AType, QPoint AAt, Qt::MouseButtons AButtons,
                          Qt::MouseButton AButton = Qt::NoButton) {
        test::SendPointer(AType, tree->viewport(), AAt, AButtons, AButton);
    };
    pointer(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    pointer(QEvent::MouseMove, start + QPoint(1, 0), Qt::LeftButton);
    // The drag runs in its own loop from the next move on.
    QTimer::singleShot(100, [&] { pointer(QEvent::MouseMove, over, Qt::LeftButton); });
    QTimer::singleShot(200, [&] { pointer(QEvent::MouseMove, over + QPoint(2, 0), Qt::LeftButton); });
    QTimer::singleShot(2000, [&] {
        opened = tree->Expanded(network);
        if (TTreeNode* firewall = Find(*tree, QStringLiteral("Firewall")); firewall && tree->IsVisibleNode(firewall))
            pointer(QEvent::MouseMove, CentreOf(*tree, firewall), Qt::LeftButton);
    });
    QTimer::singleShot(2200, [&] {
        TTreeNode* firewall = Find(*tree, QStringLiteral("Firewall"));
        const QPoint at = firewall && tree->IsVisibleNode(firewall) ? CentreOf(*tree, firewall) : over;
        released = true;
        pointer(QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton);
    });
    pointer(QEvent::MouseMove, start + QPoint(0, 30), Qt::LeftButton);
    for (int i = 0; i < 200 && !released; ++i)
        QTest::qWait(20);
    ASSERT_TRUE(released);
    // The minimal platform makes every window it shows the active one, the
    // drag's picture too.
    Window->activateWindow();
    QTest::qWait(50);
    ASSERT_TRUE(opened) << "Network stayed closed under the held item";

    EXPECT_EQ(Under("Network"), c.Network) << "after the drop";
    EXPECT_TRUE(Under("Accounts").isEmpty());

    // The page shown again: the file's node, then the question.
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    QTest::qWait(50);
    ASSERT_NO_FATAL_FAILURE(ShowQuestion());
    ASSERT_TRUE(Page()->CorrectAnswerFrame()->isVisible());
    EXPECT_EQ(Under("Network"), c.Network) << "shown again";

    // Saved, closed and opened again.
    Window->Action(QStringLiteral("acFileSave"))->trigger();
    ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();
    Window->Action(QStringLiteral("acFileClose"))->trigger();
    ASSERT_FALSE(Window->ExamFile().IsOpened());
    Window->OpenRecentFile(Path);
    ASSERT_TRUE(Window->ExamFile().IsOpened());
    ASSERT_NO_FATAL_FAILURE(ShowQuestion());
    if (Page()->TabSet()->TabIndex() != 1) {
        ASSERT_NO_FATAL_FAILURE(ClickTab(LocalizedText(QStringLiteral("ANSWER_TAB_TITLE"))));
    }
    EXPECT_EQ(Under("Network"), c.Network) << "opened again";
    EXPECT_TRUE(Under("Accounts").isEmpty());
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
}

// A single-instance answer keeps the folder of every choice and no order:
// a folder lists its choices in the question's order. A multiple-instance
// answer keeps every folder's choices in placing order: a dropped one is
// last.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnswerTabDragTest,
    ::testing::Values(TModeCase{"single_instance", dtSingleInstance, {"Password", "Firewall"}},
                      TModeCase{"multiple_instance", dtMultiplyInstance, {"Firewall", "Password"}}),
    [](const ::testing::TestParamInfo<TModeCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::create_a_tree_answer_tab_drag_test
