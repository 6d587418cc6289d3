/*
 * A tab strip widget drawn from pre-rendered edge pictures, plus a plain progress bar. TTabList
 * holds the captions and calls its owner's TabsChanged after each change, which rebuilds the
 * mnemonic shortcuts and schedules a repaint; Insert, Delete and Clear also adjust the owner's
 * selected index directly. Painting lays out the tabs that fit, starting at FFirstIndex, then
 * draws each tab's face, caption and the slanted edges between neighbours into an off-screen image
 * that is copied to the widget. Any change of tab height, style, colours or top softness rebuilds
 * the edge pictures through CreateEdgeParts. Selection goes through SetTabIndex, where Change may
 * veto it before Click.
 */
#include "services/TabSet.h"

#include "platform/SystemColors.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/FrameDrawing.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zel {

namespace {

// The colour the edge pictures are drawn on; it becomes transparent.
const QColor EdgeGround(128, 128, 0);

// A line from (AX0, AY0) towards (AX1, AY1) without its last pixel, as the
// edge outlines are specified.
void LineTo(QImage& AImage, int AX0, int AY0, int AX1, int AY1, const QColor& AColor) {
    // Integer Bresenham: dy is kept negative so one error term, dx + dy, decides each step; e2 >=
    // dy steps x, e2 <= dx steps y, and both together make a diagonal step.
    const int dx = std::abs(AX1 - AX0), sx = AX0 < AX1 ? 1 : -1;
    const int dy = -std::abs(AY1 - AY0), sy = AY0 < AY1 ? 1 : -1;
    int error = dx + dy;
    int x = AX0, y = AY0;
    const QRgb rgb = AColor.rgba();
    // The loop ends on reaching the end point before plotting it, so the last pixel is left out:
    // (0,0) to (4,0) sets x = 0..3, and equal end points draw nothing.
    while (x != AX1 || y != AY1) {
        // Pixels outside the picture are skipped, which lets outlines start at x = -1 or run past
        // the right side.
        if (x >= 0 && y >= 0 && x < AImage.width() && y < AImage.height())
            AImage.setPixel(x, y, rgb);
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// Each segment leaves out its own end pixel, so the polyline's final point is not drawn, and a
// repeated point such as {3,1},{3,1} adds an empty segment.
void Polyline(QImage& AImage, std::initializer_list<QPoint> APoints, const QColor& AColor) {
    const QPoint* previous = nullptr;
    for (const QPoint& point : APoints) {
        if (previous)
            LineTo(AImage, previous->x(), previous->y(), point.x(), point.y(), AColor);
        // Pointing into the initializer list is valid for the whole loop because its elements live
        // until the call returns.
        previous = &point;
    }
}

// Pen and brush share the colour, so the outline pixels are filled too; the painter ends at scope
// exit, before the image is drawn on again.
void FillPolygon(QImage& AImage, std::initializer_list<QPoint> APoints, const QColor& AColor) {
    QPainter painter(&AImage);
    painter.setPen(AColor);
    painter.setBrush(AColor);
    painter.drawPolygon(QPolygon(QList<QPoint>(APoints)));
}

// Only pixels exactly equal to EdgeGround turn fully transparent, so the buffer's background shows
// through wherever an edge picture was not drawn on.
QImage TransparentGround(QImage AImage) {
    const QRgb ground = EdgeGround.rgba();
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixel(x, y) == ground)
                AImage.setPixel(x, y, qRgba(0, 0, 0, 0));
    return AImage;
}

}  // namespace

// ---------------------------------------------------------------------------
// TTabList

void TTabList::Changed() { FTabSet->TabsChanged(); }

int TTabList::Add(const QString& AText) {
    FStrings.append(AText);
    Changed();
    return Count() - 1;
}

void TTabList::Put(int AIndex, const QString& AText) {
    FStrings[AIndex] = AText;
    Changed();
}

// An insert at or before the selected tab shifts the index one place right so the same caption
// stays selected; an index of -1 stays -1.
void TTabList::Insert(int AIndex, const QString& AText) {
    FStrings.insert(AIndex, AText);
    if (FTabSet->FTabIndex >= AIndex)
        ++FTabSet->FTabIndex;
    Changed();
}

// The index is pulled back only when it falls past the new end, so deleting a tab before the
// selected one leaves the index in place and the selection moves to the next caption. Example:
// three tabs, tab 2 selected, delete 2: the index becomes 1 and Click is emitted. Change is not
// emitted here.
void TTabList::Delete(int AIndex) {
    const int old = FTabSet->FTabIndex;
    FStrings.removeAt(AIndex);
    if (old >= Count())
        FTabSet->FTabIndex = Count() - 1;
    Changed();
    if (old == AIndex)
        Q_EMIT FTabSet->Click();
}

void TTabList::Clear() {
    FStrings.clear();
    FTabSet->FTabIndex = -1;
    Changed();
}

void TTabList::AddStrings(const QStringList& AStrings) {
    // Updates stay off while appending so the whole batch reaches TabsChanged once.
    FTabSet->setUpdatesEnabled(false);
    FStrings += AStrings;
    FTabSet->setUpdatesEnabled(true);
    Changed();
}

// ---------------------------------------------------------------------------
// TCustomTabSet

TCustomTabSet::TCustomTabSet(QWidget* AParent)
    : QWidget(AParent), FTabs(this), FSelectedColor(SystemColor(clBtnFace)),
      FUnselectedColor(SystemColor(clAppWorkSpace)), FBackgroundColor(SystemColor(clBtnFace)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(185, 21);
    // Runs after resize(185, 21), so the pictures start 20 pixels tall unless the style is
    // owner-draw.
    CreateEdgeParts();
    CreateBrush();
}

TCustomTabSet::~TCustomTabSet() = default;

void TCustomTabSet::TabsChanged() {
    UpdateShortcuts();
    update();
}

void TCustomTabSet::SetTabs(const QStringList& AValue) {
    FTabs.Assign(AValue);
    // Resetting to -1 first keeps SetTabIndex(0) from being skipped as unchanged, so Change and
    // Click are emitted for the new list; if Change vetoes, the index stays -1.
    FTabIndex = -1;
    UpdateShortcuts();
    if (FTabs.Count() > 0)
        SetTabIndex(0);
    else
        update();
}

void TCustomTabSet::SetTabIndex(int AValue) {
    if (AValue == FTabIndex)
        return;
    // -1 is accepted as no selection; any other index outside the list raises ETabSetError before
    // Change is emitted.
    if (AValue < -1 || AValue >= FTabs.Count())
        throw ETabSetError(LocalizedText(QStringLiteral("TAB_INDEX_OUT_OF_BOUNDS")));
    bool allow = true;
    Q_EMIT Change(AValue, allow);
    if (!allow)
        return;
    FTabIndex = AValue;
    Q_EMIT Click();
    update();
}

// Wraps around at both ends; with no selection, forward gives 0 and backward gives -2, which wraps
// to the last tab.
void TCustomTabSet::SelectNext(bool AForward) {
    const int count = FTabs.Count();
    if (count < 2)
        return;
    int next = FTabIndex + (AForward ? 1 : -1);
    if (next >= count)
        next = 0;
    else if (next < 0)
        next = count - 1;
    SetTabIndex(next);
}

void TCustomTabSet::SetFirstIndex(int AValue) {
    // Out-of-range values are ignored silently, unlike SetTabIndex.
    if (AValue < 0 || AValue >= FTabs.Count())
        return;
    FFirstIndex = AValue;
    update();
}

void TCustomTabSet::SetStartMargin(int AValue) {
    FStartMargin = AValue;
    update();
}

void TCustomTabSet::SetEndMargin(int AValue) {
    FEndMargin = AValue;
    update();
}

void TCustomTabSet::SetTabHeight(int AValue) {
    if (AValue == FTabHeight)
        return;
    FTabHeight = AValue;
    CreateEdgeParts();
    update();
}

void TCustomTabSet::SetSelectedColor(const QColor& AValue) {
    if (AValue == FSelectedColor)
        return;
    FSelectedColor = AValue;
    CreateEdgeParts();
    update();
}

void TCustomTabSet::SetUnselectedColor(const QColor& AValue) {
    if (AValue == FUnselectedColor)
        return;
    FUnselectedColor = AValue;
    CreateEdgeParts();
    update();
}

void TCustomTabSet::SetBackgroundColor(const QColor& AValue) {
    if (AValue == FBackgroundColor)
        return;
    FBackgroundColor = AValue;
    CreateBrush();
    update();
}

void TCustomTabSet::SetDitherBackground(bool AValue) {
    if (AValue == FDitherBackground)
        return;
    FDitherBackground = AValue;
    CreateBrush();
    update();
}

void TCustomTabSet::SetStyle(TTabStyle AValue) {
    if (AValue == FStyle)
        return;
    FStyle = AValue;
    CreateEdgeParts();
    update();
}

void TCustomTabSet::SetSoftTop(bool AValue) {
    if (AValue == FSoftTop)
        return;
    FSoftTop = AValue;
    CreateEdgeParts();
    update();
}

void TCustomTabSet::CreateEdgeParts() {
    // Owner-drawn tabs take FTabHeight; other styles use the widget's height less one row.
    FEffectiveHeight = FStyle == tsOwnerDraw ? FTabHeight : height() - 1;
    // A negative height clamps to 0, leaving empty pictures and returning before anything is
    // drawn.
    const int t = std::max(FEffectiveHeight, 0);
    const int h = t - 1;
    const QColor selected = FSelectedColor;
    const QColor unselected = FUnselectedColor;
    const QColor frame = SystemColor(clWindowFrame);
    // Four pictures, EdgeWidth wide: 0 and 1 are the left edges of a selected and an unselected
    // tab, 2 and 3 their right edges. All start on EdgeGround, which is made transparent at the
    // end.
    for (QImage& picture : FEdgePictures) {
        picture = QImage(EdgeWidth, t, QImage::Format_ARGB32);
        picture.fill(EdgeGround);
    }
    if (t == 0)
        return;

    QImage& selectedLeft = FEdgePictures[0];
    FillPolygon(selectedLeft, {{3, 0}, {11, h}, {12, h}, {12, 0}, {3, 0}}, selected);
    LineTo(selectedLeft, 0, 0, 4, 0, selected);
    // Ends at h + 1 so that, with LineTo leaving out its end pixel, the highlight still reaches
    // row h.
    LineTo(selectedLeft, 4, 1, 12, h + 1, SystemColor(clBtnHighlight));
    Polyline(selectedLeft, {{3, 1}, {3, 1}, {11, h}, {12, h}}, frame);

    QImage& unselectedLeft = FEdgePictures[1];
    LineTo(unselectedLeft, 0, 0, 13, 0, selected);
    FillPolygon(unselectedLeft, {{3, 1}, {11, h}, {12, h}, {12, 1}, {3, 1}}, unselected);
    Polyline(unselectedLeft, {{13, 1}, {13, 1}, {3, 1}, {11, h}, {12, h}}, frame);

    QImage& selectedRight = FEdgePictures[2];
    FillPolygon(selectedRight, {{9, 1}, {2, h}, {0, h}, {0, 0}, {13, 0}}, selected);
    // With a soft top, the right edge of the selected tab has no short top segment, only the slant
    // and the bottom line.
    if (FSoftTop)
        Polyline(selectedRight, {{10, 1}, {2, h}, {-1, h}}, frame);
    else
        Polyline(selectedRight, {{12, 1}, {10, 1}, {2, h}, {-1, h}}, frame);

    QImage& unselectedRight = FEdgePictures[3];
    LineTo(unselectedRight, -1, 0, 13, 0, selected);
    FillPolygon(unselectedRight, {{9, 1}, {1, h}, {0, h}, {0, 1}, {9, 1}}, unselected);
    LineTo(unselectedRight, -1, 0, 13, 0, selected);
    Polyline(unselectedRight, {{0, 1}, {13, 1}, {10, 1}, {2, h}, {-1, h}}, frame);

    for (QImage& picture : FEdgePictures)
        picture = TransparentGround(picture);
}

// An 8 by 8 tile of the background colour; with dithering, each pixel whose x and y have the same
// parity turns white, a checkerboard that PaintBuffer tiles over the whole strip.
void TCustomTabSet::CreateBrush() {
    FBrushBitmap = QImage(8, 8, QImage::Format_RGB32);
    FBrushBitmap.fill(FBackgroundColor);
    if (FDitherBackground)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x % 2) == (y % 2))
                    FBrushBitmap.setPixel(x, y, qRgb(255, 255, 255));
}

