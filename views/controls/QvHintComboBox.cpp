/*
 * Implements combo boxes whose drop-down list can show an item's whole text in a tooltip-styled
 * label when that text is wider than the list, plus a flat, owner-painted variant built on them.
 * The base box filters events on the list's viewport: each mouse move runs ListMouseMove, which
 * decides whether the tip shows, lets an OnShowComboToolTip handler veto it, places the label in
 * screen coordinates and then emits OnListMouseMove. Hiding the viewport, leaving it or closing
 * the popup hides the tip. The flat box draws its field, text and picture button in paintEvent
 * from its view-style, flat-button, hover and dropped-down flags, which its setters and event
 * handlers change before calling update().
 */
#include "views/controls/QvHintComboBox.h"

#include "platform/Colors.h"
#include "platform/SystemColors.h"
#include "views/controls/PlayerSkin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace zel {

namespace {

// List rows of the flat combo box are 25 pixels high.
class TRowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the width the standard delegate computes and replaces only the height, so every row is
    // 25 pixels whatever the font.
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
        return QSize(QStyledItemDelegate::sizeHint(AOption, AIndex).width(), 25);
    }
};

// Border colour of both the field's frame and the button's frame.
const QColor kEdgeColor = RGBColor(0xD1D5D6);
// The field of a disabled box (the system's inactive-border colour).
const QColor kDisabledFill = RGBColor(0xF4F7FC);

}  // namespace

// ---- TListBoxTip ----

TListBoxTip::TListBoxTip() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    // Autofill makes the label paint its palette's window colour behind the text; with the tooltip
    // palette and font it looks like a system tip.
    setAutoFillBackground(true);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    // Plain text keeps an item whose text contains markup from being rendered as rich text.
    setTextFormat(Qt::PlainText);
    setMargin(1);
}

// ---- TQvHintComboBox ----

