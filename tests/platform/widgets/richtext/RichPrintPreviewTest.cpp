#include "support/ZelTest.h"

#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "platform/richtext/RichFixtures.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "platform/widgets/richtext/RichPrintPreview.h"

using namespace zel;
using namespace zel::test;

namespace {

// A square of an inch, in a colour of its own for each page.
constexpr int kSquare = 96;

QColor PageColour(int APage) { return QColor::fromHsv((APage * 47) % 360, 255, 200); }

// Each page opens with its square, then a line of text.
TRichDocument SquarePages(int APages) {
    TRichDocument document;
    for (int page = 1; page <= APages; ++page) {
        if (page > 1)
            document.AddPageBreak();
        QImage square(kSquare, kSquare, QImage::Format_RGB32);
        square.fill(PageColour(page));
        document.AddPicture(TRichPicture::FromImage(square), 0);
        document.AddText(QStringLiteral("Page %1").arg(page), 0, 0);
    }
    return document;
}

class RichPrintPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setResolution(1200);
        Printer.setPageSize(QPageSize(QPageSize::A4));
        View = std::make_unique<TRichPrintPreview>(&Printer);
        View->resize(500, 600);
        View->show();
        QApplication::processEvents();
    }
    bool Show(const TRichDocument& ADocument) {
        return View->SetSource(std::make_unique<TRichPrinter>(ADocument, Style));
    }
    QImage Shown() { return View->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Where the middle of the page's square is on the screen: 20 mm in from
    // the page's corner, half a square on.
    QPoint SquareMiddle(int APage) const {
        const qreal perMm = View->logicalDpiX() / 25.4 * View->ZoomFactor();
        const QRect page = View->PageRect(APage);
        const int in = qRound(20 * perMm + kSquare / 2.0 * View->ZoomFactor());
        return page.topLeft() + QPoint(in, in);
    }

    QPrinter Printer{QPrinter::HighResolution};
    TRVStyle Style = MakeStyleMain();
    std::unique_ptr<TRichPrintPreview> View;
};

// Each page is drawn where the view puts it, at every zoom: its own square
// in its margins, white paper around it, the view's ground beside it.
TEST_F(RichPrintPreviewTest, EachPageIsDrawnWhereItStandsAtEveryZoom) {
    // Tall enough for the square at 5 times.
    View->resize(700, 800);
    ASSERT_TRUE(Show(SquarePages(6)));
    ASSERT_EQ(View->PageCount(), 6);
    for (const qreal zoom : {1.0, 0.5, 0.25, 2.0, 5.0}) {
        SCOPED_TRACE(zoom);
        View->SetZoomFactor(zoom);
        // The page's left edge in view, where the page is wider.
        View->horizontalScrollBar()->setValue(0);
        for (const int page : {1, 4, 6}) {
            SCOPED_TRACE(page);
            View->SetCurrentPage(page);
            QApplication::processEvents();
            const QImage shown = Shown();
            const QRect rect = View->PageRect(page);
            ASSERT_FALSE(rect.isEmpty());
            // A page shown from its top stands 10 pixels down, unless the
            // view cannot scroll that far.
            if (page < 6) {
                EXPECT_EQ(rect.top(), 10);
            }
            const QPoint square = SquareMiddle(page);
            ASSERT_TRUE(shown.rect().contains(square)) << square.x() << "," << square.y();
            EXPECT_EQ(shown.pixel(square), PageColour(page).rgb());
            // The paper between the page's edge and the square.
            const QPoint paper(std::max(rect.left(), 0) + 3, square.y());
            EXPECT_EQ(shown.pixel(paper), qRgb(255, 255, 255));
            if (rect.left() > 4) {
                EXPECT_NE(shown.pixel(QPoint(1, square.y())), qRgb(255, 255, 255));
            }
            if (HasFailure()) {
                shown.save(QStringLiteral("/tmp/preview-test-%1-%2.png").arg(zoom).arg(page));
                return;
            }
        }
    }
}

// However many pages are shown, one after the other and at any zoom, the
// view keeps a few drawn ones, within its budget.
TEST_F(RichPrintPreviewTest, TheDrawnPagesKeptStayWithinABudgetWhateverThePages) {
    ASSERT_TRUE(Show(SquarePages(60)));
    constexpr qint64 kBudget = 32 << 20;
    for (const qreal zoom : {1.0, 2.0, 5.0, 0.1}) {
        SCOPED_TRACE(zoom);
        View->SetZoomFactor(zoom);
        qint64 most = 0;
        for (int page = 1; page <= View->PageCount(); ++page) {
            View->SetCurrentPage(page);
            View->viewport()->repaint();
            most = std::max(most, View->KeptBytes());
        }
        // At 5 times a page drawn whole would take 90 MB.
        EXPECT_GT(most, 0);
        EXPECT_LE(most, kBudget);
    }
    // Nothing is kept once the view shows nothing.
    EXPECT_TRUE(View->SetSource(nullptr));
    EXPECT_EQ(View->KeptBytes(), 0);
    EXPECT_EQ(View->PageCount(), 0);
    View->viewport()->repaint();
}