int TCustomTabSet::ItemWidth(int AIndex) {
    // Widths are cached per caption text and measured in bold, so a caption's width is the same
    // whether or not it is selected; changeEvent clears the cache on a font change.
    const QString& caption = FTabs.Strings(AIndex);
    auto known = FCaptionWidths.constFind(caption);
    if (known == FCaptionWidths.constEnd()) {
        QFont bold = font();
        bold.setBold(true);
        known = FCaptionWidths.insert(caption, QFontMetrics(bold).horizontalAdvance(caption));
    }
    int width = *known + 10;
    if (FStyle == tsOwnerDraw)
        Q_EMIT MeasureTab(AIndex, width);
    return width;
}

// Each tab takes its width plus one edge after it, starting one edge past the start margin; a tab
// is laid out only while its trailing edge stays within the end margin.
void TCustomTabSet::LayoutTabs() {
    FTabPositions.clear();
    int x = FStartMargin + EdgeWidth;
    const int limit = width() - FEndMargin;
    for (int index = FFirstIndex; x < limit && index < FTabs.Count(); ++index) {
        const int w = ItemWidth(index);
        const int next = x + w + EdgeWidth;
        // The first tab shows even when it does not fit.
        if (index != FFirstIndex && next > limit)
            break;
        FTabPositions.append({x, w});
        x = next;
    }
    FVisibleTabs = int(FTabPositions.size());
}

