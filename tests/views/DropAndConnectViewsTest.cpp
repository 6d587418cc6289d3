/*
 * Tests two view frames: the drop-and-connect view and the create-a-tree view, here used as a
 * build-list question. Helpers build version 41 questions of both kinds with two text blocks,
 * their data and a correct answer. The fixtures set the main style on their frame, size it to 800
 * by 600 and wait until it is shown, so the mouse can reach it. The tests follow the review
 * string, the review signal and the score as answers are made. They then swap the answer view with
 * the working area, carry the saved state into fresh frames, load damaged state or data, and
 * reset.
 */
#include "support/views/ViewsTestSupport.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/FlatPanels.h"
#include "services/TreeViewEx.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectViewFrameUnit.h"

#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <memory>

using namespace zel;
using namespace zel::test;

namespace drop_and_connect_views_test {

// A document's pictures, cells included.
int PictureCount(const TRichDocument& ADocument) {
    // Counts the pictures in a document, going into each table cell through a recursive call.
    int count = 0;
    for (const TRichItem& item : ADocument.Items) {
        if (item.Kind == rikPicture)
            ++count;
        if (item.Kind == rikTable)
            for (int r = 0; r < item.Table()->RowCount(); ++r)
                for (int c = 0; c < item.Table()->ColCount(); ++c)
                    count += PictureCount(item.Table()->Cell(r, c).Document);
    }
    return count;
}

template <class TQuestionClass>
void AddTexts(TQuestionClass& AQuestion) {
    // The text stream is cleared first, so that only the two blocks are left in it.
    AQuestion.QuestionTextStream().Clear();
    AppendBlocks(AQuestion, AQuestion.QuestionTextStream(), {TextBlock("Connect them."), TextBlock("Because.")});
}

std::unique_ptr<TDropAndConnectQuestion> MakeConnectQuestion(bool AWithAnswer) {
    auto question = std::make_unique<TDropAndConnectQuestion>();
    question->FormatVersion = 41;
    question->AssignQuestionType(7);
    question->ComplexityLevel = 4;
    question->BoxWidth = 100;
    question->BoxHeight = 40;
    AddTexts(*question);
    TMemoryStream& data = question->QuestionData();
    data.Clear();
    // One directed connector, "calls", and three boxes, A to C.
    WriteStreamInteger(1, data);
    question->WriteDataString(QStringLiteral("calls"), data);
    WriteStreamByte(ctDirectional, data);
    WriteStreamInteger(3, data);
    for (const char* box : {"A", "B", "C"})
        question->WriteDataString(QString::fromLatin1(box), data);
    // The correct answer is A calls B. The layout lists the three boxes' grid cells and then that
    // relationship's label at (200, 30).
    if (AWithAnswer) {
        WriteStreamInteger(1, question->CorrectAnswerData());
        AppendRelationship({0, 1, 0, true}, question->CorrectAnswerData());
        for (int v : {5, 5, 5, 50, 5, 95, 200, 30})
            WriteStreamInteger(v, question->AnswerStateDataStream());
    }
    return question;
}

class ConnectView : public ::testing::Test {
protected:
    ConnectView() {
        Frame.SetStyle(&Style);
        Frame.resize(800, 600);
        Frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }
    void Connect(int ABox1, int ABox2) {
        TDropAndConnectEngine* engine = Frame.Engine();
        QTest::mouseClick(engine->GetBox(ABox1), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(engine->GetBox(ABox2), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
        // Connector 0 is the question's only connector.
        engine->ConnectorSelected(0);
    }
    TEnglishPackTexts Texts;
    TRVStyle Style = MakeStyleMain();
    TDropAndConnectViewFrame Frame;
};

}  // namespace drop_and_connect_views_test
using namespace drop_and_connect_views_test;

TEST_F(ConnectView, AnswerReviewScoreAndTheAnswerSwap) {
    auto question = MakeConnectQuestion(true);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    TDropAndConnectEngine* engine = Frame.Engine();
    ASSERT_EQ(engine->BoxCount(), 3);
    EXPECT_EQ(Frame.ReviewString(), QString()) << "nothing drawn yet";
    // Before it is set, the splitter height equals the scroll control's height.
    EXPECT_EQ(Frame.SplitterHeight(), Frame.GetScrollControl()->height());
    Frame.SetSplitterHeight(120);
    EXPECT_EQ(Frame.SplitterHeight(), 120);
    QSignalSpy answers(&Frame, &TViewFrame::OnUpdateReviewListAnswer);

    Connect(0, 1);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("Drop and Connect"));
    ASSERT_GE(answers.count(), 1);
    EXPECT_EQ(answers.last()[0].toString(), QStringLiteral("Drop and Connect"));
    // The drawn A-to-B relationship matches the correct answer in full, so it earns all 4 points.
    EXPECT_EQ(Frame.UserScore(), 4);

