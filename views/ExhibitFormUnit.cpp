#include "views/ExhibitFormUnit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/Texts.h"
#include "services/ZELRoutineCore.h"

namespace zel {

namespace {

constexpr int kCaptionPanelHeight = 66;
constexpr int kButtonsPanelHeight = 67;
constexpr int kEdgePanelHeight = 3;
constexpr int kWheelStep = 16;

QWidget* MakePanel(QWidget* AParent, const char* AName, const QColor& AColor, int AHeight) {
    auto* panel = new QWidget(AParent);
    panel->setObjectName(QString::fromLatin1(AName));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, AColor);
    panel->setPalette(palette);
    if (AHeight > 0)
        panel->setFixedHeight(AHeight);
    return panel;
}

QSize ScreenWorkArea(const QWidget* AWidget) {
    QScreen* screen = AWidget->screen() ? AWidget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

}  // namespace

// ---- TWindowMover ----

TWindowMover::TWindowMover(QWidget* APanel) : QObject(APanel) { APanel->installEventFilter(this); }

bool TWindowMover::eventFilter(QObject* AWatched, QEvent* AEvent) {
    auto* panel = qobject_cast<QWidget*>(AWatched);
    if (!panel)
        return false;
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* event = static_cast<QMouseEvent*>(AEvent);
        if (event->button() == Qt::LeftButton) {
            FDragging = true;
            FGrab = event->globalPosition().toPoint() - panel->window()->frameGeometry().topLeft();
        }
        break;
    }
    case QEvent::MouseMove:
        if (FDragging)
            panel->window()->move(static_cast<QMouseEvent*>(AEvent)->globalPosition().toPoint() - FGrab);
        break;
    case QEvent::MouseButtonRelease:
        FDragging = false;
        break;
    default:
        break;
    }
    return false;
}

// ---- shared panels ----

TExhibitWindowPanels BuildExhibitWindowPanels(QDialog* AForm, QWidget* AMain) {
    const QColor panelColor(0xF5, 0xF5, 0xF5);
    TExhibitWindowPanels panels;
    auto* layout = new QVBoxLayout(AForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panels.TopWorkPanel = MakePanel(AForm, "ZELTopWorkPanel", panelColor, kEdgePanelHeight);
    panels.CaptionWorkPanel = MakePanel(AForm, "ZELCaptionWorkPanel", panelColor, kCaptionPanelHeight);
    panels.CaptionStaticText = new QLabel(panels.CaptionWorkPanel);
    panels.CaptionStaticText->setObjectName(QStringLiteral("CaptionStaticText"));
    QFont captionFont(QStringLiteral("Segoe UI Semibold"));
    captionFont.setPixelSize(16);
    captionFont.setBold(true);
    panels.CaptionStaticText->setFont(captionFont);
    panels.CaptionStaticText->setStyleSheet(QStringLiteral("color: #4E4E4E"));
    panels.CaptionStaticText->move(22, 22);
    new TWindowMover(panels.TopWorkPanel);
    new TWindowMover(panels.CaptionWorkPanel);

    panels.ButtonsWorkPanel = MakePanel(AForm, "ZELButtonsWorkPanel", panelColor, kButtonsPanelHeight);
    auto* buttons = new QHBoxLayout(panels.ButtonsWorkPanel);
    buttons->setContentsMargins(0, 19, 22, 18);
    buttons->addStretch();
    panels.CloseButton = new QPushButton(LocalizedText(QStringLiteral("CloseButton")), panels.ButtonsWorkPanel);
    panels.CloseButton->setObjectName(QStringLiteral("CloseButton"));
    panels.CloseButton->setFixedSize(146, 30);
    panels.CloseButton->setDefault(true);
    buttons->addWidget(panels.CloseButton);
    // A borderless window is resized from its corner.
    buttons->addWidget(new QSizeGrip(panels.ButtonsWorkPanel), 0, Qt::AlignBottom | Qt::AlignRight);
    QObject::connect(panels.CloseButton, &QPushButton::clicked, AForm, &QDialog::reject);

    panels.BottomWorkPanel = MakePanel(AForm, "ZELBottomWorkPanel", panelColor, kEdgePanelHeight);

    layout->addWidget(panels.TopWorkPanel);
    layout->addWidget(panels.CaptionWorkPanel);
    layout->addWidget(AMain, 1);
    layout->addWidget(panels.ButtonsWorkPanel);
    layout->addWidget(panels.BottomWorkPanel);
    return panels;
}

// ---- TExhibitForm ----

TExhibitForm::TExhibitForm(QWidget* AOwner) : TZELUIStateForm(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("ExhibitForm"));
    setWindowTitle(QStringLiteral("Exhibit"));
    resize(802, 629);
    FMainWorkPanel = MakePanel(this, "ZELMainWorkPanel", QColor(255, 255, 255), 0);
    auto* mainLayout = new QVBoxLayout(FMainWorkPanel);
    mainLayout->setContentsMargins(7, 0, 7, 0);
    FHostScrollBox = new QScrollArea(FMainWorkPanel);
    FHostScrollBox->setObjectName(QStringLiteral("HostScrollBox"));
    FHostScrollBox->setFrameShape(QFrame::NoFrame);
    FHostScrollBox->setAlignment(Qt::AlignCenter);
    FHostScrollBox->setWidgetResizable(false);
    FExhibitImage = new QLabel;
    FExhibitImage->setObjectName(QStringLiteral("ExhibitImage"));
    FHostScrollBox->setWidget(FExhibitImage);
    FHostScrollBox->viewport()->installEventFilter(this);
    mainLayout->addWidget(FHostScrollBox);
    FPanels = BuildExhibitWindowPanels(this, FMainWorkPanel);
    SetCancelButton(FPanels.CloseButton);
}

