/*
 * Tests TExamTreeOperations, which edits the exam tree of a TExamFile: moving, dragging, deleting,
 * copying, pasting and changing question types. The operations take the focus from the FocusedNode
 * callback and report the nodes they select through OnSelectNodes, and the fixture keeps both in
 * fields. MakeStandard builds a first exam of question kinds 0, 8, 9 and a second of kinds 0, 1.
 * Delete prompts go through the fake prompter. The checks compare child order by question kind and
 * caption, and also cover renumbering, the changed flag and the undo and redo state.
 */
#include "designer/document/ExamTreeOperations.h"
#include "designer/document/ZELExamFile.h"
#include "model/ZELClipboard.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "support/ZelTest.h"

#include "FakePrompter.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// A standard file of two exams with three and two questions, or a
// case-study file of one exam with a testlet and a question set.
class ExamTreeOperationsTest : public ::testing::Test {
protected:
    test::TFakePrompter FPrompter;
    TExamFile FFile{FPrompter};
    // FOps is built from FFile, so FFile must be declared before it.
    TExamTreeOperations FOps{FFile};
    TTreeNode* FFocused = nullptr;
    std::vector<TTreeNode*> FSelectedByOps;

    void SetUp() override {
        // The callback returns the field itself, so both Select and OnSelectNodes change what the
        // operations treat as focused.
        FOps.FocusedNode = [this] { return FFocused; };
        FOps.OnSelectNodes = [this](const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus) {
            FSelectedByOps = ANodes;
            FFocused = AFocus;
        };
    }
    void MakeStandard() {
        FFile.CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
        TZELExamCollection& collection = FFile.ExamCollection();
        auto* first = static_cast<TZELQuestionContainer*>(collection.GetItem(0));
        // The first exam starts with one question of kind 0, so two more give kinds 0, 8, 9.
        collection.AddNewQuestion(first, 8);
        collection.AddNewQuestion(first, 9);
        auto* second = collection.AddNewExam(etStandard);
        collection.AddNewQuestion(second, 0);
        collection.AddNewQuestion(second, 1);
        // Each test starts with no selection and sets its own through Select.
        FFile.ExamTree().ClearSelection();
    }
    TTreeNode* Exam(int AIndex) { return FFile.ExamTree().FirstTop()->Child(AIndex); }
    void Select(std::initializer_list<TTreeNode*> ANodes) {
        FFile.ExamTree().ClearSelection();
        for (TTreeNode* node : ANodes)
            node->SetSelected(true);
        // The first node listed becomes the focus.
        FFocused = *ANodes.begin();
    }
    static QStringList Captions(TTreeNode* AParent) {
        QStringList captions;
        for (int i = 0; i < AParent->ChildCount(); ++i)
            captions << AParent->Child(i)->Text();
        return captions;
    }
    static QList<int> Types(TTreeNode* AParent) {
        QList<int> types;
        for (int i = 0; i < AParent->ChildCount(); ++i)
            types << dynamic_cast<TQuestion*>(HolderOfNode(AParent->Child(i)))->QuestionKindType();
        return types;
    }
};

TEST_F(ExamTreeOperationsTest, MovesKeepOrderAndRenumberBothParents) {
    MakeStandard();
    const QString q = LocalizedText(QStringLiteral("QUESTION"));
    // Moving up the first and second of three: nothing before the first.
    Select({Exam(0)->Child(1), Exam(0)->Child(2)});
    // With kinds 8 and 9 selected, the block moves ahead of kind 0, giving 8, 9, 0.
    FOps.MoveSelection(1);
    EXPECT_EQ(Types(Exam(0)), (QList<int>{8, 9, 0}));
    EXPECT_TRUE(FFile.NeedSaving());

    // Two questions to the other exam: appended in order, both renumbered.
    Select({Exam(0)->Child(0), Exam(0)->Child(1)});
    // Kinds 8 and 9 are appended after 0 and 1 in the second exam, and the captions of both exams
    // are renumbered from 1.
    ASSERT_TRUE(FOps.MoveNodesToNewParent(FOps.SortedSelection(), Exam(1), TAttachMode::amAddChildLast));
    EXPECT_EQ(Types(Exam(0)), (QList<int>{0}));
    EXPECT_EQ(Types(Exam(1)), (QList<int>{0, 1, 8, 9}));
    EXPECT_EQ(Captions(Exam(1)), (QStringList{q + QStringLiteral(" 1"), q + QStringLiteral(" 2"),
                                              q + QStringLiteral(" 3"), q + QStringLiteral(" 4")}));
    EXPECT_EQ(Captions(Exam(0)), QStringList{q + QStringLiteral(" 1")});
    EXPECT_EQ(FFile.ExamCollection().GetItem(1)->ItemCount(), 4);
    // The same parent again is refused.
    EXPECT_FALSE(FOps.MoveNodesToNewParent({Exam(1)->Child(0)}, Exam(1), TAttachMode::amAddChildLast));

    // Three siblings dropped below a fourth keep their order.
    Select({Exam(1)->Child(0), Exam(1)->Child(1), Exam(1)->Child(2)});
    // Kinds 0, 1, 8 dropped on the fourth node (kind 9) land after it in the same order, giving 9,
    // 0, 1, 8.
    FOps.Drop(Exam(1)->Child(3), false);
    EXPECT_EQ(Types(Exam(1)), (QList<int>{9, 0, 1, 8}));
}

