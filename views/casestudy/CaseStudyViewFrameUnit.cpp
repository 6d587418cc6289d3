/*
 * Shows a testlet's case study as two tab strips that share the frame, one with a tab per
 * case-study page and one with a tab per exhibit picture, only one of them visible according to
 * the view mode. TCaseStudyViewFrame builds a TCaseStudyPage per page. Each page owns a sheet
 * holding a wrapping row of sub-page radio buttons (TCustomRadioPanel) above a rich-text view.
 * Showing a page tab loads the page's own document and then checks the chosen sub-page's button.
 * The page then emits OnPageChangeEvent, the frame copies that sub-page's text from the testlet
 * into the page's stream, and only after that does the page load the stream into the view. Each
 * page keeps a selection per sub-page, saved before the view is cleared and restored after the
 * text is loaded.
 */
#include "views/casestudy/CaseStudyViewFrameUnit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

#include "model/CaseStudyPageData.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELVersionStreams.h"
#include "platform/Colors.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/CommandGuard.h"
#include "services/ZELRoutine.h"
#include "views/controls/FlatTabControl.h"
#include "views/MultipleExhibitFormUnit.h"
#include "views/controls/ScalePaintBox.h"
#include "views/controls/SuperRichView.h"
#include "views/ViewFrameUnit.h"
#include "views/controls/ZELPanels.h"

