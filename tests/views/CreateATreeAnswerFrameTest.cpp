/*
 * Checks TCreateATreeAnswerFrame, where choices are placed under the nodes of a given tree
 * (question type 4) or set in order as a list (type 5). MakeTree writes a version 41 question from
 * node specs, choice captions and raw correct-answer bytes. The TreeFrame fixture gives each test
 * a fresh 600 by 360 frame with the English texts in force. DragTo plays a drop by sending enter
 * and drop events straight to a viewport. Most tests load a question, act through drops, buttons,
 * keys or a written state, then read captions, scores or saved bytes.
 */
#include "support/LoadProofTime.h"
#include "support/StreamFixtures.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"
#include "support/views/ViewsTestSupport.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "services/FlatPanels.h"
#include "services/base/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"
#include "services/TreeViewEx.h"
#include "views/CreateATreeAnswerFrameUnit.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>
#include <ostream>

using namespace zel;
using namespace zel::test;

namespace create_a_tree_answer_frame_test {

// One structure node. Parent indexes the spec list (-1 for a top node), and Image is its picture
// index. Accepts false makes drops on the node refused, as Root shows.
struct TNodeSpec {
    QString Caption;
    int Image = 2;
    bool Accepts = true;
    int Parent = -1;
};

using zel::test::Ints;

// For type 4, the question data is the node count and, per node, its caption, image, accepts flag
// and parent. Both types then hold the choice count and captions, so nodes are ignored for type 5.
// ACorrect goes in unchanged, so tests can hand in damaged answers.
std::unique_ptr<TTreeQuestion> MakeTree(quint8 AType, TDragDropType AMode, bool AReorderOnly, bool AOrderImportant,
                                        const std::vector<TNodeSpec>& ANodes, const QStringList& AChoices,
                                        const QByteArray& ACorrect) {
    auto question = std::make_unique<TTreeQuestion>();
    question->FormatVersion = 41;
    question->AssignQuestionType(AType);
    question->SetDragDropType(AMode);
    question->SetReorderOnly(AReorderOnly);
    question->OrderIsImportant = AOrderImportant;
    question->ComplexityLevel = 6;
    question->SourceTitle = QStringLiteral("Choices");
    question->TargetTitle = QStringLiteral("Tree");
    TMemoryStream& data = question->QuestionData();
    data.Clear();
    if (AType == 4) {
        WriteStreamInteger(qint32(ANodes.size()), data);
        for (const TNodeSpec& node : ANodes) {
            question->WriteDataString(node.Caption, data);
            WriteStreamInteger(node.Image, data);
            WriteStreamBoolean(node.Accepts, data);
            WriteStreamInteger(node.Parent, data);
        }
    }
    WriteStreamInteger(qint32(AChoices.size()), data);
    for (const QString& choice : AChoices)
        question->WriteDataString(choice, data);
    question->CorrectAnswerData().SetBytes(ACorrect);
    return question;
}

// Root (no drops) with Animals and Plants under it; choices Cat, Rose, Dog
// and the distractor Rock.
const std::vector<TNodeSpec> kNodes{{"Root", 6, false, -1}, {"Animals", 0, true, 0}, {"Plants", 1, true, 0}};
// Choice indices are Cat 0, Rose 1, Dog 2, Rock 3; node indices are Root 0, Animals 1, Plants 2. A
// single-instance correct answer is the choice count and one node per choice: Ints({4, 1, 2, 1,
// -1}) puts Cat and Dog under Animals and Rose under Plants, and leaves Rock out. A
// multiple-instance one is the node count and, per node, a count and choice indices: Ints({3, 0,
// 2, 0, 2, 1, 1}) gives Root none, Animals Cat and Dog, and Plants Rose.
const QStringList kChoices{"Cat", "Rose", "Dog", "Rock"};

// Drags ANode of ASource and drops it at a point of ATarget's viewport, as
// the tree's drag does; false when the drop is refused.
bool DragTo(TCustomTreeViewEx& ASource, TTreeNode* ANode, TCustomTreeViewEx& ATarget, const QPoint& APoint) {
    // A node the source refuses to drag fails here, before any event is sent.
    if (!ASource.DoDragAllowed(ANode))
        return false;
    std::unique_ptr<QMimeData> data(ASource.CreateDragData(ANode));
    // The move event is typed DragEnter, so the target runs its enter handling and then gets the
    // drop. No drag loop runs. The mime data outlives both events and is freed on return.
    QDragMoveEvent move(APoint, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier, QEvent::DragEnter);
    QApplication::sendEvent(ATarget.viewport(), &move);
    QDropEvent drop(APoint, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ATarget.viewport(), &drop);
    return drop.isAccepted();
}

class TreeFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests may call SetUp again to swap in a fresh frame.
        Sut = std::make_unique<TCreateATreeAnswerFrame>();
        Sut->resize(600, 360);
    }
    void Show() {
        Sut->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Sut.get()));
    }
    QByteArray State() {
        TMemoryStream state;
        Sut->SaveState(state);
        return state.Bytes();
    }
    // Declared before Sut, so the English texts are set before the frame is built and cleared only
    // after it is destroyed.
    TEnglishPackTexts Texts;
    std::unique_ptr<TCreateATreeAnswerFrame> Sut;
};

}  // namespace create_a_tree_answer_frame_test
using namespace create_a_tree_answer_frame_test;

