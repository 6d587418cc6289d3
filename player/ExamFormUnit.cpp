/*
 * Runs the exam window: it builds every control, then starts, resumes, replays or retakes a
 * session through the routine core FCore, moves between questions and case-study pages, keeps the
 * countdown, and ends, saves or closes the session. Questions are reached through FPlaces, a
 * filtered list of question-table rows in display order. A move first stores the answer in front
 * into its row (StoreCurrentAnswer) and then loads the next question into a view frame from
 * FFrameCollection. After each state change UpdateControls passes the window's state to
 * UpdateControlsState, applies the answer, and lays out buttons and panels. FModalOpen is set
 * around every box so that closeEvent waits for it.
 */
#include "player/ExamFormUnit.h"

#include <QAction>
#include <QApplication>
#include <QScopedValueRollback>
#include <QPointer>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELReader.h"
#include "platform/Colors.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/ExamExitPromptFormUnit.h"
#include "player/ExamPopupMenu.h"
#include "player/InstructionsFormUnit.h"
#include "views/OpenedWindow.h"
#include "views/controls/PlayerMessageBox.h"
#include "player/LabViewerFormUnit.h"
#include "player/PlayerPrintModule.h"
#include "player/ScoreReportFrameUnit.h"
#include "player/StartExamFormUnit.h"
#include "player/ZELManagerFrameCollection.h"
#include "services/CommandGuard.h"
#include "services/ZELRoutine.h"
#include "services/ZELRoutineCore.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"
#include "session/ExamSessionsContainer.h"
#include "session/SessionScoring.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"
#include "views/ItemReview.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/ViewFrameUnit.h"
#include "views/casestudy/CaseStudyViewFrameUnit.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ScalePaintBox.h"
#include "views/controls/SkinPictures.h"
#include "views/controls/ReviewListView.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/ZELCaptionPanel.h"
#include "views/controls/ZELPanels.h"
#include "views/controls/ZELQuestionPanel.h"
#include "views/print/QuestionPrint.h"