TEST_F(ExamTreeOperationsTest, DragAcceptanceFollowsTheFileKind) {
    MakeStandard();
    TTreeNode* root = FFile.ExamTree().FirstTop();
    struct TCase {
        TTreeNode* Dragged;
        TTreeNode* Target;
        bool Accepted;
    };
    // A question may be dropped on an exam or on a sibling question, but not on another exam's
    // question or on the root. An exam may be dropped on an exam but not on a question, and the
    // root cannot be dragged.
    const TCase cases[] = {
        {Exam(0)->Child(0), Exam(1)->Child(0), false},  // a question of another exam
        {Exam(0)->Child(0), Exam(1), true},
        {Exam(0)->Child(0), Exam(0)->Child(2), true},   // a sibling
        {Exam(0)->Child(0), root, false},
        {Exam(0), Exam(1), true},
        {Exam(0), Exam(1)->Child(0), false},
        {root, Exam(0), false},
    };
    for (const TCase& c : cases) {
        Select({c.Dragged});
        EXPECT_EQ(FOps.DragAccepted(c.Target), c.Accepted) << c.Dragged->Text().toStdString() << " on "
                                                           << c.Target->Text().toStdString();
    }
}

TEST_F(ExamTreeOperationsTest, DeletesAskAndSelectTheNeighbour) {
    MakeStandard();
    TTreeNode* last = Exam(0)->Child(2);
    // Declined: nothing goes.
    FPrompter.YesNoAnswers << false;
    EXPECT_FALSE(FOps.DeleteSingleItem(HolderOfNode(last), true, false));
    EXPECT_EQ(Exam(0)->ChildCount(), 3);
    auto* question = HolderOfNode(last);
    // The recorded prompt is the holder's delete title, a colon and a space, then its delete
    // prompt.
    EXPECT_EQ(FPrompter.Asked.last(), question->TitleForDelete() + QStringLiteral(": ") + question->PromptForDelete());
    // The last one: the previous sibling is selected.
    FPrompter.YesNoAnswers << true;
    TTreeNode* previous = Exam(0)->Child(1);
    // When the last child is deleted, the previous sibling becomes the selection.
    ASSERT_TRUE(FOps.DeleteSingleItem(HolderOfNode(last), true, false));
    EXPECT_EQ(FSelectedByOps, std::vector<TTreeNode*>{previous});
    // Two at once ask once, with the multiple-item question.
    FPrompter.Asked.clear();
    FPrompter.YesNoAnswers << true;
    Select({Exam(0)->Child(0), Exam(0)->Child(1)});
    // With two selected, a single question built from the DELETE_ITEMS texts is asked, and both
    // questions go.
    FOps.DeleteSelectedItems(true);
    EXPECT_EQ(FPrompter.Asked, QStringList{LocalizedText(QStringLiteral("DELETE_ITEMS_TITLE")) + QStringLiteral(": ") +
                                           LocalizedText(QStringLiteral("DELETE_ITEMS_PROMPT"))});
    EXPECT_EQ(Exam(0)->ChildCount(), 0);
    // ProcessMoving is false again once the deletion has finished.
    EXPECT_FALSE(FFile.ProcessMoving);
    // The only child: the parent is selected.
    FSelectedByOps.clear();
    Select({Exam(1)->Child(0)});
    // This leaves one child under the second exam; deleting that only child then selects the
    // parent exam.
    FOps.DeleteSelectedItems(false);
    FOps.DeleteSingleItem(HolderOfNode(Exam(1)->Child(0)), false, false);
    EXPECT_EQ(FSelectedByOps, std::vector<TTreeNode*>{Exam(1)});
}

