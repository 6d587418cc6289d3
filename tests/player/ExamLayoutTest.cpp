/*
 * Checks the exam window's layout rules without building a window. UpdateControlsState maps a
 * TExamControlsInput to the controls that are shown and the caption keys they carry, and free
 * helpers compute shared button widths, review column widths, timer text and colour, zoom steps
 * and the testlet popup's fade. The table test turns each result into a letter string through
 * Visible, so one row reads like the screen, and sorts both strings before comparing them. The
 * other tests set single options or boundary values and check the numbers that come back.
 */
#include "support/ZelTest.h"

#include "player/ExamFormLayout.h"

using namespace zel;

namespace {

// The visible set of a row, as letters, so that one table line reads as
// the screen: C case-study panel, M mark (m disabled), Q navigator, T timer,
// D description, O overview, S case-study frame (s: its exhibits), R review
// list, P score report, F frame shown (f hidden), L labs, l show list,
// a show answer, < previous, > next, V review button, I print item,
// K score report button, W print report, X retake, Z pause, E end, v save,
// o overview button, i instructions, c case study button, q question
// button, x exhibits button.
QString Visible(const TExamControls& C) {
    // One letter is appended per shown control. A letter that is missing means the control is off,
    // so a row's expected string lists exactly the visible set.
    QString s;
    // Only tsShow adds C. tsHide and tsUnchanged both add nothing, so the table cannot tell them
    // apart, and tsUnchanged is checked directly further down.
    if (C.CaseStudyButtonsPanel == TTriState::tsShow)
        s += u'C';
    // The letter's case carries the enabled flag: M when the mark is enabled and m when it is
    // disabled. MarkEnabled is read only when the mark is visible.
    if (C.MarkVisible)
        s += C.MarkEnabled ? u'M' : u'm';
    if (C.QuestionPanel)
        s += u'Q';
    if (C.Timer)
        s += u'T';
    if (C.Description)
        s += u'D';
    if (C.Overview)
        s += u'O';
    if (C.CaseStudyFrame)
        s += C.CaseStudyFrameExhibits ? u's' : u'S';
    if (C.ReviewPanel)
        s += u'R';
    if (C.ScoreReport)
        s += u'P';
    // ViewFrame has three states: tsShow gives F, tsHide gives f, and tsUnchanged adds no letter.
    // A row expecting neither letter therefore asserts that the frame is left as it was.
    if (C.ViewFrame == TTriState::tsShow)
        s += u'F';
    if (C.ViewFrame == TTriState::tsHide)
        s += u'f';
    if (C.LabButton)
        s += u'L';
    if (C.ShowListButton)
        s += u'l';
    if (C.ShowAnswerButton)
        s += u'a';
    if (C.PreviousButton)
        s += u'<';
    if (C.NextButton)
        s += u'>';
    if (C.ReviewPopupButton)
        s += u'V';
    if (C.PrintItemButton)
        s += u'I';
    if (C.ScoreReportButton)
        s += u'K';
    if (C.PrintReportButton)
        s += u'W';
    if (C.RetakePopupButton)
        s += u'X';
    if (C.PauseButton)
        s += u'Z';
    if (C.EndButton)
        s += u'E';
    if (C.SaveSessionButton)
        s += u'v';
    if (C.OverviewButton)
        s += u'o';
    if (C.InstructionsButton)
        s += u'i';
    if (C.CaseStudyButton)
        s += u'c';
    if (C.QuestionButton)
        s += u'q';
    if (C.ExhibitsButton)
        s += u'x';
    return s;
}

// These are the inputs that vary per row. Every other input field is set to the same value for all
// rows inside the loop.
struct TRow {
    TViewState State;
    TCaseStudyQuestionViewState Page;
    bool Finished;
    bool CaseStudy;
    bool PreviousAndReview;  // option EnablePreviousAndReviewButtons
    // The letters may be written in any order, because both sides are sorted before the
    // comparison.
    const char* Expected;
    const char* EndKey;
};

}  // namespace

