/*
 * Shows the pages of a TRichPrinter one under another in a scroll area, scaled from printer pixels
 * to screen pixels by the ratio of their DPIs times a zoom factor. SetSource lays the pages out
 * for the printer and keeps the source only when that gives pages. Any zoom mode but CustomZoom
 * fits the page width, or with FitInView the whole page, to the viewport. Painting asks Drawn for
 * an image of each page in view, rendered through TRichPrinter::DrawPage and kept in FDrawn until
 * the byte budget pushes out the least recently used ones or a new source or zoom clears them.
 */
#include "platform/widgets/richtext/RichPrintPreview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/widgets/richtext/RichPrint.h"

namespace zel {

namespace {

// Room around the pages and between two pages, in screen pixels.
constexpr int kMargin = 10;
// A wheel notch scrolls this far.
constexpr int kWheelStep = 40;
// A page is drawn whole while it takes no more than this; a larger one
// (a high zoom) is drawn in parts around what is in view.
constexpr qint64 kWholePageBytes = 16 << 20;
// The drawn pages kept for repainting and scrolling back.
constexpr qint64 kKeptBytes = 32 << 20;

qint64 BytesOf(const QImage& AImage) { return AImage.sizeInBytes(); }

}  // namespace

TRichPrintPreview::TRichPrintPreview(QPrinter* APrinter, QWidget* AParent)
    : QAbstractScrollArea(AParent), FPrinter(APrinter) {
    setFocusPolicy(Qt::StrongFocus);
    // Always there, so that fitting a page to the width does not make room
    // for the bar and fit again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // paintEvent fills every dirty rectangle itself, so Qt need not clear the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setBackgroundRole(QPalette::Dark);
    verticalScrollBar()->setSingleStep(kWheelStep);
    horizontalScrollBar()->setSingleStep(kWheelStep);
}

TRichPrintPreview::~TRichPrintPreview() = default;

// Answers false only when a source and a printer are both there and the layout gives no pages, a
// stopped layout included; the preview then shows nothing. Without a source or a printer it also
// shows nothing but answers true.
bool TRichPrintPreview::SetSource(std::unique_ptr<TRichPrinter> ASource) {
    // Nothing is drawn from the old pages while the new ones are laid out
    // (the layout may let paint events through).
    ForgetDrawn();
    FSource.reset();
    bool shown = true;
    if (ASource && FPrinter) {
        if (ASource->FormatPages(*FPrinter) > 0) {
            FSource = std::move(ASource);
            FPrinterPage = QSizeF(FPrinter->width(), FPrinter->height());
            // Kept so that the page size on screen follows without asking the printer again; the
            // floor of 1 guards the division in BaseScale.
            FPrinterDpi = std::max(1, FPrinter->logicalDpiX());
        } else {
            shown = false;
        }
    }
    // The scroll ranges are set for the new page count before both bars go back to the start.
    ApplyFit();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    Q_EMIT ViewChanged();
    return shown;
}

int TRichPrintPreview::PageCount() const { return FSource ? FSource->PageCount() : 0; }

QSize TRichPrintPreview::PageSize() const {
    if (!FSource)
        return {};
    // For example, an A4 page at 600 dpi is about 4960 printer pixels wide; on a 96 dpi screen
    // BaseScale is 0.16, so at zoom 1 the page is 794 pixels wide.
    const qreal scale = FZoom * BaseScale();
    return QSize(std::max(1, qRound(FPrinterPage.width() * scale)), std::max(1, qRound(FPrinterPage.height() * scale)));
}

qreal TRichPrintPreview::BaseScale() const { return qreal(std::max(1, logicalDpiX())) / FPrinterDpi; }

// Answers the 1-based page showing the most rows of the viewport, searching from the first page
// whose slot can be in view. With pages 1000 high (pitch 1010), a scroll of 1500 and an 800-pixel
// view, page 2 shows 520 rows and page 3 only 270, so 2 is answered. Ties keep the earlier page.
int TRichPrintPreview::CurrentPage() const {
    const int pages = PageCount();
    if (pages < 1)
        return 0;
    const int height = PageSize().height();
    const int pitch = height + kMargin;
    const int top = verticalScrollBar()->value();
    const int shown = viewport()->height();
    const int first = std::clamp((top - kMargin) / pitch, 0, pages - 1);
    int best = first + 1;
    int bestShown = 0;
    for (int page = first; page < pages; ++page) {
        const int y = kMargin + page * pitch - top;
        if (y >= shown)
            break;
        const int visible = std::min(y + height, shown) - std::max(y, 0);
        if (visible > bestShown) {
            bestShown = visible;
            best = page + 1;
        }
    }
    return best;
}

void TRichPrintPreview::SetCurrentPage(int APage) {
    if (APage < 1 || APage > PageCount())
        return;
    // Puts the margin above the page at the top of the view; the bar clamps this to its maximum,
    // so the last pages may stop lower.
    verticalScrollBar()->setValue((APage - 1) * (PageSize().height() + kMargin));
    Q_EMIT ViewChanged();
}

void TRichPrintPreview::SetZoomMode(TZoomMode AMode) {
    FZoomMode = AMode;
    ApplyFit();
    Q_EMIT ViewChanged();
}

void TRichPrintPreview::SetZoomFactor(qreal AFactor) {
    FZoomMode = CustomZoom;
    SetZoom(AFactor);
    Q_EMIT ViewChanged();
}

void TRichPrintPreview::SetZoom(qreal AFactor) {
    // Also turns away NaN, which fails every comparison.
    if (!(AFactor > 0))
        return;
    if (AFactor == FZoom) {
        UpdateScrollBars();
        return;
    }
    // The point in the middle of the view stays there.
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    // The share of the whole content length at the middle of the view. With maximum 1000, view 500
    // and value 250 it is 500/1500 = 1/3; if the content then grows to 3000, the new value is 1000
    // - 250 = 750.
    const auto share = [](const QScrollBar* ABar, int AShown) {
        const qreal whole = ABar->maximum() + AShown;
        return whole > 0 ? (ABar->value() + AShown / 2.0) / whole : 0.0;
    };
    const qreal down = share(vertical, viewport()->height());
    const qreal across = share(horizontal, viewport()->width());
    FZoom = AFactor;
    // Kept images carry the old page size and would never match again.
    ForgetDrawn();
    UpdateScrollBars();
    vertical->setValue(qRound(down * (vertical->maximum() + viewport()->height()) - viewport()->height() / 2.0));
    horizontal->setValue(qRound(across * (horizontal->maximum() + viewport()->width()) - viewport()->width() / 2.0));
    viewport()->update();
}

void TRichPrintPreview::ApplyFit() {
    if (FZoomMode == CustomZoom || !FSource) {
        UpdateScrollBars();
        return;
    }
    const qreal width = FPrinterPage.width() * BaseScale();
    const qreal height = FPrinterPage.height() * BaseScale();
    // Fits the page width inside the side margins; FitInView also fits the height. The floor of
    // 0.01 keeps a tiny viewport from giving a factor SetZoom would turn away.
    qreal zoom = (viewport()->width() - 2 * kMargin) / std::max<qreal>(1, width);
    if (FZoomMode == FitInView)
        zoom = std::min(zoom, (viewport()->height() - 2 * kMargin) / std::max<qreal>(1, height));
    SetZoom(std::max<qreal>(zoom, 0.01));
}

void TRichPrintPreview::UpdateScrollBars() {
    const int pages = PageCount();
    const QSize page = PageSize();
    const QSize shown = viewport()->size();
    // A margin above, then each page followed by a margin, the last one replaced by the bottom
    // margin: 3 pages 1000 high give 20 + 3030 - 10 = 3040. Computed in 64 bits so that many pages
    // at a high zoom cannot overflow before the clamp to INT_MAX.
    const qint64 height = pages > 0 ? 2 * kMargin + qint64(pages) * (page.height() + kMargin) - kMargin : 0;
    const qint64 width = pages > 0 ? page.width() + 2 * kMargin : 0;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, int(std::clamp<qint64>(height - shown.height(), 0, INT_MAX)));
    vertical->setPageStep(shown.height());
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, int(std::clamp<qint64>(width - shown.width(), 0, INT_MAX)));
    horizontal->setPageStep(shown.width());
}

