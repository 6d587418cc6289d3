/*
 * Works out, without touching any widget, what the exam window should show. UpdateControlsState
 * maps a view state, case-study page, finished flag, options and session facts to a TExamControls
 * record, which the window then applies. Small helpers derive shared button widths, the review
 * panel's widths by language, the countdown text and colour, the testlet popup's fading colours
 * per tick, and the clamped zoom step. Each function reads only its arguments and the header's
 * constants.
 */
#include "player/ExamFormLayout.h"

#include <algorithm>
#include <cmath>

#include "session/ZELManagerOptions.h"

namespace zel {

// Copies only the six flags the layout reads, so UpdateControlsState needs no TManagerOptions.
TLayoutOptions TLayoutOptions::From(const TManagerOptions& AOptions) {
    TLayoutOptions options;
    options.EnablePreviousAndReviewButtons = AOptions.EnablePreviousAndReviewButtons;
    options.EnableShowAnswerButton = AOptions.EnableShowAnswerButton;
    options.EnableViewAnswersButton = AOptions.EnableViewAnswersButton;
    options.EnablePauseButton = AOptions.EnablePauseButton;
    options.DisablePrintScoreReport = AOptions.DisablePrintScoreReport;
    options.DisableTurnOffTimer = AOptions.DisableTurnOffTimer;
    return options;
}

TExamControls UpdateControlsState(const TExamControlsInput& AInput) {
    const int s = AInput.State;
    const TCaseStudyQuestionViewState p = AInput.Page;
    const bool f = AInput.Finished;
    const TLayoutOptions& o = AInput.Options;
    // Ordinals 3 to 6: a question, the case-study overview, the case study and a case-study
    // question.
    const bool questionStates = s >= vsQuestion && s <= vsCaseStudyQuestion;
    TExamControls c;

    // On vsEmpty the panel stays tsUnchanged, so the window keeps whatever visibility it had.
    // Elsewhere the panel shows only for a case-study file whose item is in a testlet, outside the
    // description and the score report.
    if (s != vsEmpty) {
        if (!AInput.CaseStudyFile || s == vsDescription)
            c.CaseStudyButtonsPanel = TTriState::tsHide;
        else
            c.CaseStudyButtonsPanel =
                AInput.ItemInTestlet && s != vsScoreReport ? TTriState::tsShow : TTriState::tsHide;
    }
    c.MarkVisible = questionStates;
    // The mark box shows in every question state but is enabled only on the two question screens
    // of an unfinished session.
    c.MarkEnabled = !f && (s == vsQuestion || s == vsCaseStudyQuestion);
    c.QuestionPanel = questionStates;
    // The countdown shows from vsQuestion through vsScoreReport (3 to 7), only while the session
    // is unfinished and the timer is on.
    c.Timer = !f && AInput.TimerOn && s >= vsQuestion && s <= vsScoreReport;
    c.Description = s == vsDescription;
    c.Overview = AInput.CaseStudyFile && s == vsCaseStudyOverview;
    // The case-study frame shows on the vsCaseStudy screen for any page but the overview, and on a
    // case-study question when its case or exhibit page is in front; otherwise it keeps its
    // default of hidden.
    if (AInput.CaseStudyFile) {
        if (s == vsCaseStudy && p != cvsOverview) {
            c.CaseStudyFrame = true;
            c.CaseStudyFrameExhibits = p == cvsExhibit;
        } else if (s == vsCaseStudyQuestion && (p == cvsCaseStudy || p == cvsExhibit)) {
            c.CaseStudyFrame = true;
            c.CaseStudyFrameExhibits = p == cvsExhibit;
        }
    }
    // The list needs Show List pressed, a state other than the description or the score report,
    // and either a finished session or the option to go back.
    c.ReviewPanel =
        AInput.ShowListPressed && s != vsDescription && s != vsScoreReport && (f || o.EnablePreviousAndReviewButtons);
    c.ScoreReport = s == vsScoreReport;
    c.ReviewButtonReadsReview = s == vsScoreReport;
    // On a case-study question the question frame shows only on its question page. On vsQuestion
    // the result is tsUnchanged; every other state hides the frame.
    if (s == vsCaseStudyQuestion)
        c.ViewFrame = p == cvsQuestion ? TTriState::tsShow : TTriState::tsHide;
    else if (s != vsQuestion)
        c.ViewFrame = TTriState::tsHide;
    if (s == vsDescription) {
        c.PreviousCaptionKey = QStringLiteral("BEGIN_EXAM_BUTTON_CAPTION");
        c.PreviousArrow = false;
    } else {
        c.PreviousCaptionKey = QStringLiteral("PREVIOUS_BUTTON_CAPTION");
        c.PreviousArrow = true;
    }
    c.LabButton = AInput.HasLabs && questionStates;
    const bool reviewAllowed = f || o.EnablePreviousAndReviewButtons;
    c.ShowListButton = s != vsDescription && s != vsScoreReport && reviewAllowed;
    c.ShowAnswerButton = s != vsDescription && s != vsScoreReport &&
                         (AInput.JustViewResults || o.EnableShowAnswerButton);
    c.PreviousButton = s == vsDescription || f || o.EnablePreviousAndReviewButtons;
    c.NextButton = questionStates;
    // After the end the view-answers option decides; during the exam any state but the description
    // shows the popup when going back is allowed.
    c.ReviewPopupButton = f ? o.EnableViewAnswersButton : s != vsDescription && o.EnablePreviousAndReviewButtons;
    c.PrintItemButton = f && (s == vsQuestion || s == vsCaseStudyQuestion) && !o.DisablePrintScoreReport;
    c.ScoreReportButton = f && questionStates;
    c.PrintReportButton = s == vsScoreReport && !o.DisablePrintScoreReport;
    c.RetakePopupButton = AInput.HasHistoryItem && s == vsScoreReport && f;
    c.PauseButton = o.EnablePauseButton && AInput.TimerOn && !f && !o.DisableTurnOffTimer && questionStates;
    c.EndButton = s >= vsQuestion && s <= vsScoreReport;
    // Exit once finished, Finish when nothing is incomplete, otherwise the End Exam caption.
    if (f)
        c.EndCaptionKey = QStringLiteral("EXIT_BUTTON_CAPTION");
    else if (!AInput.AnyIncomplete)
        c.EndCaptionKey = QStringLiteral("FINISH_BUTTON_CAPTION");
    else
        c.EndCaptionKey = QStringLiteral("EXAM_END_BUTTON_CAPTION");
    c.SaveSessionButton = !f && s != vsDescription;
    const bool panelShown = c.CaseStudyButtonsPanel == TTriState::tsShow;
    // States 4 to 6, or wherever the case-study panel is shown.
    c.OverviewButton = (s >= vsCaseStudyOverview && s <= vsCaseStudyQuestion) || panelShown;
    // On a plain question only while unfinished; on a case-study question always; in any other
    // state never.
    c.InstructionsButton = s == vsQuestion ? !f : s == vsCaseStudyQuestion;
    // The panel's other three buttons are set only when the panel shows; otherwise they keep their
    // default of hidden.
    if (panelShown) {
        c.CaseStudyButton = AInput.TestletHasPages;
        c.QuestionButton = true;
        c.ExhibitsButton = AInput.TestletHasExhibits;
    }
    return c;
}

// Example: first 100, others {120, 90}, extra 5 gives max(100, 125, 95) = 125. With threshold 116
// that returns 125; with 146 it returns 0, and each button keeps its own width.
int SharedButtonWidth(int AFirstWidth, const QList<int>& AOtherWidths, int AExtra, int AThreshold) {
    int width = AFirstWidth;
    for (int other : AOtherWidths)
        width = std::max(width, other + AExtra);
    return width > AThreshold ? width : 0;
}

// Any language other than 1 takes the narrower 232-pixel panel.
int ReviewPanelWidth(int ALanguage) {
    return ALanguage == 1 ? 275 : 232;
}

int ReviewThirdColumnWidth(int ALanguage, bool AScrollBar) {
    if (ALanguage == 1)
        return AScrollBar ? 100 : 110;
    return AScrollBar ? 65 : 75;
}

// Negative input shows as 00:00:00, and hours do not wrap. Example: 3725 gives 01:02:05, and
// 100000 gives 27:46:40.
QString ExamTimerText(int ASeconds) {
    const int seconds = std::max(ASeconds, 0);
    auto two = [](int AValue) { return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0')); };
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
}

// Exactly 180 seconds already takes the warning colour.
unsigned TimerColorFor(int ASeconds) {
    return ASeconds > 180 ? TimerNormalColorBGR : TimerWarningColorBGR;
}

// Ticks up to 50 keep the default colours, ticks 51 to 64 blend, and from 65 on the popup hides.
TTestletPopupColors TestletPopupColorsAt(int ATick) {
    TTestletPopupColors colors;
    if (ATick >= 65) {
        colors.Hidden = true;
        return colors;
    }
    if (ATick <= 50)
        return colors;
    // k runs from 1 to 14 over the blending ticks. Example at tick 57 (k = 7): red 114 + 61.13
    // rounds to 175, green 131 + 53.2 to 184, blue 141 + 48.53 to 190, and grey 255 - 4.67 to 250.
    const int k = ATick - 50;
    // The step factors are single precision; halves round to even.
    auto channel = [k](float ABase, float AStep) {
        return static_cast<unsigned>(std::nearbyint(ABase + static_cast<float>(k) * AStep));
    };
    const unsigned red = channel(114.0f, 131.0f / 15.0f);
    const unsigned green = channel(131.0f, 114.0f / 15.0f);
    const unsigned blue = channel(141.0f, 104.0f / 15.0f);
    const unsigned grey = channel(255.0f, -10.0f / 15.0f);
    // Packed with red in the low byte and blue in the high byte, the BGR order the header gives
    // for these colours.
    colors.Background = red | (green << 8) | (blue << 16);
    colors.Text = grey | (grey << 8) | (grey << 16);
    return colors;
}

// A zero step resets to 0 whatever the current step. Otherwise the sum is clamped: 4 + 3 gives 5,
// and -5 - 1 gives -5.
int NextZoomStep(int ACurrent, int AStep) {
    if (AStep == 0)
        return 0;
    return std::clamp(ACurrent + AStep, -MaxZoomStep, MaxZoomStep);
}

}  // namespace zel
