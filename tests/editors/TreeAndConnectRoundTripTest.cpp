// Create a tree, build a list and drop and connect through their editor
// pages and the exam file: what the author builds and answers is saved,
// loaded back equal, scores full in the player's view when answered as the
// author did, and a reload and save without edits changes no byte.

#include "editors/EditorsTestSupport.h"

#include "editors/CreateATreeFrameUnit.h"
#include "editors/DropAndConnectFrameUnit.h"
#include "editors/core/PropertyGrid.h"
#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "services/TabSet.h"
#include "services/TreeViewEx.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectEngine.h"
#include "views/DropAndConnectViewFrameUnit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <deque>

using namespace zel;

namespace tree_and_connect_round_trip_test {

// One scripted answer to an add-node dialog: the node text and, for target nodes only, whether the
// node may take children. By default it may.
struct TNodeAnswer {
    QString Text;
    bool Accepts = true;
};

// An exam document with one exam, saved and loaded again on demand.
struct TTreeAndConnectTrip {
    TZELExamDocument Document;
    TZELExam* Exam = nullptr;
    // Adds the single standard exam that every question created by Add is placed under.
    TTreeAndConnectTrip() { Exam = Document.ExamCollection().AddNewExam(etStandard); }
    TTreeNodeHolder* Add(quint8 AType) { return Document.ExamCollection().AddNewQuestion(Exam, AType); }
    // Saves the whole document to memory and rewinds to position 0 so Load reads from the start.
    // It returns the first item of the first exam, or nullptr when the first collection item is
    // not an exam. A failed load is only recorded and does not stop the test.
    TTreeNodeHolder* Reload(TZELExamDocument& AInto) {
        TMemoryStream file;
        Document.Save(file);
        file.SetPosition(0);
        EXPECT_TRUE(AInto.Load(file));
        auto* exam = dynamic_cast<TZELExam*>(AInto.ExamCollection().GetItem(0));
        return exam ? exam->GetItem(0) : nullptr;
    }
};

// Joins every saved stream and setting with '|', so two questions compare equal only when each
// part matches byte for byte. The three numbers at the end are appended with no separator, and the
// two boolean flags each add "0" or "1".
QByteArray Streams(const TTreeQuestion& AQuestion) {
    return AQuestion.QuestionTextStream().Bytes() + '|' + AQuestion.QuestionData().Bytes() + '|' +
           AQuestion.CorrectAnswerData().Bytes() + '|' + AQuestion.SourceTitle.toUtf8() + '|' +
           AQuestion.TargetTitle.toUtf8() + '|' + QByteArray::number(int(AQuestion.DragDropType())) +
           QByteArray::number(AQuestion.ReorderOnly()) + QByteArray::number(AQuestion.OrderIsImportant);
}

// Also covers the answer-state stream and ends with the box size as width 'x' height, so a width
// entered in the grid shows up in the comparison.
QByteArray Streams(const TDropAndConnectQuestion& AQuestion) {
    return AQuestion.QuestionTextStream().Bytes() + '|' + AQuestion.QuestionData().Bytes() + '|' +
           AQuestion.CorrectAnswerData().Bytes() + '|' + AQuestion.AnswerStateDataStream().Bytes() + '|' +
           QByteArray::number(AQuestion.BoxWidth) + 'x' + QByteArray::number(AQuestion.BoxHeight);
}

// Walks the nodes in the tree's own order and returns the first whose caption matches, so a
// repeated caption finds its first node. It returns nullptr when none matches.
TTreeNode* Find(TCustomTreeViewEx& ATree, const QString& ACaption) {
    for (TTreeNode* node = ATree.Nodes().GetFirst(); node; node = ATree.Nodes().GetNext(node))
        if (TCustomTreeViewEx::GetNodeRecord(node)->Caption == ACaption)
            return node;
    return nullptr;
}

class TreeAndConnectRoundTrip : public test::EditorsTest {
protected:
    void SetUp() override {
        test::EditorsTest::SetUp();
        // Every add-node dialog is answered from the front of Dialogs. An empty queue makes the
        // dialog return Rejected, so queue entries must match the Add calls in number and order.
        SetAddNodeDialogRunner([this](TAddNodeForm& AForm) {
            if (Dialogs.empty())
                return int(QDialog::Rejected);
            const TNodeAnswer answer = Dialogs.front();
            Dialogs.pop_front();
            AForm.SetNodeText(answer.Text);
            // Only a target node takes the Accepts flag; for a choice the flag is ignored.
            if (AForm.EditTarget())
                AForm.SetCanAcceptNode(answer.Accepts);
            AForm.done(QDialog::Accepted);
            return AForm.result();
        });
    }
    void TearDown() override {
        // Clears the runner before the base teardown, so the lambda that captures this fixture
        // does not stay installed once the fixture is gone.
        SetAddNodeDialogRunner({});
        test::EditorsTest::TearDown();
    }
    template <class TPage>
    void Open(TPage& APage, TTreeNodeHolder* AQuestion) {
        APage.StyleLink = &Style;
        APage.PrompterLink = &Prompter;
        APage.PropertyInspectorLink = &Grid;
        APage.InitializeControls();
        APage.resize(800, 600);
        // The page is reset, shown and then loaded. Pending events are processed afterwards, so
        // the widgets are laid out before tests click them.
        APage.ToInitialState();
        APage.show();
        APage.LoadObject(AQuestion);
        APage.LoadInspectorProperties();
        QApplication::processEvents();
    }
    // On the answer tab: the choice moved under the node (or to the list's
    // end without one) with the Move button.
    static void Move(TCreateATreeAnswerFrame* AAnswer, const QString& AChoice, const QString& ANode = QString()) {
        // Focuses the choice in the source tree and, when a node is named, that node in the target
        // tree. The Move button must be enabled for the move to happen, or the test stops here.
        TTreeNode* choice = Find(*AAnswer->SourceTree(), AChoice);
        ASSERT_NE(choice, nullptr) << AChoice.toStdString();
        AAnswer->SourceTree()->SetFocusedNode(choice);
        if (!ANode.isEmpty()) {
            TTreeNode* node = Find(*AAnswer->TargetTree(), ANode);
            ASSERT_NE(node, nullptr) << ANode.toStdString();
            AAnswer->TargetTree()->SetFocusedNode(node);
        }
        ASSERT_TRUE(AAnswer->MoveButton()->isEnabled()) << AChoice.toStdString();
        QTest::mouseClick(AAnswer->MoveButton(), Qt::LeftButton);
    }

