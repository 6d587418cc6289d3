#pragma once

// What the exam window shows and where, as pure functions of its state:
// UpdateControlsState answers, for a view state, a case-study page, a
// finished flag, the player options, the timer and the case study, which
// controls are visible and enabled and what the state-dependent captions
// are; the exam window applies the answer. The button widths and the timer
// text are here too, so that every rule can be checked without a screen.

#include <QString>
#include <QList>

namespace zel {

class TManagerOptions;

// The exam window's screens (ordinals as stored and compared).
enum TViewState : int {
    vsNotDefined = 0,
    vsEmpty = 1,
    vsDescription = 2,
    vsQuestion = 3,
    vsCaseStudyOverview = 4,
    vsCaseStudy = 5,
    vsCaseStudyQuestion = 6,
    vsScoreReport = 7,
};

// The page of a case-study question in front.
enum TCaseStudyQuestionViewState : int { cvsCaseStudy = 0, cvsQuestion = 1, cvsExhibit = 2, cvsOverview = 3 };

// The player options the layout reads.
struct TLayoutOptions {
    bool EnablePreviousAndReviewButtons = false;
    bool EnableShowAnswerButton = false;
    bool EnableViewAnswersButton = false;
    bool EnablePauseButton = false;
    bool DisablePrintScoreReport = false;
    bool DisableTurnOffTimer = false;

    static TLayoutOptions From(const TManagerOptions& AOptions);
};

struct TExamControlsInput {
    TViewState State = vsEmpty;
    TCaseStudyQuestionViewState Page = cvsQuestion;
    bool Finished = false;
    bool JustViewResults = false;
    bool TimerOn = false;
    bool CaseStudyFile = false;
    // The item in front belongs to a testlet.
    bool ItemInTestlet = false;
    bool HasLabs = false;
    bool HasHistoryItem = false;
    bool ShowListPressed = true;
    bool AnyIncomplete = false;
    // The testlet in front has case-study pages; the case-study frame holds
    // exhibits.
    bool TestletHasPages = false;
    bool TestletHasExhibits = false;
    TLayoutOptions Options;
};

// A control's visibility where a rule may leave it as it was.
enum class TTriState { tsHide, tsShow, tsUnchanged };

struct TExamControls {
    TTriState CaseStudyButtonsPanel = TTriState::tsUnchanged;
    bool MarkVisible = false;
    bool MarkEnabled = false;
    bool QuestionPanel = false;
    bool Timer = false;
    bool Description = false;
    bool Overview = false;
    bool CaseStudyFrame = false;
    // The case-study frame's view: exhibits instead of the case pages.
    bool CaseStudyFrameExhibits = false;
    bool ReviewPanel = false;
    bool ScoreReport = false;
    TTriState ViewFrame = TTriState::tsUnchanged;
    // Key of the Previous button's caption and whether it shows its arrow.
    QString PreviousCaptionKey;
    bool PreviousArrow = true;
    bool LabButton = false;
    bool ShowListButton = false;
    bool ShowAnswerButton = false;
    bool PreviousButton = false;
    bool NextButton = false;
    bool ReviewPopupButton = false;
    // The review button reads "Re&view" (acReview).
    bool ReviewButtonReadsReview = false;
    bool PrintItemButton = false;
    bool ScoreReportButton = false;
    bool PrintReportButton = false;
    bool RetakePopupButton = false;
    bool PauseButton = false;
    bool EndButton = false;
    QString EndCaptionKey;
    bool SaveSessionButton = false;
    bool OverviewButton = false;
    bool InstructionsButton = false;
    // Inside the case-study panel.
    bool CaseStudyButton = false;
    bool QuestionButton = false;
    bool ExhibitsButton = false;
};

TExamControls UpdateControlsState(const TExamControlsInput& AInput);

// The width a group of buttons shares: the largest of the first caption
// width and the others' widths + AExtra; only above AThreshold (else 0:
// each keeps its own width).
int SharedButtonWidth(int AFirstWidth, const QList<int>& AOtherWidths, int AExtra, int AThreshold);
// The thresholds of the three groups: End and its neighbours, Previous and
// Next, the four case-study buttons.
constexpr int EndGroupWidthThreshold = 146;
constexpr int NavigationWidthThreshold = 116;
constexpr int CaseStudyWidthThreshold = 85;

// The review panel's width and the width of its third column by language
// (1 Russian) and whether the list needs its scroll bar.
int ReviewPanelWidth(int ALanguage);
int ReviewThirdColumnWidth(int ALanguage, bool AScrollBar);
// The review list's scroll bar and the frame of the header cell above it
// (BGR).
constexpr int kReviewScrollWidth = 14;
constexpr unsigned HeaderBoxOuterColorBGR = 13817559;
constexpr unsigned HeaderBoxInnerColorBGR = 13487565;
// The flat border around the exam's description (BGR).
constexpr unsigned DescriptionBorderColorBGR = 13487565;

// The countdown text: hours, minutes and seconds, at least two digits each,
// joined by colons.
QString ExamTimerText(int ASeconds);
// The countdown colour as BGR: dark grey above 180 seconds, red from 180
// down.
constexpr unsigned TimerNormalColorBGR = 5131854;
constexpr unsigned TimerWarningColorBGR = 0x0000FF;
unsigned TimerColorFor(int ASeconds);

// The testlet popup's colours at animation tick ATick (1-based): background
// and text as BGR; below 51 the starting colours, from 65 on the popup
// hides (AHidden).
struct TTestletPopupColors {
    unsigned Background = 9536885;
    unsigned Text = 0xFFFFFF;
    bool Hidden = false;
};
TTestletPopupColors TestletPopupColorsAt(int ATick);

// The zoom step after AStep: 0 resets; otherwise kept within -5..5.
int NextZoomStep(int ACurrent, int AStep);
constexpr int MaxZoomStep = 5;

}  // namespace zel
