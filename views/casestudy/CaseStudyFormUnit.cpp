/*
 * Builds and runs the player's case-study dialog. The constructor lays the exhibit-window panels
 * around a middle panel and makes the Close button end the dialog with accept. LoadCaseStudyText
 * then fills the middle panel, either with one document view or with a tab control whose pages
 * share a single grid cell. FScrollBoxes keeps those pages in tab order, so PageControlTabChanged
 * shows the active one and ProcessMouseWheel scrolls it. CreateCaseStudyWindow sets the title
 * before loading, because loading writes it into the view or the first tab.
 */
#include "views/casestudy/CaseStudyFormUnit.h"

#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Colors.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/ZELRoutine.h"
#include "views/controls/FlatTabControl.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/MultipleExhibitFormUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/ZELLabels.h"

namespace zel::player {

namespace {

// Positions moved per wheel event, whatever the delta's size.
constexpr int kWheelStep = 16;
constexpr int kTitleTextStyle = 1;

// A negative delta moves the bar down by kWheelStep, and any other delta moves it up. For example,
// a bar at 40 goes to 56 for -120 and to 24 for 120.
void MoveBar(TSuperScrollBar* ABar, int AWheelDelta) {
    ABar->SetPosition(ABar->Position() + (AWheelDelta < 0 ? kWheelStep : -kWheelStep));
    ABar->update();
    ABar->PerformScroll();
}

}  // namespace

TCaseStudyForm::TCaseStudyForm(QWidget* AOwner) : TOpenedWindow(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("CaseStudyForm"));
    setWindowTitle(QStringLiteral("Case Study"));
    resize(751, 619);
    FMiddlePanel = new QWidget(this);
    FMiddlePanel->setObjectName(QStringLiteral("MiddlePanel"));
    auto* layout = new QVBoxLayout(FMiddlePanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FPanels = BuildExhibitWindowPanels(this, FMiddlePanel);
    // Closing the case study is no cancel: the window ends with OK.
    disconnect(FPanels.CloseButton, nullptr, this, nullptr);
    connect(FPanels.CloseButton, &TRectButton::OnClick, this, &QDialog::accept);
    connect(FPanels.CloseButton, &TRectButton::OnCancel, this, &QDialog::accept);
}

TRichView* TCaseStudyForm::CaseStudyRichView() const {
    // nullptr until LoadCaseStudyText has built the document view.
    return FCaseStudySuperRichView ? FCaseStudySuperRichView->RichView() : nullptr;
}

TSuperRichView* TCaseStudyForm::CreateDocumentView(QWidget* AParent, TRVStyle* AStyle) {
    auto* view = new TSuperRichView(AParent);
    view->setObjectName(QStringLiteral("CaseStudySuperRichView"));
    TRichView* richView = view->RichView();
    richView->setObjectName(QStringLiteral("CaseStudyRichView"));
    richView->SetStyle(AStyle);
    richView->SetMargins(10, 15, 10, 5);
    // Links come from the exam file: only web and mail addresses open.
    connect(richView, &TRichView::Jump, this,
            [this](const TRichItemRef&, const QString& ATag) { OpenUrl(this, ATag); });
    return view;
}

void TCaseStudyForm::LoadCaseStudyText(TStream& AStream, TRVStyle* AStyle, int AExhibitCount, TStream& AExhibitData,
                                       int AScramblePair) {
    FExhibitCount = AExhibitCount;
    // The whole document is read into a local first, so a damaged one throws before any widget is
    // built.
    TRichDocument text;
    AStream.SetPosition(0);
    // An empty stream is no error, and the document stays empty.
    if (AStream.Size() > 0 && !text.TryLoadFromStream(AStream, AStyle))
        throw EZELIncorrectFileFormat();

    // With no exhibits, FScrollBoxes stays empty and FPageControl null, so the tab code does
    // nothing and the wheel falls back to this view. The title and an empty paragraph come before
    // the document.
    if (AExhibitCount < 1) {
        FCaseStudySuperRichView = CreateDocumentView(FMiddlePanel, AStyle);
        FMiddlePanel->layout()->addWidget(FCaseStudySuperRichView);
        TRichView* view = CaseStudyRichView();
        view->Clear();
        view->Document().AddText(FCaseStudyTitle, kTitleTextStyle, 0);
        view->Document().AddText(QString(), kTitleTextStyle, 0);
        view->Document().AppendDocument(text);
        view->Format();
        view->ScrollToBegin();
        return;
    }

    // The exhibits in the data form of the question's version, read before
    // anything is built so that a damaged list leaves the window empty.
    AExhibitData.SetPosition(0);
    std::vector<TViewExhibit> exhibits;
    try {
        // The leading int32 picks the codec together with the scramble pair. A read error here or
        // in the list becomes EZELIncorrectFileFormat, the same exception as a damaged document.
        const qint32 version = ReadStreamInteger(AExhibitData);
        exhibits = ReadExhibitListOfCodec(AExhibitData, InMemoryCodec(version, AScramblePair), AExhibitCount);
    } catch (const EReadError&) {
        throw EZELIncorrectFileFormat();
    }

    FPageControl = new TFlatTabControl(FMiddlePanel);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FPageControl->SetColor(BGRColor(0xF5F5F5));
    FPageControl->SetColorBorder(BGRColor(0xD2D6D7));
    FPageControl->SetColorUnselectedTab(BGRColor(0xD2D6D7));
    FPageControl->SetTabHeight(21);
    QFont tabFont = FPageControl->font();
    tabFont.setBold(true);
    FPageControl->setFont(tabFont);
    // The document and the pictures share the page area, one shown at a time.
    auto* pages = new QGridLayout(FPageControl);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    FMiddlePanel->layout()->addWidget(FPageControl);

    // Here the title names the first tab instead of heading the document.
    QStringList tabs{FCaseStudyTitle};
    FCaseStudySuperRichView = CreateDocumentView(FPageControl, AStyle);
    pages->addWidget(FCaseStudySuperRichView, 0, 0);
    CaseStudyRichView()->Clear();
    CaseStudyRichView()->Document() = std::move(text);
    CaseStudyRichView()->Format();
    CaseStudyRichView()->ScrollToBegin();
    // Entry 0 is the document, then one picture view per exhibit in list order, so an entry's
    // index equals its tab index.
    FScrollBoxes.push_back(FCaseStudySuperRichView);
    for (const TViewExhibit& exhibit : exhibits) {
        TSuperScrollView* view = CreateExhibitPictureView(FPageControl, exhibit.Image(), Qt::white);
        // Hidden until PageControlTabChanged shows the active page.
        view->hide();
        pages->addWidget(view, 0, 0);
        tabs << exhibit.Name;
        FScrollBoxes.push_back(view);
    }
    FPageControl->SetTabs(tabs);
    connect(FPageControl, &TFlatTabControl::OnTabChanged, this, [this] { PageControlTabChanged(); });
    FPageControl->SetActiveTab(0);
}

void TCaseStudyForm::PageControlTabChanged() {
    const int active = FPageControl ? FPageControl->ActiveTab() : 0;
    for (size_t i = 0; i < FScrollBoxes.size(); ++i) {
        // isVisible stays false while the form is hidden, so picture pages get UpdateScrollInfo
        // only once shown; showEvent therefore runs this again.
        FScrollBoxes[i]->setVisible(static_cast<int>(i) == active);
        if (auto* view = qobject_cast<TSuperScrollView*>(FScrollBoxes[i]); view && view->isVisible())
            view->UpdateScrollInfo();
    }
}

void TCaseStudyForm::ProcessMouseWheel(const QPoint& APoint, int AWheelDelta) {
    (void)APoint;
    const int active = FPageControl ? FPageControl->ActiveTab() : 0;
    // Tab 0 and an out-of-range index fall back to the document's bar. A picture tab moves only if
    // its entry is a TSuperScrollView. APoint plays no part.
    if (active > 0 && active < static_cast<int>(FScrollBoxes.size())) {
        if (auto* view = qobject_cast<TSuperScrollView*>(FScrollBoxes[static_cast<size_t>(active)]))
            MoveBar(view->VSuperScrollBar(), AWheelDelta);
    } else if (FCaseStudySuperRichView) {
        MoveBar(FCaseStudySuperRichView->VSuperScrollBar(), AWheelDelta);
    }
}

void TCaseStudyForm::FocusDocument() {
    // On a picture tab the document is hidden, so focus stays where it is.
    if (TRichView* view = CaseStudyRichView(); view && view->isVisible() && view->isEnabled())
        view->setFocus();
}

void TCaseStudyForm::showEvent(QShowEvent* AEvent) {
    TOpenedWindow::showEvent(AEvent);
    FPanels.CaptionStaticText->SetCaption(windowTitle());
    FPanels.CaptionStaticText->adjustSize();
    // The tab visibility is applied again now that the window is visible.
    PageControlTabChanged();
    FocusDocument();
}

void TCaseStudyForm::changeEvent(QEvent* AEvent) {
    TOpenedWindow::changeEvent(AEvent);
    // Each time the window becomes active again, focus returns to the document.
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow())
        FocusDocument();
}

// ---- the views' hook ----

QDialog* CreateCaseStudyWindow(TMultipleChoiceViewFrame& AFrame) {
    auto form = TZELUIStateForm::Create<TCaseStudyForm>(&AFrame);
    form->SetCaseStudyTitle(AFrame.CaseStudyTitle());
    TMemoryStream text(AFrame.CaseStudyData().Bytes());
    TMemoryStream exhibits(AFrame.SavedExhibitData().Bytes());
    form->LoadCaseStudyText(text, AFrame.Style(), AFrame.ExhibitCount(), exhibits, AFrame.ExhibitScramblePair());
    // The caller takes ownership only after loading succeeds.
    return form.release();
}

void InstallCaseStudyWindow() { SetCaseStudyWindowFactory(&CreateCaseStudyWindow); }

}  // namespace zel::player