    TPropertyGrid Grid;
    // Scripted dialog answers, used from the front in the order the add calls run.
    std::deque<TNodeAnswer> Dialogs;
};

}  // namespace tree_and_connect_round_trip_test
using namespace tree_and_connect_round_trip_test;

TEST_F(TreeAndConnectRoundTrip, ATreeOfEitherDragTypeComesBackAndScoresFull) {
    for (TDragDropType mode : {dtSingleInstance, dtMultiplyInstance}) {
        SCOPED_TRACE(mode == dtSingleInstance ? "single instance" : "multiple instance");
        TTreeAndConnectTrip trip;
        auto* question = dynamic_cast<TTreeQuestion*>(trip.Add(qtCreateATree));
        ASSERT_NE(question, nullptr);
        question->SetDragDropType(mode);
        TCreateATreeFrame page;
        Open(page, question);
        TCreateATreeQuestionFrame* frame = page.QuestionFrame();
        // The answers are used in call order. "Network" is the root and may not take choices,
        // "Routers" and "Switches" are its children, and R1, S1 and Hub are the three choices.
        Dialogs = {{QStringLiteral("Network"), false}, {QStringLiteral("Routers")}, {QStringLiteral("Switches")},
                   {QStringLiteral("R1")},          {QStringLiteral("S1")},      {QStringLiteral("Hub")}};
        frame->AddTarget();
        // Focusing target 0 before each child add puts both children under "Network", which is why
        // nodes 1 and 2 later have parent 0.
        frame->FocusTarget(0);
        frame->AddChildTarget();
        frame->FocusTarget(0);
        frame->AddChildTarget();
        frame->AddSource();
        frame->AddSource();
        frame->AddSource();
        // Counts only target nodes, Network plus its two children; the choices are not part of it.
        ASSERT_EQ(frame->Tree().NodeCount(), 3);
        page.TabSet()->SetTabIndex(1);
        TCreateATreeAnswerFrame* answer = page.CorrectAnswerFrame();
        Move(answer, QStringLiteral("R1"), QStringLiteral("Routers"));
        Move(answer, QStringLiteral("S1"), QStringLiteral("Switches"));
        // Only the multiple-instance mode lets R1 be placed a second time, here under Switches as
        // well.
        if (mode == dtMultiplyInstance)
            Move(answer, QStringLiteral("R1"), QStringLiteral("Switches"));
        page.TabSet()->SetTabIndex(0);
        page.SaveObject(question);

        TZELExamDocument loaded;
        auto* back = dynamic_cast<TTreeQuestion*>(trip.Reload(loaded));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Streams(*back), Streams(*question));
        const TCreateATreeData data = TCreateATreeData::Of(*back);
        EXPECT_EQ(data.Choices, (QStringList{QStringLiteral("R1"), QStringLiteral("S1"), QStringLiteral("Hub")}));
        ASSERT_EQ(data.NodeCount(), 3);
        EXPECT_EQ(data.Nodes[1].Parent, 0);
        EXPECT_EQ(data.Nodes[2].Parent, 0);
        const std::optional<TCreateATreeAnswer> correct = TCreateATreeAnswer::Of(*back, data);
        ASSERT_TRUE(correct.has_value());
        // In single-instance mode each choice maps to one node: R1 to 1 (Routers), S1 to 2
        // (Switches), and Hub to -1 (unplaced). In multiple-instance mode each node lists its
        // choices in move order: Network none, Routers {0}, Switches {1, 0}.
        if (mode == dtSingleInstance)
            EXPECT_EQ(correct->Placement.NodeOfChoice, (std::vector<qint32>{1, 2, -1}));
        else
            EXPECT_EQ(correct->Placement.ChoicesOfNode,
                      (std::vector<std::vector<qint32>>{{}, {0}, {1, 0}}));

        // the player's view given the author's answer scores full, a wrong one less
        TCreateATreeState state;
        state.Placement = correct->Placement;
        state.WasActivity = true;
        TMemoryStream stored;
        stored.SetBytes(state.Encode());
        zel::TCreateATreeViewFrame player;
        player.SetStyle(&Style);
        player.LoadObject(back, QString(), &stored, false, false);
        EXPECT_EQ(player.UserScore(), back->ComplexityLevel);
        // Starts from the untouched state and swaps where R1 and S1 go, so the score must fall
        // below full.
        TCreateATreeState wrong = TCreateATreeState::Untouched(mode, data);
        wrong.WasActivity = true;
        if (mode == dtSingleInstance)
            wrong.Placement.NodeOfChoice = {2, 1, -1};
        else
            wrong.Placement.ChoicesOfNode = {{}, {1}, {0}};
        stored.SetBytes(wrong.Encode());
        zel::TCreateATreeViewFrame other;
        other.SetStyle(&Style);
        other.LoadObject(back, QString(), &stored, false, false);
        EXPECT_LT(other.UserScore(), back->ComplexityLevel);

        // shown again and saved without edits, on either tab: not a byte changes
        const QByteArray before = Streams(*back);
        // Reloads and saves once with each tab active, then returns to tab 0, so neither tab may
        // rewrite the saved bytes.
        for (int tab : {0, 1}) {
            page.LoadObject(back);
            page.TabSet()->SetTabIndex(tab);
            page.SaveObject(back);
            page.TabSet()->SetTabIndex(0);
            EXPECT_EQ(Streams(*back), before) << "tab " << tab;
        }
    }
}