QRect TRichPrintPreview::PageRect(int APage) const {
    if (APage < 1 || APage > PageCount())
        return {};
    const QSize page = PageSize();
    const int shown = viewport()->width();
    // Centred when the page and its margins fit across the view; otherwise it follows the
    // horizontal bar.
    const int x = page.width() + 2 * kMargin > shown ? kMargin - horizontalScrollBar()->value()
                                                     : (shown - page.width()) / 2;
    const int y = kMargin + (APage - 1) * (page.height() + kMargin) - verticalScrollBar()->value();
    return QRect(QPoint(x, y), page);
}

qint64 TRichPrintPreview::KeptBytes() const {
    qint64 bytes = 0;
    for (const TDrawn& drawn : FDrawn)
        bytes += BytesOf(drawn.Image);
    return bytes;
}

void TRichPrintPreview::ForgetDrawn() { std::vector<TDrawn>().swap(FDrawn); }

// AArea is in page pixels; answers an image and sets AImageArea to the part of the page it covers.
// A kept image of the same page and size that covers AArea is reused and marked as just used.
const QImage& TRichPrintPreview::Drawn(int APage, const QRect& AArea, QRect& AImageArea) {
    const QSize size = PageSize();
    for (TDrawn& drawn : FDrawn)
        if (drawn.Page == APage && drawn.PageSize == size && drawn.Area.contains(AArea)) {
            drawn.Used = ++FUseCounter;
            AImageArea = drawn.Area;
            return drawn.Image;
        }
    const qreal ratio = devicePixelRatioF();
    const QRect whole(QPoint(0, 0), size);
    QRect area = whole;
    const auto bytesOf = [ratio](const QRect& APart) {
        // Four bytes per RGB32 pixel, counted in device pixels.
        return qint64(std::ceil(APart.width() * ratio)) * qint64(std::ceil(APart.height() * ratio)) * 4;
    };
    // At a ratio of 1, a page 2000 by 2100 takes 16,800,000 bytes, just over the 16,777,216 limit,
    // so only a part of it is drawn.
    if (bytesOf(whole) > kWholePageBytes) {
        // Half a view above and below what is in view, so that scrolling a
        // little draws nothing again; on a screen too large for that, only
        // what is in view.
        const int half = viewport()->height() / 2;
        area = AArea.adjusted(0, -half, 0, half) & whole;
        if (bytesOf(area) > kWholePageBytes)
            area = AArea;
    }
    const qint64 bytes = bytesOf(area);
    qint64 kept = KeptBytes();
    // The least recently used images go until the new one fits the budget; one larger than the
    // whole budget empties the list and is still kept.
    while (!FDrawn.empty() && kept + bytes > kKeptBytes) {
        auto oldest = std::min_element(FDrawn.begin(), FDrawn.end(),
                                       [](const TDrawn& A, const TDrawn& B) { return A.Used < B.Used; });
        kept -= BytesOf(oldest->Image);
        FDrawn.erase(oldest);
    }

    TDrawn drawn;
    drawn.Page = APage;
    drawn.PageSize = size;
    drawn.Area = area;
    drawn.Used = ++FUseCounter;
    drawn.Image = QImage(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))),
                         QImage::Format_RGB32);
    // The buffer is in device pixels; the ratio lets the painter below work in screen pixels.
    drawn.Image.setDevicePixelRatio(ratio);
    drawn.Image.fill(Qt::white);
    {
        QPainter painter(&drawn.Image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        // Shifts the drawn area's corner to the image origin, then maps printer pixels onto the
        // rounded page size, so the drawing fills exactly the page rectangle.
        painter.translate(-area.topLeft());
        painter.scale(size.width() / FPrinterPage.width(), size.height() / FPrinterPage.height());
        FSource->DrawPage(painter, APage - 1);
    }
    FDrawn.push_back(std::move(drawn));
    AImageArea = area;
    return FDrawn.back().Image;
}

