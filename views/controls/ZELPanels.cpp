/*
 * Lets borderless windows be moved and resized by dragging their panels, and gives work panels
 * their skin styles. A left press goes through ChooseCommand, which picks a command from the press
 * point, the enabled sides and the move flag. StartCommand hands that command to the window
 * system. When there is no native window, or the system declines, the panel records the target,
 * start point and geometry, and later moves and the release resize from that record in
 * FollowMouse. While nothing is tracked, mouse moves only set the cursor for the band under the
 * pointer. The work panel paints by draw style and then emits OnPaint.
 */
#include "views/controls/ZELPanels.h"

#include "platform/Colors.h"
#include "views/controls/PlayerSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace zel {

// ---- TZELBasePanel ----

TZELBasePanel::TZELBasePanel(QWidget* AOwner) : QWidget(AOwner) {
    // The background is filled from the palette's Window colour, which SetColor and Color use as
    // the panel's colour.
    setAutoFillBackground(true);
    SetColor(RGBColor(0xF5F5F5));
    // Moves arrive without a pressed button, so UpdateCursor can show the resize cursors as the
    // pointer hovers.
    setMouseTracking(true);
}

QColor TZELBasePanel::Color() const { return palette().color(QPalette::Window); }

void TZELBasePanel::SetColor(const QColor& AColor) {
    QPalette p = palette();
    p.setColor(QPalette::Window, AColor);
    setPalette(p);
}

TSizeMoveCommand TZELBasePanel::ChooseCommand(QPoint APoint, QSize ASize, TSizeableType ASizeable, bool AMove) {
    // Both sides use kNearBand. On a 200 by 100 panel, the right band is x above 193 and the
    // bottom band is y above 93.
    const bool left = APoint.x() < kNearBand;
    const bool right = APoint.x() > ASize.width() - kNearBand;
    const bool top = APoint.y() < kNearBand;
    const bool bottom = APoint.y() > ASize.height() - kNearBand;
    TSizeMoveCommand command = smNone;
    if (left && ASizeable.Contains(stLeft))
        command = smSizeLeft;
    if (right && ASizeable.Contains(stRight))
        command = smSizeRight;
    if (top && ASizeable.Contains(stTop))
        command = smSizeTop;
    if (bottom && ASizeable.Contains(stBottom))
        command = smSizeBottom;
    if (left && top && ASizeable.Contains(stLeftTop))
        command = smSizeTopLeft;
    if (right && top && ASizeable.Contains(stRightTop))
        command = smSizeTopRight;
    if (left && bottom && ASizeable.Contains(stLeftBottom))
        command = smSizeBottomLeft;
    // Example: at (195, 3) on a 200 by 100 panel, right and top are both true. With stRightTop
    // enabled the result is smSizeTopRight. With only stRight and stTop enabled, the later test
    // wins and gives smSizeTop.
    if (right && bottom && ASizeable.Contains(stRightBottom))
        command = smSizeBottomRight;
    // Moving needs no enabled zone to match, so a press in the band of a disabled side also moves
    // the window.
    if (command == smNone && AMove)
        command = smMove;
    return command;
}

QWidget* TZELBasePanel::TargetForm() {
    // FParentForm is a QPointer, so after the form it pointed at is destroyed it reads as null and
    // the parent is taken again.
    if (!FParentForm)
        FParentForm = parentWidget();
    return FParentForm;
}

bool TZELBasePanel::CanSizeOrMove(QWidget* ATarget) const {
    // Only an unmaximized top-level window is moved or sized. Any other target leaves the press
    // without effect.
    return ATarget && ATarget->isWindow() && !(ATarget->windowState() & Qt::WindowMaximized);
}

void TZELBasePanel::mousePressEvent(QMouseEvent* AEvent) {
    QWidget::mousePressEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton)
        return;
    const TSizeMoveCommand command =
        ChooseCommand(AEvent->position().toPoint(), size(), FSizeableType, FMoveParentWithPanel);
    if (command == smNone)
        return;
    QWidget* target = TargetForm();
    if (CanSizeOrMove(target))
        StartCommand(target, command, AEvent->globalPosition().toPoint());
}

void TZELBasePanel::StartCommand(QWidget* ATarget, TSizeMoveCommand ACommand, QPoint AGlobal) {
    // This is recorded before the attempt, so it also holds when the panel tracks the mouse
    // itself.
    FLastCommand = ACommand;
    Qt::Edges edges;
    switch (ACommand) {
        case smSizeLeft: edges = Qt::LeftEdge; break;
        case smSizeRight: edges = Qt::RightEdge; break;
        case smSizeTop: edges = Qt::TopEdge; break;
        case smSizeBottom: edges = Qt::BottomEdge; break;
        case smSizeTopLeft: edges = Qt::TopEdge | Qt::LeftEdge; break;
        case smSizeTopRight: edges = Qt::TopEdge | Qt::RightEdge; break;
        case smSizeBottomLeft: edges = Qt::BottomEdge | Qt::LeftEdge; break;
        case smSizeBottomRight: edges = Qt::BottomEdge | Qt::RightEdge; break;
        default: break;
    }
    // The window system runs its own move or size loop where it can.
    if (QWindow* window = ATarget->windowHandle()) {
        const bool started = ACommand == smMove ? window->startSystemMove() : window->startSystemResize(edges);
        if (started)
            return;
    }
    FTracking = ACommand;
    FTrackedForm = ATarget;
    FTrackStart = AGlobal;
    FTrackGeometry = ATarget->geometry();
}