TEST(ExamLayoutTest, UpdateControlsShowsWhatEachStateNeeds) {
    // Timer on, labs in the file, a history record, the list button pressed,
    // show-answer, view-answers and pause allowed, some question incomplete,
    // an item of a testlet with pages and exhibits in front.
    const TRow rows[] = {
        {vsDescription, cvsQuestion, false, false, true, "Df<", "EXAM_END_BUTTON_CAPTION"},
        {vsQuestion, cvsQuestion, false, false, true, "MQTRLla<>VZEvi", "EXAM_END_BUTTON_CAPTION"},
        {vsQuestion, cvsQuestion, false, false, false, "MQTLa>ZEvi", "EXAM_END_BUTTON_CAPTION"},
        {vsQuestion, cvsQuestion, true, false, false, "mQRLla<>VIKE", "EXIT_BUTTON_CAPTION"},
        {vsScoreReport, cvsQuestion, true, false, true, "Pf<VWXE", "EXIT_BUTTON_CAPTION"},
        {vsScoreReport, cvsQuestion, false, false, true, "TPf<VWEv", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudyQuestion, cvsQuestion, false, true, true, "CMQTRFLla<>VZEvoicqx", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudyQuestion, cvsCaseStudy, false, true, true, "CMQTSRfLla<>VZEvoicqx", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudyQuestion, cvsExhibit, false, true, true, "CMQTsRfLla<>VZEvoicqx", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudyQuestion, cvsOverview, false, true, true, "CMQTRfLla<>VZEvoicqx", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudy, cvsCaseStudy, false, true, true, "CmQTSRfLla<>VZEvocqx", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudy, cvsExhibit, false, true, true, "CmQTsRfLla<>VZEvocqx", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudy, cvsOverview, false, true, true, "CmQTRfLla<>VZEvocqx", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudyOverview, cvsOverview, false, true, true, "CmQTORfLla<>VZEvocqx", "EXAM_END_BUTTON_CAPTION"},
        {vsCaseStudyQuestion, cvsQuestion, true, true, true, "CmQRFLla<>VIKEoiqcx", "EXIT_BUTTON_CAPTION"},
        {vsScoreReport, cvsQuestion, true, true, true, "Pf<VWXE", "EXIT_BUTTON_CAPTION"},
        {vsDescription, cvsQuestion, false, true, true, "Df<", "EXAM_END_BUTTON_CAPTION"},
    };
    // A fresh input is built for every row, so no field set for one row carries over into the
    // next.
    for (const TRow& row : rows) {
        TExamControlsInput input;
        input.State = row.State;
        input.Page = row.Page;
        input.Finished = row.Finished;
        input.CaseStudyFile = row.CaseStudy;
        input.TimerOn = true;
        input.HasLabs = true;
        input.HasHistoryItem = true;
        input.ShowListPressed = true;
        input.AnyIncomplete = true;
        input.ItemInTestlet = true;
        input.TestletHasPages = true;
        input.TestletHasExhibits = true;
        input.Options.EnablePreviousAndReviewButtons = row.PreviousAndReview;
        input.Options.EnableShowAnswerButton = true;
        input.Options.EnableViewAnswersButton = true;
        input.Options.EnablePauseButton = true;
        const TExamControls controls = UpdateControlsState(input);
        QString expected = QString::fromLatin1(row.Expected);
        QString actual = Visible(controls);
        // Sorting makes the check a set comparison. "Df<" and "<Df" both pass against an actual
        // result of "Df<".
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        // The failure message prints Visible unsorted, so the letters appear in Visible's own
        // order.
        EXPECT_EQ(actual, expected) << "state " << row.State << " page " << row.Page << " finished " << row.Finished
                                    << " case study " << row.CaseStudy << ": " << Visible(controls).toStdString();
        EXPECT_EQ(controls.EndCaptionKey, QString::fromLatin1(row.EndKey)) << row.State;
        // The '<' button is captioned BEGIN only on the description page. Every other state in the
        // table uses PREVIOUS.
        EXPECT_EQ(controls.PreviousCaptionKey,
                  row.State == vsDescription ? QStringLiteral("BEGIN_EXAM_BUTTON_CAPTION")
                                             : QStringLiteral("PREVIOUS_BUTTON_CAPTION"));
    }
}

// Pause needs both EnablePauseButton and TimerOn, and DisableTurnOffTimer hides it even when both
// are set. With the timer off, neither pause nor the timer shows.
TEST(ExamLayoutTest, OptionsThatHideControls) {
    TExamControlsInput input;
    input.State = vsQuestion;
    input.TimerOn = true;
    input.Options.EnablePauseButton = true;
    input.Options.DisableTurnOffTimer = true;
    EXPECT_FALSE(UpdateControlsState(input).PauseButton);
    input.Options.DisableTurnOffTimer = false;
    EXPECT_TRUE(UpdateControlsState(input).PauseButton);
    input.TimerOn = false;
    EXPECT_FALSE(UpdateControlsState(input).PauseButton);
    EXPECT_FALSE(UpdateControlsState(input).Timer);

    input.State = vsScoreReport;
    input.Finished = true;
    input.Options.DisablePrintScoreReport = true;
    EXPECT_FALSE(UpdateControlsState(input).PrintReportButton);
    EXPECT_FALSE(UpdateControlsState(input).RetakePopupButton);  // no history record

    // Nothing incomplete: End reads Finish; just viewing still reads Exit
    // here (the window puts "Close" on it).
    input.State = vsQuestion;
    // The table rows all set AnyIncomplete; there, an unfinished exam gets EXAM_END and a finished
    // one gets EXIT. With nothing incomplete, an unfinished exam gets FINISH instead.
    input.Finished = false;
    input.AnyIncomplete = false;
    EXPECT_EQ(UpdateControlsState(input).EndCaptionKey, QStringLiteral("FINISH_BUTTON_CAPTION"));
    // An empty window leaves the case-study panel as it is.
    input.State = vsEmpty;
    EXPECT_EQ(UpdateControlsState(input).CaseStudyButtonsPanel, TTriState::tsUnchanged);
}