TEST_F(TreeFrame, LoadsTheStructureAndTheChoices) {
    auto question = MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, Ints({4, 1, 2, 1, -1}));
    Sut->LoadQuestion(*question, false);
    TTreeViewEx* target = Sut->TargetTree();
    EXPECT_EQ(ChildCaptions(*target), QStringList{"Root"});
    EXPECT_EQ(ChildCaptions(*target, target->Nodes().Top(0)), (QStringList{"Animals", "Plants"}));
    EXPECT_EQ(ChildCaptions(*Sut->SourceTree()), kChoices);
    EXPECT_EQ(Sut->SourceTitle(), QStringLiteral("Choices"));
    EXPECT_FALSE(Sut->WasActivity());
    EXPECT_EQ(Sut->GetSourceNode(2)->CorrectBelongToNode, Sut->GetTargetNode(1));
    EXPECT_EQ(Sut->GetSourceNode(3)->CorrectBelongToNode, nullptr);
    EXPECT_EQ(target->FocusedNode(), target->Nodes().Top(0));
    EXPECT_EQ(Sut->SourceTree()->FocusedNode(), Sut->SourceTree()->Nodes().Top(0));
    // The Up button belongs to the list kind. In the Move caption, & marks M as the mnemonic.
    EXPECT_FALSE(Sut->UpButton()->isVisibleTo(Sut.get()));
    EXPECT_FALSE(Sut->CollapseExpandButton()->isHidden());
    EXPECT_EQ(Sut->MoveButton()->text(), QStringLiteral("<< &Move"));
    // The folder picture follows the expansion.
    EXPECT_EQ(target->NodeImageIndex(target->Nodes().Top(0)), 7);
    target->SetExpanded(target->Nodes().Top(0), false);
    EXPECT_EQ(target->NodeImageIndex(target->Nodes().Top(0)), 6);
}

TEST_F(TreeFrame, DamagedQuestionDataAndCorrectAnswersAreRefused) {
    // Its question data is the intact source that the damaged copies are cut from.
    auto good = MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, {});
    const QByteArray data = good->QuestionData().Bytes();
    struct TCase {
        const char* Name;
        quint8 Type;
        TDragDropType Mode;
        QByteArray Data;
        QByteArray Correct;
    };
    // Indices count from 0: nodes run 0..2 and choices 0..3. Node 3, choice 4, five choices and
    // four nodes all go past what was loaded.
    const std::vector<TCase> cases{
        {"question data cut short", 4, dtSingleInstance, data.left(data.size() - 2), {}},
        {"node count beyond the data", 4, dtSingleInstance, Ints({1000}), {}},
        {"negative choice count", 5, dtSingleInstance, Ints({-1}), {}},
        {"single: node index too big", 4, dtSingleInstance, data, Ints({1, 3})},
        {"single: more choices than loaded", 4, dtSingleInstance, data, Ints({5, 0, 0, 0, 0, 0})},
        {"multiple: choice index too big", 4, dtMultiplyInstance, data, Ints({1, 1, 4})},
        {"multiple: more nodes than loaded", 4, dtMultiplyInstance, data, Ints({4, 0, 0, 0, 0})},
        {"list: negative choice", 5, dtSingleInstance, {}, Ints({1, -1})},
        {"list: cut short", 5, dtSingleInstance, {}, Ints({3, 0, 1})},
    };
    for (const TCase& c : cases) {
        auto question = MakeTree(c.Type, c.Mode, false, true, kNodes, kChoices, c.Correct);
        // Empty Data keeps the data MakeTree wrote, so the list cases damage only the correct
        // answer.
        if (!c.Data.isEmpty())
            question->QuestionData().SetBytes(c.Data);
        // A refused load leaves no choices and no tree. The designer load (true) refuses the same
        // data.
        EXPECT_THROW(Sut->LoadQuestion(*question, false), EZELIncorrectFileFormat) << c.Name;
        EXPECT_EQ(Sut->SourceNodeCount(), 0) << c.Name;
        EXPECT_EQ(Sut->SourceTree()->RootNodeCount(), 0) << c.Name;
        EXPECT_THROW(Sut->LoadQuestion(*question, true), EZELIncorrectFileFormat) << c.Name;
    }
}

