#include "platform/widgets/richtext/RichPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <utility>

#include "platform/widgets/richtext/RichTextConvert.h"

namespace zel {

namespace {

// Lengths of the formats are pixels at 96 per inch. The layout scales
// fonts, pictures and tables for the printer once it is the device, but
// takes a paragraph's margins and indents as device pixels, which on a
// printer are a small fraction of the screen's: those are scaled here, or
// list items and indented paragraphs would print without their indent.
void ScaleParagraphLengths(QTextDocument& ADocument, qreal AScale) {
    if (qFuzzyCompare(AScale, 1.0))
        return;
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat f = block.blockFormat();
        if (f.leftMargin() == 0 && f.rightMargin() == 0 && f.textIndent() == 0 && f.topMargin() == 0 &&
            f.bottomMargin() == 0)
            continue;
        f.setLeftMargin(f.leftMargin() * AScale);
        f.setRightMargin(f.rightMargin() * AScale);
        f.setTextIndent(f.textIndent() * AScale);
        f.setTopMargin(f.topMargin() * AScale);
        f.setBottomMargin(f.bottomMargin() * AScale);
        QTextCursor(block).setBlockFormat(f);
    }
}

std::unique_ptr<QTextDocument> MakeBody(const TRichDocument& ADocument, const TRVStyle& AStyle, QPrinter& APrinter) {
    auto body = std::make_unique<QTextDocument>();
    RegisterRichControlHandler(*body, true);
    RegisterRichPictureHandler(*body);
    RichDocumentToQt(ADocument, AStyle, *body);
    ScaleParagraphLengths(*body, APrinter.logicalDpiX() / 96.0);
    body->documentLayout()->setPaintDevice(&APrinter);
    return body;
}

// Where the block's first line stands, top and bottom: a line that did not
// fit on a page may have been moved down to the next one inside its block,
// and a tall one (a picture) may reach over into the next page.
std::pair<qreal, qreal> FirstLine(QAbstractTextDocumentLayout& ALayout, const QTextBlock& ABlock) {
    const QRectF bounds = ALayout.blockBoundingRect(ABlock);
    const QTextLayout* lines = ABlock.layout();
    if (!lines || lines->lineCount() == 0)
        return {bounds.top(), bounds.bottom()};
    const QTextLine line = lines->lineAt(0);
    const qreal top = bounds.top() + line.y() - lines->boundingRect().top();
    return {top, top + line.height()};
}

bool KeepsWithNext(const QTextBlock& ABlock, const TRVStyle& AStyle) {
    const QTextBlockFormat format = ABlock.blockFormat();
    if (!format.hasProperty(rfpParaStyleNo))
        return false;
    const int no = format.intProperty(rfpParaStyleNo);
    return no >= 0 && no < AStyle.ParaStyleCount() && AStyle.ParaStyles[no].HasOption(rvpaoKeepWithNext);
}

// Sets a page break before the paragraph; the layout is made whole again,
// so that what is read from it next stands where it will be printed.
void BreakBefore(QTextBlock ABlock) {
    QTextBlockFormat format = ABlock.blockFormat();
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(ABlock).setBlockFormat(format);
    ABlock.document()->documentLayout()->documentSize();
}

// A run of paragraphs kept with the next one (a heading; a question's
// number and text before the heading of its picture) does not end a page
// while the paragraph after it starts the following page: the run goes over
// with it where the run and that paragraph's first line fit on one page.
// Where they do not, each paragraph of the run goes over with the one after
// it, unless it already heads its page.
void KeepParagraphsWithNext(QTextDocument& ABody, const TRVStyle& AStyle, qreal APageHeight) {
    if (APageHeight <= 0)
        return;
    QAbstractTextDocumentLayout* layout = ABody.documentLayout();
    const qreal top = ABody.documentMargin();
    const auto pageOf = [APageHeight](qreal AY) { return static_cast<int>(AY / APageHeight); };
    // Heads its page, or ends on the page it starts with the first line of
    // the paragraph after it: nothing to move.
    const auto stays = [&](const QTextBlock& AFirst, const QTextBlock& ANext) {
        const qreal own = FirstLine(*layout, AFirst).first;
        const int page = pageOf(own);
        return pageOf(FirstLine(*layout, ANext).second - 1) <= page || own - page * APageHeight <= top + 1;
    };
    // Qt lays a long document out a part at a time, as it is asked for it;
    // a break set before the whole is laid out is lost on the part not yet
    // made, pages and page count included. The whole is laid out before
    // anything is read from it (and again after each break).
    layout->documentSize();
    QTextBlock block = ABody.begin();
    while (block.isValid()) {
        if (!KeepsWithNext(block, AStyle)) {
            block = block.next();
            continue;
        }
        QList<QTextBlock> run;
        QTextBlock next = block;
        for (; next.isValid() && KeepsWithNext(next, AStyle); next = next.next())
            run.append(next);
        if (!next.isValid())
            break;
        if (!stays(run.first(), next)) {
            const qreal height = FirstLine(*layout, next).second - FirstLine(*layout, run.first()).first;
            if (top + height <= APageHeight) {
                BreakBefore(run.first());
                block = next;
                continue;
            }
        }
        for (const QTextBlock& kept : run)
            if (!stays(kept, kept.next()))
                BreakBefore(kept);
        block = next;
    }
}

}  // namespace