namespace zel {

namespace {

constexpr int kRadioMarkWidth = 26;
constexpr int kRadioPanelMargin = 5;
constexpr unsigned kStripColor = 0xF5F5F5;
constexpr unsigned kUnselectedTabColor = 0xD2D6D7;
constexpr int kTabHeight = 21;

// A tab strip of the viewer.
TFlatTabControl* MakeTabStrip(QWidget* AParent, const QString& AName) {
    // The strip's appearance is fixed here, and both strips of the frame are made by this helper
    // so they look the same.
    auto* strip = new TFlatTabControl(AParent);
    strip->setObjectName(AName);
    QFont font(QStringLiteral("Segoe UI Semibold"), 10);
    font.setBold(true);
    strip->setFont(font);
    strip->SetColor(BGRColor(kStripColor));
    strip->SetColorBorder(BGRColor(kStripColor));
    strip->SetColorUnselectedTab(BGRColor(kUnselectedTabColor));
    strip->SetTabHeight(kTabHeight);
    return strip;
}

// The sheets of a strip lie in its page area, all in one cell, the hidden
// ones out of the layout.
void AddSheet(TFlatTabControl* AStrip, QWidget* ASheet) {
    // The grid is created on the first sheet and reused for every later one, so all sheets stack
    // in cell (0, 0), and the shown one is the only one visible.
    auto* grid = qobject_cast<QGridLayout*>(AStrip->layout());
    if (!grid) {
        grid = new QGridLayout(AStrip);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    }
    grid->addWidget(ASheet, 0, 0);
}

void AddTab(TFlatTabControl* AStrip, const QString& ACaption) {
    // The whole tab list is rebuilt with the caption appended, so the new tab's index equals the
    // old tab count.
    AStrip->SetTabs(AStrip->Tabs() + QStringList{ACaption});
}

}  // namespace

// ---- TCustomRadioPanel ----

TCustomRadioPanel::TCustomRadioPanel(QWidget* AOwner) : QWidget(AOwner) {}

void TCustomRadioPanel::SetTopMargin(int AValue) {
    FTopMargin = AValue;
    UpdateLayout();
}

void TCustomRadioPanel::SetBottomMargin(int AValue) {
    FBottomMargin = AValue;
    UpdateLayout();
}

QRadioButton* TCustomRadioPanel::AddRadioButton(const QString& ATitle) {
    auto* button = new QRadioButton(ATitle, this);
    button->setProperty("Tag", 1);
    // The width is the caption's advance in the panel's font plus room for the mark. Its height is
    // one row, which UpdateLayout uses as the row step.
    button->resize(fontMetrics().horizontalAdvance(ATitle) + kRadioMarkWidth, kRowHeight);
    // A button checked by code reports like one the user clicked.
    ConnectCommand(button, &QRadioButton::toggled, this, [this, button](bool AChecked) {
        // Only the checked transition is reported. The toggle that unchecks the previously checked
        // button in the same group is ignored.
        if (AChecked)
            Q_EMIT OnRadioClick(button);
    });
    FRadioButtonList.emplace_back(button);
    UpdateLayout();
    button->show();
    return button;
}

void TCustomRadioPanel::RemoveRadioButton(int AIndex) {
    if (AIndex < 0 || AIndex >= RadioButtonCount())
        return;
    // The button is deleted before its entry is erased. Indices of later buttons shift down by
    // one.
    delete FRadioButtonList[static_cast<size_t>(AIndex)].data();
    FRadioButtonList.erase(FRadioButtonList.begin() + AIndex);
    UpdateLayout();
}

void TCustomRadioPanel::Clear() {
    // The panel's height is left as it was. UpdateLayout does not change the height while the list
    // is empty either.
    for (const QPointer<QRadioButton>& button : FRadioButtonList)
        delete button.data();
    FRadioButtonList.clear();
}

void TCustomRadioPanel::UpdateWidth(int AIndex) {
    if (QRadioButton* button = GetRadioButton(AIndex)) {
        button->resize(fontMetrics().horizontalAdvance(button->text()) + kRadioMarkWidth, kRowHeight);
        UpdateLayout();
    }
}

QRadioButton* TCustomRadioPanel::GetRadioButton(int AIndex) const {
    if (AIndex < 0 || AIndex >= RadioButtonCount())
        return nullptr;
    return FRadioButtonList[static_cast<size_t>(AIndex)];
}

int TCustomRadioPanel::CheckedIndex() const {
    // The first checked button wins. Buttons on one parent are auto-exclusive, so at most one is
    // expected.
    for (int i = 0; i < RadioButtonCount(); ++i)
        if (FRadioButtonList[static_cast<size_t>(i)]->isChecked())
            return i;
    return -1;
}

void TCustomRadioPanel::UpdateLayout() {
    int x = 0;
    int y = FTopMargin;
    int bottom = -1;
    // Worked example: width 200, top margin 5, bottom margin 5, three buttons 80 wide. They land
    // at x 0 and 80 on y 5, and the third (160 + 80 > 200) wraps to x 0, y 27. The height becomes
    // 27 + 22 + 5 = 54.
    for (size_t i = 0; i < FRadioButtonList.size(); ++i) {
        QRadioButton* button = FRadioButtonList[i];
        // The first button never wraps, so a button wider than the panel still starts at x 0
        // instead of leaving an empty row.
        if (i > 0 && x + button->width() > width()) {
            x = 0;
            y += kRowHeight;
        }
        button->move(x, y);
        x += button->width();
        bottom = y + button->height();
    }
    if (bottom >= 0)
        setFixedHeight(bottom + FBottomMargin);
}

void TCustomRadioPanel::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    // Buttons re-wrap on every width change. The height set by UpdateLayout then follows the new
    // number of rows.
    UpdateLayout();
}

// ---- TCaseStudyPage ----