TEST_F(TreeFrame, Scoring) {
    // Lists use the choices A B C D X (0..4).
    const QStringList letters{"A", "B", "C", "D", "X"};
    struct TCase {
        const char* Name;
        bool OrderImportant;
        QByteArray Correct;
        std::vector<int> Built;
        int Score;  // of 6 points
    };
    // In the ordered cases the score follows the neighbour pairs of the correct order: A-B, B-C
    // and C-D. A B D C keeps only A-B, so Round(1/3 x 6) = 2. B C D A keeps B-C and C-D, so
    // Round(2/3 x 6) = 4.
    const std::vector<TCase> cases{
        {"ordered: A B D C", true, Ints({4, 0, 1, 2, 3}), {0, 1, 3, 2}, 2},
        {"ordered: B C D A", true, Ints({4, 0, 1, 2, 3}), {1, 2, 3, 0}, 4},
        {"ordered: all right", true, Ints({4, 0, 1, 2, 3}), {0, 1, 2, 3}, 6},
        {"ordered: one extra item", true, Ints({4, 0, 1, 2, 3}), {0, 1, 2, 3, 4}, 4},
        {"ordered: nothing built", true, Ints({4, 0, 1, 2, 3}), {}, 0},
        {"ordered: one-item answer", true, Ints({1, 2}), {4}, 6},
        {"members: A B X of A B C", false, Ints({3, 0, 1, 2}), {0, 1, 4}, 2},
        {"no correct answer stored", true, {}, {0}, 6},
        {"an empty correct answer", false, Ints({0}), {0, 1}, 6},
    };
    // Shown once for the drags further down, which aim at the centres of rows.
    Show();
    for (const TCase& c : cases) {
        auto question = MakeTree(5, dtSingleInstance, false, c.OrderImportant, {}, letters, c.Correct);
        Sut->LoadQuestion(*question, false);
        // Build the list through the state: the candidate's order exactly.
        TMemoryStream state;
        // The state is the item count and the indices, then two -1 values, then the activity flag
        // true.
        WriteStreamInteger(qint32(c.Built.size()), state);
        for (int k : c.Built)
            WriteStreamInteger(k, state);
        WriteStreamInteger(-1, state);
        WriteStreamInteger(-1, state);
        WriteStreamBoolean(true, state);
        ASSERT_TRUE(Sut->LoadState(state)) << c.Name;
        EXPECT_EQ(Sut->GetUserScore(6), c.Score) << c.Name;
    }

    // Create a tree, single instance: Cat and Dog belong to Animals, Rose to
    // nothing here, Rock is a distractor.
    auto single = MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, Ints({4, 1, -1, 1, -1}));
    Sut->LoadQuestion(*single, false);
    TTreeNode* animals = FindNode(*Sut->TargetTree(), "Animals");
    TTreeNode* plants = FindNode(*Sut->TargetTree(), "Plants");
    // Cat and Dog are not yet under Animals, so nothing scores.
    EXPECT_EQ(Sut->GetUserScore(6), 0);
    DragTo(*Sut->SourceTree(), FindNode(*Sut->SourceTree(), "Cat"), *Sut->TargetTree(), NodeCentre(*Sut->TargetTree(), animals));
    DragTo(*Sut->SourceTree(), FindNode(*Sut->SourceTree(), "Dog"), *Sut->TargetTree(), NodeCentre(*Sut->TargetTree(), animals));
    EXPECT_EQ(Sut->GetUserScore(6), 6);
    DragTo(*Sut->SourceTree(), FindNode(*Sut->SourceTree(), "Rock"), *Sut->TargetTree(), NodeCentre(*Sut->TargetTree(), plants));
    EXPECT_EQ(Sut->GetUserScore(6), 4) << "Round(2/3 x 6): a placed distractor raises the denominator";
    EXPECT_EQ(Sut->GetUserScore(4), 3) << "Round(8/3) = 3";

    // Multiple instance: a choice counts once per node, repeats count
    // against.
    auto multiple = MakeTree(4, dtMultiplyInstance, false, false, kNodes, kChoices, Ints({3, 0, 2, 0, 2, 1, 1}));
    // Reloading puts a new question on the same frame, so the node pointers are looked up again.
    Sut->LoadQuestion(*multiple, false);
    animals = FindNode(*Sut->TargetTree(), "Animals");
    plants = FindNode(*Sut->TargetTree(), "Plants");
    for (const char* name : {"Cat", "Dog"})
        DragTo(*Sut->SourceTree(), FindNode(*Sut->SourceTree(), name), *Sut->TargetTree(), NodeCentre(*Sut->TargetTree(), animals));
    EXPECT_EQ(Sut->GetUserScore(6), 4) << "2 of 3";
    DragTo(*Sut->SourceTree(), FindNode(*Sut->SourceTree(), "Cat"), *Sut->TargetTree(), NodeCentre(*Sut->TargetTree(), plants));
    EXPECT_EQ(Sut->GetUserScore(6), 2) << "(2 - 1) of 3";
}

TEST_F(TreeFrame, WithoutACorrectAnswerEveryPlacedChoiceIsADistractor) {
    Show();
    // No correct answer is stored at all.
    auto question = MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, {});
    Sut->LoadQuestion(*question, false);
    EXPECT_EQ(Sut->GetUserScore(6), 6) << "untouched";
    TTreeNode* animals = FindNode(*Sut->TargetTree(), "Animals");
    DragTo(*Sut->SourceTree(), FindNode(*Sut->SourceTree(), "Cat"), *Sut->TargetTree(), NodeCentre(*Sut->TargetTree(), animals));
    EXPECT_EQ(Sut->GetUserScore(6), 0) << "one placed: n grows, s does not";
    // The same from the stored state, without the frame.
    TMemoryStream state;
    Sut->SaveState(state);
    // Of and Decode rebuild the data, the state and the answer from the question alone. The score
    // can therefore be checked apart from the frame.
    const TCreateATreeData data = TCreateATreeData::Of(*question);
    // Decode needs the drag-drop type of the question the state was saved for.
    const auto stored = TCreateATreeState::Decode(state.Bytes(), dtSingleInstance, data);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Score(TCreateATreeAnswer::Of(*question, data), 6), 0);
}

TEST_F(TreeFrame, EveryStateLayoutRoundTripsOnAFreshFrame) {
    struct TCase {
        const char* Name;
        std::unique_ptr<TTreeQuestion> Question;
        QByteArray State;
    };
    std::vector<TCase> cases;
    // Each state is written by hand and must come back byte for byte from SaveState. The last byte
    // is the activity flag that WasActivity reports. Here each choice has one node: Cat 1, Rose
    // -1, Dog 2, Rock -1. Then come 4 and 0, and the flag.
    cases.push_back({"single instance",
                     MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, {}),
                     Ints({4, 1, -1, 2, -1, 4, 0}) + QByteArray(1, 1)});
    cases.push_back({"multiple instance",
                     MakeTree(4, dtMultiplyInstance, false, false, kNodes, kChoices, {}),
                     Ints({3, 0, 2, 2, 0, 1, 0, 2, 1}) + QByteArray(1, 1)});
    // The four choices in the order Rock, Rose, Cat, Dog, then one more int and an activity byte
    // of 0.
    cases.push_back({"reorder only",
                     MakeTree(5, dtSingleInstance, true, true, {}, kChoices, {}),
                     Ints({4, 3, 1, 0, 2, 2}) + QByteArray(1, 0)});
    // Two items, Rock then Cat, then 1 and 0, then the activity byte.
    cases.push_back({"build list",
                     MakeTree(5, dtSingleInstance, false, true, {}, kChoices, {}),
                     Ints({2, 3, 0, 1, 0}) + QByteArray(1, 1)});
    for (TCase& c : cases) {
        // Each case gets a fresh frame that is never shown, so nothing of an earlier case reaches
        // the saved bytes.
        auto fresh = std::make_unique<TCreateATreeAnswerFrame>();
        fresh->LoadQuestion(*c.Question, false);
        TMemoryStream state(c.State);
        ASSERT_TRUE(fresh->LoadState(state)) << c.Name;
        TMemoryStream saved;
        fresh->SaveState(saved);
        EXPECT_EQ(saved.Bytes(), c.State) << c.Name;
        EXPECT_EQ(fresh->WasActivity(), c.State.endsWith('\1')) << c.Name;
    }
    // The single-instance placements: Cat under Animals, Dog under Plants.
    Sut->LoadQuestion(*cases[0].Question, false);
    TMemoryStream state(cases[0].State);
    ASSERT_TRUE(Sut->LoadState(state));
    EXPECT_EQ(ChildCaptions(*Sut->TargetTree(), FindNode(*Sut->TargetTree(), "Animals")), QStringList{"Cat"});
    EXPECT_EQ(ChildCaptions(*Sut->TargetTree(), FindNode(*Sut->TargetTree(), "Plants")), QStringList{"Dog"});
    EXPECT_EQ(ChildCaptions(*Sut->SourceTree()), (QStringList{"Rose", "Rock"}));
    EXPECT_EQ(TCustomTreeViewEx::GetNodeRecord(Sut->TargetTree()->FocusedNode())->Caption, QStringLiteral("Dog"));
    EXPECT_EQ(TCustomTreeViewEx::GetNodeRecord(Sut->SourceTree()->FocusedNode())->Caption, QStringLiteral("Rose"));
}

