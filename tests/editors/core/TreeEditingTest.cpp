#include "support/StreamFixtures.h"
#include "support/ZelTest.h"

#include "editors/core/TreeEditing.h"
#include "model/CreateATreeKind.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

using namespace zel;

namespace {

using zel::test::Ints;

// Root, with children A and B; choices x, y, z.
TTreeEdit SmallTree(TDragDropType AMode) {
    TTreeEdit tree;
    tree.Mode = AMode;
    const int root = tree.AddNode(QStringLiteral("Root"), 0, true);
    tree.AddNode(QStringLiteral("A"), 2, true, root);
    tree.AddNode(QStringLiteral("B"), 2, true, root);
    for (const char* c : {"x", "y", "z"})
        tree.AddChoice(QString::fromLatin1(c));
    return tree;
}

}  // namespace

TEST(TreeEditing, RemovingNodesRenumbersBothStreams) {
    // three top-level nodes; choices belong to the second and the third
    TTreeEdit tree;
    for (const char* n : {"P", "Q", "R"})
        tree.AddNode(QString::fromLatin1(n), 0, true);
    tree.AddChoice(QStringLiteral("x"));
    tree.AddChoice(QStringLiteral("y"));
    tree.Choices[0].CorrectNode = 1;
    tree.Choices[1].CorrectNode = 2;
    tree.RemoveNode(0);
    const TCreateATreeData data = TCreateATreeData::Decode(tree.WriteData(), ModeScrambledCodec());
    ASSERT_EQ(data.NodeCount(), 2);
    EXPECT_EQ(data.Nodes[0].Caption, QStringLiteral("Q"));
    EXPECT_EQ(tree.WriteCorrectAnswer(), Ints({2, 0, 1}));

    // a node with children: choices under any of them belong to none
    TTreeEdit small = SmallTree(dtSingleInstance);
    small.Choices[0].CorrectNode = 1;
    small.Choices[1].CorrectNode = 2;
    small.Choices[2].CorrectNode = 0;
    small.RemoveNode(0);
    EXPECT_EQ(small.NodeCount(), 0);
    EXPECT_EQ(small.WriteCorrectAnswer(), Ints({3, -1, -1, -1}));
}

TEST(TreeEditing, NodesDraggedUnderLaterOnesStayNestedWhenWritten) {
    TTreeEdit tree = SmallTree(dtMultiplyInstance);
    const int late = tree.AddNode(QStringLiteral("Late"), 6, true);
    tree.Nodes[0].CorrectChoices = {2, 0};
    tree.Nodes[size_t(late)].CorrectChoices = {1};
    // A (1, under Root) onto Late (3): different parents, so it becomes Late's first child
    ASSERT_TRUE(tree.MoveNode(1, late));
    EXPECT_EQ(tree.Nodes[1].Parent, late);
    // onto itself, its descendant, or a node that takes no choices: refused
    EXPECT_FALSE(tree.MoveNode(late, 1));
    tree.Nodes[2].AcceptsChoices = false;
    EXPECT_FALSE(tree.MoveNode(1, 2));

    // written parents first: Root, B, Late, A; the model's reader keeps the nesting
    const TCreateATreeData data = TCreateATreeData::Decode(tree.WriteData(), ModeScrambledCodec());
    ASSERT_EQ(data.NodeCount(), 4);
    EXPECT_EQ(data.Nodes[3].Caption, QStringLiteral("A"));
    EXPECT_EQ(data.Nodes[3].Parent, 2);
    EXPECT_EQ(data.Nodes[1].Parent, 0);
    EXPECT_EQ(tree.WriteCorrectAnswer(), Ints({4, 2, 2, 0, 0, 1, 1, 0}));

    // among siblings: before a target that comes earlier, after a later one
    TTreeEdit flat;
    for (const char* n : {"a", "b", "c"})
        flat.AddNode(QString::fromLatin1(n), 0, true);
    flat.MoveNode(2, 0);
    EXPECT_EQ(flat.TopLevel, (std::vector<int>{2, 0, 1}));
    flat.MoveNode(2, 1);
    EXPECT_EQ(flat.TopLevel, (std::vector<int>{0, 1, 2}));
}

TEST(TreeEditing, ChoicesLeaveTheAnswerAndListsFollowTheirTexts) {
    TTreeEdit tree = SmallTree(dtMultiplyInstance);
    tree.Nodes[1].CorrectChoices = {1, 2, 1};
    tree.RemoveChoice(1);
    EXPECT_EQ(tree.Nodes[1].CorrectChoices, (std::vector<int>{1}));

    TTreeEdit list;
    list.QuestionType = qtBuildListAndReorder;
    list.ReorderOnly = true;
    for (const char* c : {"one", "two", "three"})
        list.AddChoice(QString::fromLatin1(c));
    EXPECT_EQ(list.CorrectOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(list.MoveChoice(0, true));
    EXPECT_FALSE(list.MoveChoice(2, false));
    ASSERT_TRUE(list.MoveChoice(1, true));
    EXPECT_EQ(list.Choices[0].Caption, QStringLiteral("two"));
    // the correct order still reads one, two, three
    QStringList ordered;
    for (int c : list.CorrectOrder)
        ordered << list.Choices[size_t(c)].Caption;
    EXPECT_EQ(ordered, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    list.RemoveChoice(0);
    EXPECT_EQ(list.WriteCorrectAnswer(), Ints({2, 0, 1}));
}

TEST(TreeEditing, ReadingMendsWhatTheEditorCan) {
    // a parent that names a later node: the top level; answers naming nothing: none
    TMemoryStream data;
    WriteStreamInteger(2, data);
    for (auto [caption, parent] : {std::pair{"A", 1}, std::pair{"B", 0}}) {
        PlainCodec().WriteString(QString::fromLatin1(caption), data);
        WriteStreamInteger(0, data);
        WriteStreamBoolean(true, data);
        WriteStreamInteger(parent, data);
    }
    WriteStreamInteger(2, data);
    PlainCodec().WriteString(QStringLiteral("x"), data);
    PlainCodec().WriteString(QStringLiteral("y"), data);
    TTreeQuestion question;
    question.AssignQuestionType(qtCreateATree);
    question.FormatVersion = 22;
    question.QuestionData().SetBytes(data.Bytes());
    question.CorrectAnswerData().SetBytes(Ints({3, 7, 1, 0}));
    TTreeEdit tree;
    EXPECT_FALSE(tree.Read(question));
    EXPECT_EQ(tree.TopLevel, (std::vector<int>{0}));
    EXPECT_EQ(tree.Nodes[1].Parent, 0);
    EXPECT_EQ(tree.Choices[0].CorrectNode, -1);
    EXPECT_EQ(tree.Choices[1].CorrectNode, 1);
    // version 22 read plain, written scrambled
    tree.Write(question);
    const TCreateATreeData back = TCreateATreeData::Decode(question.QuestionData().Bytes(), ModeScrambledCodec());
    EXPECT_EQ(back.Choices, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(question.CorrectAnswerData().Bytes(), Ints({2, -1, 1}));

    // an empty answer asks to be written; a count past the bytes is damage
    // (the data now read as the model keeps questions it loaded: current version)
    question.FormatVersion = 63;
    question.CorrectAnswerData().Clear();
    EXPECT_TRUE(tree.Read(question));
    question.CorrectAnswerData().SetBytes(Ints({5, 0}));
    EXPECT_THROW(tree.Read(question), EZELIncorrectFileFormat);
}