namespace zel {

namespace {

// The caption of every box the window shows and the caption panel's application name.
const QString kCaption = QStringLiteral("ZEL Player");

// Keys are Latin-1 C strings, looked up in the localization store.
QString Text(const char* AKey) {
    return LocalizedText(QLatin1String(AKey));
}

// A function-local static, so the factory exists before first use; it stays empty until
// SetScoreReportFactory installs one.
TScoreReportFactory& ScoreReportFactory() {
    static TScoreReportFactory factory;
    return factory;
}

// The player's score report frame behind the window's report interface.
class TFrameScoreReport : public TExamScoreReport {
public:
    // The frame starts hidden; it shows only when UpdateControls asks for the score report.
    explicit TFrameScoreReport(QWidget* AParent) : FFrame(new TScoreReportFrame(AParent)) {
        FFrame->setObjectName(QStringLiteral("ScoreReportFrame"));
        FFrame->hide();
    }
    QWidget* Widget() override { return FFrame; }
    // The report is built right after the score info loads, so it is ready before the score-report
    // state shows it.
    void LoadScoreInfo(TZELHistoryItem* AHistoryItem) override {
        FFrame->LoadScoreInfo(AHistoryItem);
        FFrame->CreateScoreReport(false);
    }
    void Clear() override { FFrame->Clear(); }
    // Draws into a fresh image with the print flag set; PrintReportOnPrinter treats a null image
    // as a failed print.
    QImage DrawForPrint() override {
        QImage image;
        FFrame->DrawScoreReport(image, true);
        return image;
    }
    void ProcessMouseWheel(const QPoint& APoint, int AWheelDelta) override {
        FFrame->ProcessMouseWheel(APoint, AWheelDelta);
    }
    void SetColorScheme(int AMode, const TCustomColorScheme& AColors) override {
        FFrame->ColorSchemeMode = AMode;
        FFrame->CustomColorScheme = AColors;
    }
    void SetZoomStep(int AStep) override { FFrame->SetZoomStep(AStep); }

private:
    TScoreReportFrame* FFrame;
};

}  // namespace

// Only windows built afterwards see the new factory, because CreateControls asks for it once. A
// factory that returns null falls back to TFrameScoreReport.
void SetScoreReportFactory(TScoreReportFactory AFactory) {
    ScoreReportFactory() = std::move(AFactory);
}

// The header cell above the review list's scroll bar.
class THeaderPaintBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Two one-pixel frames, the inner one a pixel inside the outer. The -1 and -2 adjustments keep
    // the right and bottom lines inside the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(BGRColor(HeaderBoxOuterColorBGR));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(BGRColor(HeaderBoxInnerColorBGR));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

// ---- construction ----

TExamForm::TExamForm(QWidget* AOwner)
    : TZELUIStateMainForm(AOwner, Qt::Window | Qt::FramelessWindowHint),
      FStyleMain(MakeStyleMain()),
      FPrintStyle(QuestionPrintStyle()) {
    // The constructor sets up the core's callbacks first, then the controls, then the empty state.
    setObjectName(QStringLiteral("ExamForm"));
    setWindowTitle(Text("ExamForm"));
    // This is what Options() returns while no ManagerOptionsLink is set.
    FDefaultOptions = std::make_unique<TManagerOptions>(nullptr);
    QFont windowFont(QStringLiteral("Arial"));
    windowFont.setPointSize(10);
    setFont(windowFont);
    setMinimumSize(1150, 675);
    resize(1150, 675);

    // The core reports through these callbacks. Each box raises FModalOpen while it is open, so a
    // close during it is ignored.
    FCore.OnShowMessage = [this](TSessionMessageKind AKind, const QString& AText) { ShowBox(AKind, AText); };
    FCore.OnAskRetry = [this](const QString& AText) {
        FModalOpen = true;
        const int answer =
            ShowMessageBoxCentred(GetOwnerWindowHandle(this), AText, kCaption, MB_RETRYCANCEL | MB_ICONWARNING);
        FModalOpen = false;
        return answer == IDRETRY;
    };
    // Each reader the core creates shares the window's screen and print style sheets, and the
    // description view's document. FRVDescription is checked because this callback is installed
    // before CreateControls builds that view.
    FCore.OnReaderCreated = [this](TZELReader& AReader) {
        AReader.Style = &FStyleMain;
        AReader.PrintStyle = &FPrintStyle;
        if (FRVDescription)
            AReader.DescriptionControlLink = &FRVDescription->RichView()->Document();
    };
    // Records the sizes of up to kStandardStyleCount text styles and the first style's font.
    // ApplyOptionsToFrames restores them at each start before it applies the options' sizes.
    for (int i = 0; i < std::min(kStandardStyleCount, FStyleMain.TextStyleCount()); ++i)
        FPredefinedTextSizes.push_back(FStyleMain.TextStyles[static_cast<size_t>(i)].Size);
    FPredefinedFirstFont = FStyleMain.TextStyles.front();

    // CreateControls must come before SetViewState, which shows and hides the controls it creates.
    CreateControls();
    SetViewState(vsEmpty);
    // Language 1 sets the review list's RussianLanguage flag, which ReviewLanguage reads to choose
    // the panel and column widths; showEvent checks it again.
    if (GlobalLocalizationStore() && GlobalLocalizationStore()->CurLang() == 1)
        FReviewListView->RussianLanguage = true;
}

// Both timers are stopped in the body, before any member is destroyed, so no timeout runs against
// a partly destroyed window.
TExamForm::~TExamForm() {
    FTimerLocal->stop();
    FTestletChangeTimer->stop();
}

// The name serves as the localization key for the text, the object name and the FActions key;
// Action() finds the action again by that same name. The command runs through ConnectCommand.
QAction* TExamForm::AddAction(const QString& AName, const std::function<void()>& ARun) {
    auto* action = new QAction(LocalizedText(AName), this);
    action->setObjectName(AName);
    ConnectCommand(action, &QAction::triggered, this, [ARun] { ARun(); });
    addAction(action);
    FActions.insert(AName, action);
    return action;
}

QAction* TExamForm::Action(const QString& AName) const {
    // The window's own actions are kept by name: the enabling rules ask for
    // them on every move, and a search runs through every child.
    if (QAction* action = FActions.value(AName))
        return action;
    // Actions not made by AddAction are searched for among direct children only.
    return findChild<QAction*>(AName, Qt::FindDirectChildrenOnly);
}

// Searches the whole child tree by object name on each call.
TRectButton* TExamForm::Button(const QString& AName) const {
    return findChild<TRectButton*>(AName);
}

QWidget* TExamForm::ReviewPanel() const {
    return FReviewWorkPanel;
}

// Builds the window from top to bottom. Actions come first, because buttons bind to them by name;
// then the caption panel, status line, case-study bar, view area (review list, pages, case frame,
// score report, question frames), bottom line, end-button panel and the timers. Positions are set
// later by LayoutPanels.
void TExamForm::CreateControls() {
    auto* mainPanel = new QWidget(this);
    mainPanel->setObjectName(QStringLiteral("MainPanel"));
    setCentralWidget(mainPanel);

    AddAction(QStringLiteral("acPreviousItem"), [this] { PreviousItem(); });
    AddAction(QStringLiteral("acNextItem"), [this] { NextItem(); });
    AddAction(QStringLiteral("acReviewAll"), [this] { ReviewAll(); });
    AddAction(QStringLiteral("acReviewMarked"), [this] { ReviewMarked(); });
    AddAction(QStringLiteral("acReviewIncomplete"), [this] { ReviewIncomplete(); });
    QAction* showAnswer = AddAction(QStringLiteral("acShowAnswer"), [this] { ShowAnswer(); });
    // Ctrl+S triggers Show Answer, window-wide.
    showAnswer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    showAnswer->setShortcutContext(Qt::WindowShortcut);
    // The action passes the opposite of the button's current state, so the action and a click both
    // toggle the list.
    AddAction(QStringLiteral("acShowList"), [this] { ShowList(!FShowListCheckButton->Checked()); });
    AddAction(QStringLiteral("acPause"), [this] { Pause(); });
    AddAction(QStringLiteral("acInstructions"), [this] { ShowInstructions(); });
    AddAction(QStringLiteral("acOverview"), [this] { ShowOverview(); });
    AddAction(QStringLiteral("acCaseStudy"), [this] { ShowCaseStudy(); });
    AddAction(QStringLiteral("acExhibits"), [this] { ShowExhibits(); });
    AddAction(QStringLiteral("acQuestion"), [this] { ShowQuestion(); });
    AddAction(QStringLiteral("acEnd"), [this] { End(); });
    AddAction(QStringLiteral("acSaveSession"), [this] { SaveSession(); });
    AddAction(QStringLiteral("acViewAnswers"), [this] { ViewAnswersOfFinished(); });
    AddAction(QStringLiteral("acScoreReport"), [this] { ShowScoreReport(); });
    AddAction(QStringLiteral("acPrintItem"), [this] { PrintItem(); });
    AddAction(QStringLiteral("acPrintReport"), [this] { PrintReport(); });
    AddAction(QStringLiteral("acTakeIncorrectOnly"), [this] { Retake(TRetakeKind::rkIncorrect); });
    AddAction(QStringLiteral("acTakeMarkedOnly"), [this] { Retake(TRetakeKind::rkMarked); });
    AddAction(QStringLiteral("acTakeIncompleteOnly"), [this] { Retake(TRetakeKind::rkIncomplete); });

    FCaptionPanel = new TZELCaptionPanel(mainPanel);
    FCaptionPanel->setObjectName(QStringLiteral("ZELCaptionPanel"));
    FCaptionPanel->SetApplicationName(kCaption);
    // The small logo at the left leaves room for the exam's title.
    FCaptionPanel->SetLogoAlign(laLeft);
    FCaptionPanel->SetMinButton(true);
    FCaptionPanel->SetMaxButton(true);
    FCaptionPanel->SetParentForm(this);
    FCaptionPanel->SetMoveParentWithPanel(true);
    // close() goes through closeEvent, so the caption's close button asks like any other close.
    connect(FCaptionPanel, &TZELCaptionPanel::OnCloseButtonClickEvent, this, [this] { close(); });
    connect(FCaptionPanel, &TZELCaptionPanel::OnMinButtonClickEvent, this, [this] { showMinimized(); });
    connect(FCaptionPanel, &TZELCaptionPanel::OnMaxButtonClickEvent, this,
            [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(FCaptionPanel, &TZELCaptionPanel::OnDblClick, this,
            [this] { isMaximized() ? showNormal() : showMaximized(); });

    // Status line.
    FStatusPanel = new TZELWorkPanel(mainPanel);
    FStatusPanel->setObjectName(QStringLiteral("ZELStatusWorkPanel"));
    FQuestionPanel = new TZELQuestionPanel(FStatusPanel);
    FQuestionPanel->setObjectName(QStringLiteral("ZELQuestionPanel"));
    FQuestionPanel->hide();
    // The navigator numbers from 1; any number outside 1..PlaceCount is ignored.
    connect(FQuestionPanel, &TZELQuestionPanel::OnShowQuestion, this, [this](int ANumber) {
        if (ANumber >= 1 && ANumber <= PlaceCount())
            GoToItem(ANumber - 1, true);
    });
    FMarkCheckBox = new TCheckboxEx(FStatusPanel);
    FMarkCheckBox->setObjectName(QStringLiteral("MarkCheckBox"));
    FMarkCheckBox->SetCaption(Text("MARK_CAPTION"));
    // Its caption is written straight on the blue status line.
    QPalette markPalette = FMarkCheckBox->palette();
    markPalette.setColor(QPalette::WindowText, Qt::white);
    FMarkCheckBox->setPalette(markPalette);
    // The box's own checked state is the new mark; SetMarked writes it into the item and the
    // review row.
    connect(FMarkCheckBox, &TCheckboxEx::OnClick, this, [this] { SetMarked(FMarkCheckBox->Checked()); });
    FLabRectButton = new TRectButton(FStatusPanel);
    FLabRectButton->setObjectName(QStringLiteral("LabRectButton"));
    FLabRectButton->SetCaption(Text("LabRectButton"));
    // False: these labs are opened from the status-line button, not at a view's request (the
    // frames' callback passes true).
    connect(FLabRectButton, &TRectButton::OnClick, this, [this] { ShowLabs(false); });
    FInstructionsButton = new TRectButton(FStatusPanel);
    FInstructionsButton->setObjectName(QStringLiteral("InstructionsButton"));
    FInstructionsButton->SetAction(Action(QStringLiteral("acInstructions")));
    FPauseButton = new TPauseButton(FStatusPanel);
    FPauseButton->setObjectName(QStringLiteral("PauseButton"));
    FPauseButton->SetAction(Action(QStringLiteral("acPause")));
    FPauseButton->hide();
    FTimerImage = new QLabel(FStatusPanel);
    FTimerImage->setObjectName(QStringLiteral("TimerImage"));
    FTimerImage->setPixmap(QPixmap::fromImage(SkinPicture(QStringLiteral("TIMER_ICO"))));
    FTimerImage->adjustSize();
    FTimerImage->hide();
    FTimerStaticText = new QLabel(FStatusPanel);
    FTimerStaticText->setObjectName(QStringLiteral("TimerStaticText"));
    FTimerStaticText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont timerFont = FTimerStaticText->font();
    timerFont.setPointSize(14);
    timerFont.setBold(true);
    FTimerStaticText->setFont(timerFont);
    FTimerStaticText->hide();
    // FTimerColor caches the colour in the palette, so ShowRemainingTime sets the palette again
    // only when the colour changes.
    FTimerColor = BGRColor(TimerNormalColorBGR);
    // The countdown's dark grey and red need a light ground on the blue
    // status line: it sits in a white box like the navigator, in the same
    // colour from the first session of a run on.
    FTimerStaticText->setAutoFillBackground(true);
    FTimerStaticText->setContentsMargins(0, 0, 8, 0);
    QPalette timerPalette = FTimerStaticText->palette();
    timerPalette.setColor(QPalette::Window, Qt::white);
    timerPalette.setColor(QPalette::WindowText, FTimerColor);
    FTimerStaticText->setPalette(timerPalette);

    // Case-study buttons.
    FCaseStudyButtonsPanel = new QWidget(mainPanel);
    FCaseStudyButtonsPanel->setObjectName(QStringLiteral("CaseStudyButtonsPanel"));
    FCaseStudyButtonsPanel->hide();
    // Each case-study button is bound to its action by name. The actions exist already because
    // CreateControls makes them first.
    auto caseButton = [this](const char* AName, const char* AAction) {
        auto* button = new TRectButton(FCaseStudyButtonsPanel);
        button->setObjectName(QLatin1String(AName));
        button->SetAction(Action(QLatin1String(AAction)));
        return button;
    };
    FOverviewButton = caseButton("OverviewButton", "acOverview");
    FCaseStudyButton = caseButton("CaseStudyButton", "acCaseStudy");
    FQuestionButton = caseButton("QuestionButton", "acQuestion");
    FExhibitsButton = caseButton("ExhibitsButton", "acExhibits");
    // The testlet-change popup lives in the case-study bar. It stays hidden until
    // ShowTestletChangePopup, and TestletChangeTick fades it and hides it.
    FTestletChangePopup = new QLabel(Text("TestletChangePopup"), FCaseStudyButtonsPanel);
    FTestletChangePopup->setObjectName(QStringLiteral("TestletChangePopup"));
    FTestletChangePopup->setAlignment(Qt::AlignCenter);
    FTestletChangePopup->setAutoFillBackground(true);
    FTestletChangePopup->hide();

    // View area.
    FParentPanel = new QWidget(mainPanel);
    FParentPanel->setObjectName(QStringLiteral("ParentPanel"));
    FReviewWorkPanel = new TZELWorkPanel(FParentPanel);
    FReviewWorkPanel->setObjectName(QStringLiteral("ZELReviewWorkPanel"));
    FReviewListView = new TReviewListView(FReviewWorkPanel);
    FReviewListView->setObjectName(QStringLiteral("ReviewListView"));
    // Row 0 is the header, so row N stands for place N-1; rows outside 1..PlaceCount are ignored.
    connect(FReviewListView, &TDrawGrid::OnSelectCell, this, [this](int, int ARow, bool*) {
        if (ARow < 1 || ARow > PlaceCount())
            return;
        // A click never stops to show an answer.
        TZELExamLaunchOptions& options = FCore.ExamLaunchOptions();
        const bool training = options.TrainingMode;
        options.TrainingMode = false;
        QTimer::singleShot(0, this, [this, ARow, training] {
            TZELExamLaunchOptions& launch = FCore.ExamLaunchOptions();
            const bool saved = launch.TrainingMode;
            launch.TrainingMode = false;
            GoToItem(ARow - 1, true);
            launch.TrainingMode = saved || training;
        });
        // Restored at once: only the deferred move runs with training off.
        options.TrainingMode = training;
    });
    FReviewListView->ProcessLocalizedText(Text("ReviewListView"));
    // The list's scroll bar with a header cell above it, shown only when
    // the rows do not all fit.
    FReviewScrollPanel = new QWidget(FReviewWorkPanel);
    FReviewScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
    FHeaderPaintBox = new THeaderPaintBox(FReviewScrollPanel);
    FHeaderPaintBox->setObjectName(QStringLiteral("HeaderPaintBox"));
    FReviewScrollBar = new TDrawGridSuperScrollBar(FReviewScrollPanel);
    FReviewScrollBar->setObjectName(QStringLiteral("ReviewListSuperScrollBar"));
    FReviewScrollBar->SetDrawGridLink(FReviewListView);
    FReviewListView->SetSuperScrollBarLink(FReviewScrollBar);
    FReviewScrollPanel->hide();
    // A new row count can add or remove the scroll bar, so the list is laid out again.
    connect(FReviewListView, &TZELDrawGrid::OnSetItemCount, this, [this] { LayoutReviewList(); });
    FReviewWorkPanel->hide();
    FViewArea = new QWidget(FParentPanel);
    FViewArea->setObjectName(QStringLiteral("ViewArea"));
    // FItemReview keeps the per-place review data that FillReviewRow writes, and is linked to the
    // list view.
    FItemReview = std::make_unique<TItemReview>();
    FItemReview->SetReviewListViewLink(FReviewListView);

    FRVDescription = new TSuperRichView(FViewArea);
    FRVDescription->setObjectName(QStringLiteral("RVDescription"));
    FRVDescription->RichView()->SetStyle(&FStyleMain);
    FRVDescription->hide();
    FRVCaseStudyOverview = new TSuperRichView(FViewArea);
    FRVCaseStudyOverview->setObjectName(QStringLiteral("RVCaseStudyOverview"));
    FRVCaseStudyOverview->RichView()->SetStyle(&FStyleMain);
    FRVCaseStudyOverview->hide();
    // Both pages keep their text off the edges and zoom with the window's
    // text, from the same corner as the questions' box.
    // Their links open on the desktop as the questions' do (web and mail
    // addresses only: the links come from the exam file).
    auto setUpPage = [this](TSuperRichView* AView, TScalePaintBox*& ABox) {
        AView->RichView()->SetMargins(10, 15, 10, 5);
        connect(AView->RichView(), &TRichView::Jump, this,
                [AView](const TRichItemRef&, const QString& ATag) { OpenUrl(AView, ATag); });
        // Zooming from either page's box runs ZoomText, which resizes every style, not only this
        // page's.
        QWidget* panel = CreateScalePanel(AView->RichView(), ABox, [this](int AStep) { ZoomText(AStep); });
        KeepScalePanelPlaced(panel, AView->RichView());
        return panel;
    };
    // Only the description gets the flat border colour.
    FRVDescription->SetBorderColor(BGRColor(DescriptionBorderColorBGR));
    FDescriptionScalePanel = setUpPage(FRVDescription, FDescriptionScalePaintBox);
    FOverviewScalePanel = setUpPage(FRVCaseStudyOverview, FOverviewScalePaintBox);
    FCaseStudyFrame = new TCaseStudyViewFrame(FViewArea);
    FCaseStudyFrame->setObjectName(QStringLiteral("CaseStudyFrame"));
    FCaseStudyFrame->SetStyle(&FStyleMain);
    FCaseStudyFrame->hide();
    connect(FCaseStudyFrame, &TCaseStudyViewFrame::OnScaleChangeEvent, this, [this](int AStep) { ZoomText(AStep); });
    // A factory installed through SetScoreReportFactory builds the report; an empty factory, or
    // one that returns null, gives the built-in frame adapter.
    FScoreReport = ScoreReportFactory() ? ScoreReportFactory()(FViewArea) : nullptr;
    if (!FScoreReport)
        FScoreReport = std::make_unique<TFrameScoreReport>(FViewArea);
    FScoreReport->Widget()->hide();
    // The report zooms with the window's text, from a zoom box of its own:
    // the report is the only thing on the screen in its state.
    FScoreReportScalePanel =
        CreateScalePanel(FScoreReport->Widget(), FScoreReportScaleBox, [this](int AStep) { ZoomText(AStep); });

    // The collection makes question views inside FViewArea. Its callbacks route labs, zoom and
    // answer changes back to this window.
    FFrameCollection = std::make_unique<TManagerFrameCollection>(FViewArea);
    FFrameCollection->Style = &FStyleMain;
    FFrameCollection->OnShowLabsEvent = [this] { ShowLabs(true); };
    FFrameCollection->OnScaleChangeEvent = [this](int AStep) { ZoomText(AStep); };
    FFrameCollection->OnUpdateReviewListAnswer = [this](const QString& AAnswer) { UpdateReviewAnswer(AAnswer); };
    // Each question view is made when a question of its kind first shows.
    FFrameCollection->SetOnLockWheelExamForm([this](bool ALock) { FLockWheelExamForm = ALock; });

    // Bottom line.
    FBottomPanel = new TZELWorkPanel(mainPanel);
    FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    FPreviousButton = new TBlueButton(FBottomPanel);
    FPreviousButton->setObjectName(QStringLiteral("PreviousButton"));
    FPreviousButton->SetAction(Action(QStringLiteral("acPreviousItem")));
    FPreviousButton->SetPrevIco(true);
    FNextButton = new TBlueButton(FBottomPanel);
    FNextButton->setObjectName(QStringLiteral("NextButton"));
    FNextButton->SetAction(Action(QStringLiteral("acNextItem")));
    FNextButton->SetNextIco(true);
    FPrintItemButton = new TRectButton(FBottomPanel);
    FPrintItemButton->setObjectName(QStringLiteral("PrintItemButton"));
    FPrintItemButton->SetAction(Action(QStringLiteral("acPrintItem")));
    FScoreReportButton = new TRectButton(FBottomPanel);
    FScoreReportButton->setObjectName(QStringLiteral("ScoreReportButton"));
    FScoreReportButton->SetAction(Action(QStringLiteral("acScoreReport")));
    FReviewPopupMenu = new QMenu(this);
    FReviewPopupMenu->setObjectName(QStringLiteral("ReviewPopupMenu"));
    // The Marked and Incomplete entries are menu items of their own, whose text carries a count
    // (ShowMenuCounts); each triggers the matching review action.
    FMarked1 = FReviewPopupMenu->addAction(QString(), this, [this] { Action(QStringLiteral("acReviewMarked"))->trigger(); });
    FIncorrect1 =
        FReviewPopupMenu->addAction(QString(), this, [this] { Action(QStringLiteral("acReviewIncomplete"))->trigger(); });
    FReviewPopupMenu->addAction(Action(QStringLiteral("acReviewAll")));
    // The answer in front is stored before the menu opens, so the counts it shows include it.
    connect(FReviewPopupMenu, &QMenu::aboutToShow, this, [this] {
        if (InQuestionState())
            StoreCurrentAnswer();
        UpdateMenuCaptions();
    });
    FReviewPopupButton = new TPopupButton(FBottomPanel);
    FReviewPopupButton->setObjectName(QStringLiteral("ReviewPopupButton"));
    FReviewPopupButton->SetCaption(Text("acReview"));
    FReviewPopupButton->SetPopupMenu(FReviewPopupMenu);
    MakeOwnerDrawnMenu(FReviewPopupMenu, FReviewPopupButton->font());
    FRetakePopupMenu = new QMenu(this);
    FRetakePopupMenu->setObjectName(QStringLiteral("RetakePopupMenu"));
    FRetakePopupMenu->addAction(Action(QStringLiteral("acTakeIncorrectOnly")));
    FRetakePopupMenu->addAction(Action(QStringLiteral("acTakeMarkedOnly")));
    FRetakePopupMenu->addAction(Action(QStringLiteral("acTakeIncompleteOnly")));
    FRetakePopupButton = new TPopupButton(FBottomPanel);
    FRetakePopupButton->setObjectName(QStringLiteral("RetakePopupButton"));
    FRetakePopupButton->SetCaption(Text("acRetake"));
    FRetakePopupButton->SetPopupMenu(FRetakePopupMenu);
    // Both menus are drawn with the Review button's font.
    MakeOwnerDrawnMenu(FRetakePopupMenu, FReviewPopupButton->font());
    FShowAnswerCheckButton = new TCheckButton(FBottomPanel);
    FShowAnswerCheckButton->setObjectName(QStringLiteral("ShowAnswerCheckButton"));
    FShowAnswerCheckButton->SetCaption(Text("acShowAnswer"));
    connect(FShowAnswerCheckButton, &TRectButton::OnClick, this, [this] {
        // The button toggled itself; the command decides what it shows.
        FShowAnswerCheckButton->SetChecked(!FShowAnswerCheckButton->Checked());
        ShowAnswer();
    });
    FShowListCheckButton = new TCheckButton(FBottomPanel);
    FShowListCheckButton->setObjectName(QStringLiteral("ShowListCheckButton"));
    FShowListCheckButton->SetCaption(Text("acShowList"));
    // The list starts shown. Show List is pressed at first, matching TExamControlsInput's default.
    FShowListCheckButton->SetChecked(true);
    // The button has already toggled itself by the time OnClick fires, so Checked() is the state
    // wanted.
    connect(FShowListCheckButton, &TRectButton::OnClick, this, [this] { ShowList(FShowListCheckButton->Checked()); });
    FPrintReportButton = new TRectButton(FBottomPanel);
    FPrintReportButton->setObjectName(QStringLiteral("PrintReportButton"));
    FPrintReportButton->SetAction(Action(QStringLiteral("acPrintReport")));

    FButtonsPanel = new TZELWorkPanel(mainPanel);
    FButtonsPanel->setObjectName(QStringLiteral("ZELButtonsWorkPanel"));
    FSaveSessionButton = new TDarkBlueButton(FButtonsPanel);
    FSaveSessionButton->setObjectName(QStringLiteral("SaveSessionButton"));
    FSaveSessionButton->SetAction(Action(QStringLiteral("acSaveSession")));
    FEndButton = new TDarkBlueButton(FButtonsPanel);
    FEndButton->setObjectName(QStringLiteral("EndButton"));
    FEndButton->SetAction(Action(QStringLiteral("acEnd")));

    // The one-second countdown tick; Pause switches it to 500 ms to blink the text.
    FTimerLocal = new QTimer(this);
    FTimerLocal->setObjectName(QStringLiteral("TimerLocal"));
    FTimerLocal->setInterval(1000);
    ConnectCommand(FTimerLocal, &QTimer::timeout, this, [this] { TimerTick(); });
    FTestletChangeTimer = new QTimer(this);
    FTestletChangeTimer->setObjectName(QStringLiteral("TestletChangeTimer"));
    // A 1-ms interval, so the popup fade advances on each pass of the event loop until tick 65
    // ends it.
    FTestletChangeTimer->setInterval(1);
    ConnectCommand(FTestletChangeTimer, &QTimer::timeout, this, [this] { TestletChangeTick(); });
    // The menus get their first counts, zero before any session.
    UpdateMenuCaptions();
}

const TManagerOptions& TExamForm::Options() const {
    return ManagerOptionsLink ? *ManagerOptionsLink : *FDefaultOptions;
}

// Errors and all other kinds take different boxes; FModalOpen is raised only while the box is
// open.
void TExamForm::ShowBox(TSessionMessageKind AKind, const QString& AText) {
    FModalOpen = true;
    if (AKind == TSessionMessageKind::smError)
        ShowErrorForHandleCaption(this, kCaption, AText);
    else
        ShowWarningCaption(this, kCaption, AText);
    FModalOpen = false;
}

// ---- starting ----

bool TExamForm::LoadExamFile(const QString& AFileName, TStream* ASourceStream) {
    // Starts a session from a file: open it, ask for launch options in the start dialog, then
    // start.
    FNowInPauseMode = false;
    // The core receives the window's current links at every start, so links set after construction
    // take effect.
    FCore.ManagerOptionsLink = ManagerOptionsLink;
    FCore.HistoryManagerLink = HistoryManagerLink;
    FCore.ExamSessionsContainerLink = ExamSessionsContainerLink;
    FCore.IncorrectQuestionsSQLiteTableLink = IncorrectQuestionsSQLiteTableLink;
    bool started = false;
    if (FCore.OpenExam(AFileName, ASourceStream)) {
        // The dialog is given the core's launch options to edit, and the reader's properties to
        // configure itself.
        TStartExamForm dialog(this);
        dialog.ZELFileType = FCore.Reader()->ZELFileProperties().FileType;
        dialog.ManagerOptionsLink = ManagerOptionsLink;
        dialog.IncorrectQuestionsSQLiteTableLink = IncorrectQuestionsSQLiteTableLink;
        dialog.ExamMD5 = FCore.ExamMD5Hex();
        dialog.ExamItem = ExamItem;
        dialog.ExamLaunchOptions = &FCore.ExamLaunchOptions();
        dialog.Localize();
        dialog.ConfigureDialog(*FCore.Reader());
        FModalOpen = true;
        const int result = dialog.exec();
        FModalOpen = false;
        if (result == QDialog::Accepted) {
            // Accepted options are written back to the exam list entry when there is one.
            if (ExamListLink && ExamItem)
                ExamListLink->UpdateExamLaunchOptions(ExamItem);
            started = StartSession(nullptr);
        }
    }
    // Any failure (file not opened, dialog cancelled, session not started) leaves an empty window.
    if (!started)
        ClearState();
    return started;
}

namespace {

// Copies by writing the options to a memory blob and loading that blob into a fresh object, so the
// copy holds exactly what WriteOptions writes.
std::unique_ptr<TManagerOptions> CopyOptions(TManagerOptions& AOptions) {
    auto copy = std::make_unique<TManagerOptions>(nullptr);
    TMemoryStream blob;
    AOptions.WriteOptions(blob);
    blob.SetPosition(0);
    copy->LoadFromBlob(&blob);
    return copy;
}

// The same round trip as CopyOptions, loaded onto an existing object.
void RestoreOptions(TManagerOptions& ATarget, TManagerOptions& ASaved) {
    TMemoryStream blob;
    ASaved.WriteOptions(blob);
    blob.SetPosition(0);
    ATarget.LoadFromBlob(&blob);
}

}  // namespace

// Starts from command-line input without the start dialog. The launch options come from the
// caller, and the switches change the live options for this run only.
bool TExamForm::LoadExamFileFromCommandLine(const QString& AFileName, const TZELExamLaunchOptions& ALaunchOptions,
                                            const std::function<void(TManagerOptions&)>& AApplySwitches,
                                            TStream* ASourceStream) {
    FNowInPauseMode = false;
    // The stored options decide whether the password guards the start: a
    // switch cannot turn it off.
    const TManagerOptions& stored = Options();
    // The password is asked only when all three conditions hold; a missing OnAskAdminPassword
    // counts as a refusal.
    if (stored.UseAdminPassword && stored.RequestAdminPasswordOnBeginExam && stored.HasAdminPassword()) {
        FModalOpen = true;
        const bool allowed = OnAskAdminPassword && OnAskAdminPassword();
        FModalOpen = false;
        if (!allowed)
            return false;
    }
    FCore.ManagerOptionsLink = ManagerOptionsLink;
    FCore.HistoryManagerLink = HistoryManagerLink;
    FCore.ExamSessionsContainerLink = ExamSessionsContainerLink;
    FCore.IncorrectQuestionsSQLiteTableLink = IncorrectQuestionsSQLiteTableLink;
    // The switches hold for this run only: the options as they are now come
    // back when the window closes, or at once when the start fails.
    if (ManagerOptionsLink) {
        FOptionsBeforeCommandLine = CopyOptions(*ManagerOptionsLink);
        if (AApplySwitches)
            AApplySwitches(*ManagerOptionsLink);
    }
    bool started = false;
    // ErrorLead is set only for this open and start, and cleared right after.
    FCore.ErrorLead = Text("LOAD_EXAM_FROM_CMD_LINE_ERROR");
    if (FCore.OpenExam(AFileName, ASourceStream)) {
        FCore.ExamLaunchOptions().Assign(ALaunchOptions);
        started = StartSession(nullptr);
    }
    FCore.ErrorLead.clear();
    // Tells closeEvent to restore the saved options when the window closes.
    FRunFromCommandLine = started;
    if (!started) {
        ClearState();
        if (ManagerOptionsLink && FOptionsBeforeCommandLine)
            RestoreOptions(*ManagerOptionsLink, *FOptionsBeforeCommandLine);
        FOptionsBeforeCommandLine.reset();
    }
    return started;
}

bool TExamForm::StartSession(TStream* AStream) {
    // The -1 indexes mean no testlet has been seen yet, so LoadCurrentItem shows no change popup
    // for the first testlet.
    FCore.CurrentExamIndex = -1;
    FCore.CurrentQuestionSetIndex = -1;
    // The previous session's testlet is let go before the core starts a new session.
    ReleaseTestlet();
    if (!FCore.StartSession(AStream))
        return false;
    ApplyOptionsToFrames();
    // Kind 0 lists every question in display order.
    FillPlaces(0);
    // Both kinds of file open on their description when the core says so;
    // the countdown already runs while it is read.
    if (FCore.FirstScreen == TFirstScreen::fsDescription) {
        FRVDescription->RichView()->Format();
        SetViewState(vsDescription);
        if (TimerOn())
            StartTimer();
    } else if (!IsCaseStudyFile() || !FCore.ExamFinishedFlag) {
        BeginQuestions();
    }
    UpdateExamTitle();
    // When results are only being viewed, the report is loaded and the retake-incorrect caption
    // gets the record's incorrect count.
    if (FCore.JustViewResults && FCore.HistoryItem) {
        FScoreReport->LoadScoreInfo(FCore.HistoryItem);
        Action(QStringLiteral("acTakeIncorrectOnly"))
            ->setText(FormatText(Text("RETAKE_INCORRECT_ONLY_BUTTON"), {QString::number(FCore.HistoryItem->IncorrectCount)}));
    }
    return true;
}

// Goes to the first place as a non-user move, so nothing is stored and training mode does not stop
// the move. StartTimer resets the elapsed time, and the result column is hidden.
void TExamForm::BeginQuestions() {
    FillPlaces(0);
    GoToItem(0, false);
    if (TimerOn())
        StartTimer();
    FReviewListView->SetShowResultCol(false);
}

// Pushes the current options into every view and rebuilds the text sizes from the recorded base,
// so nothing carries over from an earlier session.
void TExamForm::ApplyOptionsToFrames() {
    const TManagerOptions& options = Options();
    TMultipleChoiceViewFrame* choice = FFrameCollection->MultipleChoiceViewFrame();
    // When results are only being viewed, the settings the core holds for that session are used
    // instead of the current options. The labs flag is worked out only for a live session.
    if (FCore.JustViewResults) {
        FFrameCollection->SetShowAnswerButtonIsVisible(true);
        FFrameCollection->SetCalcButtonIsVisible(FCore.EnableCalculatorButton);
        choice->MakeChoiceReorder = FCore.RandomizeChoices;
    } else {
        FFrameCollection->SetShowAnswerButtonIsVisible(options.EnableShowAnswerButton);
        FFrameCollection->SetCalcButtonIsVisible(options.EnableCalculatorButton);
        choice->MakeChoiceReorder = options.RandomChoices;
        FLabsButtonIsVisible = FCore.Reader() && FCore.Reader()->LabCollection().Count() > 0;
    }
    FItemReview->ColorSchemeMode = options.ColorScheme;
    FItemReview->CustomColorScheme = options.CustomColorScheme();
    FCaseStudyFrame->SetColorSchemeMode(options.ColorScheme);
    FCaseStudyFrame->CustomColorScheme = options.CustomColorScheme();
    FScoreReport->SetColorScheme(options.ColorScheme, options.CustomColorScheme());
    ApplyColorScheme(FRVDescription->RichView(), options.ColorScheme, options.CustomColorScheme());
    ApplyColorScheme(FRVCaseStudyOverview->RichView(), options.ColorScheme, options.CustomColorScheme());
    FFrameCollection->SetCustomColorScheme(options.CustomColorScheme());
    FFrameCollection->SetColorSchemeMode(options.ColorScheme);
    // Text size: back to the recorded sizes and first font, then the
    // custom scheme's question font, then the option's step.
    for (size_t i = 0; i < FPredefinedTextSizes.size() && i < FStyleMain.TextStyles.size(); ++i)
        FStyleMain.TextStyles[i].Size = FPredefinedTextSizes[i];
    // The first style gets its recorded font back before the custom font is applied, so turning
    // the scheme off restores it.
    if (!FStyleMain.TextStyles.empty()) {
        TFontInfo& first = FStyleMain.TextStyles.front();
        first.FontName = FPredefinedFirstFont.FontName;
        first.Style = FPredefinedFirstFont.Style;
        // The custom font applies only with colour scheme 2, a non-empty name and a positive size.
        if (options.ColorScheme == 2 && !options.CustomFontName.isEmpty() && options.CustomFontSize > 0) {
            first.FontName = options.CustomFontName;
            first.Size = options.CustomFontSize;
            // The stored record brings back the bold bit alone.
            first.Style = (first.Style & ~unsigned(rvfsBold)) | ((options.CustomFontStyleBits & 1) ? rvfsBold : 0u);
        }
    }
    // Indexes 0 to 3 add -2, 0, +1 or +2 points to each style, never going below 1; index 0 turns
    // 10-point text into 8. An index out of range leaves the restored sizes as they are.
    static const int kAdjust[] = {-2, 0, 1, 2};
    if (options.FontSizeIndex >= 0 && options.FontSizeIndex <= 3) {
        const int adjust = kAdjust[options.FontSizeIndex];
        for (TFontInfo& style : FStyleMain.TextStyles)
            style.Size = std::max(1, style.Size + adjust);
        // The markers of the numbered, choice and bulleted lists grow with
        // the text they stand before.
        auto marker = [this, adjust](int AList, int ALevel) {
            // A list or level the sheet lacks is skipped.
            if (AList < FStyleMain.ListStyleCount() && ALevel < int(FStyleMain.ListStyles[AList].Levels.size()))
                FStyleMain.ListStyles[AList].Levels[ALevel].FontSize = adjust + 10;
        };
        // The markers become 10 + adjust points (12 at index 3) for lists 0 and 3 at level 0 and
        // list 4 at levels 0 and 1.
        marker(0, 0);
        marker(3, 0);
        marker(4, 0);
        marker(4, 1);
    }
    // These sizes are the zoom base: ZoomText adds its step to them.
    FSaveStylesFontSize.clear();
    for (const TFontInfo& style : FStyleMain.TextStyles)
        FSaveStylesFontSize.push_back(style.Size);
}

// The window and caption panel show the exam title. The subtitle is the selected exam's title, or
// the Custom Exam text for any other question-set mode.
void TExamForm::UpdateExamTitle() {
    if (!FCore.Reader())
        return;
    const QString title = FCore.Reader()->ZELFileProperties().ExamTitle;
    setWindowTitle(title);
    FCaptionPanel->SetCaption(title);
    const TZELExamLaunchOptions& launch = FCore.ExamLaunchOptions();
    if (launch.QuestionSetMode == TQuestionSetMode::emSelectedExam) {
        TExamRef* exam = FCore.Reader()->GetExamRef(launch.ExamIndex);
        FCaptionPanel->SetSubExamName(exam ? exam->GetExamTitle() : QString());
    } else {
        FCaptionPanel->SetSubExamName(Text("CUSTOM_EXAM"));
    }
}

// Stops the timer, empties every view, the place list and the core, lets the testlet go, and
// returns to vsEmpty. The core's indexes are set to -1 after FCore.ClearState.
void TExamForm::ClearState() {
    StopTimer();
    FNowInPauseMode = false;
    FMarkedCount = 0;
    FIncompleteCount = 0;
    FRVCaseStudyOverview->RichView()->Document().Clear();
    FRVDescription->RichView()->Document().Clear();
    FFrameCollection->Clear();
    FFrameCollection->SetVisibleFrame(nullptr);
    FFrameItem = nullptr;
    FCaseStudyFrame->Clear();
    FScoreReport->Clear();
    FItemReview->Clear();
    FPlaces.clear();
    TrimRVStyles(FStyleMain);
    TrimRVStyles(FPrintStyle);
    ReleaseTestlet();
    FCaseStudyButtonsPanel->hide();
    FCore.ClearState();
    FCore.CurrentExamIndex = -1;
    FCore.CurrentQuestionSetIndex = -1;
    SetViewState(vsEmpty);
}

// Shared by resume, view answers and the three retakes. On success the options go to the frames,
// every place is listed and the title is set.
bool TExamForm::AfterStoredStart(bool AStarted) {
    if (!AStarted) {
        // A failed start changed no session; an empty window is tidied of
        // what the refused file's scan may have left (description, styles).
        if (FViewState == vsEmpty || FViewState == vsNotDefined)
            ClearState();
        return false;
    }
    ApplyOptionsToFrames();
    FillPlaces(0);
    UpdateExamTitle();
    return true;
}

// The core restores the stored session; the window then goes to the saved place and continues the
// countdown from the stored elapsed time.
bool TExamForm::ResumeExam(TExamSession* AExamSession, TStream& AFullExamInfoStream) {
    FCore.ManagerOptionsLink = ManagerOptionsLink;
    FCore.HistoryManagerLink = HistoryManagerLink;
    FCore.ExamSessionsContainerLink = ExamSessionsContainerLink;
    FCore.IncorrectQuestionsSQLiteTableLink = IncorrectQuestionsSQLiteTableLink;
    if (!AfterStoredStart(FCore.ResumeExam(AExamSession, AFullExamInfoStream)))
        return false;
    // Both values are read before GoToItem and StartTimer, because StartTimer sets the elapsed
    // time back to 0. Example: limit 3600 and elapsed 1200 show 00:40:00 after the reset.
    const int place = FCore.CurrentQuestionIndex;
    const int elapsed = FCore.ElapsedTimeSec;
    GoToItem(place, false);
    if (TimerOn())
        StartTimer();
    FCore.ElapsedTimeSec = elapsed;
    if (TimerOn())
        ShowRemainingTime(FCore.TimeLimitSec - FCore.ElapsedTimeSec);
    FReviewListView->SetShowResultCol(false);
    UpdateControls();
    return true;
}

// Opens a finished session's answers from its history record: report loaded, counts and retake
// captions set, then the first question.
bool TExamForm::ViewAnswers(TZELHistoryItem* AHistoryItem, const QString& AExamFileName, TStream& AFullExamInfoStream) {
    FCore.ManagerOptionsLink = ManagerOptionsLink;
    FCore.HistoryManagerLink = HistoryManagerLink;
    FCore.ExamSessionsContainerLink = ExamSessionsContainerLink;
    if (!AfterStoredStart(FCore.ViewAnswers(AHistoryItem, AExamFileName, AFullExamInfoStream)))
        return false;
    if (FCore.HistoryItem)
        FScoreReport->LoadScoreInfo(FCore.HistoryItem);
    // Counted first, so that UpdateRetakeCaptions uses these counts.
    Recount();
    UpdateRetakeCaptions();
    // The answers were asked for: the first question comes to the front, the
    // score report stays one button away.
    BeginQuestions();
    FReviewListView->SetShowResultCol(true);
    UpdateControls();
    return true;
}

// The three retake entry points differ only in the core call; each then starts at the first
// question.
bool TExamForm::TakeIncorrectOnly(const QString& AExamFileName, TStream& AStream, TZELHistoryItem* AHistoryItem) {
    FCore.ManagerOptionsLink = ManagerOptionsLink;
    if (!AfterStoredStart(FCore.TakeIncorrectOnly(AExamFileName, AStream, AHistoryItem)))
        return false;
    BeginQuestions();
    return true;
}

bool TExamForm::TakeMarkedOnly(const QString& AExamFileName, TStream& AStream, TZELHistoryItem* AHistoryItem) {
    FCore.ManagerOptionsLink = ManagerOptionsLink;
    if (!AfterStoredStart(FCore.TakeMarkedOnly(AExamFileName, AStream, AHistoryItem)))
        return false;
    BeginQuestions();
    return true;
}

bool TExamForm::TakeIncompleteOnly(const QString& AExamFileName, TStream& AStream, TZELHistoryItem* AHistoryItem) {
    FCore.ManagerOptionsLink = ManagerOptionsLink;
    if (!AfterStoredStart(FCore.TakeIncompleteOnly(AExamFileName, AStream, AHistoryItem)))
        return false;
    BeginQuestions();
    return true;
}

bool TExamForm::Retake(TRetakeKind AKind) {
    // The finished session stays in front, frames and all, until the
    // retake's table is whole: a record that cannot be read leaves the
    // report and its buttons as they were, and nothing more is stored.
    if (!FCore.RetakeFromHistoryItem(AKind))
        return false;
    // Only once the core has the retake's table is the old session's view dropped: timer, frames,
    // elapsed time and report.
    StopTimer();
    FFrameCollection->Clear();
    FFrameItem = nullptr;
    FCore.ElapsedTimeSec = 0;
    FScoreReport->Clear();
    ApplyOptionsToFrames();
    FillPlaces(0);
    UpdateExamTitle();
    BeginQuestions();
    // The Retake button that had the keys is gone with the report; they go
    // to the first question, not to whatever control comes next.
    FocusQuestion();
    return true;
}

// ---- places and review rows ----

TQuestionTableItem* TExamForm::PlaceItem(int APlace) const {
    // Null for any place out of range, including -1.
    if (APlace < 0 || APlace >= PlaceCount())
        return nullptr;
    return FPlaces[static_cast<size_t>(APlace)];
}

// AKind 0 takes every row, 1 only marked rows, 2 only incomplete rows, in the table's display
// order; null rows are skipped. All review rows are rebuilt afterwards.
void TExamForm::FillPlaces(int AKind) {
    FPlaces.clear();
    const TQuestionTableItemCollection& table = FCore.QuestionTable();
    for (int i = 0; i < table.Count(); ++i) {
        TQuestionTableItem* item = table.GetQuestionTableUsingOrder(i);
        if (!item)
            continue;
        if ((AKind == 1 && !item->Marked) || (AKind == 2 && !item->Incomplete))
            continue;
        FPlaces.push_back(item);
    }
    RefreshReviewRows();
}

// The review data, the navigator's count and the menu counts all follow the new place list.
void TExamForm::RefreshReviewRows() {
    FItemReview->SetItemCount(PlaceCount());
    for (int place = 0; place < PlaceCount(); ++place)
        FillReviewRow(place);
    FQuestionPanel->SetCount(PlaceCount());
    UpdateMenuCaptions();
    FReviewListView->AdjustColumns();
    FReviewListView->update();
}

void TExamForm::FillReviewRow(int APlace) {
    TQuestionTableItem* item = PlaceItem(APlace);
    TReviewItem* review = FItemReview->GetReviewItem(APlace);
    if (!item || !review)
        return;
    bool incomplete = item->Incomplete;
    QString answer = item->ReviewString;
    // After the end, an item with no review text but a non-zero score shows the no-response text
    // and does not count as incomplete.
    if (FCore.ExamFinishedFlag && answer.isEmpty() && item->UserScore != 0) {
        answer = Text("NONE_RESPONSE");
        incomplete = false;
    }
    review->Marked = item->Marked;
    review->ReviewString = answer;
    review->Incomplete = incomplete;
    review->IsCorrect = item->IsCorrect();
    // The list row can be missing; the review data is updated anyway.
    if (TZELListItem* row = FReviewListView->GetZELListItem(APlace)) {
        row->SetIndex(APlace);
        row->SetMarked(item->Marked);
        row->Incomplete = incomplete;
        row->SetIsCorrect(item->IsCorrect());
        row->SetReviewString(answer);
    }
}

// Counts over the whole question table, not only the places listed now.
void TExamForm::Recount() {
    FCore.QuestionTable().GetMarkedIncompleteCount(FMarkedCount, FIncompleteCount);
}

void TExamForm::UpdateMenuCaptions() {
    Recount();
    ShowMenuCounts();
}

void TExamForm::ShowMenuCounts() {
    // Every move stores an answer, which mostly leaves the counts as they
    // were: the items are worded again only when a count or caption changed.
    const QString marked = Action(QStringLiteral("acReviewMarked"))->text();
    const QString incomplete = Action(QStringLiteral("acReviewIncomplete"))->text();
    if (FShownMarkedCount != FMarkedCount || FShownMarkedCaption != marked) {
        FMarked1->setText(QStringLiteral("%1 (%2)").arg(marked).arg(FMarkedCount));
        FShownMarkedCount = FMarkedCount;
        FShownMarkedCaption = marked;
    }
    if (FShownIncompleteCount != FIncompleteCount || FShownIncompleteCaption != incomplete) {
        FIncorrect1->setText(QStringLiteral("%1 (%2)").arg(incomplete).arg(FIncompleteCount));
        FShownIncompleteCount = FIncompleteCount;
        FShownIncompleteCaption = incomplete;
    }
    // Entries with a zero count are disabled.
    FMarked1->setEnabled(FMarkedCount > 0);
    FIncorrect1->setEnabled(FIncompleteCount > 0);
}

// The incorrect count is taken from the table; the marked and incomplete counts come from the last
// Recount.
void TExamForm::UpdateRetakeCaptions() {
    const int incorrect = CountIncorrect(FCore.QuestionTable());
    Action(QStringLiteral("acTakeIncorrectOnly"))
        ->setText(FormatText(Text("RETAKE_INCORRECT_ONLY_BUTTON"), {QString::number(incorrect)}));
    Action(QStringLiteral("acTakeMarkedOnly"))
        ->setText(FormatText(Text("RETAKE_MARKED_ONLY_BUTTON"), {QString::number(FMarkedCount)}));
    Action(QStringLiteral("acTakeIncompleteOnly"))
        ->setText(FormatText(Text("RETAKE_INCOMPLETE_ONLY_BUTTON"), {QString::number(FIncompleteCount)}));
}

// Called through the frame collection when the answer in front changes. The answer is stored, and
// the list row then shows the frame's text.
void TExamForm::UpdateReviewAnswer(const QString& AAnswer) {
    StoreCurrentAnswer();
    if (TZELListItem* row = FReviewListView->GetZELListItem(FCore.CurrentQuestionIndex))
        row->SetReviewString(AAnswer);
    FReviewListView->AdjustColumns();
    Recount();
    UpdateActions();
    FReviewListView->update();
}

// ---- answers and moves ----

TViewFrame* TExamForm::VisibleFrame() const {
    return FFrameCollection->VisibleViewFrame();
}

// Writes only while the session is unfinished, FAnswersClosed is off, and the frame in front holds
// this very item. Otherwise it only refreshes the menu counts and returns null.
TQuestionTableItem* TExamForm::StoreCurrentAnswer() {
    TQuestionTableItem* stored = nullptr;
    if (!FCore.ExamFinishedFlag && !FAnswersClosed) {
        TQuestionTableItem* item = PlaceItem(FCore.CurrentQuestionIndex);
        TViewFrame* frame = nullptr;
        // Checking FFrameItem keeps a frame's answer out of another item's row. LoadCurrentItem
        // leaves FFrameItem null when a load fails.
        if (item && item == FFrameItem) {
            try {
                // A question type without a frame throws; that is treated as nothing to store.
                frame = FFrameCollection->GetFrameObjectByQuestionType(item->QuestionType);
            } catch (const EZELException&) {
                frame = nullptr;
            }
        }
        if (frame && frame->QuestionIsLoaded()) {
            const bool wasMarked = item->Marked;
            const bool wasIncomplete = item->Incomplete;
            item->ReviewString = frame->ReviewString();
            item->UserScore = frame->UserScore();
            // Incomplete means no review text and a zero score.
            item->Incomplete = item->ReviewString.isEmpty() && item->UserScore == 0;
            item->Marked = FMarkCheckBox->Checked();
            // The counts follow the one item that changed.
            FMarkedCount += int(item->Marked) - int(wasMarked);
            FIncompleteCount += int(item->Incomplete) - int(wasIncomplete);
            // The frame's state goes into the item's stream, made on first store. LoadCurrentItem
            // hands that stream back to the frame.
            if (!item->State)
                item->State = std::make_unique<TMemoryStream>();
            frame->SaveState(item->State.get());
            FillReviewRow(FCore.CurrentQuestionIndex);
            stored = item;
        }
    }
    ShowMenuCounts();
    return stored;
}

// Moves to APlace. AUserMove marks a move the candidate made, which stores the answer in front
// first and may stop for training mode.
void TExamForm::GoToItem(int APlace, bool AUserMove) {
    // Storing the answer in front keeps the counts; a move without it counts
    // them afresh.
    bool counted = false;
    if (InQuestionState() && AUserMove) {
        TQuestionTableItem* item = StoreCurrentAnswer();
        counted = true;
        TViewFrame* frame = VisibleFrame();
        // In training mode, a user move away from a wrong answer whose answer is still hidden
        // (unfinished session, show-answer option on) stops, and the answer is shown instead. The
        // next move goes through, because the answer is then visible.
        if (item && FCore.ExamLaunchOptions().TrainingMode && !item->IsCorrect() && frame &&
            !frame->AnswerIsVisible() && !FCore.ExamFinishedFlag && Options().EnableShowAnswerButton) {
            ShowAnswer();
            return;
        }
    }
    // The show-answer button starts pressed in a finished session and released otherwise.
    FShowAnswerCheckButton->SetChecked(FCore.ExamFinishedFlag);
    FCore.CurrentQuestionIndex = APlace;
    FQuestionPanel->SetCount(PlaceCount());
    FQuestionPanel->SetIndex(APlace + 1);
    TQuestionTableItem* item = PlaceItem(APlace);
    // The real question number is Q plus the 1-based number. In file format 11 the exam number
    // shows as a letter counted from A (0 gives A, 2 gives C); otherwise it shows the exam's
    // title.
    if (!item || Options().DisableShowRealExamAndQuestionNumber) {
        FQuestionPanel->SetShowRealExamAndQuestionNumber(false);
    } else if (FCore.Reader()) {
        FQuestionPanel->SetShowRealExamAndQuestionNumber(true);
        FQuestionPanel->SetRealQuestionNumber(QStringLiteral("Q%1").arg(item->RealQuestionNumber + 1));
        if (FCore.Reader()->FileFormatVersion() == 11) {
            FQuestionPanel->SetRealExamNumber(QString(QChar(QLatin1Char('A').unicode() + item->RealExamNumber)));
        } else {
            TExamRef* exam = FCore.Reader()->GetExamRef(item->RealExamNumber);
            FQuestionPanel->SetRealExamNumber(exam ? exam->GetExamTitle() : QString());
        }
    }
    if (item) {
        FMarkCheckBox->SetChecked(item->Marked);
        // Nothing paints before the event loop runs again: the load needs no
        // updates switched off (switching them back on walks every widget of
        // the view).
        LoadCurrentItem(true);
        // A case-study file always lands on the question page of a case-study question.
        if (IsCaseStudyFile()) {
            FCaseStudyQuestionViewState = cvsQuestion;
            FViewState = vsCaseStudyQuestion;
        } else {
            FViewState = vsQuestion;
        }
        // The controls are laid out once, for the new state and counts.
        if (!counted)
            Recount();
        // Only a successful item update lays out here; a move without an item lays out at the end.
        UpdateControls();
    }
    // The list follows even while hidden (a resumed session starts before
    // the window shows): it highlights, and compares clicks with, the
    // question in front.
    FReviewListView->SetQuestionIndex(APlace + 1);
    // A question just loaded is formatted already; only a move without a
    // load (no item) formats the frame in front again.
    if (!item) {
        if (TViewFrame* frame = VisibleFrame())
            frame->Reformat();
        Recount();
        UpdateControls();
    }
}

void TExamForm::LoadCurrentItem(bool AOverrideAnswerIsVisible) {
    TQuestionTableItem* item = PlaceItem(FCore.CurrentQuestionIndex);
    if (!item || !FCore.Reader())
        return;
    try {
        if (IsCaseStudyFile()) {
            // The indexes follow testlets only: a plain set in between is
            // no change of testlet, and the first testlet is none either.
            if ((item->ExamIndex != FCore.CurrentExamIndex ||
                 item->QuestionSetIndex != FCore.CurrentQuestionSetIndex) &&
                item->QuestionSetType == qstTestlet) {
                // A popup shows when moving from one testlet to another, for example from set 1 to
                // set 2. The first testlet after a start finds the indexes at -1 and shows none.
                if (FCore.CurrentExamIndex != -1 && FCore.CurrentQuestionSetIndex != -1)
                    ShowTestletChangePopup();
                FCore.CurrentExamIndex = item->ExamIndex;
                FCore.CurrentQuestionSetIndex = item->QuestionSetIndex;
            }
            // The testlet is read when another one comes to the front; the
            // case-study frame lets go of the old one first, so it never
            // shows (or points into) a testlet that is gone.
            const bool inTestlet = item->QuestionSetType == qstTestlet;
            if (!inTestlet || !FCurrentTestlet || FCurrentTestletExam != item->ExamIndex ||
                FCurrentTestletSet != item->QuestionSetIndex) {
                ReleaseTestlet();
                if (inTestlet) {
                    FCurrentTestlet = FCore.Reader()->GetTestlet(item->ExamIndex, item->QuestionSetIndex);
                    FCurrentTestletExam = item->ExamIndex;
                    FCurrentTestletSet = item->QuestionSetIndex;
                }
            }
        }
        // The question is read again from the file, at the row's stream position, on every load.
        std::unique_ptr<TQuestion> question = FCore.Reader()->GetQuestion(item->StreamPos);
        TViewFrame* frame = FFrameCollection->GetFrameObjectByQuestionType(item->QuestionType);
        if (TViewFrame* visible = VisibleFrame()) {
            visible->CloseCalculator();
            // The frame that shows the next question clears itself as it loads.
            if (visible != frame)
                visible->Clear();
        }
        // FFrameItem stays null while the load runs, so a load that throws leaves
        // StoreCurrentAnswer nothing to write.
        FFrameItem = nullptr;
        frame->LoadObject(question.get(), GetSectionName(item->SectionID), item->State.get(), AOverrideAnswerIsVisible,
                          FCore.ExamFinishedFlag);
        // A finished session's answers are only looked at.
        frame->SetReadOnly(FCore.ExamFinishedFlag);
        FFrameItem = item;
        // A question comes at the zoom in force: its pictures too, not only
        // its text.
        if (FFontSize != 0)
            ZoomPictures(frame->GetQuestionRichView());
        // For a finished multiple-choice item with no saved state, the state is saved right after
        // the load, so later loads of this item restore what was just shown.
        if (FCore.ExamFinishedFlag && frame == FFrameCollection->MultipleChoiceViewFrame() && !item->State) {
            item->State = std::make_unique<TMemoryStream>();
            frame->SaveState(item->State.get());
        }
        // The frame becomes the visible one only after it has loaded.
        FFrameCollection->SetVisibleFrame(frame);
        frame->UpdateScrollView();
        // Keys typed after Next go into the answer box at once.
        frame->FocusAnswerInput();
    } catch (const EReadError&) {
        // A read error names the file format, and any other ZEL error gives its own message.
        // Either way no frame shows, and the question number in the message is 1-based.
        FFrameCollection->SetVisibleFrame(nullptr);
        ShowBox(TSessionMessageKind::smError,
                FormatText(Text("QUESTION_LOAD_ERROR"),
                           {QString::number(FCore.CurrentQuestionIndex + 1), Text("INVALID_FILE_FORMAT")}));
    } catch (const EZELException& error) {
        // The session goes on with the other questions; the answers given
        // so far are already in the table.
        FFrameCollection->SetVisibleFrame(nullptr);
        ShowBox(TSessionMessageKind::smError,
                FormatText(Text("QUESTION_LOAD_ERROR"), {QString::number(FCore.CurrentQuestionIndex + 1), error.Message()}));
    }
}

void TExamForm::ReleaseTestlet() {
    // The case frame is cleared only if it shows this testlet, and before the testlet is freed.
    if (FCurrentTestlet && FCaseStudyFrame->Testlet() == FCurrentTestlet.get())
        FCaseStudyFrame->Clear();
    FCurrentTestlet.reset();
    FCurrentTestletExam = -1;
    FCurrentTestletSet = -1;
}

// Stores the answer first so the reload keeps it. It passes false where GoToItem passes true for
// AOverrideAnswerIsVisible.
void TExamForm::ReloadCurrentQuestion() {
    if (InQuestionState())
        StoreCurrentAnswer();
    LoadCurrentItem(false);
}

void TExamForm::ZoomPictures(TRichView* AView) {
    if (!AView)
        return;
    ZoomDocumentPictures(AView->Document(), FFontSize);
    AView->Format();
}

QString TExamForm::GetSectionName(int ASectionID) const {
    if (ASectionID == NoSectionID)
        return Text("WITHOUT_SECTION");
    if (!FCore.Reader())
        return QString();
    TZELSectionCollection& sections = FCore.Reader()->SectionCollection();
    for (int i = 0; i < sections.Count(); ++i)
        if (sections.GetSection(i)->SectionID == ASectionID)
            return sections.GetSection(i)->SectionTitle;
    return QString();
}

void TExamForm::NextItem() {
    const int next = FCore.CurrentQuestionIndex + 1;
    // There is nothing past the last place.
    if (next >= PlaceCount())
        return;
    // Case-study files move on without asking.
    if (IsCaseStudyFile()) {
        GoToItem(next, true);
        return;
    }
    TViewFrame* frame = VisibleFrame();
    const bool incomplete = !frame || (frame->ReviewString().isEmpty() && frame->UserScore() == 0);
    // The warning comes only in an unfinished exam where going back is not allowed and the answer
    // in front is empty; having no frame also counts as empty.
    if (FCore.ExamFinishedFlag || Options().EnablePreviousAndReviewButtons || !incomplete) {
        GoToItem(next, true);
        return;
    }
    // The focused widget is held by QPointer, since it may be deleted while the box is open.
    QPointer<QWidget> answering = QApplication::focusWidget();
    FModalOpen = true;
    const int answer = ShowWarningYesNoDefaultNo(this, Text("CANNOT_RETURN_TO_PREVIOUS_MESSAGE"));
    FModalOpen = false;
    // The time may run out while the box asks; the session has then ended, and nothing moves.
    if (FCore.ExamFinishedFlag)
        return;
    if (answer == IDYES) {
        GoToItem(next, true);
        return;
    }
    // The candidate stays to answer: the keys go to the answer again, not
    // to the Next button that asked.
    if (!frame || frame != VisibleFrame())
        return;
    if (answering && frame->isAncestorOf(answering))
        answering->setFocus(Qt::OtherFocusReason);
    else
        frame->FocusAnswerInput();
}

void TExamForm::PreviousItem() {
    // On the description page Previous is the Begin Exam button: it starts the questions and frees
    // the description's text.
    if (FViewState == vsDescription) {
        BeginQuestions();
        FRVDescription->RichView()->Document().Clear();
        return;
    }
    // Without the option a candidate never goes back during the exam, not
    // even by the button's accelerator.
    if (!FCore.ExamFinishedFlag && !Options().EnablePreviousAndReviewButtons)
        return;
    // At the first place nothing happens.
    if (FCore.CurrentQuestionIndex > 0)
        GoToItem(FCore.CurrentQuestionIndex - 1, true);
}

void TExamForm::FocusView() {
    if (TViewFrame* frame = VisibleFrame())
        frame->setFocus();
}

// Each review command stores the answer, renames the review button, filters the places and goes to
// the first one as a non-user move (nothing stored, no training stop).
void TExamForm::ReviewAll() {
    if (InQuestionState())
        StoreCurrentAnswer();
    FReviewPopupButton->SetCaption(Text("acReview"));
    FillPlaces(0);
    GoToItem(0, false);
    FocusView();
}

void TExamForm::ReviewMarked() {
    if (InQuestionState())
        StoreCurrentAnswer();
    FReviewPopupButton->SetCaption(Text("MARKED_ITEMS"));
    FillPlaces(1);
    GoToItem(0, false);
    FocusView();
}

void TExamForm::ReviewIncomplete() {
    if (InQuestionState())
        StoreCurrentAnswer();
    FReviewPopupButton->SetCaption(Text("INCOMPLETE_ITEMS"));
    FillPlaces(2);
    GoToItem(0, false);
    FocusView();
}

// The box follows AValue in any state, but a finished session's item keeps its mark. The menu
// counts are recomputed from the table.
void TExamForm::SetMarked(bool AValue) {
    FMarkCheckBox->SetChecked(AValue);
    TQuestionTableItem* item = PlaceItem(FCore.CurrentQuestionIndex);
    if (!item || FCore.ExamFinishedFlag)
        return;
    item->Marked = AValue;
    if (TReviewItem* review = FItemReview->GetReviewItem(FCore.CurrentQuestionIndex))
        review->Marked = AValue;
    if (TZELListItem* row = FReviewListView->GetZELListItem(FCore.CurrentQuestionIndex))
        row->SetMarked(AValue);
    FReviewListView->update();
    UpdateMenuCaptions();
    UpdateActions();
}

// Toggles only in a finished session or with the option on. Otherwise the button is set back to
// the frame's state, so a click without permission changes nothing.
void TExamForm::ShowAnswer() {
    TViewFrame* frame = VisibleFrame();
    if (frame && (FCore.ExamFinishedFlag || Options().EnableShowAnswerButton)) {
        frame->SetAnswerIsVisible(!frame->AnswerIsVisible());
        FShowAnswerCheckButton->SetChecked(frame->AnswerIsVisible());
    } else {
        FShowAnswerCheckButton->SetChecked(frame && frame->AnswerIsVisible());
    }
}

// The list's highlight is set only when the list shows after the layout.
void TExamForm::ShowList(bool AValue) {
    FShowListCheckButton->SetChecked(AValue);
    UpdateControls();
    if (FReviewWorkPanel->isVisible())
        FReviewListView->SetQuestionIndex(FCore.CurrentQuestionIndex + 1);
}

// ---- case-study pages ----

void TExamForm::ShowOverview() {
    // The overview text is loaded from the testlet's stream each time the page shows, with the
    // view area's painting suspended.
    if (InQuestionState())
        StoreCurrentAnswer();
    BeginViewUpdate();
    TRichDocument& document = FRVCaseStudyOverview->RichView()->Document();
    document.Clear();
    if (FCurrentTestlet && FCurrentTestlet->OverviewTextStream.Size() > 0) {
        FCurrentTestlet->OverviewTextStream.SetPosition(0);
        try {
            FRVCaseStudyOverview->RichView()->LoadFromStream(FCurrentTestlet->OverviewTextStream);
        } catch (const EZELException&) {
            // A damaged page (EReadError among them) shows empty.
            document.Clear();
        }
    }
    // With a zoom step in force the pictures are scaled too.
    if (FFontSize != 0)
        ZoomDocumentPictures(document, FFontSize);
    FRVCaseStudyOverview->RichView()->Format();
    FCaseStudyQuestionViewState = cvsOverview;
    FViewState = vsCaseStudyOverview;
    // -1: the navigator names the overview instead of a number.
    FQuestionPanel->SetIndex(-1);
    EndViewUpdate();
    UpdateControls();
}

void TExamForm::ShowCaseStudy() {
    if (InQuestionState())
        StoreCurrentAnswer();
    BeginViewUpdate();
    if (FCurrentTestlet) {
        try {
            FCaseStudyFrame->LoadObject(FCurrentTestlet.get());
        } catch (const EZELException& error) {
            ShowBox(TSessionMessageKind::smError, error.Message());
        }
    }
    FCaseStudyQuestionViewState = cvsCaseStudy;
    FViewState = vsCaseStudy;
    FCaseStudyFrame->SetCaseViewMode(cvmCase);
    // The case and exhibit pages set the navigator to 0, the overview to -1.
    FQuestionPanel->SetIndex(0);
    EndViewUpdate();
    UpdateControls();
}

void TExamForm::ShowExhibits() {
    if (InQuestionState())
        StoreCurrentAnswer();
    BeginViewUpdate();
    // Exhibits reload the testlet only when the frame holds another one; ShowCaseStudy reloads it
    // every time.
    if (FCurrentTestlet && FCaseStudyFrame->Testlet() != FCurrentTestlet.get()) {
        try {
            FCaseStudyFrame->LoadObject(FCurrentTestlet.get());
        } catch (const EZELException& error) {
            ShowBox(TSessionMessageKind::smError, error.Message());
        }
    }
    FCaseStudyQuestionViewState = cvsExhibit;
    FViewState = vsCaseStudy;
    FCaseStudyFrame->SetCaseViewMode(cvmExhibit);
    FQuestionPanel->SetIndex(0);
    EndViewUpdate();
    UpdateControls();
}

// Returns to the current question through GoToItem as a non-user move, which loads the question
// again.
void TExamForm::ShowQuestion() {
    FCaseStudyQuestionViewState = cvsQuestion;
    FQuestionPanel->SetIndex(FCore.CurrentQuestionIndex + 1);
    GoToItem(FCore.CurrentQuestionIndex, false);
}

// The popup starts with the tick-0 colours (the defaults), blends over ticks 51 to 64 and hides at
// 65.
void TExamForm::ShowTestletChangePopup() {
    FTimerTicks = 0;
    const TTestletPopupColors colors = TestletPopupColorsAt(0);
    QPalette palette = FTestletChangePopup->palette();
    palette.setColor(QPalette::Window, BGRColor(colors.Background));
    palette.setColor(QPalette::WindowText, BGRColor(colors.Text));
    FTestletChangePopup->setPalette(palette);
    FTestletChangePopup->show();
    FTestletChangePopup->raise();
    FTestletChangeTimer->start();
}

void TExamForm::TestletChangeTick() {
    ++FTimerTicks;
    const TTestletPopupColors colors = TestletPopupColorsAt(FTimerTicks);
    if (colors.Hidden) {
        FTestletChangeTimer->stop();
        FTestletChangePopup->hide();
        return;
    }
    QPalette palette = FTestletChangePopup->palette();
    palette.setColor(QPalette::Window, BGRColor(colors.Background));
    palette.setColor(QPalette::WindowText, BGRColor(colors.Text));
    FTestletChangePopup->setPalette(palette);
}

// ---- timer and pause ----

void TExamForm::StartTimer() {
    // A finished session never counts. Starting shows the whole limit and sets the elapsed time to
    // 0.
    if (FCore.ExamFinishedFlag)
        return;
    ShowRemainingTime(FCore.TimeLimitSec);
    FCore.ElapsedTimeSec = 0;
    FTimerLocal->setInterval(1000);
    FTimerLocal->start();
}

// The colour goes back to dark grey, so the next session starts that way.
void TExamForm::StopTimer() {
    FTimerLocal->stop();
    FTimerColor = BGRColor(TimerNormalColorBGR);
    QPalette palette = FTimerStaticText->palette();
    palette.setColor(QPalette::WindowText, FTimerColor);
    FTimerStaticText->setPalette(palette);
}

void TExamForm::ShowRemainingTime(int ASeconds) {
    // Only the text changes: the question is not laid out again.
    FTimerStaticText->setText(ExamTimerText(ASeconds));
    const QColor color = BGRColor(TimerColorFor(ASeconds));
    // The palette is set only when the colour changes.
    if (color != FTimerColor) {
        FTimerColor = color;
        QPalette palette = FTimerStaticText->palette();
        palette.setColor(QPalette::WindowText, color);
        FTimerStaticText->setPalette(palette);
    }
}

QString TExamForm::TimerText() const {
    return FTimerStaticText->text();
}

QColor TExamForm::TimerColor() const {
    return FTimerColor;
}

// During a pause the 500-ms tick blinks the text, switching between the saved text and empty; no
// time counts.
void TExamForm::TimerTick() {
    if (FNowInPauseMode) {
        FTimerStaticText->setText(FTimerStaticText->text() == FPrevTimerString ? QString() : FPrevTimerString);
        return;
    }
    // Example: limit 60 and elapsed 59 become 60 and show 00:00:00, and the expiry branch below
    // runs on the same tick.
    if (FCore.ElapsedTimeSec < FCore.TimeLimitSec) {
        ++FCore.ElapsedTimeSec;
        ShowRemainingTime(FCore.TimeLimitSec - FCore.ElapsedTimeSec);
    }
    // A limit of n minutes gives n minutes: the time is up on the tick that
    // reaches it.
    if (FCore.ElapsedTimeSec >= FCore.TimeLimitSec) {
        StopTimer();
        // What was answered in time counts: the answer in front is stored
        // now and its view takes nothing more, so that an item still
        // carried in a drag lands nowhere under the box or after it.
        if (InQuestionState())
            StoreCurrentAnswer();
        if (TViewFrame* frame = VisibleFrame())
            frame->SetReadOnly(true);
        // FAnswersClosed stays true to the end of this block, so nothing more is stored during the
        // box or EndExam; the answer was stored just above.
        const QScopedValueRollback closed(FAnswersClosed, true);
        // A question the window was still asking (end the exam, save the
        // session, leave an unanswered question) has no answer left to
        // give: it goes before the time-up box.
        if (auto* asking = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // A box of ours is centred on the window rather than its child.
            auto* box = qobject_cast<TZELMessageBoxForm*>(asking);
            const QWidget* owner = box ? box->ParentForm() : asking->parentWidget();
            // Only a dialog owned by this window is rejected; boxes of other windows stay.
            if (owner && owner->window() == this)
                asking->reject();
        }
        FModalOpen = true;
        ShowInformationForHandle(this, Text("EXAM_TIME_EXPIRED_MESSAGE"));
        FModalOpen = false;
        if (isMinimized())
            showNormal();
        // The session may have ended already while the box was open.
        if (!FCore.ExamFinishedFlag && FCore.Reader())
            EndExam();
    }
}

// The information box holds the pause. The timer goes on ticking at 500 ms, but TimerTick only
// blinks then. After the box, the text and the one-second interval come back.
void TExamForm::Pause() {
    if (!TimerOn() || FNowInPauseMode || FCore.ExamFinishedFlag)
        return;
    FPrevTimerString = FTimerStaticText->text();
    FNowInPauseMode = true;
    FPauseButton->SetPause(true);
    FTimerLocal->setInterval(500);
    FModalOpen = true;
    ShowInformationForHandle(this, Text("EXAM_PAUSED_MESSAGE"));
    FModalOpen = false;
    FNowInPauseMode = false;
    FPauseButton->SetPause(false);
    FTimerStaticText->setText(FPrevTimerString);
    FTimerLocal->setInterval(1000);
}

// ---- instructions, labs ----

void TExamForm::ShowInstructions() {
    // Instructions exist only for a question in front.
    if (!InQuestionState())
        return;
    TQuestionTableItem* item = PlaceItem(FCore.CurrentQuestionIndex);
    if (!item)
        return;
    TInstructionsForm form(this);
    form.SetStyle(&FStyleMain);
    form.ColorSchemeMode = Options().ColorScheme;
    form.CustomColorSchemeLink = Options().CustomColorScheme();
    form.Localize();
    form.Fill(item->QuestionType);
    // While the form is open, FLockWheelExamForm makes MouseWheel send the wheel to the
    // instructions form.
    FLockWheelExamForm = true;
    FModalOpen = true;
    form.exec();
    FModalOpen = false;
    FLockWheelExamForm = false;
}

void TExamForm::ShowLabs(bool AFromViewRequest) {
    // With no reader or no labs nothing opens.
    if (!FCore.Reader() || FCore.Reader()->LabCollection().Count() == 0)
        return;
    TLabViewerForm viewer(this);
    viewer.Localize();
    viewer.SetLabCollectionLink(&FCore.Reader()->LabCollection(), AFromViewRequest);
    FModalOpen = true;
    viewer.exec();
    FModalOpen = false;
}

// ---- ending ----

void TExamForm::End() {
    // In a finished session End is the Exit button: it closes the window.
    if (FCore.ExamFinishedFlag) {
        close();
        return;
    }
    if (InQuestionState())
        StoreCurrentAnswer();
    // Counted afresh, so the incomplete count chooses the message.
    Recount();
    FModalOpen = true;
    const int answer = ShowWarningYesNoCaption(
        this, kCaption, Text(FIncompleteCount > 0 ? "END_EXAM_INCOMPLETE_MESSAGE" : "END_EXAM_MESSAGE"));
    FModalOpen = false;
    // The time may have run out while the box asked: that session is
    // scored and recorded already.
    if (answer == IDYES && !FCore.ExamFinishedFlag)
        EndExam();
}

// Closes the frames' modal windows and stores the answer in front before scoring.
void TExamForm::EndExam() {
    StopTimer();
    FFrameCollection->CloseModalWindows();
    if (InQuestionState())
        StoreCurrentAnswer();
    FinishExam();
}

// Scores and records the session and switches to the score report.
void TExamForm::FinishExam() {
    BeginViewUpdate();
    // The elapsed time replaces the countdown: after 754 seconds it reads 00:12:34.
    FTimerStaticText->setText(ExamTimerText(FCore.ElapsedTimeSec));
    Recount();
    TZELHistoryItem* record = FCore.ScoreFinishedExam();
    if (record)
        FScoreReport->LoadScoreInfo(record);
    FReviewListView->SetShowResultCol(true);
    FFrameCollection->CloseCalculator();
    // The frames are cleared, so each question loads again read-only with its answer shown.
    FFrameCollection->Clear();
    FFrameItem = nullptr;
    FFrameCollection->SetShowAnswerButtonIsVisible(true);
    FFrameCollection->SetAnswerIsVisible(true);
    RefreshReviewRows();
    Recount();
    UpdateRetakeCaptions();
    EndViewUpdate();
    SetViewState(vsScoreReport);
    // The score is on screen before it is stored: a database another
    // program holds keeps the candidate waiting, and asking, over the
    // report rather than over the last question.
    repaint();
    FCore.RecordFinishedExam();
    // The retakes wait for the record they read.
    UpdateActions();
}

void TExamForm::ShowScoreReport() {
    SetViewState(vsScoreReport);
}

// After the end, goes back to the first question to look at the answers.
void TExamForm::ViewAnswersOfFinished() {
    if (!FCore.ExamFinishedFlag)
        return;
    // In a case-study file the core selects question set 0 again before the places are listed.
    if (IsCaseStudyFile())
        FCore.SelectQuestionSet(0);
    FillPlaces(0);
    GoToItem(0, true);
    FocusView();
}

void TExamForm::SaveSession() {
    // Asked only when the session can be kept.
    if (!FCore.ExamSessionsContainerLink || !FCore.ExamSessionsContainerLink->CanStore()) {
        // With no sessions store, or one that cannot store, the error is shown and nothing is
        // asked.
        ShowBox(TSessionMessageKind::smError, Text("SAVE_SESSION_NO_DATABASE"));
        return;
    }
    FModalOpen = true;
    const int answer = ShowWarningYesNoCaption(this, kCaption, Text("SAVE_SESSION_MESSAGE"));
    FModalOpen = false;
    // A session that ended while the box asked is in the history, not to be
    // kept for later.
    if (answer != IDYES || FCore.ExamFinishedFlag)
        return;
    if (InQuestionState())
        StoreCurrentAnswer();
    // An error of the sessions store leaves the session as it was: the
    // candidate may try again (a database another program holds is free a
    // moment later) or go on with the exam.
    for (;;) {
        // A busy database asks with its own text, and any other SQLite error asks with the failed
        // text; declining the retry, or any other ZEL error, leaves the session running.
        try {
            FCore.SaveSession();
            break;
        } catch (const ESQLiteException& error) {
            const QString text = error.DatabaseIsBusy()
                                     ? Text("SAVE_SESSION_BUSY")
                                     : FormatText(Text("SAVE_SESSION_FAILED"), {error.Message()});
            if (!FCore.OnAskRetry(text))
                return;
        } catch (const EZELException& error) {
            ShowBox(TSessionMessageKind::smError, error.Message());
            return;
        }
    }
    // After saving, the window empties and is marked finished, so CloseQuery lets it close without
    // the prompt.
    const bool finished = true;
    StopTimer();
    FFrameCollection->Clear();
    FFrameItem = nullptr;
    FPlaces.clear();
    FItemReview->Clear();
    SetViewState(vsEmpty);
    FCore.ExamFinishedFlag = finished;
    close();
}

// No question when the session is finished, empty or undefined; the description asks yes or no;
// otherwise the exit prompt asks, and only Close (IDOK) lets the window close.
bool TExamForm::CloseQuery() {
    if (FCore.ExamFinishedFlag || FViewState == vsEmpty || FViewState == vsNotDefined)
        return true;
    if (FViewState == vsDescription) {
        return ShowWarningYesNoCaption(this, kCaption, Text("EXAM_EXIT_PROMPT")) == IDYES;
    }
    QApplication::beep();
    TExamExitPromptForm prompt(this);
    prompt.Localize();
    bool saveAsked = false;
    bool endAsked = false;
    // The callbacks only set flags. Save and End are queued with singleShot, so they run after
    // closeEvent has refused this close.
    prompt.OnSaveSession = [&saveAsked] { saveAsked = true; };
    prompt.OnEndExam = [&endAsked] { endAsked = true; };
    const int result = prompt.exec();
    // The commands run once the prompt is gone.
    if (saveAsked)
        QTimer::singleShot(0, this, [this] { SaveSession(); });
    if (endAsked)
        QTimer::singleShot(0, this, [this] { End(); });
    return result == IDOK;
}

void TExamForm::closeEvent(QCloseEvent* AEvent) {
    // A close while a box of this window is open waits for the box: the
    // answers stay where they are.
    if (FModalOpen || FInCloseQuery) {
        AEvent->ignore();
        return;
    }
    FInCloseQuery = true;
    const bool canClose = CloseQuery();
    FInCloseQuery = false;
    if (!canClose) {
        AEvent->ignore();
        return;
    }
    // Read before ClearState, which clears the core's state.
    const bool examIsEnd = FCore.ExamIsEnd;
    ClearState();
    // The zoom goes back to 0, so the next session starts unzoomed.
    ZoomText(0);
    if (FRunFromCommandLine && ManagerOptionsLink && FOptionsBeforeCommandLine)
        RestoreOptions(*ManagerOptionsLink, *FOptionsBeforeCommandLine);
    FOptionsBeforeCommandLine.reset();
    FRunFromCommandLine = false;
    FCore.ExamIsEnd = false;
    AEvent->accept();
    // Closed carries whether the exam ended and OpenFromHistoryForm.
    Q_EMIT Closed(examIsEnd, OpenFromHistoryForm);
}

// ---- printing ----

// Printing runs in the print module, opened on the first print.
bool TExamForm::PrintReport() {
    // The option turns off both printing commands; a module without entries reports the printer as
    // not found.
    if (Options().DisablePrintScoreReport)
        return false;
    if (const TPlayerPrintEntries* print = PlayerPrintModule().Entries())
        return print->PrintReport(*this);
    ShowBox(TSessionMessageKind::smError, Text("PRINTER_NOT_FOUND"));
    return false;
}

bool TExamForm::PrintItem() {
    if (Options().DisablePrintScoreReport)
        return false;
    if (const TPlayerPrintEntries* print = PlayerPrintModule().Entries())
        return print->PrintItem(*this);
    ShowBox(TSessionMessageKind::smError, Text("PRINTER_NOT_FOUND"));
    return false;
}

TProgramModule<TPlayerPrintEntries>& PlayerPrintModule() {
    static TProgramModule<TPlayerPrintEntries> module("zelplayer-print.so");
    return module;
}

// ---- zoom and wheel ----

void TExamForm::ZoomText(int AStep) {
    // The new step is added to the saved base sizes, so steps never pile up. Example: base 10 at
    // step 0 going +2 gives 12; a style added while step 2 showed at size 12 gets base 10.
    const int shownStep = FFontSize;
    FFontSize = NextZoomStep(FFontSize, AStep);
    // Styles added since the sizes were saved (links, answer notes) were
    // made from zoomed ones: saved without the step they show, the styles
    // saved before keep their sizes.
    if (FSaveStylesFontSize.size() > FStyleMain.TextStyles.size())
        FSaveStylesFontSize.resize(FStyleMain.TextStyles.size());
    // Styles added since the sizes were saved get their base from the size they have now, less the
    // step that was showing.
    for (size_t i = FSaveStylesFontSize.size(); i < FStyleMain.TextStyles.size(); ++i)
        FSaveStylesFontSize.push_back(std::max(1, FStyleMain.TextStyles[i].Size - shownStep));
    for (size_t i = 0; i < FStyleMain.TextStyles.size(); ++i)
        FStyleMain.TextStyles[i].Size = std::max(1, FSaveStylesFontSize[i] + FFontSize);
    // The report keeps the step in every state, so it shows zoomed as the
    // questions were when the exam ends, and normal again after a reset.
    FScoreReport->SetZoomStep(FFontSize);
    // A case-study file zooms its overview and case pages in any state.
    if (IsCaseStudyFile()) {
        ZoomPictures(FRVCaseStudyOverview->RichView());
        FCaseStudyFrame->ReformatPages();
    }
    switch (FViewState) {
    case vsDescription:
        ZoomPictures(FRVDescription->RichView());
        break;
    case vsQuestion:
    case vsCaseStudyQuestion:
        // A question in front is reloaded so its text and pictures take the new size, with
        // painting suspended.
        BeginViewUpdate();
        ReloadCurrentQuestion();
        EndViewUpdate();
        break;
    default:
        break;
    }
}

// With the lock on, the wheel goes only to the frame's opened window and the instructions form.
// Otherwise it goes to the first visible widget under the pointer, in a fixed order: list, report,
// description, overview, case frame, question frame.
void TExamForm::MouseWheel(const QPoint& AGlobalPos, int AWheelDelta) {
    auto under = [&AGlobalPos](QWidget* AWidget) {
        return AWidget && AWidget->isVisible() && AWidget->rect().contains(AWidget->mapFromGlobal(AGlobalPos));
    };
    if (FLockWheelExamForm) {
        if (TViewFrame* frame = VisibleFrame())
            if (auto* opened = qobject_cast<TOpenedWindow*>(frame->OpenedWindow()))
                opened->ProcessMouseWheel(AGlobalPos, AWheelDelta);
        if (auto* instructions = findChild<TInstructionsForm*>())
            instructions->MouseWheel(AGlobalPos.x(), AGlobalPos.y(), AWheelDelta, 0);
        return;
    }
    if (under(FReviewListView)) {
        FReviewListView->ScrollByWheel(AWheelDelta);
        return;
    }
    if (under(FScoreReport->Widget())) {
        FScoreReport->ProcessMouseWheel(AGlobalPos, AWheelDelta);
        return;
    }
    if (under(FRVDescription)) {
        ScrollNestedViewByWheel(AGlobalPos, FRVDescription, AWheelDelta);
        return;
    }
    if (under(FRVCaseStudyOverview)) {
        ScrollNestedViewByWheel(AGlobalPos, FRVCaseStudyOverview, AWheelDelta);
        return;
    }
    if (under(FCaseStudyFrame)) {
        FCaseStudyFrame->ProcessMouseWheel(AGlobalPos, AWheelDelta);
        return;
    }
    if (TViewFrame* frame = VisibleFrame()) {
        if (TSuperRichView* question = frame->GetQuestionSuperRichView(); under(question))
            ScrollNestedViewByWheel(AGlobalPos, question, AWheelDelta);
        else if (TSuperRichView* explanation = frame->GetExplanationSuperRichView(); under(explanation))
            ScrollNestedViewByWheel(AGlobalPos, explanation, AWheelDelta);
        else if (TSuperScrollView* view = frame->GetSuperScrollView(); under(view))
            ScrollViewByWheelDelta(view, AWheelDelta);
        // The visible frame also receives the wheel after any scrolling chosen above.
        frame->MouseWheel2(AGlobalPos.x(), AGlobalPos.y(), AWheelDelta, 0);
    }
}

// Tells whether this window takes wheel events aimed at AWindow: always for itself, and under the
// lock also for the frame's opened window and its own instructions form.
bool TExamForm::ClaimsWheel(QWidget* AWindow) const {
    if (!AWindow)
        return false;
    if (AWindow == this)
        return true;
    if (!FLockWheelExamForm)
        return false;
    // Only the windows the lock is for; a message box over the exam keeps
    // its own wheel.
    if (TViewFrame* frame = VisibleFrame())
        if (AWindow == frame->OpenedWindow() && qobject_cast<TOpenedWindow*>(AWindow))
            return true;
    return qobject_cast<TInstructionsForm*>(AWindow) && AWindow->parentWidget() == this;
}

// ---- layout ----

void TExamForm::SetViewState(TViewState AValue) {
    FViewState = AValue;
    UpdateControls();
    // In a finished session End reads Close when results are only being viewed, and Exit
    // otherwise.
    if (FCore.ExamFinishedFlag)
        Action(QStringLiteral("acEnd"))->setText(Text(FCore.JustViewResults ? "CloseButton" : "EXIT_BUTTON_CAPTION"));
}

// The calls nest and are counted; only the outermost pair switches updates. Two begins and one end
// keep painting off.
void TExamForm::BeginViewUpdate() {
    if (FParentPanelUpdateCounter++ == 0)
        FParentPanel->setUpdatesEnabled(false);
}

void TExamForm::EndViewUpdate() {
    if (FParentPanelUpdateCounter > 0 && --FParentPanelUpdateCounter == 0)
        FParentPanel->setUpdatesEnabled(true);
}

void TExamForm::UpdateActions() {
    const int place = FCore.CurrentQuestionIndex;
    // Previous is enabled on the description, where it reads Begin Exam, and after the first
    // place.
    Action(QStringLiteral("acPreviousItem"))->setEnabled(FViewState == vsDescription || place > 0);
    Action(QStringLiteral("acNextItem"))->setEnabled(place < PlaceCount() - 1);
    Action(QStringLiteral("acReviewMarked"))->setEnabled(FMarkedCount > 0);
    Action(QStringLiteral("acReviewIncomplete"))->setEnabled(FIncompleteCount > 0);
    Action(QStringLiteral("acOverview"))->setEnabled(FViewState != vsCaseStudyOverview);
    // Case Study stays enabled unless the case page is already in front in case mode.
    Action(QStringLiteral("acCaseStudy"))
        ->setEnabled(FCaseStudyFrame->CaseViewMode() != cvmCase || FCaseStudyQuestionViewState != cvsCaseStudy ||
                     FViewState != vsCaseStudy);
    Action(QStringLiteral("acExhibits"))->setEnabled(FCaseStudyQuestionViewState != cvsExhibit || FViewState != vsCaseStudy);
    Action(QStringLiteral("acQuestion"))->setEnabled(FViewState != vsQuestion && FViewState != vsCaseStudyQuestion);
    Action(QStringLiteral("acViewAnswers"))->setEnabled(FCore.ExamFinishedFlag && Options().EnableViewAnswersButton);
    Action(QStringLiteral("acPrintItem"))->setEnabled(FCore.ExamFinishedFlag && InQuestionState());
    // A retake reads the finished session back from its stored record: a
    // result that was not kept has none to read.
    const bool retakable = FCore.ExamFinishedFlag && FCore.FullExamInfoIsSaved();
    Action(QStringLiteral("acTakeIncorrectOnly"))->setEnabled(retakable && CountIncorrect(FCore.QuestionTable()) > 0);
    Action(QStringLiteral("acTakeMarkedOnly"))->setEnabled(retakable && FMarkedCount > 0);
    Action(QStringLiteral("acTakeIncompleteOnly"))->setEnabled(retakable && FIncompleteCount > 0);
    Action(QStringLiteral("acPreviousItem"))
        ->setText(Text(FViewState == vsDescription ? "BEGIN_EXAM_BUTTON_CAPTION" : "PREVIOUS_BUTTON_CAPTION"));
}

// Gathers the window's state into the layout input, applies the answer to each control, then
// refreshes the actions and lays out.
void TExamForm::UpdateControls() {
    TExamControlsInput input;
    input.State = FViewState;
    input.Page = FCaseStudyQuestionViewState;
    input.Finished = FCore.ExamFinishedFlag;
    input.JustViewResults = FCore.JustViewResults;
    input.TimerOn = TimerOn();
    input.CaseStudyFile = IsCaseStudyFile();
    const TQuestionTableItem* item = PlaceItem(FCore.CurrentQuestionIndex);
    input.ItemInTestlet = item && item->QuestionSetType == qstTestlet;
    input.HasLabs = FLabsButtonIsVisible;
    input.HasHistoryItem = FCore.HistoryItem != nullptr;
    input.ShowListPressed = FShowListCheckButton->Checked();
    input.AnyIncomplete = FIncompleteCount > 0;
    input.TestletHasPages = FCurrentTestlet && FCurrentTestlet->PageCount() > 0;
    // Exhibits count when either the case frame or the testlet has some.
    input.TestletHasExhibits = FCaseStudyFrame->ExhibitCount() > 0 || (FCurrentTestlet && FCurrentTestlet->ExhibitCount > 0);
    input.Options = TLayoutOptions::From(Options());
    const TExamControls c = UpdateControlsState(input);

    if (c.CaseStudyButtonsPanel != TTriState::tsUnchanged)
        FCaseStudyButtonsPanel->setVisible(c.CaseStudyButtonsPanel == TTriState::tsShow);
    FMarkCheckBox->setVisible(c.MarkVisible);
    FMarkCheckBox->setEnabled(c.MarkEnabled);
    FQuestionPanel->setVisible(c.QuestionPanel);
    FTimerStaticText->setVisible(c.Timer);
    FTimerImage->setVisible(c.Timer);
    FRVDescription->setVisible(c.Description);
    FRVCaseStudyOverview->setVisible(c.Overview);
    if (c.CaseStudyFrame)
        FCaseStudyFrame->SetCaseViewMode(c.CaseStudyFrameExhibits ? cvmExhibit : cvmCase);
    FCaseStudyFrame->setVisible(c.CaseStudyFrame);
    FReviewWorkPanel->setVisible(c.ReviewPanel);
    FScoreReport->Widget()->setVisible(c.ScoreReport);
    if (c.ReviewButtonReadsReview)
        FReviewPopupButton->SetCaption(Text("acReview"));
    if (c.ViewFrame == TTriState::tsHide) {
        if (TViewFrame* frame = VisibleFrame())
            frame->hide();
    } else if (c.ViewFrame == TTriState::tsShow) {
        if (TViewFrame* frame = VisibleFrame())
            frame->show();
    }
    FPreviousButton->SetPrevIco(c.PreviousArrow);
    FLabRectButton->setVisible(c.LabButton);
    FShowListCheckButton->setVisible(c.ShowListButton);
    FShowAnswerCheckButton->setVisible(c.ShowAnswerButton);
    FPreviousButton->setVisible(c.PreviousButton);
    FNextButton->setVisible(c.NextButton);
    FReviewPopupButton->setVisible(c.ReviewPopupButton);
    FPrintItemButton->setVisible(c.PrintItemButton);
    FScoreReportButton->setVisible(c.ScoreReportButton);
    FPrintReportButton->setVisible(c.PrintReportButton);
    FRetakePopupButton->setVisible(c.RetakePopupButton);
    FPauseButton->setVisible(c.PauseButton);
    FEndButton->setVisible(c.EndButton);
    // The caption key is Latin-1 text; a viewed, finished session then reads Close instead.
    Action(QStringLiteral("acEnd"))->setText(Text(c.EndCaptionKey.toLatin1().constData()));
    if (FCore.ExamFinishedFlag && FCore.JustViewResults)
        Action(QStringLiteral("acEnd"))->setText(Text("CloseButton"));
    FSaveSessionButton->setVisible(c.SaveSessionButton);
    FOverviewButton->setVisible(c.OverviewButton);
    FInstructionsButton->setVisible(c.InstructionsButton);
    FCaseStudyButton->setVisible(c.CaseStudyButton);
    FQuestionButton->setVisible(c.QuestionButton);
    FExhibitsButton->setVisible(c.ExhibitsButton);
    UpdateActions();
    LayoutButtons();
    LayoutPanels();
}

namespace {

// A button's own width when its group shares none.
int OwnWidth(const TRectButton* AButton, int AExtra = 0) {
    // At least 100 pixels, else the caption width plus 30 plus AExtra.
    return std::max(100, AButton->CaptionWidth() + 30 + AExtra);
}

}  // namespace

void TExamForm::LayoutButtons() {
    // Widths follow the captions only: measure again when one changed.
    const std::initializer_list<const TRectButton*> measured = {
        FEndButton,        FSaveSessionButton, FShowListCheckButton, FShowAnswerCheckButton, FReviewPopupButton,
        FRetakePopupButton, FNextButton,       FPreviousButton,      FOverviewButton,        FCaseStudyButton,
        FQuestionButton,   FExhibitsButton,    FPrintItemButton,     FScoreReportButton,     FPrintReportButton,
        FLabRectButton,    FInstructionsButton, FPauseButton};
    // The captions are compared in the measured order; if none changed, the widths stand.
    bool same = FLaidOutCaptions.size() == qsizetype(measured.size());
    for (qsizetype i = 0; same && i < FLaidOutCaptions.size(); ++i)
        same = FLaidOutCaptions[i] == measured.begin()[i]->Caption();
    if (same)
        return;
    FLaidOutCaptions.clear();
    for (const TRectButton* button : measured)
        FLaidOutCaptions << button->Caption();
    // End and its neighbours share one width when a caption needs more.
    const int endWidth = SharedButtonWidth(
        FEndButton->CaptionWidth(),
        {FSaveSessionButton->CaptionWidth(), FShowListCheckButton->CaptionWidth(),
         FShowAnswerCheckButton->CaptionWidth(), FReviewPopupButton->CaptionWidth(), FRetakePopupButton->CaptionWidth()},
        5, EndGroupWidthThreshold);
    // Example: End's caption is 120 and the widest neighbour is 140. The shared width is 145,
    // which is under 146, so each button keeps its own width, at least 100.
    for (TRectButton* button : std::initializer_list<TRectButton*>{FEndButton, FSaveSessionButton,
                                                                    FShowListCheckButton, FShowAnswerCheckButton})
        button->resize(endWidth > 0 ? endWidth : OwnWidth(button), 32);
    for (TRectButton* button : std::initializer_list<TRectButton*>{FReviewPopupButton, FRetakePopupButton})
        button->resize(endWidth > 0 ? endWidth : OwnWidth(button, 20), 32);
    const int navWidth = SharedButtonWidth(FNextButton->CaptionWidth(), {FPreviousButton->CaptionWidth()}, 5,
                                           NavigationWidthThreshold);
    FPreviousButton->resize(navWidth > 0 ? navWidth : OwnWidth(FPreviousButton, 20), 32);
    FNextButton->resize(navWidth > 0 ? navWidth : OwnWidth(FNextButton, 20), 32);
    const int caseWidth = SharedButtonWidth(FOverviewButton->CaptionWidth(),
                                            {FCaseStudyButton->CaptionWidth(), FQuestionButton->CaptionWidth(),
                                             FExhibitsButton->CaptionWidth()},
                                            5, CaseStudyWidthThreshold);
    for (TRectButton* button : {FOverviewButton, FCaseStudyButton, FQuestionButton, FExhibitsButton})
        button->resize(caseWidth > 0 ? caseWidth : std::max(85, button->CaptionWidth() + 20), 28);
    for (TRectButton* button : {FPrintItemButton, FScoreReportButton, FPrintReportButton, FLabRectButton})
        button->resize(OwnWidth(button), 32);
    // The lab button keeps its own width at the status line's 28-pixel height.
    FLabRectButton->resize(FLabRectButton->width(), 28);
    FInstructionsButton->resize(std::max(110, FInstructionsButton->CaptionWidth() + 20), 28);
    FPauseButton->resize(std::max(90, FPauseButton->CaptionWidth() + 30), 28);
    // The laid-out widths are level 0 for FitBottomLine.
    FBottomWidths.clear();
    for (const TRectButton* button : BottomLineButtons())
        FBottomWidths.insert(button, button->width());
}

int TExamForm::TextWidth(const QString& AText) const {
    // The panels are laid out on every move: the few texts they measure are
    // measured once for the window's font.
    if (FTextWidthsFont != font()) {
        FTextWidths.clear();
        FTextWidthsFont = font();
    }
    const auto found = FTextWidths.constFind(AText);
    if (found != FTextWidths.cend())
        return *found;
    const int width = fontMetrics().horizontalAdvance(AText);
    if (FTextWidths.size() < 64)
        FTextWidths.insert(AText, width);
    return width;
}

QList<TRectButton*> TExamForm::BottomLineButtons() const {
    return {FEndButton,         FSaveSessionButton, FShowListCheckButton, FShowAnswerCheckButton, FReviewPopupButton,
            FRetakePopupButton, FPreviousButton,    FNextButton,          FPrintItemButton,       FScoreReportButton};
}

// Tries levels 0, 1 and 2 and keeps the first that fits, or level 2 if none does. A button never
// grows past its laid-out width. Example: a popup button with an 80-pixel caption at level 1 gets
// min(laid-out, 80 + 16 + 26).
void TExamForm::FitBottomLine(int AWidth) {
    // Level 0: the laid-out widths; 1: each button as wide as its caption
    // with room around it; 2: less room, and the review group closer.
    auto widthOf = [&](const TRectButton* AButton, int ALevel) {
        const int laidOut = FBottomWidths.value(AButton, AButton->width());
        if (ALevel == 0)
            return laidOut;
        const bool arrow = AButton == FReviewPopupButton || AButton == FRetakePopupButton ||
                           AButton == FPreviousButton || AButton == FNextButton;
        return std::min(laidOut, AButton->CaptionWidth() + (ALevel == 1 ? 16 : 10) + (arrow ? 26 : 0));
    };
    auto gapOf = [](int ALevel) { return ALevel == 2 ? 5 : 13; };
    // The places LayoutPanels gives: the end buttons at the right, the
    // navigation and the print buttons at the left, the review group
    // between them.
    auto fits = [&](int ALevel) {
        auto shown = [](const TRectButton* AButton) { return AButton->isVisibleTo(AButton->parentWidget()); };
        auto take = [&](const TRectButton* AButton, int AGap) { return shown(AButton) ? widthOf(AButton, ALevel) + AGap : 0; };
        const int buttons = take(FEndButton, 14) + take(FSaveSessionButton, 13) + 14;
        const int left = 14 + take(FPreviousButton, 8) + take(FNextButton, 11) + take(FPrintItemButton, 6) +
                         take(FScoreReportButton, 0);
        const int gap = gapOf(ALevel);
        const int group = take(FReviewPopupButton, gap) + take(FRetakePopupButton, gap) +
                          take(FShowAnswerCheckButton, gap) + take(FShowListCheckButton, gap);
        // The left part, the gap and the review group must fit in the width left of the end
        // buttons.
        return left + gap + group <= AWidth - buttons;
    };
    int level = 0;
    while (level < 2 && !fits(level))
        ++level;
    FBottomGap = gapOf(level);
    for (TRectButton* button : BottomLineButtons())
        if (button->width() != widthOf(button, level))
            button->resize(widthOf(button, level), button->height());
}

void TExamForm::LayoutPanels() {
    QWidget* main = centralWidget();
    const int width = main->width();
    const int height = main->height();
    // The caption is as tall as its background picture plus 2, or 60 without a picture.
    const int captionHeight = FCaptionPanel->Background().isNull() ? 60 : FCaptionPanel->Background().height() + 2;
    const int statusHeight = 44;
    const int bottomHeight = 52;
    FCaptionPanel->setGeometry(0, 0, width, captionHeight);
    FStatusPanel->setGeometry(0, captionHeight, width, statusHeight);
    // Status line: the navigator at the left, the timer at the right.
    FQuestionPanel->setGeometry(10, 4, 330, statusHeight - 8);
    // The check box sizes itself to its caption: given another width it
    // would take its own back at once, resizing twice on every move.
    FMarkCheckBox->setGeometry(350, (statusHeight - 24) / 2, FMarkCheckBox->width(), 24);
    FLabRectButton->move(FMarkCheckBox->geometry().right() + 15, (statusHeight - FLabRectButton->height()) / 2);
    // Sized for "000:00:00" plus 40, so the box keeps its width as the digits change.
    const int timerWidth = TextWidth(QStringLiteral("000:00:00")) + 40;
    const int timerRight = width - (FCore.ExamFinishedFlag ? 10 : 13);
    FTimerStaticText->setGeometry(timerRight - timerWidth, 4, timerWidth, statusHeight - 8);
    FTimerImage->move(FTimerStaticText->x() - 6 - FTimerImage->width(), (statusHeight - FTimerImage->height()) / 2);
    // From the right: timer, then Pause if shown, then Instructions, with 5 pixels between them.
    int right = FTimerStaticText->isVisible() ? FTimerImage->x() : width - 13;
    if (FPauseButton->isVisible()) {
        FPauseButton->move(right - 5 - FPauseButton->width(), (statusHeight - FPauseButton->height()) / 2);
        right = FPauseButton->x();
    }
    FInstructionsButton->move(right - 5 - FInstructionsButton->width(), (statusHeight - FInstructionsButton->height()) / 2);

    int top = captionHeight + statusHeight;
    if (FCaseStudyButtonsPanel->isVisible()) {
        FCaseStudyButtonsPanel->setGeometry(0, top, width, 40);
        int left = 5;
        for (TRectButton* button : {FOverviewButton, FCaseStudyButton, FQuestionButton, FExhibitsButton}) {
            if (!button->isVisible())
                continue;
            button->move(left, 6);
            left = button->geometry().right() + 6;
        }
        // At least 220 wide and centred, but kept 15 pixels right of the last case-study button.
        const int popupWidth = std::max(220, FTestletChangePopup->sizeHint().width() + 20);
        int popupLeft = (width - popupWidth) / 2;
        if (popupLeft < left + 15)
            popupLeft = left + 15;
        FTestletChangePopup->setGeometry(popupLeft, 6, popupWidth, 28);
        top += 40;
    }
    const int bottomTop = height - bottomHeight;
    FParentPanel->setGeometry(0, top, width, std::max(0, bottomTop - top));
    int reviewWidth = FReviewWorkPanel->isVisible() ? ReviewPanelWidth(ReviewLanguage()) : 0;
    // Once the results show, the list widens (up to a third of the window)
    // rather than cut the answers.
    if (reviewWidth > 0 && FReviewListView->ShowResultCol()) {
        // Example: in a window 1200 wide the list can widen up to 400.
        const int scroll = FReviewScrollPanel->isVisible() ? kReviewScrollWidth : 0;
        reviewWidth = std::max(reviewWidth, std::min(FReviewListView->WidthNeeded() + 6 + scroll, width / 3));
    }
    FReviewWorkPanel->setGeometry(0, 0, reviewWidth, FParentPanel->height());
    LayoutReviewList();
    FViewArea->setGeometry(reviewWidth, 0, width - reviewWidth, FParentPanel->height());
    const QRect area = FViewArea->rect();
    for (QWidget* page : std::initializer_list<QWidget*>{FRVDescription, FRVCaseStudyOverview, FCaseStudyFrame,
                                                         FScoreReport->Widget()})
        page->setGeometry(area);
    PlaceScalePanel(FScoreReportScalePanel, FScoreReport->Widget());
    for (TViewFrame* frame : FFrameCollection->Frames())
        frame->setGeometry(area);

    // Bottom line: navigation at the left, the end buttons at the right.
    FitBottomLine(width);
    // The end panel holds End and Save Session with their gaps, plus a 14-pixel margin.
    const int buttonsWidth = (FEndButton->isVisible() ? FEndButton->width() + 14 : 0) +
                             (FSaveSessionButton->isVisible() ? FSaveSessionButton->width() + 13 : 0) + 14;
    FBottomPanel->setGeometry(0, bottomTop, width - buttonsWidth, bottomHeight);
    FButtonsPanel->setGeometry(width - buttonsWidth, bottomTop, buttonsWidth, bottomHeight);
    const int y = (bottomHeight - 32) / 2;
    FEndButton->move(buttonsWidth - 14 - FEndButton->width(), y);
    FSaveSessionButton->move(FEndButton->x() - 13 - FSaveSessionButton->width(), y);
    int left = 14;
    if (FPreviousButton->isVisible()) {
        FPreviousButton->move(left, y);
        left = FPreviousButton->geometry().right() + 8;
    }
    FNextButton->move(left, y);
    int after = FNextButton->isVisible() ? FNextButton->geometry().right() + 11 : left;
    if (FPrintItemButton->isVisible()) {
        FPrintItemButton->move(after, y);
        after = FPrintItemButton->geometry().right() + 6;
    }
    FScoreReportButton->move(after, y);
    const int leftEnd = FScoreReportButton->isVisible() ? FScoreReportButton->geometry().right() : after;
    const int panelWidth = FBottomPanel->width();
    // The right group's places are worked out first and each button moved
    // once: a button moved twice in one layout repaints twice.
    struct TPlace {
        TRectButton* Button;
        int X;
        bool Moves;
    };
    TPlace group[] = {{FReviewPopupButton, 0, true},
                      {FShowAnswerCheckButton, 0, FShowAnswerCheckButton->isVisible()},
                      {FShowListCheckButton, 0, FShowListCheckButton->isVisible()}};
    // The group is placed from the right: Show List at the edge, then Show Answer, then Review.
    int rightEdge = panelWidth - 14;
    if (group[2].Moves) {
        group[2].X = rightEdge - FShowListCheckButton->width();
        rightEdge = group[2].X - std::min(14, FBottomGap + 1);
    }
    if (group[1].Moves) {
        group[1].X = rightEdge - FShowAnswerCheckButton->width();
        rightEdge = group[1].X - FBottomGap;
    }
    // On the score report the Review button sits at the far left.
    if (FViewState == vsScoreReport) {
        group[0].X = 17;
    } else {
        group[0].X = rightEdge - FReviewPopupButton->width();
        // Long captions: the right group follows the left one instead of
        // covering it.
        if (FReviewPopupButton->isVisible() && group[0].X < leftEnd + 10) {
            // Each visible button follows the one before it, FBottomGap apart.
            int x = leftEnd + std::min(10, FBottomGap);
            for (TPlace& place : group) {
                if (!place.Button->isVisible())
                    continue;
                place.X = x;
                x += place.Button->width() + FBottomGap;
            }
        }
    }
    for (const TPlace& place : group)
        if (place.Moves)
            place.Button->move(place.X, y);
    // Retake and Print Report follow the Review button, or start at 17 pixels without it.
    int reportLeft = FReviewPopupButton->isVisible() ? FReviewPopupButton->geometry().right() + 8 : 17;
    if (FRetakePopupButton->isVisible()) {
        FRetakePopupButton->move(reportLeft, y);
        reportLeft = FRetakePopupButton->geometry().right() + 13;
    } else if (FReviewPopupButton->isVisible()) {
        reportLeft = FReviewPopupButton->geometry().right() + 13;
    }
    FPrintReportButton->move(reportLeft, y);
}

int TExamForm::ReviewLanguage() const {
    return FReviewListView->RussianLanguage ? 1 : 0;
}

// Fills the review panel with the list, and adds the scroll bar under its header cell when the
// visible rows differ from the data rows.
void TExamForm::LayoutReviewList() {
    if (!FReviewWorkPanel->isVisible())
        return;
    const int width = FReviewWorkPanel->width();
    const int height = std::max(0, FReviewWorkPanel->height() - 6);
    FReviewListView->setGeometry(3, 3, std::max(0, width - 6), height);
    const bool scroll = FReviewListView->VisibleRowCount() != FReviewListView->RowCount() - FReviewListView->FixedRows();
    FReviewScrollPanel->setVisible(scroll);
    if (scroll) {
        FReviewListView->setGeometry(3, 3, std::max(0, width - 6 - kReviewScrollWidth), height);
        FReviewScrollPanel->setGeometry(width - 3 - kReviewScrollWidth, 3, kReviewScrollWidth, height);
        const int header = 30;  // the list's header row
        FHeaderPaintBox->setGeometry(0, 0, kReviewScrollWidth, header);
        FReviewScrollBar->setGeometry(0, header, kReviewScrollWidth, std::max(0, height - header));
        FReviewScrollBar->UpdateScrollerSize();
    }
    // The columns follow the list's width and the marked column gives the
    // bar its room.
    FReviewListView->SetDefaultColWidths(2, ReviewThirdColumnWidth(ReviewLanguage(), scroll));
    FReviewListView->AdjustColumns();
}

void TExamForm::resizeEvent(QResizeEvent* AEvent) {
    // A resize lays out the buttons and then the panels, since the panels place buttons by their
    // widths.
    TZELUIStateMainForm::resizeEvent(AEvent);
    LayoutButtons();
    LayoutPanels();
}

void TExamForm::changeEvent(QEvent* AEvent) {
    TZELUIStateMainForm::changeEvent(AEvent);
    if (AEvent->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    // Each time the window comes back to the front (a box it asked closed,
    // the candidate returned from another window) the keys go to the
    // question, not to the button that asked; a finished session only
    // looked at gives them there the first time alone.
    const bool first = std::exchange(FFirstActivation, false);
    if (FCore.JustViewResults && !first)
        return;
    FocusQuestion();
}

// Focus already inside the frame stays. Otherwise it goes to the answer input, or to the frame
// itself when the input takes none.
void TExamForm::FocusQuestion() {
    TViewFrame* frame = InQuestionState() ? VisibleFrame() : nullptr;
    if (!frame)
        return;
    QWidget* focus = focusWidget();
    if (focus && frame->isAncestorOf(focus))
        return;
    frame->FocusAnswerInput();
    focus = focusWidget();
    if (!focus || !frame->isAncestorOf(focus))
        frame->setFocus(Qt::OtherFocusReason);
}

void TExamForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateMainForm::showEvent(AEvent);
    // Each show resets the first activation, the mark caption and the language, and records the
    // zoom base sizes again.
    FFirstActivation = true;
    FMarkCheckBox->SetCaption(Text("MARK_CAPTION"));
    // The language may have changed since the window was made.
    if (GlobalLocalizationStore())
        FReviewListView->RussianLanguage = GlobalLocalizationStore()->CurLang() == 1;
    FCore.ExamIsEnd = false;
    FSaveStylesFontSize.clear();
    for (const TFontInfo& style : FStyleMain.TextStyles)
        FSaveStylesFontSize.push_back(style.Size);
    LayoutButtons();
    LayoutPanels();
}

}  // namespace zel