void TZELBasePanel::FollowMouse(QPoint AGlobal) {
    // The tracked form is a QPointer. If the form is destroyed mid-drag, tracking stops instead of
    // touching a dead widget.
    if (!FTrackedForm) {
        FTracking = smNone;
        return;
    }
    // The offset is taken from the press point and applied to the geometry saved then, not to the
    // current one, so steps do not add up errors.
    const QPoint d = AGlobal - FTrackStart;
    QRect r = FTrackGeometry;
    // Each side stops where the window would shrink below its minimum size, and never below one
    // pixel.
    const QSize minimum = FTrackedForm->minimumSize().expandedTo(QSize(1, 1));
    // Example: left 100, right 399, minimum width 200, offset +150. The new left is min(250, 200)
    // = 200, leaving the width at 200.
    auto moveLeft = [&] { r.setLeft(std::min(r.left() + d.x(), r.right() + 1 - minimum.width())); };
    auto moveRight = [&] { r.setRight(std::max(r.right() + d.x(), r.left() + minimum.width() - 1)); };
    auto moveTop = [&] { r.setTop(std::min(r.top() + d.y(), r.bottom() + 1 - minimum.height())); };
    auto moveBottom = [&] { r.setBottom(std::max(r.bottom() + d.y(), r.top() + minimum.height() - 1)); };
    switch (FTracking) {
        case smMove: r.translate(d); break;
        case smSizeLeft: moveLeft(); break;
        case smSizeRight: moveRight(); break;
        case smSizeTop: moveTop(); break;
        case smSizeBottom: moveBottom(); break;
        // Top is set before left, but the two lambdas change different sides of r, so the order
        // does not matter.
        case smSizeTopLeft: moveTop(); moveLeft(); break;
        case smSizeTopRight: moveTop(); moveRight(); break;
        case smSizeBottomLeft: moveBottom(); moveLeft(); break;
        case smSizeBottomRight: moveBottom(); moveRight(); break;
        // smNone, or a command with no case, leaves the geometry untouched.
        default: return;
    }
    FTrackedForm->setGeometry(r);
}

void TZELBasePanel::mouseMoveEvent(QMouseEvent* AEvent) {
    QWidget::mouseMoveEvent(AEvent);
    if (FTracking != smNone) {
        FollowMouse(AEvent->globalPosition().toPoint());
        return;
    }
    UpdateCursor(AEvent->position().toPoint());
}

void TZELBasePanel::mouseReleaseEvent(QMouseEvent* AEvent) {
    QWidget::mouseReleaseEvent(AEvent);
    // The last position is applied before the state is cleared, so the window ends where the
    // button came up.
    if (FTracking != smNone && AEvent->button() == Qt::LeftButton) {
        FollowMouse(AEvent->globalPosition().toPoint());
        FTracking = smNone;
        FTrackedForm = nullptr;
    }
}

void TZELBasePanel::UpdateCursor(QPoint APoint) {
    QWidget* target = TargetForm();
    // A maximized window shows no resize cursors. Its cursor is left as it is.
    if (target && (target->windowState() & Qt::WindowMaximized))
        return;
    const bool left = APoint.x() < kNearBand;
    const bool right = APoint.x() > width() - kNearBand;
    const bool top = APoint.y() < kNearBand;
    const bool bottom = APoint.y() > height() - kNearBand;
    // In a band whose zones are all off the cursor stays as it was, so it
    // does not flicker along an edge next to an enabled corner.
    if (!(left || right || top || bottom)) {
        if (cursor().shape() != Qt::ArrowCursor)
            setCursor(Qt::ArrowCursor);
        return;
    }
    const TSizeableType s = FSizeableType;
    // These tests mirror ChooseCommand's order, so a later match replaces the cursor and an
    // enabled corner's diagonal wins over its edges.
    if (left && s.Contains(stLeft))
        setCursor(Qt::SizeHorCursor);
    if (right && s.Contains(stRight))
        setCursor(Qt::SizeHorCursor);
    if (top && s.Contains(stTop))
        setCursor(Qt::SizeVerCursor);
    if (bottom && s.Contains(stBottom))
        setCursor(Qt::SizeVerCursor);
    if (left && top && s.Contains(stLeftTop))
        setCursor(Qt::SizeFDiagCursor);
    if (right && top && s.Contains(stRightTop))
        setCursor(Qt::SizeBDiagCursor);
    if (left && bottom && s.Contains(stLeftBottom))
        setCursor(Qt::SizeBDiagCursor);
    if (right && bottom && s.Contains(stRightBottom))
        setCursor(Qt::SizeFDiagCursor);
}