TCaseStudyPage::TCaseStudyPage(TFlatTabControl* APageControl, TRVStyle* AStyle, const QString& ACaption)
    : FCaption(ACaption) {
    // The tab is added before the sheet, so the tab index and the sheet's place in the frame's
    // page list stay in step.
    AddTab(APageControl, ACaption);
    FTabSheet = new TZELWorkPanel(APageControl);
    FTabSheet->SetDrawStyle(dsClean);
    FTabSheet->SetColor(QColor(255, 255, 255));
    // Sheets start hidden. The frame shows the active tab's sheet in PageControlTabChanged.
    FTabSheet->hide();
    AddSheet(APageControl, FTabSheet);
    auto* layout = new QVBoxLayout(FTabSheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FRadioPanel = new TRadioPanel(FTabSheet);
    FRadioPanel->setObjectName(QStringLiteral("RadioPanel"));
    FRadioPanel->SetTopMargin(kRadioPanelMargin);
    FRadioPanel->SetBottomMargin(kRadioPanelMargin);
    // The radio row stays hidden for pages without sub-pages. AddItem shows it on the first item.
    FRadioPanel->hide();
    connect(FRadioPanel, &TCustomRadioPanel::OnRadioClick, this, [this] { RadioClicked(); });

    FPageEditor = new TSuperRichView(FTabSheet);
    TRichView* view = FPageEditor->RichView();
    view->setObjectName(QStringLiteral("PageEditor"));
    view->SetStyle(AStyle);
    SetupViewerRichView(view, true);
    // Links come from the exam file: only web and mail addresses open.
    connect(view, &TRichView::Jump, this, [view](const TRichItemRef&, const QString& ATag) { OpenUrl(view, ATag); });
    // The filter on the view drives eventFilter, which places the zoom box on resize and reports
    // focus as OnTextEnter.
    view->installEventFilter(this);
    layout->addWidget(FRadioPanel);
    layout->addWidget(FPageEditor, 1);

    // The zoom box's position requests are passed on unchanged as OnScaleChangeEvent.
    FScalePanel = CreateScalePanel(view, FScalePaintBox,
                                   [this](int APosition) { Q_EMIT OnScaleChangeEvent(APosition); });
}

// QPointer turns null if the tab strip has already destroyed the sheet, and the delete then does
// nothing.
TCaseStudyPage::~TCaseStudyPage() { delete FTabSheet.data(); }

TRichView* TCaseStudyPage::PageEditor() const { return FPageEditor->RichView(); }

int TCaseStudyPage::AddItem(const QString& ACaption, bool AChecked, bool AInteractive) {
    auto stream = std::make_unique<TMemoryStream>();
    // Only the first item added checked takes the document now in the view. Every other item
    // starts with an empty stream, which is filled later by the frame.
    if (FItemTextStreamList.empty() && AChecked)
        PageEditor()->SaveToStream(*stream);
    FItemTextStreamList.push_back(std::move(stream));
    // Each item gets a default selection of start 1 and length 0, so LoadItem puts the cursor at
    // the text's start.
    FSelectionInfoList.push_back(TSelectionInfo{});
    const int index = ItemCount() - 1;
    QRadioButton* button = FRadioPanel->AddRadioButton(ACaption);
    // Checking raises OnRadioClick → RadioClicked, which emits OnPageChangeEvent and loads the
    // item.
    if (AChecked)
        button->setChecked(true);
    FRadioPanel->show();
    if (AInteractive)
        Q_EMIT OnContentChanged();
    return index;
}

TMemoryStream& TCaseStudyPage::GetItemText(int AIndex) const {
    return *FItemTextStreamList.at(static_cast<size_t>(AIndex));
}

QString TCaseStudyPage::GetItemCaption(int AIndex) const {
    QRadioButton* button = FRadioPanel->GetRadioButton(AIndex);
    return button ? button->text() : QString();
}

const TCaseStudyPage::TSelectionInfo& TCaseStudyPage::GetSelectionInfo(int AIndex) const {
    return FSelectionInfoList.at(static_cast<size_t>(AIndex));
}

void TCaseStudyPage::SetSelectedItemIndex(int AValue) {
    // This compares with the shown item, not the checked button. For example, while a page
    // document is shown after LoadDocument, index FSelectedItemIndex is still refused.
    if (AValue < 0 || AValue == FSelectedItemIndex || AValue >= ItemCount())
        return;
    FRadioPanel->GetRadioButton(AValue)->setChecked(true);
}

void TCaseStudyPage::ShowItem(int AIndex) {
    QRadioButton* button = FRadioPanel->GetRadioButton(AIndex);
    if (!button || AIndex >= ItemCount())
        return;
    FShowing = true;
    // An already checked button raises no toggle, so the change is emitted directly to get the
    // stream filled again.
    if (button->isChecked())
        Q_EMIT OnPageChangeEvent(this, AIndex);
    else
        button->setChecked(true);
    FShowing = false;
    // LoadItem runs after the emit in both branches, so it reads the text the frame has just
    // copied.
    LoadItem(AIndex);
}

void TCaseStudyPage::RadioClicked() {
    const int index = FRadioPanel->CheckedIndex();
    if (index < 0 || index >= ItemCount())
        return;
    Q_EMIT OnPageChangeEvent(this, index);
    // During ShowItem the load is left to ShowItem itself. Re-clicking the item already shown does
    // not reload it.
    if (!FShowing && index != FSelectedItemIndex)
        LoadItem(index);
}

void TCaseStudyPage::LoadDocument(TStream& ASource) {
    // The sub-page's selection is saved first. Clearing FItemShown then keeps a later
    // SaveSelection from storing the page document's cursor into a sub-page slot.
    SaveSelection();
    FItemShown = false;
    TRichView* view = PageEditor();
    view->Clear();
    // The stream is rewound because the same page stream is read again on every showing of the
    // tab.
    ASource.SetPosition(0);
    view->Document().TryLoadFromStream(ASource, view->Style());
    view->Format();
    view->ScrollToBegin();
}

void TCaseStudyPage::LoadItem(int AIndex) {
    SaveSelection();
    TRichView* view = PageEditor();
    view->Clear();
    TMemoryStream& text = GetItemText(AIndex);
    // An empty stream leaves the view blank but still formatted.
    if (text.Size() > 0) {
        text.SetPosition(0);
        view->Document().TryLoadFromStream(text, view->Style());
    }
    view->Format();
    const TSelectionInfo& selection = FSelectionInfoList[static_cast<size_t>(AIndex)];
    QTextCursor cursor = view->textCursor();
    // The document counts a trailing paragraph separator, so a 10-character text gives end 10.
    const int end = std::max(0, view->document()->characterCount() - 1);
    // Example: a stored start of 4 and length 3 selects positions 3 to 6. Values past the text are
    // clamped to end.
    const int start = std::clamp(selection.SelectionStart - 1, 0, end);
    cursor.setPosition(start);
    cursor.setPosition(std::clamp(start + selection.SelectionLength, 0, end), QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    FSelectedItemIndex = AIndex;
    FItemShown = true;
}

void TCaseStudyPage::SaveSelection() {
    // Nothing is saved unless a sub-page is actually on show.
    if (!FItemShown || FSelectedItemIndex < 0 || FSelectedItemIndex >= ItemCount())
        return;
    const QTextCursor cursor = PageEditor()->textCursor();
    TSelectionInfo& selection = FSelectionInfoList[static_cast<size_t>(FSelectedItemIndex)];
    // This is stored 1-based to match TSelectionInfo. A cursor at 3 is stored as 4.
    selection.SelectionStart = cursor.selectionStart() + 1;
    selection.SelectionLength = cursor.selectionEnd() - cursor.selectionStart();
}

void TCaseStudyPage::Update() {
    // Modes outside the scheme range leave the palette untouched. White is the fallback background
    // passed to SchemeBackgroundColor.
    if (FColorSchemeMode < csmStandard || FColorSchemeMode > csmCustom)
        return;
    TCustomColorScheme colors;
    colors.BackgroundColor = FCustomBackgroundColor;
    TRichView* view = PageEditor();
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, SchemeBackgroundColor(FColorSchemeMode, colors, QColor(255, 255, 255)));
    view->setPalette(palette);
}

void TCaseStudyPage::ReformatPage() { PageEditor()->Format(); }

bool TCaseStudyPage::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == PageEditor()) {
        if (AEvent->type() == QEvent::Resize)
            zel::PlaceScalePanel(FScalePanel, PageEditor());
        else if (AEvent->type() == QEvent::FocusIn && PageEditor()->isEnabled())
            Q_EMIT OnTextEnter();
    }
    // The base is always called and its result returned, so resize and focus events still reach
    // the view.
    return QObject::eventFilter(AWatched, AEvent);
}

