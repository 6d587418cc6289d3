#pragma once

// Printing of rich-text documents through Qt PrintSupport; their preview is
// RichPrintPreview.h. The document is laid out again for the printer's
// resolution, cut into pages (page breaks honoured) and each page gets the
// footer document, if any, at its bottom. It is laid out in parts of a few pages each, so that
// the time grows with the pages and no layout runs out of its coordinates.

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

class QPainter;
class QPrinter;
class QTextDocument;

namespace zel {

class TRichPrinter {
public:
    TRichPrinter(const TRichDocument& ADocument, const TRVStyle& AStyle);
    // Takes the document over: a long one is not copied.
    TRichPrinter(TRichDocument&& ADocument, const TRVStyle& AStyle);
    ~TRichPrinter();

    // Margins in millimetres (20 on every side until set).
    void SetMargins(double ALeft, double ATop, double ARight, double ABottom);
    // A document printed at the bottom of every page (copied).
    void SetFooter(const TRichDocument* AFooter);

    // Told after each part laid out with the pages made so far (all but the
    // last of them are whole); answering false stops the layout, which then
    // answers 0 pages.
    std::function<bool(int APagesFormatted)> OnPagesFormatted;

    // Lays the document out for the printer; answers the number of pages.
    int FormatPages(QPrinter& APrinter);
    int PageCount() const { return FPageCount; }
    // How much of the document the layout has gone through, from 0 to 1,
    // as of the last OnPagesFormatted.
    double FormattedShare() const { return FFormattedShare; }
    const TRichDocument& Document() const { return FDocument; }
    // Draws one page (0-based) with a painter open on the formatted printer;
    // while the layout runs, any page it has made.
    void DrawPage(QPainter& APainter, int APage);
    // Frees the layout of every part that no page from APage on shows, for
    // a print that goes through its pages once: those pages are not drawn
    // again.
    void ReleasePartsBefore(int APage);
    // Formats and prints every page (or the printer's page range).
    void Print(QPrinter& APrinter);

private:
    // What a page shows of a page of one part's layout: from Top to Bottom
    // (page coordinates). A part goes on from where the part before it
    // ended, on the same page.
    struct TSlice {
        int Part = 0;
        int Index = 0;
        qreal Top = 0;
        qreal Bottom = 0;
    };
    using TPage = std::vector<TSlice>;

    TRichDocument FDocument;
    TRVStyle FStyle;
    std::unique_ptr<TRichDocument> FFooter;
    std::vector<std::unique_ptr<QTextDocument>> FParts;
    std::vector<TPage> FPages;
    std::unique_ptr<QTextDocument> FFooterBody;
    double FMargins[4] = {20, 20, 20, 20};
    QSizeF FPageSize;
    QRectF FBodyRect;
    qreal FFooterHeight = 0;
    int FPageCount = 0;
    double FFormattedShare = 0;
};

}  // namespace zel
