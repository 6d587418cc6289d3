/*
 * Tests for the multiple-choice question page: each test builds a question with Fill, loads it
 * into the frame with Show, then drives it through property grid rows, mouse clicks or keys, and
 * saves and decodes the question to check what was written. Fill must come before Show, since Show
 * reads the question's stored blocks and correct letters. Message boxes are recorded in Boxes and
 * answered from the scripted Answers list set up by the fixture's base. Changes counts
 * content-change callbacks and Leaves records each frame leave, so both grow over a whole test.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "services/TabSet.h"
#include "views/DesignerViewFrames.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace zel;

namespace multiple_choice_frame_test {

using zel::test::Block;

// An empty block yields an empty string without loading; otherwise the bytes are loaded as a rich
// document and its plain text is trimmed, so a stored "choice C" compares equal to "choice C".
QString BlockText(const QByteArray& ABlock) {
    if (ABlock.isEmpty())
        return {};
    TRichDocument document;
    TMemoryStream stream(ABlock);
    document.LoadFromStream(stream);
    return document.PlainText().trimmed();
}

// A question of AType with the choices "choice A", "choice B", ... and the
// correct letters given, its blocks in the question's own data form.
void Fill(TMultipleChoiceQuestion& AQuestion, quint8 AType, int ACount, const QString& ACorrect,
          bool ACaseStudy = false) {
    // The type is assigned first, then the count and case-study flag; the blocks follow in the
    // order question text, optional case study, ACount choices, explanation, and the correct
    // letters are set last.
    AQuestion.AssignQuestionType(AType);
    AQuestion.ChoiceCount = ACount;
    AQuestion.HasCaseStudy = ACaseStudy;
    TMultipleChoiceData data;
    data.QuestionText = Block(QStringLiteral("Which?"));
    data.HasCaseStudy = ACaseStudy;
    if (ACaseStudy)
        data.CaseStudy = Block(QStringLiteral("The case"));
    // Choice letters count up from A: with ACount 4 the texts are "choice A" to "choice D", since
    // u'A' + 2 gives 'C'.
    for (int i = 0; i < ACount; ++i)
        data.Choices.push_back(Block(QStringLiteral("choice %1").arg(QChar(u'A' + i))));
    data.Explanation = Block(QStringLiteral("Because"));
    const QByteArray bytes = data.Encode(AQuestion.DataCodec());
    // The old data is cleared before the new bytes are written, so a refilled question keeps no
    // bytes of its former blocks.
    AQuestion.QuestionData().Clear();
    AQuestion.QuestionData().WriteBuffer(bytes.constData(), bytes.size());
    AQuestion.SetCorrectAnswerString(ACorrect);
}

class MultipleChoiceFrameTest : public test::EditorsTest {
protected:
    void SetUp() override {
        EditorsTest::SetUp();
        // The style, grid, prompter and callback links are all set before InitializeControls, and
        // the page is sized large enough to hold every table.
        Page = std::make_unique<TMultipleChoiceFrame>();
        Page->StyleLink = &Style;
        Page->PropertyInspectorLink = &Grid;
        Page->PrompterLink = &Prompter;
        Page->OnContentChangedLink = [this](QObject*) { ++Changes; };
        // ANext is recorded per leave; leaving backwards by Shift+Tab from the first cell is
        // recorded as false.
        Page->OnFrameLeaveLink = [this](QObject*, bool ANext) { Leaves.append(ANext); };
        Page->InitializeControls();
        Page->resize(700, 900);
    }
    void Show(TMultipleChoiceQuestion& AQuestion) {
        // The object is loaded before the grid is cleared and refilled, so the inspector rows
        // belong to this question only.
        Page->LoadObject(&AQuestion);
        Grid.Clear();
        Page->LoadInspectorProperties();
    }
    TMultipleChoiceRichViewEditWrapper& Wrapper() { return *Page->Wrapper(); }
    // Concatenates the letters of the checked rows in order: B and D checked give "BD", none
    // checked give an empty string.
    QString Checked() {
        QString letters;
        for (int i = 0; i < Wrapper().ChoiceCount(); ++i)
            if (Wrapper().ChoiceControl(i)->isChecked())
                letters += QChar(u'A' + i);
        return letters;
    }

    TPropertyGrid Grid;
    std::unique_ptr<TMultipleChoiceFrame> Page;
    TMultipleChoiceQuestion Question;
    int Changes = 0;
    QList<bool> Leaves;
};

}  // namespace multiple_choice_frame_test
using namespace multiple_choice_frame_test;

TEST_F(MultipleChoiceFrameTest, ShowsTheTablesAndTheCorrectLetters) {
    Fill(Question, qtMultipleChoice, 4, QStringLiteral("BD"), true);
    Show(Question);
    // With a case study, the case study table exists and its text sits in cell 1 of that table.
    ASSERT_NE(Wrapper().CaseStudyTextTable(), nullptr);
    EXPECT_EQ(Wrapper().ChoiceListTable()->CaptionLabel()->text(),
              QStringLiteral("Available Choices (select all choices that are correct)"));
    EXPECT_EQ(Wrapper().CaseStudyTextTable()->Cell(1)->toPlainText().trimmed(), QStringLiteral("The case"));
    EXPECT_EQ(Wrapper().ChoiceCell(2)->toPlainText().trimmed(), QStringLiteral("choice C"));
    EXPECT_EQ(Wrapper().ChoiceLetterLabel(3)->text(), QStringLiteral("D."));
    // Links pasted into a choice are dropped, in the first rows as in added ones.
    EXPECT_EQ(Wrapper().ChoiceCell(0)->ChoiceCellMark, 1);
    EXPECT_EQ(Wrapper().QuestionTextTable()->Cell(1)->ChoiceCellMark, 0);

    EXPECT_NE(qobject_cast<QCheckBox*>(Wrapper().ChoiceControl(0)), nullptr);
    EXPECT_EQ(Checked(), QStringLiteral("BD"));
    EXPECT_NE(Page->CaseStudyTitleRow(), nullptr);
    // A page just loaded from stored blocks needs no saving.
    EXPECT_FALSE(Wrapper().RequireSaving());

    // Without a case study there is neither its table nor its row.
    TMultipleChoiceQuestion plain;
    Fill(plain, qtSingleChoice, 3, QStringLiteral("C"));
    Show(plain);
    EXPECT_EQ(Wrapper().CaseStudyTextTable(), nullptr);
    EXPECT_EQ(Page->CaseStudyTitleRow(), nullptr);
    EXPECT_NE(qobject_cast<QRadioButton*>(Wrapper().ChoiceControl(0)), nullptr);
    EXPECT_EQ(Checked(), QStringLiteral("C"));
    // Growing from 3 to 5 adds rows D and E; row index 4 is an added row and must carry the same
    // mark.
    Wrapper().SetChoiceCount(5);
    EXPECT_EQ(Wrapper().ChoiceCell(4)->ChoiceCellMark, 1);
}

TEST_F(MultipleChoiceFrameTest, CuttingBDOfFourToThreeKeepsBAndWritesFiveBlocks) {
    Fill(Question, qtMultipleChoice, 4, QStringLiteral("BD"), true);
    Show(Question);
    // The one scripted answer agrees to the removal box that shrinking from four to three choices
    // raises.
    Answers = {IDYES};
    ASSERT_TRUE(Grid.EnterText(Page->ChoiceCountRow(), QStringLiteral("3")));
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Do you want to remove the choice D?")});
    // The last-letter row follows the new count: three choices end at C.
    EXPECT_EQ(Page->LastLetterRow()->Value, QStringLiteral("C"));
    Page->SaveObject(&Question);

    // Of the correct letters BD only B survives, since D was removed with its choice.
    EXPECT_EQ(Question.CorrectAnswerData().Bytes(), QByteArray("B"));
    EXPECT_EQ(Question.ChoiceCount, 3);
    const TMultipleChoiceData data = TMultipleChoiceData::Decode(Question);  // question, case, 3 choices, explanation
    ASSERT_EQ(data.Choices.size(), 3u);
    EXPECT_EQ(BlockText(data.CaseStudy), QStringLiteral("The case"));
    EXPECT_EQ(BlockText(data.Choices[2]), QStringLiteral("choice C"));
    EXPECT_EQ(BlockText(data.Explanation), QStringLiteral("Because"));
    EXPECT_NO_THROW(Question.Check());
    EXPECT_GT(Changes, 0);
}

TEST_F(MultipleChoiceFrameTest, RemovalQuestionsNameTheLettersAndNoKeepsTheChoices) {
    struct Case {
        int Count;
        bool ByLetter;
        QString Entered;
        int Answer;
        QString Box;
        int CountAfter;
    };
    // Each row gives the starting count, whether text goes into the last-letter row instead of the
    // count row, the text, the box answer, the expected box and the count afterwards. For example
    // 6 with "3" answered No keeps all six; "c" on five removes D and E; "e" on three grows to
    // five without a box; "27" is out of range and keeps three; "ab" and "1" in the letter row
    // change nothing and show no box.
    const Case cases[] = {
        {4, false, QStringLiteral("3"), IDYES, QStringLiteral("Do you want to remove the choice D?"), 3},
        {6, false, QStringLiteral("3"), IDNO, QStringLiteral("Do you want to remove the choices D - F?"), 6},
        {6, false, QStringLiteral("3"), IDYES, QStringLiteral("Do you want to remove the choices D - F?"), 3},
        {5, true, QStringLiteral("c"), IDYES, QStringLiteral("Do you want to remove the choices D - E?"), 3},
        {3, true, QStringLiteral("e"), IDYES, QString(), 5},
        {3, false, QStringLiteral("27"), IDYES, QStringLiteral("Please enter an integer value from 1 to 26."), 3},
        {3, true, QStringLiteral("ab"), IDYES, QString(), 3},
        {3, true, QStringLiteral("1"), IDYES, QString(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entered.toStdString() + " on " + std::to_string(c.Count));
        TMultipleChoiceQuestion question;
        Fill(question, qtMultipleChoice, c.Count, QStringLiteral("A"));
        Show(question);
        // The fixture lives through the whole loop, so the boxes of the previous round are cleared
        // first.
        Boxes.clear();
        Answers = {c.Answer};
        Grid.EnterText(c.ByLetter ? Page->LastLetterRow() : Page->ChoiceCountRow(), c.Entered);
        EXPECT_EQ(Boxes, c.Box.isEmpty() ? QStringList() : QStringList{c.Box});
        EXPECT_EQ(Wrapper().ChoiceCount(), c.CountAfter);
        EXPECT_EQ(Page->ChoiceCountRow()->Value.toInt(), c.CountAfter);
        // The last letter is 'A' + count - 1: a count of 3 gives C, a count of 5 gives E.
        EXPECT_EQ(Page->LastLetterRow()->Value, QString(QChar(u'A' + c.CountAfter - 1)));
        Page->SaveObject(&question);
        EXPECT_EQ(question.ChoiceCount, c.CountAfter);
        EXPECT_NO_THROW(question.Check());
    }
}

TEST_F(MultipleChoiceFrameTest, MultipleToSingleWithACKeepsA) {
    Fill(Question, qtMultipleChoice, 4, QStringLiteral("AC"));
    Show(Question);
    // Choice 0 of the answer-type row selects single answer; the checkboxes turn into radio
    // buttons and only the first correct letter, A of AC, stays checked.
    ASSERT_TRUE(Grid.EnterChoice(Page->AnswerTypeRow(), 0));
    EXPECT_NE(qobject_cast<QRadioButton*>(Wrapper().ChoiceControl(2)), nullptr);
    EXPECT_EQ(Checked(), QStringLiteral("A"));
    // Check Number of Selected is for several answers only.
    EXPECT_FALSE(Grid.EnterChoice(Page->LimitRightChoiceCountRow(), 1));
    EXPECT_FALSE(Question.LimitRightChoiceCount);
    Page->SaveObject(&Question);
    EXPECT_EQ(Question.QuestionKindType(), qtSingleChoice);
    EXPECT_EQ(Question.CorrectAnswerString(), QStringLiteral("A"));
}

TEST_F(MultipleChoiceFrameTest, ClicksOnControlsAndLettersMarkTheAnswer) {
    Fill(Question, qtSingleChoice, 3, QString());
    Show(Question);
    Page->show();
    // A click on a row's letter checks that row just as a click on its control does, and marks the
    // page as needing saving.
    QTest::mouseClick(Wrapper().ChoiceLetterLabel(1), Qt::LeftButton);
    EXPECT_EQ(Checked(), QStringLiteral("B"));
    EXPECT_TRUE(Wrapper().RequireSaving());
    QTest::mouseClick(Wrapper().ChoiceControl(2), Qt::LeftButton);
    EXPECT_EQ(Checked(), QStringLiteral("C"));
    // A second click on the letter of the checked row clears it.
    QTest::mouseClick(Wrapper().ChoiceLetterLabel(2), Qt::LeftButton);
    EXPECT_EQ(Checked(), QString());
    Page->SaveObject(&Question);
    // After the clear, the saved correct-answer data holds no bytes at all.
    EXPECT_EQ(Question.CorrectAnswerData().Size(), 0);
}

TEST_F(MultipleChoiceFrameTest, TabWalksFromTheLastChoiceToTheExplanationAndOutOfThePage) {
    Fill(Question, qtMultipleChoice, 3, QString(), true);
    Show(Question);
    Page->show();
    // The window is made active so focus moves between cells as keys are pressed.
    QApplication::setActiveWindow(Page.get());
    Wrapper().ChoiceCell(2)->setFocus();
    QTest::keyClick(Wrapper().ChoiceCell(2), Qt::Key_Tab);
    EXPECT_TRUE(Wrapper().ExplanationTextTable()->Cell(1)->hasFocus());
    QTest::keyClick(Wrapper().ExplanationTextTable()->Cell(1), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Wrapper().ChoiceCell(2)->hasFocus());
    // Tab from the case study cell goes to the first choice, not to the question text.
    QTest::keyClick(Wrapper().CaseStudyTextTable()->Cell(1), Qt::Key_Tab);
    EXPECT_TRUE(Wrapper().ChoiceCell(0)->hasFocus());
    // Shift+Tab from the question text, the first cell, leaves the page backwards, so exactly one
    // leave with false is recorded.
    QTest::keyClick(Wrapper().QuestionTextTable()->Cell(1), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Leaves, QList<bool>{false});
}

TEST_F(MultipleChoiceFrameTest, DamagedBlocksShowAnEmptyPageAndStayAsTheyWere) {
    Fill(Question, qtMultipleChoice, 4, QStringLiteral("AZ"));
    // Four choice blocks are encoded but six are claimed, so decoding runs out of blocks.
    Question.ChoiceCount = 6;  // two blocks short
    const QByteArray before = Question.QuestionData().Bytes();
    Show(Question);
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes.value(0), LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    for (int i = 0; i < Wrapper().ChoiceCount(); ++i)
        EXPECT_TRUE(Wrapper().ChoiceCell(i)->toPlainText().trimmed().isEmpty());
    // Z is beyond the four shown rows, so only A is checked.
    EXPECT_EQ(Checked(), QStringLiteral("A"));  // Z names no choice
    Page->SaveObject(&Question);
    // Saving a page shown from damaged blocks writes the stored bytes back unchanged.
    EXPECT_EQ(Question.QuestionData().Bytes(), before);
}

TEST_F(MultipleChoiceFrameTest, ANewQuestionIsWrittenWholeAndThePreviewShowsIt) {
    TMultipleChoiceQuestion question;
    question.AssignQuestionType(qtSingleChoice);
    Show(question);
    // A question with no stored data has nothing to keep, so it needs saving from the start.
    EXPECT_TRUE(Wrapper().RequireSaving());
    Wrapper().ChoiceCell(1)->InsertText(QStringLiteral("Paris"));
    Wrapper().ChoiceControl(1)->click();
    // Switching to the preview tab saves the page first, which is why RequireSaving turns false
    // and the decoded data holds the four default choices with "Paris" as B.
    Page->TabSet()->SetTabIndex(1);
    EXPECT_TRUE(Page->PreviewIsActive());
    EXPECT_FALSE(Wrapper().RequireSaving());
    const TMultipleChoiceData data = TMultipleChoiceData::Decode(question);
    ASSERT_EQ(data.Choices.size(), 4u);
    EXPECT_EQ(BlockText(data.Choices[1]), QStringLiteral("Paris"));
    EXPECT_EQ(question.CorrectAnswerString(), QStringLiteral("B"));
    EXPECT_TRUE(Page->PreviewFrame()->QuestionIsLoaded());
    EXPECT_EQ(Page->PreviewFrame()->ChoiceCount(), 4);
    EXPECT_TRUE(Page->PreviewFrame()->isVisibleTo(Page.get()));
}

TEST_F(MultipleChoiceFrameTest, APlainVersion22QuestionIsSavedScrambledUnderAScrambledVersion) {
    // The format version is set before Fill, so the blocks are first written in that version's
    // plain form.
    Question.FormatVersion = 22;
    Fill(Question, qtMultipleChoice, 2, QStringLiteral("A"));
    Show(Question);
    EXPECT_EQ(Wrapper().ChoiceCell(1)->toPlainText().trimmed(), QStringLiteral("choice B"));
    Wrapper().ChoiceCell(1)->InsertText(QStringLiteral("!"));
    Page->SaveObject(&Question);
    // Saving the edited page writes the scrambled form; the edited choice still contains its old
    // text.
    EXPECT_TRUE(Question.IsScrambledForm());
    const TMultipleChoiceData data = TMultipleChoiceData::Decode(Question);
    EXPECT_TRUE(BlockText(data.Choices[1]).contains(QStringLiteral("choice B")));
    EXPECT_NO_THROW(Question.Check());
}

TEST_F(MultipleChoiceFrameTest, TheNextQuestionOfTheSameLayoutReplacesEveryTextAndMark) {
    Fill(Question, qtMultipleChoice, 4, QStringLiteral("AC"), true);
    Show(Question);
    TZELdit* firstCell = Wrapper().ChoiceCell(0);

    TMultipleChoiceQuestion next;
    Fill(next, qtMultipleChoice, 4, QStringLiteral("B"), true);
    TMultipleChoiceData data = TMultipleChoiceData::Decode(next);
    data.Choices[0] = Block(QStringLiteral("another A"));
    next.QuestionData().SetBytes(data.Encode(next.DataCodec()));
    Show(next);
    // A next question of the same type, count and case-study layout reuses the same cell widgets,
    // only their texts and checks change.
    EXPECT_EQ(Wrapper().ChoiceCell(0), firstCell);  // the same tables, new texts
    EXPECT_EQ(Wrapper().ChoiceCell(0)->toPlainText().trimmed(), QStringLiteral("another A"));
    EXPECT_EQ(Checked(), QStringLiteral("B"));
    EXPECT_FALSE(Wrapper().RequireSaving());

    // One edited choice: the other blocks are written as they were stored.
    Wrapper().ChoiceCell(3)->InsertText(QStringLiteral("!"));
    Page->SaveObject(&next);
    const TMultipleChoiceData saved = TMultipleChoiceData::Decode(next);
    EXPECT_EQ(saved.Choices[0], data.Choices[0]);
    EXPECT_EQ(saved.CaseStudy, data.CaseStudy);
    // The edited choice is written afresh, with the inserted text in front of the old one, while
    // the untouched blocks compare byte for byte.
    EXPECT_EQ(BlockText(saved.Choices[3]), QStringLiteral("!choice D"));

    // A new question of that layout shows empty cells and is written whole.
    TMultipleChoiceQuestion fresh;
    fresh.AssignQuestionType(qtMultipleChoice);
    fresh.HasCaseStudy = true;
    Show(fresh);
    // Every cell of the page, question, case study, choices and explanation, is empty for a fresh
    // question.
    for (TZELdit* cell : Page->RichViewEdit()->Cells())
        EXPECT_TRUE(cell->toPlainText().trimmed().isEmpty());
    EXPECT_EQ(Checked(), QString());
    EXPECT_TRUE(Wrapper().RequireSaving());

    // A damaged one: the message, an empty page, its bytes kept.
    TMultipleChoiceQuestion damaged;
    Fill(damaged, qtMultipleChoice, 4, QStringLiteral("A"), true);
    // Keeping only the first 40 bytes cuts the encoded blocks short, so loading fails with the
    // format message.
    damaged.QuestionData().SetBytes(damaged.QuestionData().Bytes().left(40));
    const QByteArray before = damaged.QuestionData().Bytes();
    Boxes.clear();
    Show(damaged);
    EXPECT_EQ(Boxes, QStringList{LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"))});
    EXPECT_TRUE(Wrapper().ChoiceCell(0)->toPlainText().trimmed().isEmpty());
    Page->SaveObject(&damaged);
    EXPECT_EQ(damaged.QuestionData().Bytes(), before);
}