// ---- TCaseStudyViewFrame ----

TCaseStudyViewFrame::TCaseStudyViewFrame(QWidget* AOwner) : QWidget(AOwner) {
    setObjectName(QStringLiteral("CaseStudyViewFrame"));
    auto* layout = new QVBoxLayout(this);
    // Room for the one-pixel border the frame paints itself.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FPageControl = MakeTabStrip(this, QStringLiteral("PageControl"));
    FExhibitPageControl = MakeTabStrip(this, QStringLiteral("ExhibitPageControl"));
    FExhibitPageControl->hide();
    layout->addWidget(FPageControl, 1);
    // Both strips take stretch 1. Only one is visible at a time, so it fills the frame.
    layout->addWidget(FExhibitPageControl, 1);

    // The overview view lends its style sheet to the pages; its sheet is
    // never shown.
    FOverviewTabSheet = new QWidget(FPageControl);
    FOverviewTabSheet->setObjectName(QStringLiteral("OverviewTabSheet"));
    FOverviewTabSheet->hide();
    // This view is parented to a sheet that stays hidden and never joins the grid. The view serves
    // as the holder of the style that Style() and SetStyle reach.
    FOverviewRichView = new TSuperRichView(FOverviewTabSheet);
    FOverviewRichView->setObjectName(QStringLiteral("OverviewRichView"));

    connect(FPageControl, &TFlatTabControl::OnTabChanged, this, [this] { PageControlTabChanged(); });
    connect(FExhibitPageControl, &TFlatTabControl::OnTabChanged, this, [this] { ExhibitTabChanged(); });
}