TEST_F(TreeAndConnectRoundTrip, ABuiltListComesBackInItsOrderAndScoresFull) {
    for (bool reorderOnly : {false, true}) {
        SCOPED_TRACE(reorderOnly ? "reorder only" : "build list");
        TTreeAndConnectTrip trip;
        auto* question = dynamic_cast<TTreeQuestion*>(trip.Add(qtBuildListAndReorder));
        ASSERT_NE(question, nullptr);
        TCreateATreeFrame page;
        Open(page, question);
        // The reorder-only flag is set before any choice is added.
        if (reorderOnly)
            page.SetReorderOnly(true);
        TCreateATreeQuestionFrame* frame = page.QuestionFrame();
        Dialogs = {{QStringLiteral("Plan")}, {QStringLiteral("Build")}, {QStringLiteral("Test")},
                   {QStringLiteral("Spare")}};
        for (int i = 0; i < 4; ++i)
            frame->AddSource();
        std::vector<QString> order;
        if (reorderOnly) {
            // every choice is in the answer in the order added; moving one up changes only the
            // order the candidate is given
            frame->FocusSource(2);
            frame->MoveUp();
            order = {"Plan", "Build", "Test", "Spare"};
        } else {
            page.TabSet()->SetTabIndex(1);
            TCreateATreeAnswerFrame* answer = page.CorrectAnswerFrame();
            // With no node named, each move appends to the list's end, giving Plan, Test, Build;
            // "Spare" is left out of the answer.
            for (const char* choice : {"Plan", "Test", "Build"})
                Move(answer, QString::fromLatin1(choice));
            page.TabSet()->SetTabIndex(0);
            order = {"Plan", "Test", "Build"};
        }
        page.SaveObject(question);

        TZELExamDocument loaded;
        auto* back = dynamic_cast<TTreeQuestion*>(trip.Reload(loaded));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Streams(*back), Streams(*question));
        EXPECT_EQ(back->ReorderOnly(), reorderOnly);
        const TBuildListData data = TBuildListData::Of(*back);
        EXPECT_EQ(data.Choices, reorderOnly ? (QStringList{"Plan", "Test", "Build", "Spare"})
                                            : (QStringList{"Plan", "Build", "Test", "Spare"}));
        const std::optional<TBuildListAnswer> correct = TBuildListAnswer::Of(*back, data);
        ASSERT_TRUE(correct.has_value());
        std::vector<QString> listed;
        // Order holds choice indexes, and value() gives an empty caption for an index out of
        // range, so a bad index fails the caption comparison.
        for (qint32 i : correct->Order)
            listed.push_back(data.Choices.value(i));
        EXPECT_EQ(listed, order) << "the correct list, by caption";

        // Starts from the untouched state for the mode and replaces only the list with the
        // author's order.
        TBuildListState state = TBuildListState::Untouched(reorderOnly, data);
        state.List = correct->Order;
        state.WasActivity = true;
        TMemoryStream stored;
        stored.SetBytes(state.Encode());
        zel::TCreateATreeViewFrame player;
        player.SetStyle(&Style);
        player.LoadObject(back, QString(), &stored, false, false);
        EXPECT_EQ(player.UserScore(), back->ComplexityLevel);

        const QByteArray before = Streams(*back);
        for (int tab : {0, 1}) {
            page.LoadObject(back);
            page.TabSet()->SetTabIndex(tab);
            page.SaveObject(back);
            page.TabSet()->SetTabIndex(0);
            EXPECT_EQ(Streams(*back), before) << "tab " << tab;
        }
    }
}