TRichPrinter::TRichPrinter(const TRichDocument& ADocument, const TRVStyle& AStyle)
    : FDocument(ADocument), FStyle(AStyle) {}

TRichPrinter::~TRichPrinter() = default;

void TRichPrinter::SetMargins(double ALeft, double ATop, double ARight, double ABottom) {
    FMargins[0] = ALeft;
    FMargins[1] = ATop;
    FMargins[2] = ARight;
    FMargins[3] = ABottom;
}

void TRichPrinter::SetFooter(const TRichDocument* AFooter) {
    FFooter = AFooter && !AFooter->IsEmpty() ? std::make_unique<TRichDocument>(*AFooter) : nullptr;
}

int TRichPrinter::FormatPages(QPrinter& APrinter) {
    APrinter.setFullPage(true);
    const int dpiX = APrinter.logicalDpiX();
    const int dpiY = APrinter.logicalDpiY();
    FPageSize = QSizeF(APrinter.width(), APrinter.height());
    const qreal left = FMargins[0] / 25.4 * dpiX;
    const qreal top = FMargins[1] / 25.4 * dpiY;
    const qreal right = FMargins[2] / 25.4 * dpiX;
    const qreal bottom = FMargins[3] / 25.4 * dpiY;
    const qreal width = std::max<qreal>(1, FPageSize.width() - left - right);

    FFooterHeight = 0;
    FFooterBody.reset();
    if (FFooter) {
        FFooterBody = MakeBody(*FFooter, FStyle, APrinter);
        FFooterBody->setTextWidth(width);
        FFooterHeight = FFooterBody->size().height() + dpiY / 10.0;
    }
    // Whole device pixels: the layout puts a paragraph that opens a page at
    // its page's top in its own fixed-point steps, and a fractional height
    // would leave a sliver of it at the foot of the page before.
    const qreal height = std::floor(std::max<qreal>(dpiY, FPageSize.height() - top - bottom - FFooterHeight));
    FBodyRect = QRectF(left, top, width, height);
    FBody = MakeBody(FDocument, FStyle, APrinter);
    FBody->setPageSize(QSizeF(width, height));
    KeepParagraphsWithNext(*FBody, FStyle, height);
    FPageCount = FBody->pageCount();
    return FPageCount;
}

void TRichPrinter::DrawPage(QPainter& APainter, int APage) {
    if (!FBody || APage < 0 || APage >= FPageCount)
        return;
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    APainter.save();
    APainter.translate(FBodyRect.left(), FBodyRect.top() - APage * FBodyRect.height());
    // List markers stand left of their text: the clip takes in the left
    // margin so a marker of a text with little indent is not cut off.
    context.clip = QRectF(-FBodyRect.left(), APage * FBodyRect.height(), FBodyRect.width() + FBodyRect.left(),
                          FBodyRect.height());
    APainter.setClipRect(context.clip);
    // A line that opens the next page touches this one's foot: the layout
    // is asked for what lies above it only, so its text is not put into
    // this page too.
    context.clip.setHeight(FBodyRect.height() - 1);
    FBody->documentLayout()->draw(&APainter, context);
    DrawRichLines(APainter, *FBody, context.clip);
    APainter.restore();
    if (FFooterBody) {
        APainter.save();
        APainter.translate(FBodyRect.left(), FBodyRect.bottom() + FFooterHeight - FFooterBody->size().height());
        QAbstractTextDocumentLayout::PaintContext footer;
        footer.palette.setColor(QPalette::Text, Qt::black);
        FFooterBody->documentLayout()->draw(&APainter, footer);
        DrawRichLines(APainter, *FFooterBody);
        APainter.restore();
    }
}

void TRichPrinter::Print(QPrinter& APrinter) {
    FormatPages(APrinter);
    QPainter painter;
    if (!painter.begin(&APrinter))
        return;
    int from = 0;
    int to = FPageCount - 1;
    if (APrinter.printRange() == QPrinter::PageRange && APrinter.fromPage() > 0) {
        from = std::max(0, APrinter.fromPage() - 1);
        to = std::min(to, APrinter.toPage() - 1);
    }
    for (int page = from; page <= to; ++page) {
        if (page > from)
            APrinter.newPage();
        DrawPage(painter, page);
    }
    painter.end();
}

TRichPrintPreview::TRichPrintPreview(QPrinter* APrinter, QWidget* AParent) : QPrintPreviewWidget(APrinter, AParent) {
    connect(this, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* P) { PaintRequested(P); });
}

TRichPrintPreview::~TRichPrintPreview() = default;

void TRichPrintPreview::SetSource(const TRichDocument* ADocument, const TRVStyle* AStyle,
                                  const TRichDocument* AFooter, double AMarginMM) {
    if (ADocument && AStyle) {
        FPrinter = std::make_unique<TRichPrinter>(*ADocument, *AStyle);
        FPrinter->SetFooter(AFooter);
        FPrinter->SetMargins(AMarginMM, AMarginMM, AMarginMM, AMarginMM);
    } else {
        FPrinter.reset();
    }
    updatePreview();
}

void TRichPrintPreview::PaintRequested(QPrinter* APrinter) {
    if (FPrinter) {
        FPrinter->Print(*APrinter);
        return;
    }
    // Nothing to show: one blank page, so that the old pages go.
    QPainter painter(APrinter);
}

}  // namespace zel