TEST_F(TreeFrame, DamagedStateIsNoAnswer) {
    auto question = MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, Ints({4, 1, -1, 2, -1}));
    // Node 7 is past the three nodes, and -2 is below the -1 that means no node. The third case
    // lacks the activity byte, and 99 is more choices than the four loaded.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"node index", Ints({4, 7, -1, -1, -1, 0, 0}) + QByteArray(1, 1)},
        {"below -1", Ints({4, -2, -1, -1, -1, 0, 0}) + QByteArray(1, 1)},
        {"cut short", Ints({4, 1, -1, -1, -1, 0})},
        {"count", Ints({99})},
    };
    for (const auto& [name, bytes] : cases) {
        // Reloaded before each case, so every refusal is checked against a freshly loaded frame.
        Sut->LoadQuestion(*question, false);
        TMemoryStream state(bytes);
        EXPECT_FALSE(Sut->LoadState(state)) << name;
        // A refused state leaves the list in the question's order and records no activity.
        EXPECT_EQ(ChildCaptions(*Sut->SourceTree()), kChoices) << name;
        EXPECT_FALSE(Sut->WasActivity()) << name;
    }
    auto list = MakeTree(5, dtSingleInstance, true, true, {}, kChoices, {});
    Sut->LoadQuestion(*list, false);
    // Choice 0 appears twice in a reorder list of four.
    TMemoryStream twice(Ints({4, 0, 0, 1, 2, 0}) + QByteArray(1, 1));
    EXPECT_FALSE(Sut->LoadState(twice)) << "a choice listed twice";
    EXPECT_EQ(ChildCaptions(*Sut->SourceTree()), kChoices);
}

TEST_F(TreeFrame, PlaceMoveAndRemoveWithTheMouseAndKeys) {
    auto question = MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, {});
    Sut->LoadQuestion(*question, false);
    Show();
    TTreeViewEx* target = Sut->TargetTree();
    TTreeViewEx* source = Sut->SourceTree();
    // Counts OnContentChanged signals: refused drops must send none, and a placing drop exactly
    // one.
    int changes = 0;
    QObject::connect(Sut.get(), &TCreateATreeAnswerFrame::OnContentChanged, [&] { ++changes; });

    // Refused: the empty area of the tree, a node that takes no choices, and
    // dragging a structure node.
    EXPECT_FALSE(DragTo(*source, FindNode(*source, "Cat"), *target, QPoint(5, target->viewport()->height() - 3)));
    EXPECT_FALSE(DragTo(*source, FindNode(*source, "Cat"), *target, NodeCentre(*target, FindNode(*target, "Root"))));
    EXPECT_FALSE(DragTo(*target, FindNode(*target, "Animals"), *source, NodeCentre(*source, FindNode(*source, "Cat"))));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ChildCaptions(*source), kChoices);

    // A drop places the choice and takes it out of the list.
    ASSERT_TRUE(DragTo(*source, FindNode(*source, "Cat"), *target, NodeCentre(*target, FindNode(*target, "Animals"))));
    EXPECT_EQ(ChildCaptions(*target, FindNode(*target, "Animals")), QStringList{"Cat"});
    EXPECT_EQ(ChildCaptions(*source), (QStringList{"Rose", "Dog", "Rock"}));
    // Source node 0 is Cat and target node 1 is Animals. The indices follow the question's order,
    // not the list's.
    EXPECT_EQ(Sut->GetSourceNode(0)->BelongToNode, Sut->GetTargetNode(1));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Sut->WasActivity());

    // The Move button with the focused list item and tree node.
    source->SetFocusedNode(FindNode(*source, "Rose"));
    target->SetFocusedNode(FindNode(*target, "Plants"));
    ASSERT_TRUE(Sut->MoveButton()->isEnabled());
    QTest::mouseClick(Sut->MoveButton(), Qt::LeftButton);
    EXPECT_EQ(ChildCaptions(*target, FindNode(*target, "Plants")), QStringList{"Rose"});
    EXPECT_EQ(TCustomTreeViewEx::GetNodeRecord(target->FocusedNode())->Caption, QStringLiteral("Rose"));

    // Moving a placed choice inside the tree; a drop on a placed choice
    // means its parent.
    ASSERT_TRUE(DragTo(*target, FindNode(*target, "Rose"), *target, NodeCentre(*target, FindNode(*target, "Cat"))));
    EXPECT_EQ(ChildCaptions(*target, FindNode(*target, "Animals")), (QStringList{"Cat", "Rose"}));
    EXPECT_TRUE(ChildCaptions(*target, FindNode(*target, "Plants")).isEmpty());
    // Source node 1 is Rose.
    EXPECT_EQ(Sut->GetSourceNode(1)->BelongToNode, Sut->GetTargetNode(1));

    // Delete removes the focused choice back to the end of the list.
    target->SetFocusedNode(FindNode(*target, "Cat"));
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Delete);
    EXPECT_EQ(ChildCaptions(*source), (QStringList{"Dog", "Rock", "Cat"}));
    EXPECT_EQ(Sut->GetSourceNode(0)->BelongToNode, nullptr);
    // A structure node is never removed.
    target->SetFocusedNode(FindNode(*target, "Animals"));
    QTest::keyClick(target, Qt::Key_Delete);
    EXPECT_NE(FindNode(*target, "Animals"), nullptr);
    // A drag back onto the list removes too.
    ASSERT_TRUE(DragTo(*target, FindNode(*target, "Rose"), *source, QPoint(5, 5)));
    EXPECT_EQ(ChildCaptions(*source), (QStringList{"Dog", "Rock", "Cat", "Rose"}));

    Sut->Reset();
    EXPECT_EQ(ChildCaptions(*source), kChoices) << "Reset restores the question's order";
    EXPECT_FALSE(Sut->WasActivity());
}

