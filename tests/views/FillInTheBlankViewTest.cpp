/*
 * Checks the fill-in-the-blank view frame. First, a table drives the static ResponseMatches, which
 * compares a typed response with the accepted answers under the trim, collapse and case options.
 * Then a fixture shows a real frame with the main rich-text style. Tests load questions built by
 * test::MakeBlankQuestion and type into its line edit through QTest. They check the score, the
 * review texts, the review-list signal and the saved state bytes. They also check the shown
 * answer, damaged states and answers, and where the edit stands in the question's rich view.
 */
#include "support/views/ViewsTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/widgets/richtext/RichView.h"
#include "support/RichViewChecks.h"
#include "views/FillInTheBlankViewFrameUnit.h"

namespace zel {
namespace {

using test::English;
using test::MakeBlankQuestion;

// One matching case: the typed response, the accepted answers, the three normalisation options,
// and in Right whether the response should match.
struct TMatchCase {
    QString Response;
    QStringList Answers;
    bool Trim;
    bool Collapse;
    bool CaseSensitive;
    bool Right;
};

// Lets googletest print a case readably when it fails; only the response and the options are
// printed.
void PrintTo(const TMatchCase& ACase, std::ostream* AOut) {
    *AOut << '"' << ACase.Response.toStdString() << "\" trim " << ACase.Trim << " collapse " << ACase.Collapse
          << " case " << ACase.CaseSensitive;
}

class FillInTheBlankMatch : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(FillInTheBlankMatch, NormalisesTheResponseByTheQuestionsOptions) {
    const TMatchCase& c = GetParam();
    EXPECT_EQ(TFillInTheBlankViewFrame::ResponseMatches(c.Response, c.Answers, c.Trim, c.Collapse, c.CaseSensitive),
              c.Right);
}

const QStringList kNewYork = {QStringLiteral("New York")};

// A traced example: "  new   york " is trimmed to "new   york", collapsed to "new york", and then
// matches "New York" because case is ignored. In "new\tyork" the tab is not a space, so it stays
// and the match fails. "\tNew York\r\n" matches with trimming alone, so trimming also removes tabs
// and line ends. An empty response against no accepted answers never matches.
INSTANTIATE_TEST_SUITE_P(
    Table, FillInTheBlankMatch,
    ::testing::Values(TMatchCase{QStringLiteral("  new   york "), kNewYork, true, true, false, true},
                      TMatchCase{QStringLiteral("new york."), kNewYork, true, true, false, false},
                      TMatchCase{QStringLiteral("new\tyork"), kNewYork, true, true, false, false},
                      // Only spaces collapse: two tabs stay two tabs.
                      TMatchCase{QStringLiteral("New\t\tYork"), {QStringLiteral("New\tYork")}, true, true, false, false},
                      TMatchCase{QStringLiteral("\tNew York\r\n"), kNewYork, true, false, true, true},
                      TMatchCase{QStringLiteral("New York "), kNewYork, false, true, true, false},
                      TMatchCase{QStringLiteral("New  York"), kNewYork, true, false, true, false},
                      TMatchCase{QStringLiteral("new york"), kNewYork, true, true, true, false},
                      // Only A-Z fold: other letters keep their case.
                      TMatchCase{QStringLiteral("\u00C9cole"), {QStringLiteral("\u00E9cole")}, true, true, false, false},
                      TMatchCase{QStringLiteral("ECOLE"), {QStringLiteral("ecole")}, true, true, false, true},
                      // Accepted answers are not trimmed or collapsed.
                      TMatchCase{QStringLiteral("grey"), {QStringLiteral("gray "), QStringLiteral("Grey")}, true, true, false, true},
                      TMatchCase{QStringLiteral("gray"), {QStringLiteral("gray "), QStringLiteral("Grey")}, true, true, false, false},
                      TMatchCase{QString(), {}, true, true, false, false}));

// Texts and Style are declared before Frame, so they are built before it and destroyed after it.
// This matters because Frame keeps the address of Style through SetStyle.
class FillInTheBlankView : public ::testing::Test {
protected:
    FillInTheBlankView() {
        Frame.SetStyle(&Style);
        Frame.resize(800, 600);
        Frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }

    // Saves the frame's state into a fresh memory stream and returns its bytes, so the tests can
    // compare them exactly.
    QByteArray State() {
        TMemoryStream state;
        Frame.SaveState(&state);
        return state.Bytes();
    }

    test::TEnglishPackTexts Texts;
    TRVStyle Style = MakeStyleMain();
    TFillInTheBlankViewFrame Frame;
};

TEST_F(FillInTheBlankView, TypedResponseScoresAndIsSavedAsTyped) {
    auto question = MakeBlankQuestion(63, kNewYork, true, true, false, 4);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    QLineEdit* edit = Frame.UserResponseEdit();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->isEnabled());
    // The edit sits on the response row, right of its caption.
    const QRect row = Frame.QuestionRichView()->ItemRect(Frame.UserResponseTableItemNo());
    EXPECT_EQ(edit->y(), row.top());
    EXPECT_GT(edit->x(), row.left());

    // A response matches after normalisation, so the frame gives the full score of 4. ReviewString
    // keeps the text as typed, while UserResponseForReview is trimmed but keeps the inner spaces.
    // The saved state is nothing but the typed string, written as WriteStreamString writes it.
    QTest::keyClicks(edit, QStringLiteral("  new   york "));
    EXPECT_EQ(Frame.UserScore(), 4);
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("  new   york "));
    EXPECT_EQ(Frame.UserResponseForReview(), QStringLiteral("new   york"));
    TMemoryStream expected;
    WriteStreamString(QStringLiteral("  new   york "), expected);
    EXPECT_EQ(State(), expected.Bytes());

