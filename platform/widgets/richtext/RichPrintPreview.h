#pragma once

// The print preview of a rich-text document: its pages as TRichPrinter lays
// them out for a printer, one under the other at a zoom, each drawn only
// when it comes into view. A few drawn pages are kept, within a fixed
// budget, and a picture is decoded only while its page is drawn: an open
// preview takes no more memory for a thousand pages than for ten, and once
// the pages are laid out, showing one costs only drawing it.

#include <QAbstractScrollArea>
#include <QImage>

#include <memory>
#include <vector>

class QPrinter;

namespace zel {

class TRichPrinter;

class TRichPrintPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum TZoomMode { CustomZoom, FitToWidth, FitInView };

    // The printer gives the page and the resolution the pages are laid out
    // for; it is not owned and must outlive the view.
    explicit TRichPrintPreview(QPrinter* APrinter, QWidget* AParent = nullptr);
    ~TRichPrintPreview() override;

    // Lays the source's pages out on the printer and shows them from the
    // first. The source's OnPagesFormatted may stop the layout: then the
    // view shows nothing and the answer is false. nullptr shows nothing.
    bool SetSource(std::unique_ptr<TRichPrinter> ASource);
    TRichPrinter* Source() const { return FSource.get(); }

    int PageCount() const;
    // The page the view shows most of (from 1; of two alike, the first);
    // 0 without pages.
    int CurrentPage() const;
    // Scrolls the page's top into view, as far as the view scrolls.
    void SetCurrentPage(int APage);

    TZoomMode ZoomMode() const { return FZoomMode; }
    // The fitting modes follow the view's size.
    void SetZoomMode(TZoomMode AMode);
    // 1 shows a page at its printed size on the screen.
    qreal ZoomFactor() const { return FZoom; }
    // Switches to CustomZoom.
    void SetZoomFactor(qreal AFactor);

    // Where the page (from 1) stands in the viewport; empty without it.
    QRect PageRect(int APage) const;
    // The bytes of the drawn pages kept for the next paint.
    qint64 KeptBytes() const;

Q_SIGNALS:
    // The zoom, the pages or the part of them in view changed.
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    // A drawn part of a page at one size of the pages.
    struct TDrawn {
        int Page = 0;
        QSize PageSize;
        QRect Area;  // in the page's own pixels at that size
        QImage Image;
        quint64 Used = 0;
    };

    // A page's size on the screen at the zoom.
    QSize PageSize() const;
    // Screen pixels per printer pixel at zoom 1.
    qreal BaseScale() const;
    void SetZoom(qreal AFactor);
    void ApplyFit();
    void UpdateScrollBars();
    // A drawn part of the page (from 1) that holds AArea, and where it
    // stands on the page.
    const QImage& Drawn(int APage, const QRect& AArea, QRect& AImageArea);
    void ForgetDrawn();

    QPrinter* FPrinter;
    std::unique_ptr<TRichPrinter> FSource;
    // The printed page in printer pixels and the printer's resolution.
    QSizeF FPrinterPage;
    qreal FPrinterDpi = 1200;
    TZoomMode FZoomMode = CustomZoom;
    qreal FZoom = 1;
    std::vector<TDrawn> FDrawn;
    quint64 FUseCounter = 0;
};

}  // namespace zel