// Rows 0 to height() inclusive count; the result is the position among the laid-out tabs, counted
// from FFirstIndex, or -1.
int TCustomTabSet::ItemAtPos(const QPoint& APoint) {
    if (APoint.y() < 0 || APoint.y() > height())
        return -1;
    LayoutTabs();
    for (int i = 0; i < FTabPositions.size(); ++i) {
        const auto [start, w] = FTabPositions[i];
        if (start <= APoint.x() && APoint.x() <= start + w)
            return i;
    }
    return -1;
}

QRect TCustomTabSet::ItemRect(int AItem) {
    LayoutTabs();
    if (AItem < 0 || AItem >= FTabPositions.size())
        return QRect();
    const auto [start, w] = FTabPositions[AItem];
    // One pixel wider than the face on each side, spanning rows 2 to two rows above the effective
    // height.
    return EdgeRect(start - 1, 2, start + w + 1, FEffectiveHeight - 2);
}

QRect TCustomTabSet::MinClientRect(int ATabCount, bool) {
    // A negative count measures every tab; a larger one is capped at the tab count.
    const int count = ATabCount < 0 ? FTabs.Count() : std::min(ATabCount, FTabs.Count());
    int w = FStartMargin + FEndMargin;
    for (int i = 0; i < count; ++i)
        w += ItemWidth(i) + EdgeWidth;
    return QRect(0, 0, w, FEffectiveHeight + 5);
}