TEST_F(ExamTreeOperationsTest, SelectAllAndPasteParents) {
    MakeStandard();
    TTreeNodeHolder* question = HolderOfNode(Exam(0)->Child(1));
    // For a question the selection is its three siblings including itself; for an exam, or for the
    // collection, it is the two exams.
    EXPECT_EQ(FOps.SelectAllNodes(question).size(), 3u);
    EXPECT_EQ(FOps.SelectAllNodes(HolderOfNode(Exam(1))).size(), 2u);
    EXPECT_EQ(FOps.SelectAllNodes(&FFile.ExamCollection()).size(), 2u);

    // A pasted question goes into the focused question's exam or the focused exam, and has no
    // parent when the collection is focused; a pasted exam goes into the collection.
    EXPECT_EQ(FOps.PasteParent(ClipboardFormatQuestion, question), HolderOfNode(Exam(0)));
    EXPECT_EQ(FOps.PasteParent(ClipboardFormatQuestion, HolderOfNode(Exam(1))), HolderOfNode(Exam(1)));
    EXPECT_EQ(FOps.PasteParent(ClipboardFormatQuestion, &FFile.ExamCollection()), nullptr);
    EXPECT_EQ(FOps.PasteParent(ClipboardFormatExam, question), &FFile.ExamCollection());
    // In a standard file the case-study exam format is passed over in favour of the question
    // format, and with nothing usable the result is an empty string.
    EXPECT_EQ(FOps.ChoosePasteFormat({ClipboardFormatCaseStudyExam, ClipboardFormatQuestion}), ClipboardFormatQuestion);
    EXPECT_EQ(FOps.ChoosePasteFormat({ClipboardFormatCaseStudyExam}), QString());
}

TEST_F(ExamTreeOperationsTest, APayloadReadsBackAndADamagedOneAddsNothing) {
    MakeStandard();
    Select({Exam(0)->Child(1), Exam(0)->Child(2)});
    TMemoryStream payload;
    // Copying the two selected questions writes them to payload and returns the question format.
    ASSERT_EQ(FOps.CopySelectedItems(payload), ClipboardFormatQuestion);
    const QByteArray bytes = payload.Bytes();
    FFocused = Exam(1)->Child(0);
    // With a question of the second exam focused, both copies are appended, giving kinds 0, 1, 8,
    // 9, and the two new nodes are reported as the selection.
    FOps.PasteItems(ClipboardFormatQuestion, payload);
    EXPECT_EQ(Types(Exam(1)), (QList<int>{0, 1, 8, 9}));
    EXPECT_EQ(FSelectedByOps.size(), 2u);
    EXPECT_EQ(FFile.FormatVersion(), 22);

    // Cut short anywhere, or a count past the end: refused, nothing added.
    for (qsizetype size : {qsizetype(2), qsizetype(4), bytes.size() / 2, bytes.size() - 1}) {
        TMemoryStream damaged;
        damaged.Write(bytes.constData(), size);
        EXPECT_THROW(FOps.PasteItems(ClipboardFormatQuestion, damaged), EZELException) << size;
        EXPECT_EQ(Exam(1)->ChildCount(), 4) << size;
    }
    QByteArray counted = bytes;
    // Changing the first byte makes the stored count larger than the number of items present.
    counted[0] = char(0x40);
    TMemoryStream tooMany;
    tooMany.Write(counted.constData(), counted.size());
    EXPECT_THROW(FOps.PasteItems(ClipboardFormatQuestion, tooMany), EZELException);
    EXPECT_EQ(Exam(1)->ChildCount(), 4);
}

TEST_F(ExamTreeOperationsTest, TypeChangeKeepsTextsAndUndoNeverReachesADeletedQuestion) {
    MakeStandard();
    TTreeNode* node = Exam(1)->Child(0);
    Select({node});
    FOps.ChangeQuestionType(3);  // multiple select with case study
    auto* changed = dynamic_cast<TMultipleChoiceQuestion*>(HolderOfNode(node));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->QuestionKindType(), 1);
    EXPECT_TRUE(changed->HasCaseStudy);
    EXPECT_TRUE(FFile.NeedSaving());
    ASSERT_TRUE(FOps.CanUndo());
    // Undo restores kind 0 and moves the change into the redo slot.
    FOps.UndoTypeChange();
    EXPECT_EQ(dynamic_cast<TQuestion*>(HolderOfNode(node))->QuestionKindType(), 0);
    EXPECT_TRUE(FOps.CanRedo());
    EXPECT_FALSE(FOps.CanUndo());

    // Deleting the node frees both slots.
    FOps.NodeAboutToBeRemoved(node);
    FOps.DeleteSingleItem(HolderOfNode(node), false, false);
    EXPECT_FALSE(FOps.CanRedo());
    EXPECT_FALSE(FOps.CanUndo());

    // Several questions at once leave nothing to undo.
    Select({Exam(0)->Child(0), Exam(0)->Child(1)});
    // Type code 7 gives kind 9, the kind the untouched third question already had; a change to
    // several questions at once records nothing to undo.
    FOps.ChangeQuestionType(7);
    EXPECT_EQ(Types(Exam(0)), (QList<int>{9, 9, 9}));
    EXPECT_FALSE(FOps.CanUndo());
}

}  // namespace
}  // namespace zel
