/*
 * Tests the fill-in-the-blank editor frame. It covers what is saved for new and filled questions,
 * how answer rows are typed, trimmed, counted and loaded back, and how option rows write straight
 * to the question. It also covers rewriting a version 22 question in scrambled form, Tab order
 * from the last answer, damaged answer data and the preview tab. Fill writes a question's two text
 * blocks and its answer list with the question's own codec. Each test gets a fresh frame wired to
 * a grid, a prompter and callbacks that count content changes and record leaves. Show loads a
 * question and refills the grid.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/core/PropertyGrid.h"
#include "model/FillInTheBlankKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "services/TabSet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace zel;

namespace fill_in_the_blank_frame_test {

using zel::test::Block;

// A question with the answers given, blocks and strings in its own form.
void Fill(TFillInTheBlankQuestion& AQuestion, const QStringList& AAnswers) {
    // Both parts are encoded with the codec the question gives, so FormatVersion must be set
    // before Fill for an old form. CorrectAnswerCount is set to match the list.
    TFillInTheBlankData data;
    data.QuestionText = Block(QStringLiteral("Capital of France?"));
    data.Explanation = Block(QStringLiteral("It is Paris."));
    const QByteArray blocks = data.Encode(AQuestion.DataCodec());
    // Cleared first so the data holds only the bytes written next.
    AQuestion.QuestionData().Clear();
    AQuestion.QuestionData().WriteBuffer(blocks.constData(), blocks.size());
    TFillInTheBlankCorrectAnswer correct;
    correct.Answers = AAnswers;
    const QByteArray answers = correct.Encode(AQuestion.DataCodec());
    AQuestion.CorrectAnswerData().Clear();
    AQuestion.CorrectAnswerData().WriteBuffer(answers.constData(), answers.size());
    AQuestion.CorrectAnswerCount = static_cast<int>(AAnswers.size());
}

class FillInTheBlankFrameTest : public test::EditorsTest {
protected:
    // Changes counts content-changed calls. Leaves records the ANext flag of each frame leave, and
    // a forward Tab gives true.
    void SetUp() override {
        EditorsTest::SetUp();
        Page = std::make_unique<TFillInTheBlankFrame>();
        Page->StyleLink = &Style;
        Page->PropertyInspectorLink = &Grid;
        Page->PrompterLink = &Prompter;
        Page->OnContentChangedLink = [this](QObject*) { ++Changes; };
        Page->OnFrameLeaveLink = [this](QObject*, bool ANext) { Leaves.append(ANext); };
        Page->InitializeControls();
        Page->resize(600, 800);
    }
    // The grid is cleared before its rows are reloaded, so a test can call Show again on the same
    // question without stale rows.
    void Show(TFillInTheBlankQuestion& AQuestion) {
        Page->LoadObject(&AQuestion);
        Grid.Clear();
        Page->LoadInspectorProperties();
    }
    TFillInTheBlankRichViewEditWrapper& Wrapper() { return *Page->Wrapper(); }
    // Decodes the stored answers the way the model reads them.
    static QStringList Stored(const TFillInTheBlankQuestion& AQuestion) {
        return TFillInTheBlankCorrectAnswer::Decode(AQuestion).Answers;
    }

    TPropertyGrid Grid;
    std::unique_ptr<TFillInTheBlankFrame> Page;
    TFillInTheBlankQuestion Question;
    int Changes = 0;
    QList<bool> Leaves;
};

}  // namespace fill_in_the_blank_frame_test
using namespace fill_in_the_blank_frame_test;

TEST_F(FillInTheBlankFrameTest, ANewQuestionSavesOneEmptyAnswerAndBothBlocks) {
    Show(Question);
    EXPECT_EQ(Wrapper().CorrectAnswerTable()->CaptionLabel()->text(), QStringLiteral("Correct Answer(s)"));
    ASSERT_EQ(Wrapper().CorrectAnswerTable()->RowCount(), 2);
    EXPECT_EQ(Wrapper().AnswerCell(0)->PlainTextMark, -100);
    // A new question already needs saving, so SaveObject writes one empty answer and both text
    // blocks.
    EXPECT_TRUE(Wrapper().RequireSaving());
    Page->SaveObject(&Question);
    // One scrambled length of zero and no bytes.
    EXPECT_EQ(Question.CorrectAnswerData().Size(), 5);
    EXPECT_EQ(Stored(Question), QStringList{QString()});
    EXPECT_NO_THROW(Question.Check());
    EXPECT_TRUE(TFillInTheBlankData::Decode(Question).Written);
}

TEST_F(FillInTheBlankFrameTest, AnswersAreStoredTrimmedWithTheirScriptWhetherTypedOrNot) {
    Fill(Question, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    Show(Question);
    Page->show();
    QApplication::setActiveWindow(Page.get());
    Wrapper().AnswerCell(0)->Clear();
    Wrapper().AnswerCell(0)->InsertText(QStringLiteral("  Paris  "));
    Wrapper().AnswerCell(1)->Clear();
    Wrapper().AnswerCell(1)->InsertText(QStringLiteral("Париж"));
    // The third is typed into the cell that has the caret when saving.
    Wrapper().AnswerCell(2)->setFocus();
    Wrapper().AnswerCell(2)->selectAll();
    // Each letter, including the combining accent, arrives as key text through the editor's own
    // key handling. The leading space is trimmed on save.
    for (QChar letter : QStringLiteral(" Пари\u0301ж"))
        QTest::sendKeyEvent(QTest::Click, Wrapper().AnswerCell(2), Qt::Key_A, QString(letter), Qt::NoModifier);
    ASSERT_TRUE(Wrapper().AnswerCell(2)->hasFocus());
    Page->SaveObject(&Question);
    EXPECT_EQ(Stored(Question),
              (QStringList{QStringLiteral("Paris"), QStringLiteral("Париж"), QStringLiteral("Пари\u0301ж")}));

    // Loaded again, the stored answers come back into their rows.
    Show(Question);
    EXPECT_EQ(Wrapper().Answers(), Stored(Question));
    // Answers loaded unchanged from storage do not need saving.
    EXPECT_FALSE(Wrapper().RequireSaving());
}

TEST_F(FillInTheBlankFrameTest, FewerAnswersAreAskedForAndNoKeepsThem) {
    Fill(Question, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Show(Question);
    Answers = {IDNO};
    // Lowering the count from 3 asks first. No refuses the entry and keeps three rows.
    EXPECT_FALSE(Grid.EnterText(Page->RightAnswerCountRow(), QStringLiteral("1")));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Do you want to remove the answers?")});
    EXPECT_EQ(Wrapper().CorrectAnswerCount(), 3);

    Boxes.clear();
    // 11 is outside 1 to 10, so it is refused with the range box.
    EXPECT_FALSE(Grid.EnterText(Page->RightAnswerCountRow(), QStringLiteral("11")));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Please enter an integer value from 1 to 10.")});

    Boxes.clear();
    Answers = {IDYES};
    EXPECT_TRUE(Grid.EnterText(Page->RightAnswerCountRow(), QStringLiteral("1")));
    EXPECT_EQ(Wrapper().CorrectAnswerCount(), 1);
    // Rows added back are empty: the removed texts are gone.
    EXPECT_TRUE(Grid.EnterText(Page->RightAnswerCountRow(), QStringLiteral("2")));
    // Boxes still holds only the box asked when lowering to 1, so raising the count asks nothing.
    EXPECT_EQ(Boxes.size(), 1);
    Page->SaveObject(&Question);
    EXPECT_EQ(Question.CorrectAnswerCount, 2);
    // Row 1 was added back empty and is stored as an empty string.
    EXPECT_EQ(Stored(Question), (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_NO_THROW(Question.Check());
}

TEST_F(FillInTheBlankFrameTest, OptionRowsGoToTheQuestionAtOnce) {
    Fill(Question, {QStringLiteral("a")});
    Show(Question);
    // Each choice is written to the question at once and counts as one content change, but leaves
    // the wrapper unchanged. Choice 1 turns case sensitivity on; choice 0 turns the other two off.
    EXPECT_TRUE(Grid.EnterChoice(Page->CaseSensitiveRow(), 1));
    EXPECT_TRUE(Grid.EnterChoice(Page->IgnoreMultipleSpacesRow(), 0));
    EXPECT_TRUE(Grid.EnterChoice(Page->TrimUserResponseRow(), 0));
    EXPECT_TRUE(Question.CaseSensitive);
    EXPECT_FALSE(Question.IgnoreMultipleSpaces);
    EXPECT_FALSE(Question.TrimUserResponse);
    EXPECT_EQ(Changes, 3);
    EXPECT_FALSE(Wrapper().RequireSaving());
}

TEST_F(FillInTheBlankFrameTest, AVersion22QuestionLoadsPlainAndSavesScrambled) {
    Question.FormatVersion = 22;
    Fill(Question, {QStringLiteral("Paris"), QStringLiteral("Lutèce")});
    Show(Question);
    EXPECT_EQ(Wrapper().Answers(), (QStringList{QStringLiteral("Paris"), QStringLiteral("Lutèce")}));
    EXPECT_TRUE(Wrapper().QuestionTextTable()->Cell(1)->toPlainText().contains(QStringLiteral("France")));
    // Typing a space marks the wrapper changed, so SaveObject writes the question back.
    Wrapper().ExplanationTextTable()->Cell(1)->InsertText(QStringLiteral(" "));
    Page->SaveObject(&Question);
    // After saving, the question is in scrambled form, and its answers read back as successive
    // scrambled strings.
    EXPECT_TRUE(Question.IsScrambledForm());
    TMemoryStream answers(Question.CorrectAnswerData().Bytes());
    EXPECT_EQ(ReadScrambledString(answers), QStringLiteral("Paris"));
    EXPECT_EQ(ReadScrambledString(answers), QStringLiteral("Lutèce"));
    EXPECT_NO_THROW(Question.Check());
}

TEST_F(FillInTheBlankFrameTest, TabLeavesTheLastAnswerForTheExplanation) {
    Fill(Question, {QStringLiteral("a"), QStringLiteral("b")});
    Show(Question);
    Page->show();
    QApplication::setActiveWindow(Page.get());
    Wrapper().AnswerCell(1)->setFocus();
    // Tab from the last answer moves to the explanation, and Shift+Tab moves back. A Tab sent to
    // the explanation cell leaves the frame forward, recorded once as true.
    QTest::keyClick(Wrapper().AnswerCell(1), Qt::Key_Tab);
    EXPECT_TRUE(Wrapper().ExplanationTextTable()->Cell(1)->hasFocus());
    QTest::keyClick(Wrapper().ExplanationTextTable()->Cell(1), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Wrapper().AnswerCell(1)->hasFocus());
    QTest::keyClick(Wrapper().ExplanationTextTable()->Cell(1), Qt::Key_Tab);
    EXPECT_EQ(Leaves, QList<bool>{true});
}

TEST_F(FillInTheBlankFrameTest, DamagedAnswersWarnAndStayAsTheyWere) {
    Fill(Question, {QStringLiteral("a"), QStringLiteral("b")});
    Question.CorrectAnswerCount = 4;  // two strings short
    const QByteArray before = Question.CorrectAnswerData().Bytes();
    // Loading warns once with the invalid format box and shows four empty rows. Saving then leaves
    // the answer bytes exactly as before.
    Show(Question);
    EXPECT_EQ(Boxes, QStringList{LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"))});
    EXPECT_EQ(Wrapper().Answers(), QStringList(4, QString()));
    Page->SaveObject(&Question);
    EXPECT_EQ(Question.CorrectAnswerData().Bytes(), before);
}

TEST_F(FillInTheBlankFrameTest, ThePreviewShowsTheEditedQuestion) {
    Fill(Question, {QStringLiteral("Paris")});
    Show(Question);
    // The caret is at the start of the loaded "Paris", so the answer becomes "Lyon Paris".
    Wrapper().AnswerCell(0)->InsertText(QStringLiteral("Lyon "));
    // Switching to tab 1 shows the preview, which loads the edited question before any save.
    Page->TabSet()->SetTabIndex(1);
    EXPECT_TRUE(Page->PreviewIsActive());
    ASSERT_TRUE(Page->PreviewFrame()->QuestionIsLoaded());
    EXPECT_EQ(Page->PreviewFrame()->CorrectAnswers(), QStringList{QStringLiteral("Lyon Paris")});
    EXPECT_NE(Page->PreviewFrame()->UserResponseEdit(), nullptr);
}