TQvHintComboBox::TQvHintComboBox(QWidget* AOwner) : QComboBox(AOwner), FListTip(std::make_unique<TListBoxTip>()) {
    // Mouse tracking makes the viewport send moves with no button held, the only moves that can
    // show a tip; the filter routes them to eventFilter. The tip has no parent, so it is a
    // separate top-level window owned by FListTip.
    view()->setMouseTracking(true);
    view()->viewport()->installEventFilter(this);
    // Matches the default FHorizontalExtent of -1.
    view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TQvHintComboBox::~TQvHintComboBox() = default;

QWidget* TQvHintComboBox::QvListHandle() const { return view()->viewport(); }

void TQvHintComboBox::SetHorizontalExtent(int AValue) {
    FHorizontalExtent = AValue;
    // Only -1 versus any other value matters here; the number itself is only stored and read back.
    view()->setHorizontalScrollBarPolicy(AValue == -1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TQvHintComboBox::hidePopup() {
    // The tip goes first, so it is not left on screen where the list was.
    FListTip->hide();
    QComboBox::hidePopup();
}

bool TQvHintComboBox::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Only events on the list's viewport are handled, and every event still reaches QComboBox, so
    // the list behaves as usual.
    if (AWatched == view()->viewport()) {
        if (AEvent->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(AEvent);
            ListMouseMove(move->position().toPoint(), move->buttons(), move->modifiers());
        } else if (AEvent->type() == QEvent::Hide || AEvent->type() == QEvent::Leave) {
            FListTip->hide();
        }
    }
    return QComboBox::eventFilter(AWatched, AEvent);
}

void TQvHintComboBox::ListMouseMove(QPoint APoint, Qt::MouseButtons AButtons, Qt::KeyboardModifiers AModifiers) {
    bool hide = true;
    QWidget* list = view()->viewport();
    QRect tipRect;
    QString text;
    // A button or modifier held while moving, or a point outside the viewport, leaves hide true
    // and the tip is hidden.
    if (FShowToolTips && list->rect().contains(APoint) && AButtons == Qt::NoButton && AModifiers == Qt::NoModifier) {
        const QModelIndex index = view()->indexAt(APoint);
        if (index.isValid()) {
            text = index.data(Qt::DisplayRole).toString();
            const QRect item = view()->visualRect(index);
            const int textWidth = QFontMetrics(font()).horizontalAdvance(text);
            // The text is measured in the combo's font against the whole viewport width, not the
            // item's rect: text 180 px wide in a 150 px viewport gets a tip, text 140 px wide does
            // not.
            if (textWidth > list->width()) {
                tipRect = QRect(list->mapToGlobal(item.topLeft()), item.size());
                // The tip reaches 3 px left of the item and 6 px past its right end; an item 150
                // wide gives 159, then widened to 180 for 180 px of text.
                tipRect.adjust(-3, 0, 6, 0);
                tipRect.setWidth(std::max(tipRect.width(), textWidth));
                hide = false;
                bool hideToolTip = false;
                // With no handler connected, hideToolTip stays false and the tip shows.
                Q_EMIT OnShowComboToolTip(this, text, hideToolTip);
                hide = hideToolTip;
            }
        }
    }
    if (!hide) {
        // Moving within the item whose tip is already up changes nothing, so the tip is not placed
        // again on each move.
        if (!(FListTip->isVisible() && FListTip->text() == text)) {
            const QFontMetrics hint(FListTip->font());
            // Width and height also cover the text in the tip's own font, plus 6 px across and 2
            // px down.
            tipRect.setWidth(std::max(tipRect.width(), hint.horizontalAdvance(text) + 6));
            tipRect.setHeight(std::max(tipRect.height(), hint.height() + 2));
            FListTip->setText(text);
            FListTip->setGeometry(tipRect);
            FListTip->show();
        }
    } else {
        FListTip->hide();
    }
    // Emitted for every filtered move, whether a tip was shown, kept or hidden.
    Q_EMIT OnListMouseMove(this, AModifiers, APoint.x(), APoint.y());
}

// ---- TZarvCustomFlatComboBox ----

TZarvCustomFlatComboBox::TZarvCustomFlatComboBox(QWidget* AOwner)
    : TQvHintComboBox(AOwner),
      FButton(SkinPicture(QStringLiteral("DROPDOWNBTN"))),
      FButtonDisabled(SkinPicture(QStringLiteral("DROPDOWNBTN_D"))),
      FButtonHover(SkinPicture(QStringLiteral("DROPDOWNBTN_HOVER"))) {
    // The delegate is parented to the view, which deletes it.
    view()->setItemDelegate(new TRowHeightDelegate(view()));
    // Only the height changes, to 23 px.
    resize(width(), 23);
    // QComboBox emits activated only when the user chooses an item, so a programmatic
    // setCurrentIndex raises none of ItemChosen's events.
    connect(this, &QComboBox::activated, this, &TZarvCustomFlatComboBox::ItemChosen);
}

// Events run OnClick, OnChange, then DoChooseItem, which by default emits OnChooseItem; choosing
// the current item again still raises all three.
void TZarvCustomFlatComboBox::ItemChosen(int AIndex) {
    setCurrentIndex(AIndex);
    Q_EMIT OnClick();
    Q_EMIT OnChange();
    DoChooseItem();
}

void TZarvCustomFlatComboBox::SetViewStyle(int AValue) {
    FViewStyle = AValue;
    update();
}

void TZarvCustomFlatComboBox::SetFlatButton(bool AValue) {
    FFlatButton = AValue;
    update();
}

void TZarvCustomFlatComboBox::showPopup() {
    // Set before the popup opens, so the repaint already draws the button as dropped down.
    FDroppedDown = true;
    update();
    TQvHintComboBox::showPopup();
}

void TZarvCustomFlatComboBox::hidePopup() {
    // The base call hides the tip; the flag is cleared before DoCloseUp so its handlers see the
    // box closed.
    TQvHintComboBox::hidePopup();
    FDroppedDown = false;
    DoCloseUp();
    update();
}

// Width 120, height 23 gives the rect (4,4)–(99,18): 96 by 15 pixels.
QRect TZarvCustomFlatComboBox::TextArea() const {
    // Focused, the field is inset by 3 and 19 and then by one more pixel;
    // unfocused by 4 and 20: the same area either way.
    return QRect(QPoint(4, 4), QPoint(width() - 20 - 1, height() - 4 - 1));
}

QRect TZarvCustomFlatComboBox::ButtonRect() const {
    // The button is the style's scroll-bar width plus 2 px wide at the right edge: width 120 with
    // an extent of 16 spans x 102 to 119.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QRect r(QPoint(width() - scrollBar - 2, 0), QPoint(width() - 1, height() - 1));
    // Dropped down, it shrinks by a pixel on each side; otherwise a non-flat button starts one
    // pixel lower.
    if (FDroppedDown)
        r.adjust(1, 1, -1, -1);
    else if (!FFlatButton)
        r.setTop(r.top() + 1);
    return r;
}

QString TZarvCustomFlatComboBox::FittedText(const QString& AText, const QFontMetrics& AMetrics, int AWidth) {
    if (AMetrics.horizontalAdvance(AText) <= AWidth)
        return AText;
    const QString dots = QStringLiteral("...");
    // Room left for the prefix once the dots are drawn; when AWidth is narrower than the dots this
    // is negative, no character is taken and the result is just "...".
    const int limit = AWidth - AMetrics.horizontalAdvance(dots);
    // Grow until the prefix is one character too wide, then take that one
    // back (a single character stays).
    QString prefix;
    for (int i = 0; i < AText.size() && AMetrics.horizontalAdvance(prefix) <= limit; ++i)
        prefix += AText.at(i);
    // With 7 px characters, AWidth 50 and dots 21, limit is 29: the loop stops at 5 characters
    // (35), one is removed (28) and the result is 49 px wide.
    if (prefix.size() > 1 && AMetrics.horizontalAdvance(prefix) > limit)
        prefix.chop(1);
    // Trimming keeps a space at the cut from sitting before the dots.
    return prefix.trimmed() + dots;
}

void TZarvCustomFlatComboBox::PaintButton(QPainter& APainter) {
    const QRect r = ButtonRect();
    // The frame is passed the pixel just past the rect's right and bottom edges.
    PaintRectangle(APainter, r.left(), r.top(), r.right() + 1, r.bottom() + 1, kEdgeColor, Qt::white);
    // Disabled wins over hover; whichever picture is chosen is centred by FButton's size.
    const QImage& picture = !isEnabled() ? FButtonDisabled : FMouseOver ? FButtonHover : FButton;
    APainter.drawImage(r.left() + (r.width() - FButton.width()) / 2, r.top() + (r.height() - FButton.height()) / 2,
                       picture);
}

void TZarvCustomFlatComboBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    // The whole control is framed and filled first; the text area and button are drawn over it.
    PaintRectangle(painter, 0, 0, w, h, kEdgeColor, isEnabled() ? QColor(Qt::white) : kDisabledFill);
    const QFontMetrics metrics(font());
    painter.setFont(font());
    const QRect area = TextArea();
    QColor textColor;
    // Focused, style 0 draws a dotted frame one pixel outside the text area, fills it with the
    // highlight colour and writes white; style 1 fills white with window text. Unfocused, only the
    // text colour follows the enabled state.
    if (hasFocus()) {
        if (FViewStyle == 0)
            DottedFrame(painter, area.left() - 1, area.top() - 1, area.right() + 2, area.bottom() + 2, Qt::black);
        painter.fillRect(area, FViewStyle == 0 ? SystemColor(clHighlight) : QColor(Qt::white));
        textColor = FViewStyle == 0 ? QColor(Qt::white) : SystemColor(clWindowText);
    } else {
        textColor = isEnabled() ? SystemColor(clWindowText) : SystemColor(clBtnShadow);
    }
    // Shortened to the text area's width before clipping, so the field shows "..." rather than a
    // cut character.
    const QString text = FittedText(currentText(), metrics, area.width());
    painter.setPen(textColor);
    // Saved and restored so the button painted next is not clipped to the text area.
    painter.save();
    painter.setClipRect(area);
    painter.drawText(4, 4 + metrics.ascent(), text);
    painter.restore();
    PaintButton(painter);
}

void TZarvCustomFlatComboBox::enterEvent(QEnterEvent* AEvent) {
    TQvHintComboBox::enterEvent(AEvent);
    // Drives the hover picture in PaintButton.
    FMouseOver = true;
    update();
}

void TZarvCustomFlatComboBox::leaveEvent(QEvent* AEvent) {
    TQvHintComboBox::leaveEvent(AEvent);
    FMouseOver = false;
    update();
}

void TZarvCustomFlatComboBox::mousePressEvent(QMouseEvent* AEvent) {
    // Press, release and focus changes only repaint, since the field's look depends on focus and
    // popup state.
    TQvHintComboBox::mousePressEvent(AEvent);
    update();
}

void TZarvCustomFlatComboBox::mouseReleaseEvent(QMouseEvent* AEvent) {
    TQvHintComboBox::mouseReleaseEvent(AEvent);
    update();
}

void TZarvCustomFlatComboBox::focusInEvent(QFocusEvent* AEvent) {
    TQvHintComboBox::focusInEvent(AEvent);
    update();
}

void TZarvCustomFlatComboBox::focusOutEvent(QFocusEvent* AEvent) {
    TQvHintComboBox::focusOutEvent(AEvent);
    update();
}

}  // namespace zel