    // The answer takes the drag area's place; the picture is in it.
    EXPECT_FALSE(Frame.ExplanationView()->isVisible());
    // Showing the answer hides the drag area and shows the explanation with one answer picture;
    // hiding it again keeps the candidate's relationship.
    Frame.SetAnswerIsVisible(true);
    EXPECT_TRUE(Frame.ExplanationView()->isVisible());
    EXPECT_FALSE(Frame.DragArea()->isVisible());
    EXPECT_EQ(PictureCount(Frame.GetExplanationRichView()->Document()), 1);
    Frame.SetAnswerIsVisible(false);
    EXPECT_TRUE(Frame.DragArea()->isVisible());
    EXPECT_EQ(engine->RelationshipCount(), 1) << "the candidate's answer stays";

    // Reverse from the menu, delete with the Delete key.
    engine->SetSelectedRelationship(engine->GetRelationship(0));
    Frame.mnuRelationshipReverse()->trigger();
    EXPECT_FALSE(engine->GetRelationship(0)->Direct());
    // The reversed relationship runs the wrong way and scores 0.
    EXPECT_EQ(Frame.UserScore(), 0);
    Frame.DragArea()->setFocus();
    // The Delete key needs focus on the drag area. Afterwards the review string and the last
    // signal both turn empty.
    QTest::keyClick(Frame.DragArea(), Qt::Key_Delete);
    EXPECT_EQ(engine->RelationshipCount(), 0);
    EXPECT_EQ(Frame.ReviewString(), QString());
    EXPECT_EQ(answers.last()[0].toString(), QString());
}

TEST_F(ConnectView, StateTravelsToAFreshViewAndResetClearsIt) {
    auto question = MakeConnectQuestion(true);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    Connect(2, 1);
    Frame.Engine()->GetBox(0)->move(300, 200);
    TMemoryStream state;
    Frame.SaveState(&state);

    TDropAndConnectViewFrame fresh;
    fresh.SetStyle(&Style);
    TMemoryStream saved(state.Bytes());
    // The state is passed to LoadObject. Saving from the fresh frame gives back the same bytes.
    fresh.LoadObject(question.get(), QString(), &saved, false, false);
    TMemoryStream again;
    fresh.SaveState(&again);
    EXPECT_EQ(again.Bytes(), state.Bytes());
    EXPECT_EQ(fresh.ReviewString(), QStringLiteral("Drop and Connect"));

    // With two bytes cut off, loading the state neither throws nor draws anything.
    TMemoryStream damaged(state.Bytes().left(state.Size() - 2));
    TDropAndConnectViewFrame other;
    other.SetStyle(&Style);
    other.LoadObject(question.get(), QString(), &damaged, false, false);
    EXPECT_EQ(other.Engine()->RelationshipCount(), 0) << "a damaged state is no answer";

    Frame.Reset();
    EXPECT_EQ(Frame.ReviewString(), QString());
    // Reset empties the review and puts box 0 back on its cell.
    EXPECT_EQ(Frame.Engine()->GetBox(0)->pos(), QPoint(5, 5));
}

TEST_F(ConnectView, NoCorrectAnswerShowsTheAnswerTextWithoutPicture) {
    auto question = MakeConnectQuestion(false);
    // Loaded with both flags set, the explanation is visible at once. Without a correct answer it
    // holds the "Answer:" text but no picture, and any answer earns the full 4 points.
    Frame.LoadObject(question.get(), QString(), nullptr, true, true);
    EXPECT_TRUE(Frame.ExplanationView()->isVisible());
    EXPECT_EQ(PictureCount(Frame.GetExplanationRichView()->Document()), 0);
    EXPECT_TRUE(DocumentText(Frame.GetExplanationRichView()->Document()).contains(QStringLiteral("Answer:")));
    EXPECT_EQ(Frame.UserScore(), 4);

    auto damaged = MakeConnectQuestion(false);
    // Question data cut to 10 bytes makes LoadObject throw.
    damaged->QuestionData().SetBytes(damaged->QuestionData().Bytes().left(10));
    EXPECT_THROW(Frame.LoadObject(damaged.get(), QString(), nullptr, false, false), EZELIncorrectFileFormat);
}

namespace drop_and_connect_views_test {

std::unique_ptr<TTreeQuestion> MakeListQuestion(bool AReorderOnly) {
    auto question = std::make_unique<TTreeQuestion>();
    question->FormatVersion = 41;
    question->AssignQuestionType(5);
    question->SetReorderOnly(AReorderOnly);
    question->ComplexityLevel = 3;
    question->SourceTitle = QStringLiteral("Given");
    question->TargetTitle = QStringLiteral("Ordered");
    AddTexts(*question);
    TMemoryStream& data = question->QuestionData();
    data.Clear();
    // Three items, with a correct answer made of the count 3 and the order 0, 1, 2.
    WriteStreamInteger(3, data);
    for (const char* item : {"one", "two", "three"})
        question->WriteDataString(QString::fromLatin1(item), data);
    question->CorrectAnswerData().Clear();
    for (int v : {3, 0, 1, 2})
        WriteStreamInteger(v, question->CorrectAnswerData());
    return question;
}

class TreeView : public ::testing::Test {
protected:
    TreeView() {
        Frame.SetStyle(&Style);
        Frame.resize(800, 600);
        Frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }
    TEnglishPackTexts Texts;
    TRVStyle Style = MakeStyleMain();
    TCreateATreeViewFrame Frame;
};

}  // namespace drop_and_connect_views_test
using namespace drop_and_connect_views_test;

TEST_F(TreeView, ReviewFollowsActivityAndTheAnswerSwaps) {
    auto question = MakeListQuestion(false);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    TCreateATreeAnswerFrame* tree = Frame.TreeFrame();
    EXPECT_EQ(Frame.ReviewString(), QString());
    QSignalSpy answers(&Frame, &TViewFrame::OnUpdateReviewListAnswer);
    // Three clicks on the move button bring all three items into the target tree in order, which
    // scores the full 3.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(tree->MoveButton(), Qt::LeftButton);
    ASSERT_EQ(tree->TargetTree()->RootNodeCount(), 3);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("Build List and Reorder"));
    EXPECT_EQ(answers.last()[0].toString(), QStringLiteral("Build List and Reorder"));
    EXPECT_EQ(Frame.UserScore(), 3);