TEST_F(TreeFrame, MultipleInstancePlacesOncePerNode) {
    auto question = MakeTree(4, dtMultiplyInstance, false, false, kNodes, kChoices, {});
    Sut->LoadQuestion(*question, false);
    Show();
    TTreeViewEx* target = Sut->TargetTree();
    TTreeViewEx* source = Sut->SourceTree();
    // Cat is dropped on Animals twice and on Plants once. Every drop is accepted, the repeat
    // included.
    for (const char* node : {"Animals", "Animals", "Plants"})
        ASSERT_TRUE(DragTo(*source, FindNode(*source, "Cat"), *target, NodeCentre(*target, FindNode(*target, node))));
    EXPECT_EQ(ChildCaptions(*target, FindNode(*target, "Animals")), QStringList{"Cat"}) << "once per node";
    EXPECT_EQ(ChildCaptions(*target, FindNode(*target, "Plants")), QStringList{"Cat"});
    EXPECT_EQ(ChildCaptions(*source), kChoices) << "the choice stays in the list";
    EXPECT_EQ(Sut->GetTargetNode(1)->HaveNodesCount(), 1);
    EXPECT_EQ(Sut->GetTargetNode(2)->HaveNodesCount(), 1);
}

// Folders as a candidate meets them: Network holds Security, Hardware
// stands beside it; the choices are Password, Firewall and Cable.
const std::vector<TNodeSpec> kFolders{{"Network", 6, true, -1}, {"Security", 6, true, 0}, {"Hardware", 6, true, -1}};
// Security is node 1, under Network; Cable is choice 2.
const QStringList kNetworkChoices{"Password", "Firewall", "Cable"};

// Where the dragged item comes from: the list, or the tree it was placed in.
struct THeldCase {
    const char* Name;
    bool FromTree;
};

// Names a case by its Name in gtest's messages.
void PrintTo(const THeldCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class HeldOverAClosedNode : public TreeFrame, public ::testing::WithParamInterface<THeldCase> {};

// A real drag, held still over a node the candidate closed: the node stays
// closed for a moment, then opens, and the item is dropped on the node
// that showed inside it.
TEST_P(HeldOverAClosedNode, OpensAfterAShortDelayAndTakesTheDropInside) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const THeldCase& c = GetParam();
    auto question = MakeTree(4, dtSingleInstance, false, false, kFolders, kNetworkChoices, {});
    Sut->LoadQuestion(*question, false);
    Show();
    TTreeViewEx* target = Sut->TargetTree();
    TTreeViewEx* source = Sut->SourceTree();
    auto click = [](TCustomTreeViewEx* ATree, TTreeNode* ANode) {
        QTest::mouseClick(ATree->viewport(), Qt::LeftButton, {}, NodeCentre(*ATree, ANode));
        test::WaitPastDoubleClick(50);
    };
    // From the tree: Cable is first put under Hardware with the Move button. The drag then starts
    // from a placed choice, and Hardware must end empty.
    if (c.FromTree) {
        click(source, FindNode(*source, "Cable"));
        click(target, FindNode(*target, "Hardware"));
        QTest::mouseClick(Sut->MoveButton(), Qt::LeftButton);
        ASSERT_EQ(ChildCaptions(*target, FindNode(*target, "Hardware")), QStringList{"Cable"});
    }
    TTreeNode* network = FindNode(*target, "Network");
    click(target, network);
    // Network is focused by the click, then closed with the button, so the drag meets a closed
    // node.
    QTest::mouseClick(Sut->CollapseExpandButton(), Qt::LeftButton);
    ASSERT_FALSE(target->Expanded(network));

    TCustomTreeViewEx* from = c.FromTree ? static_cast<TCustomTreeViewEx*>(target) : source;
    const QPoint start = NodeCentre(*from, FindNode(*from, "Cable"));
    const QPoint over = NodeCentre(*target, network);
    // Both flags start opposite to what is expected, so a timer that never runs fails its check.
    bool openAtOnce = true;
    bool openLater = false;
    bool released = false;
    auto pointer = [](QEvent::Type AType, QWidget* AOver, QPoint AAt, Qt::MouseButtons AButtons,
                      Qt::MouseButton AButton = Qt::NoButton) {
        test::SendPointer(AType, AOver, AAt, AButtons, AButton);
    };
    // The press and a one-pixel move only prepare the drag. The 30-pixel move, made after the
    // timers are set, starts it.
    pointer(QEvent::MouseButtonPress, from->viewport(), start, Qt::LeftButton, Qt::LeftButton);
    pointer(QEvent::MouseMove, from->viewport(), start + QPoint(1, 0), Qt::LeftButton);
    // The drag runs in its own loop from the next move on: the rest of the
    // way is on timers set before it.
    QTimer::singleShot(100, [&] { pointer(QEvent::MouseMove, target->viewport(), over, Qt::LeftButton); });
    // A second small move over Network gives a fresh move event while the pointer rests there.
    QTimer::singleShot(200, [&] {
        pointer(QEvent::MouseMove, target->viewport(), over + QPoint(2, 0), Qt::LeftButton);
    });
    // At 500 ms, 400 ms after the pointer reached Network, the node must still be closed. At 2000
    // ms it must be open.
    QTimer::singleShot(500, [&] { openAtOnce = target->Expanded(network); });
    // If Security shows, the pointer moves onto it so the release lands inside the opened node.
    // Otherwise the release stays on Network and the Security check fails.
    QTimer::singleShot(2000, [&] {
        openLater = target->Expanded(network);
        if (TTreeNode* security = FindNode(*target, "Security"); security && target->IsVisibleNode(security))
            pointer(QEvent::MouseMove, target->viewport(), NodeCentre(*target, security), Qt::LeftButton);
    });
    QTimer::singleShot(2200, [&] {
        TTreeNode* security = FindNode(*target, "Security");
        const QPoint at = security && target->IsVisibleNode(security) ? NodeCentre(*target, security) : over;
        released = true;
        pointer(QEvent::MouseButtonRelease, target->viewport(), at, Qt::NoButton, Qt::LeftButton);
    });
    pointer(QEvent::MouseMove, from->viewport(), start + QPoint(0, 30), Qt::LeftButton);
    // Waits up to 200 × 20 ms = 4 s for the release timer set at 2200 ms.
    for (int i = 0; i < 200 && !released; ++i)
        QTest::qWait(20);
    ASSERT_TRUE(released);
    // A short wait lets the drop be handled before the checks.
    QTest::qWait(50);

    EXPECT_FALSE(openAtOnce) << "opened before the pointer rested on it";
    EXPECT_TRUE(openLater) << "still closed after the pointer rested on it";
    EXPECT_EQ(ChildCaptions(*target, FindNode(*target, "Security")), QStringList{"Cable"});
    EXPECT_TRUE(ChildCaptions(*target, FindNode(*target, "Hardware")).isEmpty());
    EXPECT_EQ(ChildCaptions(*source), (QStringList{"Password", "Firewall"}));
    // Choice 2 is Cable, and target node 1 is Security.
    EXPECT_EQ(Sut->GetSourceNode(2)->BelongToNode, Sut->GetTargetNode(1));
}

