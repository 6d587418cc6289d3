/*
 * Shows a question's exhibit pictures one tab at a time. Each picture gets its own scroll view as
 * a child of the tab control. The views are kept sized to the tab control's page area by an event
 * filter, and only the view whose index matches the active tab is visible. AddExhibit adds a view
 * and its tab together and grows the largest-picture size that AdjustFormSize later sizes the
 * window by. Wheel turns handed in by the exam window scroll the active picture by a fixed step.
 */
#include "views/MultipleExhibitFormUnit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QEvent>
#include <QVBoxLayout>

#include "platform/Colors.h"
#include "platform/Texts.h"
#include "services/ZELRoutineCore.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/ZELLabels.h"

namespace zel {

namespace {

// One wheel turn of any size moves the active picture by this many scroll positions.
constexpr int kWheelStep = 16;

}  // namespace

TSuperScrollView* CreateExhibitPictureView(QWidget* AParent, const QImage& APicture, const QColor& AColor) {
    auto* view = new TSuperScrollView(AParent);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, AColor);
    view->setPalette(palette);
    view->ScrollView()->SetColor(AColor);
    view->ScrollView()->SetBitmapAlign(baCenter);
    view->ScrollView()->SetBitmap(APicture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return view;
}

TMultipleExhibitForm::TMultipleExhibitForm(QWidget* AOwner)
    : TOpenedWindow(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MultipleExhibitForm"));
    setWindowTitle(QStringLiteral("Exhibit"));
    resize(803, 613);
    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("ZELMainWorkPanel"));
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    FPageControl = new TFlatTabControl(main);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FPageControl->SetColorBorder(BGRColor(0xD2D6D7));
    FPageControl->SetColorUnselectedTab(BGRColor(0xD2D6D7));
    FPageControl->SetColor(BGRColor(0xF5F5F5));
    FPageControl->SetTabHeight(21);
    QFont tabFont(QStringLiteral("Segoe UI Semibold"));
    tabFont.setPixelSize(13);
    tabFont.setBold(true);
    FPageControl->setFont(tabFont);
    // Every picture fills the page area, shown or not, so that the one a tab
    // brings up is already in place.
    FPageControl->installEventFilter(this);
    layout->addWidget(FPageControl);
    connect(FPageControl, &TFlatTabControl::OnTabChanged, this, [this] { PageControlTabChanged(); });
    FPanels = BuildExhibitWindowPanels(this, main);
}

void TMultipleExhibitForm::AddExhibit(const QImage& APicture, const QString& ANameCaption) {
    TSuperScrollView* view = CreateExhibitPictureView(FPageControl, APicture, Qt::white);
    // The view starts at the page area, because the event filter only repositions views on later
    // resizes of the tab control.
    view->setGeometry(FPageControl->AlignRect());
    FScrollBoxes.push_back(view);
    // Width and height grow separately, so 400x900 and then 800x300 give 800x900.
    FLargestPicture = FLargestPicture.expandedTo(APicture.size());
    FPageControl->SetTabs(FPageControl->Tabs() + QStringList{ANameCaption});
    // Hides the new view unless its tab is the active one; otherwise every picture would show
    // stacked on the page.
    PageControlTabChanged();
    view->UpdateScrollInfo();
}

void TMultipleExhibitForm::AdjustFormSize() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    layout()->activate();
    // Everything outside the page area, such as the caption panels and tabs; the layout is
    // activated first so these heights are current.
    const int overheadHeight = height() - FPageControl->AlignRect().height();
    // With a work area 1920 wide and a picture 600 wide, 614 is clamped to the range 768 to 1728,
    // giving 768.
    const int width = std::clamp(FLargestPicture.width() + 14, area.width() * 2 / 5, area.width() * 9 / 10);
    // The tabs and panels come on top of the picture's share, but the window
    // with its Close button stays within the work area.
    const int height = std::clamp(FLargestPicture.height() + overheadHeight, area.height() * 2 / 5,
                                  std::min(area.height() * 9 / 10 + overheadHeight, area.height()));
    // With an area 1040 high, overhead 100 and a picture 1200 high, 1300 is clamped to the range
    // 416 to 1036 (the smaller of 936+100 and 1040), giving 1036.
    resize(width, height);
}

void TMultipleExhibitForm::ProcessMouseWheel(const QPoint& APoint, int AWheelDelta) {
    (void)APoint;
    const int active = FPageControl->ActiveTab();
    // No tabs, or an active tab without a view, leaves the wheel without effect.
    if (active < 0 || active >= static_cast<int>(FScrollBoxes.size()))
        return;
    TScrollViewSuperScrollBar* bar = FScrollBoxes[static_cast<size_t>(active)]->VSuperScrollBar();
    bar->SetPosition(bar->Position() + (AWheelDelta < 0 ? kWheelStep : -kWheelStep));
    bar->update();
    // Repaints the bar, then moves the picture to the bar's new position.
    bar->PerformScroll();
}

bool TMultipleExhibitForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FPageControl && AEvent->type() == QEvent::Resize)
        for (TSuperScrollView* view : FScrollBoxes)
            view->setGeometry(FPageControl->AlignRect());
    return TOpenedWindow::eventFilter(AWatched, AEvent);
}

void TMultipleExhibitForm::PageControlTabChanged() {
    const int active = FPageControl->ActiveTab();
    for (size_t i = 0; i < FScrollBoxes.size(); ++i)
        FScrollBoxes[i]->setVisible(static_cast<int>(i) == active);
}

void TMultipleExhibitForm::showEvent(QShowEvent* AEvent) {
    TOpenedWindow::showEvent(AEvent);
    FPanels.CaptionStaticText->SetCaption(LocalizedText(QStringLiteral("ExhibitForm")));
    FPanels.CaptionStaticText->adjustSize();
    PageControlTabChanged();
    // Scroll ranges are recomputed once the window is showing, when the views have their final
    // sizes.
    for (TSuperScrollView* view : FScrollBoxes)
        view->UpdateScrollInfo();
}

}  // namespace zel