TEST_F(TreeAndConnectRoundTrip, DropAndConnectComesBackWithItsDrawingAndScoresFull) {
    TTreeAndConnectTrip trip;
    auto* question = dynamic_cast<TDropAndConnectQuestion*>(trip.Add(qtDropAndConnect));
    ASSERT_NE(question, nullptr);
    TDropAndConnectFrame page;
    Open(page, question);
    TDropAndConnectEngine* engine = page.QuestionFrame()->Engine();
    // Object 1 and Connector 1 come with a new question
    engine->CreateNewBox(QStringLiteral("Server"), true);
    engine->CreateNewBox(QStringLiteral("Client"), true);
    engine->CreateNewConnector(QStringLiteral("calls"), ctDirectional);
    // Clicks the first box, shift-clicks the second to add it to the selection, then picks a
    // connector, which draws one relationship between the pair.
    const auto connect = [engine](int ABox1, int ABox2, int AConnector) {
        QTest::mouseClick(engine->GetBox(ABox1), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseClick(engine->GetBox(ABox2), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
        engine->ConnectorSelected(AConnector);
    };
    // Client to Server by "calls" is drawn first, so it becomes relationship 0, expected as {2, 1,
    // 1, true}.
    connect(2, 1, 1);
    connect(0, 1, 0);
    ASSERT_EQ(engine->RelationshipCount(), 2);
    // The object width entered in the grid is saved, and Streams compares it through BoxWidth.
    EXPECT_TRUE(Grid.EnterText(page.ObjectWidthItem(), QStringLiteral("120")));
    page.SaveObject(question);

    TZELExamDocument loaded;
    auto* back = dynamic_cast<TDropAndConnectQuestion*>(trip.Reload(loaded));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Streams(*back), Streams(*question));
    const TDropAndConnectData data = TDropAndConnectData::Of(*back);
    EXPECT_EQ(data.Boxes, (QStringList{QStringLiteral("Object 1"), QStringLiteral("Server"), QStringLiteral("Client")}));
    ASSERT_EQ(data.ConnectorCount(), 2);
    EXPECT_EQ(data.Connectors[1], (TDropConnectorData{QStringLiteral("calls"), 1}));
    const std::optional<TDropAndConnectAnswer> correct = TDropAndConnectAnswer::Of(*back, data);
    ASSERT_TRUE(correct.has_value());
    ASSERT_EQ(correct->Relationships.size(), 2u);
    EXPECT_EQ(correct->Relationships[0], (TDropRelationship{2, 1, 1, true}));

    // the author's drawing as the candidate's answer scores full in the player's view
    const std::optional<TDropAndConnectState> drawing = TDropAndConnectState::CorrectDrawing(*back, data);
    ASSERT_TRUE(drawing.has_value());
    TDropAndConnectState state = *drawing;
    state.WasActivity = true;
    TMemoryStream stored;
    stored.SetBytes(state.Encode());
    zel::TDropAndConnectViewFrame player;
    player.SetStyle(&Style);
    player.LoadObject(back, QString(), &stored, false, false);
    EXPECT_EQ(player.UserScore(), back->ComplexityLevel);

    // shown again and saved without edits: not a byte changes
    const QByteArray before = Streams(*back);
    // Loading and saving again without edits must leave every stream and the box size unchanged.
    page.LoadObject(back);
    page.SaveObject(back);
    EXPECT_EQ(Streams(*back), before);
}