// The name generator turns the case names into test-name suffixes. gtest allows only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Trees, HeldOverAClosedNode,
                         ::testing::Values(THeldCase{"from_the_list", false}, THeldCase{"from_the_tree", true}),
                         [](const ::testing::TestParamInfo<THeldCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// The candidate places a choice by the Move button on the row of a choice
// already in a folder: the folder lists its choices as the saved answer,
// restored on a fresh frame, lists them. A single-instance answer keeps
// only the folder of every choice, so the question's order; a
// multiple-instance one keeps the placing order.
TEST_F(TreeFrame, APlacedChoiceShowsWhereTheRestoredAnswerShowsIt) {
    // Two top folders; Password is choice 0 and Firewall choice 1.
    const std::vector<TNodeSpec> folders{{"Accounts", 6, true, -1}, {"Network", 6, true, -1}};
    const QStringList choices{"Password", "Firewall"};
    for (const auto& [mode, expected] : {std::pair{dtSingleInstance, QStringList{"Password", "Firewall"}},
                                         std::pair{dtMultiplyInstance, QStringList{"Firewall", "Password"}}}) {
        SCOPED_TRACE(mode == dtSingleInstance ? "single instance" : "multiple instance");
        auto question = MakeTree(4, mode, false, false, folders, choices, {});
        // A fresh frame for each mode. The second SetUp below gives the restore its own fresh
        // frame too.
        SetUp();
        Sut->LoadQuestion(*question, false);
        Show();
        TTreeViewEx* target = Sut->TargetTree();
        TTreeViewEx* source = Sut->SourceTree();
        auto place = [&](const char* AChoice, const char* ARow) {
            QTest::mouseClick(source->viewport(), Qt::LeftButton, {}, NodeCentre(*source, FindNode(*source, AChoice)));
            QTest::mouseClick(target->viewport(), Qt::LeftButton, {}, NodeCentre(*target, FindNode(*target, ARow)));
            QTest::mouseClick(Sut->MoveButton(), Qt::LeftButton);
            test::WaitPastDoubleClick(50);
        };
        place("Firewall", "Network");
        // Firewall's row stands for Firewall's folder, Network, so Password goes there.
        place("Password", "Firewall");
        EXPECT_EQ(ChildCaptions(*target, FindNode(*target, "Network")), expected) << "after the move";

        const QByteArray state = State();
        SetUp();
        Sut->LoadQuestion(*question, false);
        TMemoryStream stream;
        // The saved bytes are all the fresh frame gets besides the question.
        stream.SetBytes(state);
        ASSERT_TRUE(Sut->LoadState(stream));
        EXPECT_EQ(ChildCaptions(*Sut->TargetTree(), FindNode(*Sut->TargetTree(), "Network")), expected) << "restored";
    }
}

// The exam window routes the wheel by screen point: one line up or down in
// the tree under it, nothing elsewhere.
TEST_F(TreeFrame, WheelScrollsTheTreeUnderThePoint) {
    // Sixty choices make the list scroll.
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("Choice %1").arg(i);
    auto question = MakeTree(4, dtSingleInstance, false, false, kNodes, many, {});
    Sut->LoadQuestion(*question, false);
    Show();
    QScrollBar* bar = Sut->SourceTree()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2) << "the list must scroll for this test";
    const QPoint inside = Sut->SourceTree()->viewport()->mapToGlobal(QPoint(5, 5));
    // A point 50 pixels past the frame's bottom-right corner, over no tree.
    const QPoint outside = Sut->mapToGlobal(QPoint(Sut->width() + 50, Sut->height() + 50));
    const struct {
        QPoint Point;
        int Wheel;
        int Step;
    } cases[] = {{inside, -120, 1}, {inside, -120, 1}, {inside, 120, -1}, {outside, -120, 0}};
    for (const auto& c : cases) {
        const int before = bar->value();
        Sut->MouseWheel2(c.Point.x(), c.Point.y(), c.Wheel, 0);
        EXPECT_EQ(bar->value(), before + c.Step) << c.Wheel;
    }
}

