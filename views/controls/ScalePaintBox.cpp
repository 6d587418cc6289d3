/*
 * Draws the floating zoom box and turns its clicks into scale steps, with helpers that wrap it in
 * a panel and keep that panel in a corner of a view. Mouse moves and presses set the hover flags
 * through HoverAt. A press on a hovered part sets its pressed flag and raises its signal, but only
 * while the box is enabled. Any release clears every pressed flag. Painting reads these flags:
 * hovered parts change colour or picture, and pressed parts shift one pixel right and down.
 */
#include "views/controls/ScalePaintBox.h"

#include "platform/Colors.h"
#include "views/controls/PlayerSkin.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace zel {

TScalePaintBox::TScalePaintBox(QWidget* AOwner)
    : QWidget(AOwner),
      FBack(SkinPicture(QStringLiteral("BACK_BTN"))),
      FLoupe(SkinPicture(QStringLiteral("ZOOM_BTN"))),
      FLoupeHoverPicture(SkinPicture(QStringLiteral("ZOOM_BTN_HOVER"))) {
    // Tracking delivers move events with no button held, which the hover flags depend on.
    setMouseTracking(true);
    // Without a back picture the box still gets the 33 x 85 size the panel helpers assume.
    resize(FBack.isNull() ? QSize(33, 85) : FBack.size());
}

void TScalePaintBox::SetEnabled(bool AValue) {
    FEnabled = AValue;
    update();
}

void TScalePaintBox::HoverAt(QPoint APoint) {
    // The three areas do not overlap, so at most one flag is set; for example (10, 40) lies only
    // in PlusArea (x 8 to 23, y 32 to 47).
    FLoupeHover = LoupeArea().contains(APoint);
    FPlusHover = PlusArea().contains(APoint);
    FMinusHover = MinusArea().contains(APoint);
}

void TScalePaintBox::mouseMoveEvent(QMouseEvent* AEvent) {
    HoverAt(AEvent->position().toPoint());
    update();
}

void TScalePaintBox::leaveEvent(QEvent* AEvent) {
    QWidget::leaveEvent(AEvent);
    FLoupeHover = FPlusHover = FMinusHover = false;
    update();
}

void TScalePaintBox::mousePressEvent(QMouseEvent* AEvent) {
    AEvent->accept();
    // The pointer is where it was pressed, whether or not a move came first.
    HoverAt(AEvent->position().toPoint());
    // A disabled box has still refreshed its hover flags above, so it shows the pointer, but it
    // raises nothing and shows no press.
    if (FEnabled) {
        if (FLoupeHover) {
            FLoupePressed = true;
            Q_EMIT OnLoupeClick();
        }
        if (FPlusHover) {
            FPlusPressed = true;
            Q_EMIT OnPlusClick();
        }
        if (FMinusHover) {
            FMinusPressed = true;
            Q_EMIT OnMinusClick();
        }
    }
    update();
}

void TScalePaintBox::mouseReleaseEvent(QMouseEvent* AEvent) {
    AEvent->accept();
    // All three flags are cleared at once, whichever part was pressed.
    FLoupePressed = FPlusPressed = FMinusPressed = false;
    update();
}

void TScalePaintBox::paintEvent(QPaintEvent*) {
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter b(&buffer);
        b.drawImage(0, 0, FBack);
        const int p = FLoupePressed ? 1 : 0;
        b.drawImage(p, p, FLoupeHover ? FLoupeHoverPicture : FLoupe);
        const QColor plus = RGBColor(FPlusHover ? kSignHoverColor : kSignColor);
        const int dp = FPlusPressed ? 1 : 0;
        // Each sign is drawn as three one-pixel lines side by side, making bars three pixels thick
        // inside their hot area; dp moves the whole plus by a pixel.
        for (int y : {39, 40, 41})
            PaintLine(b, 11 + dp, y + dp, 22 + dp, y + dp, plus);
        for (int x : {15, 16, 17})
            PaintLine(b, x + dp, 35 + dp, x + dp, 46 + dp, plus);
        const QColor minus = RGBColor(FMinusHover ? kSignHoverColor : kSignColor);
        const int dm = FMinusPressed ? 1 : 0;
        for (int y : {67, 68, 69})
            PaintLine(b, 11 + dm, y + dm, 22 + dm, y + dm, minus);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

QWidget* CreateScalePanel(QWidget* AView, TScalePaintBox*& ABox, const std::function<void(int)>& AOnScale) {
    auto* panel = new QWidget(AView);
    panel->setObjectName(QStringLiteral("ScalePanel"));
    panel->resize(33, 85);
    ABox = new TScalePaintBox(panel);
    ABox->setGeometry(0, 0, 33, 85);
    QObject::connect(ABox, &TScalePaintBox::OnPlusClick, ABox, [AOnScale] { AOnScale(1); });
    QObject::connect(ABox, &TScalePaintBox::OnMinusClick, ABox, [AOnScale] { AOnScale(-1); });
    QObject::connect(ABox, &TScalePaintBox::OnLoupeClick, ABox, [AOnScale] { AOnScale(0); });
    PlaceScalePanel(panel, AView);
    return panel;
}

void PlaceScalePanel(QWidget* APanel, const QWidget* AView) {
    // A view 800 x 600 wide and high puts a 33 x 85 panel at (737, 505).
    APanel->move(AView->width() - APanel->width() - 30, AView->height() - APanel->height() - 10);
    APanel->raise();
}

namespace {

// Lives as long as its panel.
class TScalePanelPlacer final : public QObject {
public:
    // With the panel as parent, the placer is deleted together with the panel.
    TScalePanelPlacer(QWidget* APanel, QAbstractScrollArea* AView) : QObject(APanel), FPanel(APanel), FView(AView) {
        AView->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AWatched == FView && AEvent->type() == QEvent::Resize)
            PlaceScalePanel(FPanel, FView);
        // Passing the event on lets the view still handle its own resize.
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QWidget* FPanel;
    QAbstractScrollArea* FView;
};

}  // namespace

void KeepScalePanelPlaced(QWidget* APanel, QAbstractScrollArea* AView) {
    new TScalePanelPlacer(APanel, AView);
    // The panel is the connection's context, so the connection ends when the panel is deleted.
    QObject::connect(AView->verticalScrollBar(), &QScrollBar::valueChanged, APanel,
                     [APanel, AView] { PlaceScalePanel(APanel, AView); });
    PlaceScalePanel(APanel, AView);
}

}  // namespace zel
