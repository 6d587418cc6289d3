/*
 * Builds the borderless exhibit window. BuildExhibitWindowPanels stacks the top edge, caption,
 * client part, buttons and bottom edge in a gapless vertical layout. TExhibitForm puts a label
 * holding the picture in a non-resizing scroll area inside its main panel. SetPicture sizes the
 * window from the picture and the screen's work area, and framing the scroll box shows whether the
 * picture will scroll. Wheel events over the scroll area's viewport are caught by the event filter
 * and turned into fixed steps, and showEvent copies the window title into the caption.
 */
#include "views/ExhibitFormUnit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/Colors.h"
#include "platform/Texts.h"
#include "services/ZELRoutineCore.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELLabels.h"
#include "views/controls/ZELPanels.h"

namespace zel {

namespace {

// SetPicture adds the caption and buttons heights to the picture's share, and the two edge heights
// to the window.
constexpr int kCaptionPanelHeight = 66;
constexpr int kButtonsPanelHeight = 67;
constexpr int kEdgePanelHeight = 3;
// Each wheel event scrolls this many pixels, whatever the size of its delta.
constexpr int kWheelStep = 16;

TZELWorkPanel* MakePanel(QWidget* AParent, const char* AName, TPanelDrawStyle AStyle, int AHeight) {
    auto* panel = new TZELWorkPanel(AParent);
    panel->setObjectName(QString::fromLatin1(AName));
    panel->SetColor(BGRColor(0xF5F5F5));
    panel->SetWorkPanelBorderColor(BGRColor(0x969083));
    panel->SetDrawStyle(AStyle);
    panel->SetParentForm(AParent);
    // A height of 0 leaves the panel free, so the layout can stretch the main panel.
    if (AHeight > 0)
        panel->setFixedHeight(AHeight);
    return panel;
}

QSize ScreenWorkArea(const QWidget* AWidget) {
    // Falls back to the primary screen, then to 1024x768 when no screen is known.
    QScreen* screen = AWidget->screen() ? AWidget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

}  // namespace

// ---- shared panels ----

TExhibitWindowPanels BuildExhibitWindowPanels(QDialog* AForm, QWidget* AMain) {
    TExhibitWindowPanels panels;
    auto* layout = new QVBoxLayout(AForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The windows have no frame: the edge panels resize them, the caption
    // panel moves them.
    panels.TopWorkPanel = MakePanel(AForm, "ZELTopWorkPanel", dsSimple, kEdgePanelHeight);
    panels.TopWorkPanel->SetColor(BGRColor(0xF5F5F5));
    panels.TopWorkPanel->SetMoveParentWithPanel(true);
    panels.TopWorkPanel->SetSizeableType({stLeftTop, stTop, stRightTop});
    panels.CaptionWorkPanel = MakePanel(AForm, "ZELCaptionWorkPanel", dsWorkTop, kCaptionPanelHeight);
    panels.CaptionWorkPanel->SetMoveParentWithPanel(true);
    panels.CaptionWorkPanel->SetBottomLine(true);
    panels.CaptionStaticText = new TZELLabel(panels.CaptionWorkPanel);
    panels.CaptionStaticText->setObjectName(QStringLiteral("CaptionStaticText"));
    panels.CaptionStaticText->SetCleanCaption(true);
    QFont captionFont(QStringLiteral("Segoe UI Semibold"));
    captionFont.setPixelSize(16);
    captionFont.setBold(true);
    panels.CaptionStaticText->setFont(captionFont);
    QPalette palette = panels.CaptionStaticText->palette();
    palette.setColor(QPalette::WindowText, BGRColor(0x4E4E4E));
    panels.CaptionStaticText->setPalette(palette);
    panels.CaptionStaticText->move(22, 22);
    // The label passes the mouse on, so the whole caption panel moves the window.
    panels.CaptionStaticText->setAttribute(Qt::WA_TransparentForMouseEvents);

    panels.ButtonsWorkPanel = MakePanel(AForm, "ZELButtonsWorkPanel", dsBDiagonal, kButtonsPanelHeight);
    panels.ButtonsWorkPanel->SetSizeableType({stLeft, stRight});
    auto* buttons = new QHBoxLayout(panels.ButtonsWorkPanel);
    buttons->setContentsMargins(0, 19, 22, 18);
    buttons->addStretch();
    panels.CloseButton = new TRectButton(panels.ButtonsWorkPanel);
    panels.CloseButton->setObjectName(QStringLiteral("CloseButton"));
    panels.CloseButton->SetCaption(LocalizedText(QStringLiteral("CloseButton")));
    panels.CloseButton->setFixedSize(146, 30);
    panels.CloseButton->SetFontSize(13);
    panels.CloseButton->SetMainColor(BGRColor(8673313));
    panels.CloseButton->SetHoverColor(BGRColor(9529655));
    panels.CloseButton->SetDefault(true);
    panels.CloseButton->SetCancel(true);
    buttons->addWidget(panels.CloseButton);
    // A click and the cancel key both reject the dialog.
    QObject::connect(panels.CloseButton, &TRectButton::OnClick, AForm, &QDialog::reject);
    QObject::connect(panels.CloseButton, &TRectButton::OnCancel, AForm, &QDialog::reject);

    panels.BottomWorkPanel = MakePanel(AForm, "ZELBottomWorkPanel", dsSimple, kEdgePanelHeight);
    panels.BottomWorkPanel->SetColor(BGRColor(0xF5F5F5));
    panels.BottomWorkPanel->SetSizeableType({stLeftBottom, stBottom, stRightBottom});

    layout->addWidget(panels.TopWorkPanel);
    layout->addWidget(panels.CaptionWorkPanel);
    // Only the client part stretches; the other panels keep their fixed heights.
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
    FMainWorkPanel = MakePanel(this, "ZELMainWorkPanel", dsWork, 0);
    FMainWorkPanel->SetColor(QColor(255, 255, 255));
    auto* mainLayout = new QVBoxLayout(FMainWorkPanel);
    mainLayout->setContentsMargins(7, 0, 7, 0);
    FHostScrollBox = new QScrollArea(FMainWorkPanel);
    FHostScrollBox->setObjectName(QStringLiteral("HostScrollBox"));
    FHostScrollBox->setFrameShape(QFrame::NoFrame);
    FHostScrollBox->setAlignment(Qt::AlignCenter);
    // Not resizable, so the label keeps the picture's size: a larger picture scrolls, and a
    // smaller one is centred by the alignment.
    FHostScrollBox->setWidgetResizable(false);
    FExhibitImage = new QLabel;
    FExhibitImage->setObjectName(QStringLiteral("ExhibitImage"));
    FHostScrollBox->setWidget(FExhibitImage);
    // Watching the viewport lets wheel events over the picture be replaced by the form's fixed
    // step.
    FHostScrollBox->viewport()->installEventFilter(this);
    mainLayout->addWidget(FHostScrollBox);
    FPanels = BuildExhibitWindowPanels(this, FMainWorkPanel);
}

void TExhibitForm::SetPicture(const QImage& APicture) { SetPicture(APicture, ScreenWorkArea(this)); }

void TExhibitForm::SetPicture(const QImage& APicture, const QSize& AWorkArea) {
    // Example for a 1000x800 area with a 500x300 picture and a 30-pixel button: w9=900, h9=720,
    // w2=400, h2=320, b=51, and the two panels add 133.
    const int w9 = AWorkArea.width() * 9 / 10;
    const int h9 = AWorkArea.height() * 9 / 10;
    const int w2 = AWorkArea.width() * 2 / 5;
    const int h2 = AWorkArea.height() * 2 / 5;
    const int pw = APicture.width();
    const int ph = APicture.height();
    // Room kept under the picture for the Close button plus 21 pixels.
    const int b = FPanels.CloseButton->height() + 21;
    const int panels = kCaptionPanelHeight + kButtonsPanelHeight;
    // In the example, 514 < 900 gives max(400, 514) = 514; a picture 2000 wide would get 900.
    const int clientWidth = pw + 14 < w9 ? std::max(w2, pw + 14) : w9;
    // A picture taller than two fifths of the area gets its own height plus
    // the panels, so that it is not cut by them.
    int clientHeight;
    // In the example, 351 < 720 and 351 > 320 give 351 + 133 = 484, so the window is resized to
    // 514x490.
    if (ph + b < h9)
        clientHeight = (ph + b > h2 ? ph + b : h2) + panels;
    else
        clientHeight = h9 + panels;
    // The panels come on top of the picture's share: the window with its
    // Close button stays within the work area, the picture scrolls.
    clientHeight = std::min(clientHeight, AWorkArea.height() - 2 * kEdgePanelHeight);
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
    // A positive delta lowers the scroll value, so the picture moves up; setValue keeps the value
    // within the bar's range.
    bar->setValue(bar->value() + (ADelta > 0 ? -kWheelStep : kWheelStep));
}

void TExhibitForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    // The title is copied at each show, so a title set after construction still reaches the
    // caption.
    FPanels.CaptionStaticText->SetCaption(windowTitle());
    FPanels.CaptionStaticText->adjustSize();
    FMainWorkPanel->SetWorkPanelBorderColor(BGRColor(0xD6D5D1));
}

bool TExhibitForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The base watches the whole application, from before the scroll box exists.
    if (FHostScrollBox && AEvent->type() == QEvent::Wheel && AWatched == FHostScrollBox->viewport()) {
        // Only the vertical delta counts, and returning true keeps the scroll area from scrolling
        // the same event a second time.
        MouseWheel(static_cast<QWheelEvent*>(AEvent)->angleDelta().y());
        return true;
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

}  // namespace zel