TCaseStudyViewFrame::~TCaseStudyViewFrame() = default;

// Pages get this style when they are built. SetStyle later does not reach pages already made.
TRVStyle* TCaseStudyViewFrame::Style() const { return FOverviewRichView->RichView()->Style(); }

void TCaseStudyViewFrame::SetStyle(TRVStyle* AStyle) { FOverviewRichView->RichView()->SetStyle(AStyle); }

TCaseStudyPage* TCaseStudyViewFrame::GetPage(int AIndex) const {
    if (AIndex < 0 || AIndex >= PageCount())
        return nullptr;
    return FPages[static_cast<size_t>(AIndex)].get();
}

TZELWorkPanel* TCaseStudyViewFrame::GetExhibitPage(int AIndex) const {
    if (AIndex < 0 || AIndex >= ExhibitCount())
        return nullptr;
    return FExhibitPages[static_cast<size_t>(AIndex)];
}

TSuperScrollView* TCaseStudyViewFrame::GetExhibitView(int AIndex) const {
    TZELWorkPanel* panel = GetExhibitPage(AIndex);
    // This returns the panel's first direct TSuperScrollView child, or null for an index out of
    // range.
    return panel ? panel->findChild<TSuperScrollView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TCaseStudyPage* TCaseStudyViewFrame::CurentCaseStudyPage() const { return GetPage(FPageControl->ActiveTab()); }

void TCaseStudyViewFrame::Clear() {
    // The testlet is dropped first, so any FillPage reached while the tabs are emptied finds no
    // data and returns.
    FZELTestlet = nullptr;
    // Destroying each page deletes its sheet in the page's destructor. Exhibit panels are raw
    // pointers and are deleted by hand.
    FPages.clear();
    for (TZELWorkPanel* panel : FExhibitPages)
        delete panel;
    FExhibitPages.clear();
    FPageControl->SetTabs({});
    FExhibitPageControl->SetTabs({});
    FOverviewRichView->RichView()->Clear();
}

void TCaseStudyViewFrame::LoadObject(TZELTestlet* ATestlet) {
    Clear();
    if (!ATestlet)
        return;
    // The exhibits are read first: damaged data leaves the viewer empty.
    std::vector<TViewExhibit> exhibits;
    if (ATestlet->ExhibitCount > 0 && ATestlet->ExhibitDataStream.Size() > 0) {
        TMemoryStream source(ATestlet->ExhibitDataStream.Bytes());
        exhibits = ReadExhibitListOfCodec(source, ATestlet->ExhibitCodec(), ATestlet->ExhibitCount);
    }
    FZELTestlet = ATestlet;
    // Adding tabs shows no page: the first is shown once all are built.
    for (int i = 0; i < ATestlet->PageCount(); ++i) {
        TCaseStudyPageData* data = ATestlet->GetPageData(i);
        auto page = std::make_unique<TCaseStudyPage>(FPageControl, Style(), data->Caption);
        connect(page.get(), &TCaseStudyPage::OnScaleChangeEvent, this,
                [this](int APosition) { Q_EMIT OnScaleChangeEvent(APosition); });
        connect(page.get(), &TCaseStudyPage::OnPageChangeEvent, this,
                [this](TCaseStudyPage* APage, int APageIndex) { PageChanged(APage, APageIndex); });
        // The scheme is set before Update, so the page's background follows the frame's current
        // mode.
        page->SetColorSchemeMode(FColorSchemeMode);
        // The custom background is taken from the frame's public CustomColorScheme.
        page->SetCustomBackgroundColor(CustomColorScheme.BackgroundColor);
        page->Update();
        // The sub-page texts are copied only when shown.
        for (int k = 0; k < data->PageCount(); ++k)
            page->AddItem(data->GetPage(k)->Caption, false, false);
        FPages.push_back(std::move(page));
    }
    for (const TViewExhibit& exhibit : exhibits) {
        auto* panel = new TZELWorkPanel(FExhibitPageControl);
        panel->SetDrawStyle(dsClean);
        panel->SetColor(QColor(255, 255, 255));
        panel->hide();
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        // The application's base colour is the fallback when the scheme gives none.
        const QColor background = SchemeBackgroundColor(FColorSchemeMode, CustomColorScheme,
                                                         QGuiApplication::palette().color(QPalette::Base));
        TSuperScrollView* view = CreateExhibitPictureView(panel, exhibit.Image(), background);
        panelLayout->addWidget(view);
        AddSheet(FExhibitPageControl, panel);
        AddTab(FExhibitPageControl, exhibit.Name);
        FExhibitPages.push_back(panel);
        FExhibitPageControl->SetActiveTab(0);
    }
    // Raises the tab change, also for a tab already active.
    FPageControl->SetActiveTab(0);
}

void TCaseStudyViewFrame::PageControlTabChanged() {
    const int active = FPageControl->ActiveTab();
    // An active index of -1 matches no page, so every sheet is hidden.
    for (int i = 0; i < PageCount(); ++i) {
        TCaseStudyPage* page = FPages[static_cast<size_t>(i)].get();
        if (i == active) {
            // The page is refilled on each activation, so the showing starts from the testlet's
            // data.
            FillPage(i);
            page->TabSheet()->show();
            // The sheet takes its size now, so that its bars fit the page.
            FPageControl->layout()->activate();
            page->PageSuperEditor()->UpdateScrollInfo();
        } else {
            page->TabSheet()->hide();
        }
    }
}

void TCaseStudyViewFrame::FillPage(int AIndex) {
    TCaseStudyPage* page = GetPage(AIndex);
    // Without a testlet, or for an index the testlet lacks, the page is left as it is.
    TCaseStudyPageData* data = FZELTestlet ? FZELTestlet->GetPageData(AIndex) : nullptr;
    if (!page || !data)
        return;
    page->LoadDocument(data->PageTextStream);
    if (data->PageCount() > 0) {
        // A stored index out of range falls back to 0. With 3 sub-pages, SelectedPageIndex 5 shows
        // sub-page 0.
        const int index = data->SelectedPageIndex >= 0 && data->SelectedPageIndex < data->PageCount()
                              ? data->SelectedPageIndex
                              : 0;
        page->ShowItem(index);
    }
}

void TCaseStudyViewFrame::PageChanged(TCaseStudyPage* APage, int APageIndex) {
    // The copy comes from the data of the page that asks, which is the
    // active one whenever the candidate clicks.
    int pageIndex = -1;
    // The sender is found by pointer. A page that is not in the list leaves the index at -1.
    for (int i = 0; i < PageCount(); ++i)
        if (FPages[static_cast<size_t>(i)].get() == APage)
            pageIndex = i;
    TCaseStudyPageData* data = FZELTestlet ? FZELTestlet->GetPageData(pageIndex) : nullptr;
    TCaseStudyPageData* subPage = data ? data->GetPage(APageIndex) : nullptr;
    if (!subPage || APageIndex >= APage->ItemCount())
        return;
    // The sub-page's bytes overwrite the stream on every change, so changes to an earlier copy are
    // discarded before LoadItem reads it.
    APage->GetItemText(APageIndex).SetBytes(subPage->PageTextStream.Bytes());
}

void TCaseStudyViewFrame::ExhibitTabChanged() {
    const int active = FExhibitPageControl->ActiveTab();
    for (int i = 0; i < ExhibitCount(); ++i)
        FExhibitPages[static_cast<size_t>(i)]->setVisible(i == active);
    if (TSuperScrollView* view = GetExhibitView(active)) {
        // The layout is activated first so the panel has its final size before the scroll bars are
        // measured.
        FExhibitPageControl->layout()->activate();
        view->UpdateScrollInfo();
    }
}

void TCaseStudyViewFrame::SetCaseViewMode(TCaseViewMode AValue) {
    // A repeated value returns early. The constructor's visibility already matches the default
    // cvmCase.
    if (AValue == FCaseViewMode)
        return;
    FCaseViewMode = AValue;
    FPageControl->setVisible(AValue == cvmCase);
    FExhibitPageControl->setVisible(AValue == cvmExhibit);
}

void TCaseStudyViewFrame::SetFrameVisible(bool AValue) {
    // The geometry is taken only while the frame is hidden, so a visible frame keeps its size.
    if (!isVisible() && parentWidget())
        setGeometry(parentWidget()->contentsRect());
    setVisible(AValue);
}

void TCaseStudyViewFrame::ReformatPages() {
    // The overview view is formatted as well as each page's document.
    FOverviewRichView->RichView()->Format();
    for (const std::unique_ptr<TCaseStudyPage>& page : FPages)
        page->ReformatPage();
}

void TCaseStudyViewFrame::ProcessMouseWheel(const QPoint& APoint, int AWheelDelta) {
    // In exhibit mode the active picture scrolls. Otherwise the active page's view does, with a
    // null page ignored.
    if (FCaseViewMode == cvmExhibit) {
        if (TSuperScrollView* view = GetExhibitView(FExhibitPageControl->ActiveTab()))
            ScrollViewByWheelDelta(view, AWheelDelta);
    } else if (TCaseStudyPage* page = CurentCaseStudyPage()) {
        ScrollNestedViewByWheel(APoint, page->PageSuperEditor(), AWheelDelta);
    }
}

void TCaseStudyViewFrame::paintEvent(QPaintEvent* AEvent) {
    QWidget::paintEvent(AEvent);
    QPainter painter(this);
    painter.setPen(QGuiApplication::palette().color(QPalette::Dark));
    // The rectangle is shrunk by one pixel so the outline's right and bottom edges fall inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace zel