TEST(ExamLayoutTest, ButtonGroupsShareAWidthOnlyAboveTheirThreshold) {
    // The widest width 142 plus the 5 passed gives 147, which is larger than 100 and is returned.
    // With 120 instead, 0 comes back for this group.
    EXPECT_EQ(SharedButtonWidth(100, {120, 90}, 5, EndGroupWidthThreshold), 0);
    EXPECT_EQ(SharedButtonWidth(100, {142, 90}, 5, EndGroupWidthThreshold), 147);
    // When the first argument already exceeds every listed width plus 5, the first argument itself
    // is returned.
    EXPECT_EQ(SharedButtonWidth(147, {10}, 5, EndGroupWidthThreshold), 147);
    // The navigation group is bracketed by one pixel: 111 gives 0, while 112 gives 112 + 5 = 117.
    EXPECT_EQ(SharedButtonWidth(116, {111}, 5, NavigationWidthThreshold), 0);
    EXPECT_EQ(SharedButtonWidth(116, {112}, 5, NavigationWidthThreshold), 117);
    // An empty list still returns the first argument.
    EXPECT_EQ(SharedButtonWidth(86, {}, 5, CaseStudyWidthThreshold), 86);
    EXPECT_EQ(ReviewPanelWidth(0), 232);
    EXPECT_EQ(ReviewPanelWidth(1), 275);
    // In both modes, true gives a width 10 less than false.
    EXPECT_EQ(ReviewThirdColumnWidth(0, true), 65);
    EXPECT_EQ(ReviewThirdColumnWidth(0, false), 75);
    EXPECT_EQ(ReviewThirdColumnWidth(1, true), 100);
    EXPECT_EQ(ReviewThirdColumnWidth(1, false), 110);
}

TEST(ExamLayoutTest, TimerTextAndColour) {
    EXPECT_EQ(ExamTimerText(0), QStringLiteral("00:00:00"));
    // 181 seconds is 0 hours, 3 minutes and 1 second. The 27-hour case shows that hours do not
    // wrap at 24, and a negative count is shown as zero.
    EXPECT_EQ(ExamTimerText(181), QStringLiteral("00:03:01"));
    EXPECT_EQ(ExamTimerText(3600 * 27 + 59), QStringLiteral("27:00:59"));
    EXPECT_EQ(ExamTimerText(-5), QStringLiteral("00:00:00"));
    // The colour changes between 181 and 180 seconds. From 180 down to 0 it stays at 0x0000FF.
    EXPECT_EQ(TimerColorFor(181), 5131854u);
    EXPECT_EQ(TimerColorFor(180), 0x0000FFu);
    EXPECT_EQ(TimerColorFor(0), 0x0000FFu);
}

TEST(ExamLayoutTest, ZoomStaysWithinFiveStepsAndResets) {
    int step = 0;
    // Six steps of +1 stop at 5. A delta of 0 resets to 0, and -5 cannot go lower.
    for (int i = 0; i < 6; ++i)
        step = NextZoomStep(step, 1);
    EXPECT_EQ(step, 5);
    EXPECT_EQ(NextZoomStep(step, 0), 0);
    EXPECT_EQ(NextZoomStep(-5, -1), -5);
}

TEST(ExamLayoutTest, TestletPopupFadesAfterFiftyTicksAndHidesAtSixtyFive) {
    // Tick 50 still shows the starting colours; the fade begins at 51.
    EXPECT_EQ(TestletPopupColorsAt(50).Background, 9536885u);
    EXPECT_EQ(TestletPopupColorsAt(50).Text, 0xFFFFFFu);
    const TTestletPopupColors first = TestletPopupColorsAt(51);
    // k = 1: red 114 + 8.73 -> 123, green 131 + 7.6 -> 139, blue 141 + 6.93 -> 148; grey 254.
    EXPECT_EQ(first.Background, 123u | (139u << 8) | (148u << 16));
    EXPECT_EQ(first.Text, 254u | (254u << 8) | (254u << 16));
    const TTestletPopupColors last = TestletPopupColorsAt(64);
    // k = 14: 114 + 122.27 -> 236, 131 + 106.4 -> 237, 141 + 97.07 -> 238; grey 255 - 9.33 -> 246.
    EXPECT_EQ(last.Background, 236u | (237u << 8) | (238u << 16));
    // Only the low byte of the text colour is checked.
    EXPECT_EQ(last.Text & 0xFF, 246u);
    EXPECT_FALSE(last.Hidden);
    EXPECT_TRUE(TestletPopupColorsAt(65).Hidden);
}