TEST_F(TreeFrame, BuildListReorderAndUpDown) {
    // The correct list is Cat, then Rose.
    auto question = MakeTree(5, dtSingleInstance, false, true, {}, kChoices, Ints({2, 0, 1}));
    Sut->LoadQuestion(*question, false);
    Show();
    TTreeViewEx* target = Sut->TargetTree();
    TTreeViewEx* source = Sut->SourceTree();
    EXPECT_TRUE(Sut->CollapseExpandButton()->isHidden());
    EXPECT_TRUE(Sut->UpButton()->isVisibleTo(Sut.get()));
    // A drop on the empty area of the list appends.
    for (const char* name : {"Rose", "Cat", "Dog"})
        ASSERT_TRUE(DragTo(*source, FindNode(*source, name), *target, QPoint(5, target->viewport()->height() - 3)));
    EXPECT_EQ(ChildCaptions(*target), (QStringList{"Rose", "Cat", "Dog"}));
    // Dropping Dog on Cat (just before it) puts it before Cat.
    ASSERT_TRUE(DragTo(*target, FindNode(*target, "Dog"), *target, NodeCentre(*target, FindNode(*target, "Cat"))));
    // Both drops aim at a row's centre, and the side follows where the item came from. Dog came
    // from below Cat and goes before it; Rose came from above Dog and goes after it.
    EXPECT_EQ(ChildCaptions(*target), (QStringList{"Rose", "Dog", "Cat"}));
    // Rose dropped on Dog (just after it) goes after Dog.
    ASSERT_TRUE(DragTo(*target, FindNode(*target, "Rose"), *target, NodeCentre(*target, FindNode(*target, "Dog"))));
    EXPECT_EQ(ChildCaptions(*target), (QStringList{"Dog", "Rose", "Cat"}));

    // Dog is at the top, so Up is off. Down swaps it with Rose and keeps the focus on Dog.
    target->SetFocusedNode(target->Nodes().Top(0));
    EXPECT_FALSE(Sut->UpButton()->isEnabled()) << "the first item cannot go up";
    QTest::mouseClick(Sut->DownButton(), Qt::LeftButton);
    EXPECT_EQ(ChildCaptions(*target), (QStringList{"Rose", "Dog", "Cat"}));
    EXPECT_EQ(TCustomTreeViewEx::GetNodeRecord(target->FocusedNode())->Caption, QStringLiteral("Dog"));

    // Back to the list with Delete.
    target->setFocus();
    // Delete takes the focused Dog back to the end of the list, after Rock.
    QTest::keyClick(target, Qt::Key_Delete);
    EXPECT_EQ(ChildCaptions(*target), (QStringList{"Rose", "Cat"}));
    EXPECT_EQ(ChildCaptions(*source), (QStringList{"Rock", "Dog"}));
    EXPECT_EQ(Sut->GetUserScore(6), 0) << "correct Cat Rose; pair not built";
}

TEST_F(TreeFrame, ReorderOnlyDropsOnItemsOnly) {
    auto question = MakeTree(5, dtSingleInstance, true, true, {}, kChoices, {});
    Sut->LoadQuestion(*question, false);
    Show();
    TTreeViewEx* source = Sut->SourceTree();
    // Reorder only has no tree; the choices are ordered inside the source list itself.
    EXPECT_TRUE(Sut->TargetTree()->isHidden());
    EXPECT_EQ(Sut->GetUserScore(6), 6) << "the given order is correct when none is stored";
    // Unlike in the build list, drops on the empty area are refused here.
    EXPECT_FALSE(DragTo(*source, FindNode(*source, "Cat"), *source, QPoint(5, source->viewport()->height() - 3)));
    // Cat, dropped on Dog's centre from above, lands after Dog.
    ASSERT_TRUE(DragTo(*source, FindNode(*source, "Cat"), *source, NodeCentre(*source, FindNode(*source, "Dog"))));
    EXPECT_EQ(ChildCaptions(*source), (QStringList{"Rose", "Dog", "Cat", "Rock"}));
    EXPECT_EQ(Sut->GetUserScore(6), 2) << "Round(1/3 x 6): only Dog-Rock kept";
}

TEST_F(TreeFrame, DesignerPlacesAndWritesTheCorrectAnswer) {
    const std::vector<std::pair<TDragDropType, QByteArray>> cases{
        {dtSingleInstance, Ints({4, 1, 2, 1, -1})},
        {dtMultiplyInstance, Ints({3, 0, 2, 0, 2, 1, 1})},
    };
    for (const auto& [mode, correct] : cases) {
        auto question = MakeTree(4, mode, false, false, kNodes, kChoices, correct);
        // The designer load (true) shows the stored correct answer as placements.
        Sut->LoadQuestion(*question, true);
        EXPECT_EQ(ChildCaptions(*Sut->TargetTree(), FindNode(*Sut->TargetTree(), "Animals")), (QStringList{"Cat", "Dog"}));
        Sut->SaveQuestion(*question);
        EXPECT_EQ(question->CorrectAnswerData().Bytes(), correct) << "nothing changed: nothing written";
        Sut->TargetTree()->SetFocusedNode(FindNode(*Sut->TargetTree(), "Dog"));
        // Dog is taken out of Animals through acRemove.
        Sut->acRemove()->trigger();
        Sut->SaveQuestion(*question);
        EXPECT_NE(question->CorrectAnswerData().Bytes(), correct);
        Sut->LoadQuestion(*question, true);
        EXPECT_EQ(ChildCaptions(*Sut->TargetTree(), FindNode(*Sut->TargetTree(), "Animals")), QStringList{"Cat"});
    }
    auto list = MakeTree(5, dtSingleInstance, true, true, {}, kChoices, Ints({4, 3, 2, 1, 0}));
    Sut->LoadQuestion(*list, true);
    // The stored order runs from choice 3 down to choice 0.
    EXPECT_EQ(ChildCaptions(*Sut->SourceTree()), (QStringList{"Rock", "Dog", "Rose", "Cat"}));
}