// ---- TZELWorkPanel ----

TZELWorkPanel::TZELWorkPanel(QWidget* AOwner)
    : TZELBasePanel(AOwner),
      FWorkPanelBorderColor(RGBColor(kBorderColor)),
      FCanvasFont(QStringLiteral("Segoe UI Semibold")),
      FCanvasFontColor(RGBColor(0x4E4E4E)),
      FWarningIcon(SkinPicture(QStringLiteral("ICO_WARNING"))),
      FErrorIcon(SkinPicture(QStringLiteral("ICO_ERROR"))),
      FQuestionIcon(SkinPicture(QStringLiteral("ICO_QUESTION"))) {
    // The caption style draws in a bold 12-point font.
    FCanvasFont.setBold(true);
    FCanvasFont.setPointSize(12);
}

void TZELWorkPanel::SetDrawStyle(TPanelDrawStyle AValue) {
    // Each setter repaints at once, because paintEvent reads these fields directly.
    FDrawStyle = AValue;
    update();
}

void TZELWorkPanel::SetPanelCaptionStyle(TPanelCaptionStyle AValue) {
    FPanelCaptionStyle = AValue;
    update();
}

void TZELWorkPanel::SetCaption(const QString& AValue) {
    FCaption = AValue;
    update();
}

void TZELWorkPanel::SetBottomLine(bool AValue) {
    FBottomLine = AValue;
    update();
}

void TZELWorkPanel::SetWorkPanelBorderColor(const QColor& AValue) {
    FWorkPanelBorderColor = AValue;
    update();
}

void TZELWorkPanel::DrawEdges(QPainter& APainter, const QColor& AColor) const {
    const int w = width();
    const int h = height();
    // This paints a one-pixel column at each side edge, and the bottom row only when FBottomLine
    // is set.
    FillPixels(APainter, 0, 0, 1, h, AColor);
    FillPixels(APainter, w - 1, 0, w, h, AColor);
    if (FBottomLine)
        FillPixels(APainter, 0, h - 1, w, h, AColor);
}

void TZELWorkPanel::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    {
        // The painter is scoped so that it ends before OnPaint is emitted, which lets connected
        // slots open their own painter on the panel.
        QPainter painter(this);
        switch (FDrawStyle) {
            case dsSimple:
                painter.fillRect(rect(), RGBColor(kSimpleColor));
                break;
            case dsWork:
                DrawEdges(painter, FWorkPanelBorderColor);
                break;
            case dsBDiagonal: {
                // The hatch is painted into an off-screen image and then copied to the panel in
                // one draw.
                QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
                QPainter b(&buffer);
                PaintRectangle(b, 0, 0, w, h, RGBColor(kLightEdgeColor), RGBColor(kHatchFillColor));
                b.setPen(RGBColor(kHatchLineColor));
                // Lines run from (x + h, 0) down to (x, h) every 5 pixels. Starting at x = -h
                // covers the left corner. For h = 20 the first line is (0, 0) to (-20, 20).
                for (int x = -h; x < w; x += 5)
                    b.drawLine(x + h, 0, x, h);
                FramePixels(b, 0, 0, w, h, RGBColor(kLightEdgeColor));
                b.end();
                painter.drawImage(0, 0, buffer);
                break;
            }
            case dsWorkTop:
                PaintLine(painter, 0, 0, w, 0, RGBColor(kLightEdgeColor));
                DrawEdges(painter, RGBColor(kLightEdgeColor));
                break;
            case dsClean:
                // The clean style fills with the palette colour set by SetColor.
                painter.fillRect(rect(), Color());
                break;
            case dsCaption: {
                DrawEdges(painter, FWorkPanelBorderColor);
                const QImage* icon = nullptr;
                switch (FPanelCaptionStyle) {
                    case pcsWarning: icon = &FWarningIcon; break;
                    case pcsError: icon = &FErrorIcon; break;
                    case pcsQuestion: icon = &FQuestionIcon; break;
                    case pcsNone: break;
                }
                // The text starts 11 pixels in, or past the icon and 11 more pixels of gap. With a
                // 32-pixel icon it starts at 54.
                int textLeft = 11;
                if (icon) {
                    // Every icon is placed and spaced by the warning icon's size.
                    painter.drawImage(11, (h - FWarningIcon.height()) / 2, *icon);
                    textLeft = FWarningIcon.width() + 22;
                }
                if (!FCaption.isEmpty()) {
                    painter.setFont(FCanvasFont);
                    painter.setPen(FCanvasFontColor);
                    const QFontMetrics metrics(FCanvasFont);
                    // The text is centred vertically by its box, and the baseline is its top plus
                    // the ascent. For h = 40, height 22 and ascent 17, the baseline is at 26.
                    const int top = (h - metrics.height()) / 2;
                    painter.drawText(textLeft, top + metrics.ascent(), FCaption);
                }
                break;
            }
        }
    }
    // This is emitted for every style, after the skin is painted, so slots draw on top of it.
    Q_EMIT OnPaint();
}

}  // namespace zel
