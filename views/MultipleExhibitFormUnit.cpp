#include "views/MultipleExhibitFormUnit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/Texts.h"
#include "services/ZELRoutineCore.h"

namespace zel {

namespace {

constexpr int kWheelStep = 16;

}  // namespace

TMultipleExhibitForm::TMultipleExhibitForm(QWidget* AOwner)
    : TZELUIStateForm(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MultipleExhibitForm"));
    setWindowTitle(QStringLiteral("Exhibit"));
    resize(803, 613);
    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("ZELMainWorkPanel"));
    auto* layout = new QVBoxLayout(main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FPageControl = new QTabBar(main);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    QFont tabFont(QStringLiteral("Segoe UI Semibold"));
    tabFont.setPixelSize(13);
    tabFont.setBold(true);
    FPageControl->setFont(tabFont);
    FPageControl->setExpanding(false);
    FPages = new QStackedWidget(main);
    layout->addWidget(FPageControl);
    layout->addWidget(FPages, 1);
    connect(FPageControl, &QTabBar::currentChanged, this, [this] { PageControlTabChanged(); });
    FPanels = BuildExhibitWindowPanels(this, main);
    SetCancelButton(FPanels.CloseButton);
}

void TMultipleExhibitForm::AddExhibit(const QImage& APicture, const QString& ANameCaption) {
    auto* view = new QScrollArea(FPages);
    view->setFrameShape(QFrame::NoFrame);
    view->setAlignment(Qt::AlignCenter);
    view->setBackgroundRole(QPalette::Base);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    auto* image = new QLabel;
    image->setPixmap(QPixmap::fromImage(APicture));
    image->resize(APicture.size());
    view->setWidget(image);
    view->viewport()->installEventFilter(this);
    FPages->addWidget(view);
    FScrollBoxes.push_back(view);
    FLargestPicture = FLargestPicture.expandedTo(APicture.size());
    FPageControl->addTab(ANameCaption);
    PageControlTabChanged();
}

void TMultipleExhibitForm::AdjustFormSize() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    const int overheadHeight = height() - FPages->height();
    const int width = std::clamp(FLargestPicture.width() + 14, area.width() * 2 / 5, area.width() * 9 / 10);
    const int height = std::clamp(FLargestPicture.height() + overheadHeight, area.height() * 2 / 5,
                                  area.height() * 9 / 10 + overheadHeight);
    resize(width, height);
}

void TMultipleExhibitForm::ProcessMouseWheel(const QPoint& APoint, int AWheelDelta) {
    (void)APoint;
    const int active = FPageControl->currentIndex();
    if (active < 0 || active >= static_cast<int>(FScrollBoxes.size()))
        return;
    QScrollBar* bar = FScrollBoxes[static_cast<size_t>(active)]->verticalScrollBar();
    bar->setValue(bar->value() + (AWheelDelta < 0 ? kWheelStep : -kWheelStep));
}

void TMultipleExhibitForm::PageControlTabChanged() {
    const int active = FPageControl->currentIndex();
    if (active >= 0)
        FPages->setCurrentIndex(active);
    for (size_t i = 0; i < FScrollBoxes.size(); ++i)
        FScrollBoxes[i]->setVisible(static_cast<int>(i) == active);
}

void TMultipleExhibitForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    FPanels.CaptionStaticText->setText(RemoveAmpersands(LocalizedText(QStringLiteral("ExhibitForm"))));
    FPanels.CaptionStaticText->adjustSize();
    PageControlTabChanged();
}

bool TMultipleExhibitForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::Wheel)
        for (QScrollArea* view : FScrollBoxes)
            if (AWatched == view->viewport()) {
                auto* wheel = static_cast<QWheelEvent*>(AEvent);
                ProcessMouseWheel(wheel->globalPosition().toPoint(), wheel->angleDelta().y());
                return true;
            }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

}  // namespace zel