void TRichPrintPreview::paintEvent(QPaintEvent* AEvent) {
    QPainter painter(viewport());
    const QRect dirty = AEvent->rect();
    painter.fillRect(dirty, palette().brush(QPalette::Dark));
    const int pages = PageCount();
    if (pages < 1)
        return;
    const QSize size = PageSize();
    const int pitch = size.height() + kMargin;
    // The first page whose slot can reach the top of the dirty area, as in CurrentPage.
    const int top = verticalScrollBar()->value() + dirty.top();
    const int first = std::clamp((top - kMargin) / pitch, 0, pages - 1);
    const qreal ratio = devicePixelRatioF();
    for (int page = first + 1; page <= pages; ++page) {
        const QRect rect = PageRect(page);
        if (rect.top() > dirty.bottom())
            break;
        // A shadow to the right and below, and a thin edge.
        painter.fillRect(QRect(rect.right() + 1, rect.top() + 3, 3, rect.height()), palette().shadow());
        painter.fillRect(QRect(rect.left() + 3, rect.bottom() + 1, rect.width(), 3), palette().shadow());
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(rect.adjusted(-1, -1, 0, 0));
        const QRect painted = rect & dirty;
        if (painted.isEmpty())
            continue;
        // Drawn for all of the page that is in view, whatever part is
        // painted now.
        QRect imageArea;
        // A later paint of another strip of the same page then finds this image.
        const QImage& image = Drawn(page, (rect & viewport()->rect()).translated(-rect.topLeft()), imageArea);
        // Where the painted part starts inside the image, in device pixels: its offset in the page
        // less the image's own offset.
        const QPointF from = QPointF(painted.topLeft() - rect.topLeft() - imageArea.topLeft()) * ratio;
        painter.drawImage(QRectF(painted), image, QRectF(from, QSizeF(painted.size()) * ratio));
    }
}

void TRichPrintPreview::resizeEvent(QResizeEvent* AEvent) {
    QAbstractScrollArea::resizeEvent(AEvent);
    ApplyFit();
    Q_EMIT ViewChanged();
}

void TRichPrintPreview::scrollContentsBy(int, int) {
    viewport()->update();
    Q_EMIT ViewChanged();
}

void TRichPrintPreview::wheelEvent(QWheelEvent* AEvent) {
    // Modified wheels and pixel deltas, which touchpads send, keep the default handling.
    if (AEvent->modifiers() != Qt::NoModifier || !AEvent->pixelDelta().isNull()) {
        QAbstractScrollArea::wheelEvent(AEvent);
        return;
    }
    const QPoint delta = AEvent->angleDelta();
    QScrollBar* bar = delta.y() != 0 ? verticalScrollBar() : horizontalScrollBar();
    const int steps = delta.y() != 0 ? delta.y() : delta.x();
    // Angle deltas come in 120 per notch, so one notch moves 40 pixels; the vertical delta wins
    // when both are set.
    bar->setValue(bar->value() - steps * kWheelStep / 120);
    AEvent->accept();
}

}  // namespace zel