TEST_F(TreeFrame, AnswerPicturesShowTheCorrectTree) {
    auto question = MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, Ints({4, 1, 2, 1, -1}));
    Sut->LoadQuestion(*question, false);
    const QImage tree = Sut->CreateAnswerPicture();
    ASSERT_FALSE(tree.isNull());
    // The picture is framed in the button-shadow colour, as both corners show.
    EXPECT_EQ(tree.pixelColor(0, 0), SystemColor(clBtnShadow));
    EXPECT_EQ(tree.pixelColor(tree.width() - 1, tree.height() - 1), SystemColor(clBtnShadow));
    // Root, Animals, Cat, Dog, Plants, Rose: six rows, and the green circle
    // of a placed choice shows up.
    EXPECT_GE(tree.height(), 6 * 14);
    bool green = false;
    // Looks for one pixel of exactly this green.
    for (int y = 0; y < tree.height() && !green; ++y)
        for (int x = 0; x < tree.width() && !green; ++x)
            green = tree.pixelColor(x, y) == QColor(40, 170, 60);
    EXPECT_TRUE(green);

    // The correct list Cat, Rose gives two rows.
    auto list = MakeTree(5, dtSingleInstance, false, true, {}, kChoices, Ints({2, 0, 1}));
    Sut->LoadQuestion(*list, false);
    const QImage rows = Sut->CreateAnswerPicture();
    ASSERT_FALSE(rows.isNull());
    EXPECT_EQ(rows.pixelColor(0, 0), SystemColor(clBtnShadow));
    EXPECT_GE(rows.height(), 30);
    EXPECT_LT(rows.height(), tree.height()) << "two rows only";
    // Ink of the first row's text near the left edge.
    bool ink = false;
    for (int y = 2; y < rows.height() / 2 && !ink; ++y)
        for (int x = 2; x < std::min(60, rows.width()) && !ink; ++x)
            ink = rows.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(ink);
}

// The Move and Remove captions of the other languages need wider buttons.
TEST(TreeFrameLanguage, MoveAndRemoveButtonsWidenForOtherLanguages) {
    const struct {
        QString Language;
        int Width;
    } cases[] = {{QStringLiteral("English"), 90}, {QStringLiteral("Русский"), 115}};
    // The store is global only while the frame is built, and the previous one is restored before
    // checking. The widths are therefore fixed at construction.
    TLocalizationStore* previous = GlobalLocalizationStore();
    for (const auto& c : cases) {
        TManagerLocalizationStore store(nullptr);
        store.SetCurrentLanguage(c.Language);
        SetGlobalLocalizationStore(&store);
        TCreateATreeAnswerFrame frame;
        SetGlobalLocalizationStore(previous);
        for (const char* name : {"CreateATreeMoveButton", "CreateATreeRemoveButton"}) {
            auto* button = frame.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->width(), c.Width) << c.Language.toStdString() << " " << name;
        }
    }
}

// The tree and the list show which of them has the keys: the focused node
// of the focused view is framed, in the tree and list kinds alike, and the
// frame moves with Tab from one view to the other.
TEST_F(TreeFrame, TheViewWithTheKeysFramesItsFocusedNode) {
    for (quint8 type : {4, 5}) {
        SCOPED_TRACE(int(type));
        // Each type gets a new frame, shown and made active so that focus and Tab reach its views.
        Sut = std::make_unique<TCreateATreeAnswerFrame>();
        Sut->resize(600, 360);
        auto question = type == 4 ? MakeTree(4, dtSingleInstance, false, false, kNodes, kChoices, Ints({4, 1, 2, 1, -1}))
                                  : MakeTree(5, dtSingleInstance, false, true, {}, kChoices, Ints({2, 0, 1}));
        Sut->LoadQuestion(*question, false);
        Show();
        Sut->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Sut.get()));
        TTreeViewEx* source = Sut->SourceTree();
        TTreeViewEx* target = Sut->TargetTree();
        if (type == 5) {
            // A list starts empty: one item placed gives it a node to focus.
            Sut->acMove()->trigger();
            ASSERT_NE(target->FocusedNode(), nullptr);
        }
        auto look = [](TTreeViewEx* ATree) {
            // Pending events are handled first, so the grab shows the repaint for the new focus.
            QCoreApplication::processEvents();
            return ATree->viewport()->grab().toImage();
        };
        source->setFocus(Qt::TabFocusReason);
        const QImage sourceWithKeys = look(source);
        const QImage targetWithout = look(target);
        // On with Tab, as the candidate goes, until the other view has the keys.
        for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // At most 12 Tabs are pressed, and the focus must have reached the target view.
        ASSERT_EQ(QApplication::focusWidget(), target);
        const QImage sourceWithout = look(source);
        const QImage targetWithKeys = look(target);
        EXPECT_NE(sourceWithKeys, sourceWithout) << "the source view shows it had the keys";
        EXPECT_NE(targetWithKeys, targetWithout) << "the target view shows it has them";
        // The difference lies on the focused node's row, nowhere else.
        const QRect row = target->visualRect(target->currentIndex());
        for (int y = 0; y < targetWithKeys.height(); ++y) {
            for (int x = 0; x < targetWithKeys.width(); ++x) {
                if (targetWithKeys.pixel(x, y) != targetWithout.pixel(x, y)) {
                    ASSERT_TRUE(row.contains(x, y)) << x << "," << y;
                }
            }
        }
    }
}