    // The trailing period is not removed by any option, so the response stops matching and scores
    // 0.
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(Frame.UserScore(), 0);

    TFillInTheBlankViewFrame fresh;
    fresh.SetStyle(&Style);
    // This state was saved after the period was typed. Loading it into a fresh frame must restore
    // the text with the period, and must save the same bytes again.
    TMemoryStream saved(State());
    fresh.LoadObject(question.get(), QString(), &saved, false, false);
    TMemoryStream again;
    fresh.SaveState(&again);
    EXPECT_EQ(again.Bytes(), saved.Bytes());
    EXPECT_EQ(fresh.ReviewString(), QStringLiteral("  new   york ."));
}

TEST_F(FillInTheBlankView, ReviewTextFollowsEveryEditIncludingBackspaceAndPaste) {
    auto question = MakeBlankQuestion(63, kNewYork, true, true, false);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    QLineEdit* edit = Frame.UserResponseEdit();
    // The spy records every OnUpdateReviewListAnswer; its first argument is the response text at
    // that moment.
    QSignalSpy answers(&Frame, &TViewFrame::OnUpdateReviewListAnswer);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(answers.last()[0].toString(), QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(answers.last()[0].toString(), QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral(" York"));
    // A paste from the clipboard must send the signal too, just like typed keys and backspace.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(answers.last()[0].toString(), QStringLiteral("ab York"));
    EXPECT_EQ(answers.last()[0].toString(), Frame.ReviewString());
    const int count = answers.count();
    // Reset clears the response without sending the signal, so the recorded count must stay the
    // same.
    Frame.Reset();  // not the candidate's change
    EXPECT_EQ(answers.count(), count);
    EXPECT_EQ(Frame.ReviewString(), QString());
}

TEST_F(FillInTheBlankView, ShownAnswerListsTheAcceptedAnswersAndLocksTheEdit) {
    auto question = MakeBlankQuestion(41, {QStringLiteral("colour"), QStringLiteral("color")}, true, true, false);
    // The last two arguments true load the question with its answer shown, and the edit is then
    // disabled. The accepted answers are joined by " -or- ". They appear, after the ANSWER_BEGIN
    // text, in the first cell of the table that ends the document.
    Frame.LoadObject(question.get(), QString(), nullptr, true, true);
    EXPECT_FALSE(Frame.UserResponseEdit()->isEnabled());
    EXPECT_EQ(Frame.CorrectAnswer(), QStringLiteral("colour -or- color"));
    const TRichItem& last = Frame.QuestionRichView()->Document().Items.back();
    const TRichDocument& cell = last.Table()->Cell(0, 0).Document;
    EXPECT_EQ(test::DocumentText(cell), English("ANSWER_BEGIN") + QStringLiteral(" colour -or- color"));
    EXPECT_EQ(cell.Items.back().StyleNo, 2);
    // Hiding the answer again must make the edit usable.
    Frame.SetAnswerIsVisible(false);
    EXPECT_TRUE(Frame.UserResponseEdit()->isEnabled());
}

TEST_F(FillInTheBlankView, SpacesOnlyCountAsAnsweredButShowNone) {
    auto question = MakeBlankQuestion(63, kNewYork, true, true, false);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    // A response of spaces only is kept as typed. The review list still shows NONE_RESPONSE for
    // it, and it scores nothing.
    QTest::keyClicks(Frame.UserResponseEdit(), QStringLiteral("   "));
    EXPECT_EQ(Frame.ReviewString(), QStringLiteral("   "));
    EXPECT_EQ(Frame.UserResponseForReview(), English("NONE_RESPONSE"));
    EXPECT_EQ(Frame.UserScore(), 0);
}

TEST_F(FillInTheBlankView, DamagedStateIsAnEmptyResponseAndDamagedAnswersAreRefused) {
    auto question = MakeBlankQuestion(63, kNewYork, true, true, false);
    // Each damaged state loads as an empty response; the question itself still loads.
    for (const QByteArray& damaged : {test::Bytes({0x10, 0, 0, 0, 0xFF, 0xFF, 'a'}), test::Bytes({1, 0})}) {
        TMemoryStream state(damaged);
        Frame.LoadObject(question.get(), QString(), &state, false, false);
        EXPECT_EQ(Frame.ReviewString(), QString());
        EXPECT_TRUE(Frame.QuestionIsLoaded());
    }
    // Changing the answer count makes the question's answers damaged. Loading must then throw,
    // leave no question loaded and hide the edit.
    question->CorrectAnswerCount = 3;
    EXPECT_THROW(Frame.LoadObject(question.get(), QString(), nullptr, false, false), EZELIncorrectFileFormat);
    EXPECT_FALSE(Frame.QuestionIsLoaded());
    EXPECT_FALSE(Frame.UserResponseEdit()->isVisible());
}

TEST_F(FillInTheBlankView, ResponseRowStandsWhereItsTablePutIt) {
    // The question and the response row are one-cell tables that the view
    // may show in a cheaper form (the question; the row's caption does not
    // wrap): the edit must stay where the table put it.
    auto question = test::MakeBlankQuestion(63, {QStringLiteral("Paris")}, true, true, false, 1);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    TRichView& view = *Frame.QuestionRichView();
    // test::ExpectShownAsTables counts the tables shown as tables; one is expected here. The edit
    // must then sit at the top of the response row's item, to the right of its left edge.
    EXPECT_EQ(test::ExpectShownAsTables(view), 1);
    const QRect row = view.ItemRect(Frame.UserResponseTableItemNo());
    EXPECT_EQ(Frame.UserResponseEdit()->y(), row.top());
    EXPECT_GT(Frame.UserResponseEdit()->x(), row.left());
}

}  // namespace
}  // namespace zel