    // The explanation takes the tree's place, titles the answer "Ordered:" and holds one picture;
    // hiding it leaves the built list untouched.
    Frame.SetAnswerIsVisible(true);
    EXPECT_TRUE(Frame.ExplanationView()->isVisible());
    EXPECT_FALSE(tree->isVisible());
    const QString text = DocumentText(Frame.GetExplanationRichView()->Document());
    EXPECT_TRUE(text.contains(QStringLiteral("Ordered:"))) << text.toStdString();
    EXPECT_EQ(PictureCount(Frame.GetExplanationRichView()->Document()), 1);
    Frame.SetAnswerIsVisible(false);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->TargetTree()->RootNodeCount(), 3);

    TMemoryStream state;
    Frame.SaveState(&state);
    TCreateATreeViewFrame fresh;
    fresh.SetStyle(&Style);
    TMemoryStream saved(state.Bytes());
    fresh.LoadObject(question.get(), QString(), &saved, false, false);
    EXPECT_EQ(fresh.TreeFrame()->TargetTree()->RootNodeCount(), 3);
    EXPECT_EQ(fresh.ReviewString(), QStringLiteral("Build List and Reorder"));

    // Another question of the kind starts untouched.
    auto other = MakeListQuestion(true);
    // Loading another question empties the review. For a reorder-only question the answer text
    // takes the source title "Given:".
    Frame.LoadObject(other.get(), QString(), nullptr, true, true);
    EXPECT_EQ(Frame.ReviewString(), QString());
    EXPECT_TRUE(DocumentText(Frame.GetExplanationRichView()->Document()).contains(QStringLiteral("Given:")))
        << "reorder-only pictures take the source title";
    Frame.Reset();
    EXPECT_FALSE(Frame.TreeFrame()->WasActivity());
}