// The between-tab kinds draw two pictures at the same place, the previous tab's right edge first
// and the next tab's left edge over it; ekNotToSelected thus lays the selected tab's edge on top,
// and ekSelectedToNot lays the selected tab's right edge over the next tab's left edge.
void TCustomTabSet::DrawEdge(QPainter& APainter, int AX, int AY, TEdgeKind AKind) const {
    auto draw = [&](int APicture) { APainter.drawImage(AX, AY, FEdgePictures[size_t(APicture)]); };
    switch (AKind) {
    case ekFirstSelected:
        draw(0);
        break;
    case ekFirstNotSelected:
        draw(1);
        break;
    case ekLastSelected:
        draw(2);
        break;
    case ekLastNotSelected:
        draw(3);
        break;
    case ekNotToSelected:
        draw(3);
        draw(0);
        break;
    case ekSelectedToNot:
        draw(1);
        draw(2);
        break;
    case ekNotToNot:
        draw(1);
        draw(3);
        break;
    }
}

void TCustomTabSet::PaintBuffer(QImage& ABuffer) {
    LayoutTabs();
    const int t = FEffectiveHeight;
    const QColor frame = SystemColor(clWindowFrame);
    QPainter painter(&ABuffer);
    painter.setFont(font());
    painter.fillRect(ABuffer.rect(), QBrush(FBrushBitmap));
    // The top row takes the selected colour and a frame line runs just below it (or on the top row
    // with a soft top), starting four pixels past the start margin.
    painter.fillRect(QRect(0, 0, ABuffer.width(), 1), FSelectedColor);
    painter.fillRect(EdgeRect(FStartMargin + 4, FSoftTop ? 0 : 1, ABuffer.width(), FSoftTop ? 1 : 2), frame);

    // A soft top lifts the edge pictures and faces by one row.
    const int y0 = FSoftTop ? -1 : 0;
    for (int i = 0; i < FTabPositions.size(); ++i) {
        const auto [x, w] = FTabPositions[i];
        const int tab = FFirstIndex + i;
        const bool selected = tab == FTabIndex;
        TEdgeKind leading;
        // Example with tab 2 selected and FFirstIndex 0: tab 0 gets ekFirstNotSelected, tab 1
        // ekNotToNot, tab 2 ekNotToSelected and tab 3 ekSelectedToNot.
        if (i == 0)
            leading = selected ? ekFirstSelected : ekFirstNotSelected;
        else if (tab == FTabIndex + 1)
            leading = ekSelectedToNot;
        else if (selected)
            leading = ekNotToSelected;
        else
            leading = ekNotToNot;
        DrawEdge(painter, x - EdgeWidth, y0, leading);

        QRect face = EdgeRect(x, 0, x + w, t);
        if (FSoftTop)
            face.translate(0, -1);
        painter.fillRect(face, selected ? FSelectedColor : FUnselectedColor);
        if (FStyle == tsOwnerDraw) {
            Q_EMIT DrawTab(&painter, face, tab, selected);
        } else {
            QRect text = face;
            // At 96 dpi the caption is pushed two rows down and one pixel right and down; at other
            // densities its rectangle starts at row -1.
            if (logicalDpiY() == 96) {
                text.setTop(text.top() + 2);
                text.translate(1, 1);
            } else {
                text.setTop(-1);
            }
            QFont captionFont = font();
            captionFont.setBold(selected);
            painter.save();
            painter.setFont(captionFont);
            painter.setPen(SystemColor(selected ? clWindowText : clHighlightText));
            painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic,
                             FTabs.Strings(tab));
            painter.restore();
        }
        // Only the last laid-out tab draws a trailing edge of its own; the others get theirs from
        // the next tab's leading kind.
        if (i == FTabPositions.size() - 1)
            DrawEdge(painter, x + w, y0, selected ? ekLastSelected : ekLastNotSelected);
        const int underY = FSoftTop ? t - 2 : t - 1;
        painter.fillRect(EdgeRect(x, underY, x + w, underY + 1), frame);
        // Unselected tabs get a frame line across their top, and without a soft top the row above
        // it is repainted in the selected colour one pixel wider; the selected tab has neither and
        // joins the strip above.
        if (!selected) {
            if (FSoftTop) {
                painter.fillRect(EdgeRect(x, 0, x + w, 1), frame);
            } else {
                painter.fillRect(EdgeRect(x, 1, x + w, 2), frame);
                painter.fillRect(EdgeRect(x, 0, x + w + 1, 1), FSelectedColor);
            }
        }
    }
}