void TExhibitForm::SetPicture(const QImage& APicture) { SetPicture(APicture, ScreenWorkArea(this)); }

void TExhibitForm::SetPicture(const QImage& APicture, const QSize& AWorkArea) {
    const int w9 = AWorkArea.width() * 9 / 10;
    const int h9 = AWorkArea.height() * 9 / 10;
    const int w2 = AWorkArea.width() * 2 / 5;
    const int h2 = AWorkArea.height() * 2 / 5;
    const int pw = APicture.width();
    const int ph = APicture.height();
    const int b = FPanels.CloseButton->height() + 21;
    const int panels = kCaptionPanelHeight + kButtonsPanelHeight;
    const int clientWidth = pw + 14 < w9 ? std::max(w2, pw + 14) : w9;
    // A picture taller than two fifths of the area gets its own height plus
    // the panels, so that it is not cut by them.
    int clientHeight;
    if (ph + b < h9)
        clientHeight = (ph + b > h2 ? ph + b : h2) + panels;
    else
        clientHeight = h9 + panels;
    resize(clientWidth, clientHeight + 2 * kEdgePanelHeight);
    FExhibitImage->setPixmap(QPixmap::fromImage(APicture));
    FExhibitImage->resize(APicture.size());
    // The box is what the panels and the side margins leave of the window
    // (known before the window is laid out).
    const bool larger = pw > clientWidth - 14 || ph > clientHeight - panels;
    FHostScrollBox->setFrameShape(larger ? QFrame::Box : QFrame::NoFrame);
    update();
}

void TExhibitForm::MouseWheel(int ADelta) {
    QScrollBar* bar = FHostScrollBox->verticalScrollBar();
    bar->setValue(bar->value() + (ADelta > 0 ? -kWheelStep : kWheelStep));
}

void TExhibitForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    FPanels.CaptionStaticText->setText(RemoveAmpersands(windowTitle()));
    FPanels.CaptionStaticText->adjustSize();
}

bool TExhibitForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The base watches the whole application, from before the scroll box exists.
    if (FHostScrollBox && AEvent->type() == QEvent::Wheel && AWatched == FHostScrollBox->viewport()) {
        MouseWheel(static_cast<QWheelEvent*>(AEvent)->angleDelta().y());
        return true;
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

}  // namespace zel