// The page is the one the view shows most of as the keys and the wheel
// scroll it; a wheel notch moves 40 pixels.
TEST_F(RichPrintPreviewTest, TheCurrentPageFollowsTheKeysAndTheWheel) {
    ASSERT_TRUE(Show(SquarePages(5)));
    View->SetZoomFactor(0.5);
    View->setFocus();
    QScrollBar* bar = View->verticalScrollBar();
    const auto mostShown = [this] {
        int best = 0;
        int bestHeight = 0;
        for (int page = 1; page <= View->PageCount(); ++page) {
            const int height = (View->PageRect(page) & View->viewport()->rect()).height();
            if (height > bestHeight) {
                best = page;
                bestHeight = height;
            }
        }
        return best;
    };
    EXPECT_EQ(View->CurrentPage(), 1);
    int last = 1;
    while (bar->value() < bar->maximum()) {
        QTest::keyClick(View.get(), Qt::Key_PageDown);
        EXPECT_EQ(View->CurrentPage(), mostShown()) << bar->value();
        EXPECT_GE(View->CurrentPage(), last);
        last = View->CurrentPage();
    }
    EXPECT_EQ(last, 5);
    QTest::keyClick(View.get(), Qt::Key_Up);
    EXPECT_EQ(View->CurrentPage(), mostShown());

    const int before = bar->value();
    QWheelEvent notch(QPointF(50, 50), View->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View->viewport(), &notch);
    EXPECT_EQ(bar->value(), before - 40);
    EXPECT_EQ(View->CurrentPage(), mostShown());
}

// Page Width fills the view's width with the page, Full Page shows it
// whole; both follow the view's size.
TEST_F(RichPrintPreviewTest, FittingModesFollowTheViewsSize) {
    ASSERT_TRUE(Show(SquarePages(3)));
    for (const QSize size : {QSize(500, 600), QSize(900, 400), QSize(300, 900)}) {
        SCOPED_TRACE(size.width());
        View->resize(size);
        QApplication::processEvents();
        View->SetZoomMode(TRichPrintPreview::FitToWidth);
        EXPECT_NEAR(View->PageRect(1).width(), View->viewport()->width() - 20, 1);
        View->SetZoomMode(TRichPrintPreview::FitInView);
        View->SetCurrentPage(2);
        const QRect page = View->PageRect(2);
        EXPECT_TRUE(View->viewport()->rect().contains(page)) << page.top() << " " << page.bottom();
        EXPECT_TRUE(std::abs(page.width() - (View->viewport()->width() - 20)) <= 1 ||
                    std::abs(page.height() - (View->viewport()->height() - 20)) <= 1);
        // A custom zoom stays as it is when the view changes its size.
        View->SetZoomFactor(0.75);
        View->resize(size + QSize(40, 40));
        EXPECT_DOUBLE_EQ(View->ZoomFactor(), 0.75);
    }
}

// A layout stopped from its progress shows nothing: not the pages shown
// before either.
TEST_F(RichPrintPreviewTest, AStoppedLayoutShowsNothing) {
    ASSERT_TRUE(Show(SquarePages(4)));
    View->viewport()->repaint();
    ASSERT_GT(View->KeptBytes(), 0);
    auto stopped = std::make_unique<TRichPrinter>(SquarePages(40), Style);
    int told = 0;
    stopped->OnPagesFormatted = [&told](int) { return ++told < 2; };
    EXPECT_FALSE(View->SetSource(std::move(stopped)));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(View->PageCount(), 0);
    EXPECT_EQ(View->CurrentPage(), 0);
    EXPECT_EQ(View->KeptBytes(), 0);
    View->viewport()->repaint();
    EXPECT_EQ(View->KeptBytes(), 0);
    // The share of the document gone through grows to the whole.
    auto whole = std::make_unique<TRichPrinter>(SquarePages(40), Style);
    double share = 0;
    TRichPrinter* printer = whole.get();
    whole->OnPagesFormatted = [&share, printer](int) {
        EXPECT_GE(printer->FormattedShare(), share);
        share = printer->FormattedShare();
        return true;
    };
    EXPECT_TRUE(View->SetSource(std::move(whole)));
    EXPECT_DOUBLE_EQ(share, 1.0);
    EXPECT_EQ(View->PageCount(), 40);
}

}  // namespace