void TCustomTabSet::paintEvent(QPaintEvent*) {
    // At least five rows below the effective height, matching MinClientRect, so the whole strip is
    // painted into one image and copied with one drawImage.
    QImage buffer(width(), std::max(height(), FEffectiveHeight + 5), QImage::Format_RGB32);
    PaintBuffer(buffer);
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
}

void TCustomTabSet::mousePressEvent(QMouseEvent* AEvent) {
    QWidget::mousePressEvent(AEvent);
    const QPoint p = AEvent->position().toPoint();
    // Only the left button counts, and only on rows down to the effective height.
    if (AEvent->button() != Qt::LeftButton || p.y() > FEffectiveHeight)
        return;
    LayoutTabs();
    // The hit area reaches past each face by 4 pixels in the upper half and 6 in the lower, taking
    // in the slanted edges; where two reaches overlap, the left tab wins.
    const int reach = p.y() < FEffectiveHeight / 2 ? 4 : 6;
    for (int i = 0; i < FTabPositions.size(); ++i) {
        const auto [start, w] = FTabPositions[i];
        if (start - reach <= p.x() && p.x() <= start + w + reach) {
            SetTabIndex(FFirstIndex + i);
            return;
        }
    }
}

void TCustomTabSet::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    update();
}

void TCustomTabSet::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    // A new font changes caption widths and a new palette the system colours, so the cache is
    // cleared and the pictures are rebuilt.
    if (AEvent->type() == QEvent::FontChange || AEvent->type() == QEvent::PaletteChange) {
        FCaptionWidths.clear();
        CreateEdgeParts();
        update();
    }
}

void TCustomTabSet::UpdateShortcuts() {
    // QPointer yields null for a shortcut already destroyed, and deleting null does nothing.
    for (const QPointer<QShortcut>& shortcut : FShortcuts)
        delete shortcut.data();
    FShortcuts.clear();
    for (int i = 0; i < FTabs.Count(); ++i) {
        // Only captions with a mnemonic get a shortcut.
        const QKeySequence key = QKeySequence::mnemonic(FTabs.Strings(i));
        if (key.isEmpty())
            continue;
        auto* shortcut = new QShortcut(key, this);
        ConnectCommand(shortcut, &QShortcut::activated, this, [this, i] {
            // The index is checked again because the list may have shrunk; activating the tab
            // already selected does nothing.
            if (i < FTabs.Count() && i != FTabIndex)
                SetTabIndex(i);
        });
        FShortcuts.emplace_back(shortcut);
    }
}

// ---------------------------------------------------------------------------
// TZELProgressBar

TZELProgressBar::TZELProgressBar(QWidget* AParent) : QWidget(AParent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TZELProgressBar::SetMin(int AValue) {
    FMin = AValue;
    update();
}

void TZELProgressBar::SetMax(int AValue) {
    FMax = AValue;
    update();
}

void TZELProgressBar::SetPosition(int AValue) {
    FPosition = AValue;
    // repaint() paints at once, unlike the min and max setters, which schedule a repaint.
    repaint();
}

int TZELProgressBar::FilledWidth() const {
    // An empty range shows an empty bar rather than dividing by zero.
    if (FMax == FMin)
        return 0;
    const int inner = std::max(width() - 2, 0);
    // Example: width 102 gives 100 inner pixels; with range 0 to 200 and position 50 the bar fills
    // 25.
    return int(std::nearbyint(double(inner) * (double(FPosition) - FMin) / (double(FMax) - FMin)));
}

void TZELProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = InflatedRect(rect(), -1, -1);
    // A position outside the range fills all or nothing.
    const int p = std::clamp(FilledWidth(), 0, inner.width());
    painter.fillRect(EdgeRect(inner.x(), inner.y(), inner.x() + p, BottomOf(inner)), SystemColor(clHighlight));
    painter.fillRect(EdgeRect(inner.x() + p, inner.y(), RightOf(inner), BottomOf(inner)), SystemColor(clBtnFace));
    DrawFrameRect(painter, rect(), SystemColor(clBtnFace));
}

}  // namespace zel
