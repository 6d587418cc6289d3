/*
 * Tests the print preview frame and the free rules it uses for zoom and page commands. The fixture
 * shows an 800 by 700 frame. Each test passes a document to Enter, along with a style and footer
 * text, then reads back the zoom box, the page panel and the enabled state of the five page
 * actions. PagesDocument builds documents with a known page count. Message-box texts raised by the
 * frame appear in Boxes, which the zoom tests check.
 */
#include "DesignerPrintTestSupport.h"

#include "designer/PrintPreviewFrameUnit.h"
#include "designer/PrintRules.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <algorithm>

using namespace zel;
using zel::test::L;

namespace {

// Every page after the first starts with a page break, so APages lines give APages pages: 3 gives
// text, break, text, break, text.
TRichDocument PagesDocument(int APages) {
    TRichDocument document;
    for (int i = 0; i < APages; ++i) {
        if (i > 0)
            document.AddPageBreak();
        document.AddText(L("Page body %1").arg(i + 1), 0, 0);
    }
    return document;
}

class PrintPreviewTest : public test::DesignerDialogTest {
protected:
    void SetUp() override {
        DesignerDialogTest::SetUp();
        Frame = std::make_unique<TPrintPreviewFrame>();
        Frame->resize(800, 700);
        Frame->show();
    }
    // Enabled states of First, Previous, Next, Last and Close, compared as a whole through the
    // defaulted ==.
    struct TStates {
        bool First, Previous, Next, Last, Close;
        bool operator==(const TStates&) const = default;
    };
    TStates States() const {
        return {Frame->acPreviewFirstPage()->isEnabled(), Frame->acPreviewPreviousPage()->isEnabled(),
                Frame->acPreviewNextPage()->isEnabled(), Frame->acPreviewLastPage()->isEnabled(),
                Frame->acPreviewClose()->isEnabled()};
    }

    std::unique_ptr<TPrintPreviewFrame> Frame;
    // The style passed to every Enter.
    TRVStyle Style = MakeStyleMain();
};


// Items 0 to 7 are fixed percents from 500 down to 10, item 8 is page width and item 9 is full
// page; anything outside 0 to 9 is refused. Typed text may carry percent signs anywhere, so "%25%"
// reads as 25. Numbers outside 10 to 500 are out of range, and other text, empty included, is not
// a number.
TEST(PreviewRulesTest, ZoomItemsAndTypedValues) {
    const int percents[] = {500, 200, 150, 100, 75, 50, 25, 10};
    for (int i = 0; i < 8; ++i) {
        TPreviewZoom zoom;
        ASSERT_TRUE(PreviewZoomItem(i, zoom));
        EXPECT_EQ(zoom, (TPreviewZoom{pzmCustom, percents[i]}));
    }
    TPreviewZoom zoom;
    ASSERT_TRUE(PreviewZoomItem(8, zoom));
    EXPECT_EQ(zoom.Mode, pzmPageWidth);
    ASSERT_TRUE(PreviewZoomItem(9, zoom));
    EXPECT_EQ(zoom.Mode, pzmFullPage);
    EXPECT_FALSE(PreviewZoomItem(10, zoom));
    EXPECT_FALSE(PreviewZoomItem(-1, zoom));

    const std::tuple<const char*, TZoomTextResult, int> typed[] = {
        {"10", ztrAccepted, 10},    {"500", ztrAccepted, 500},     {"250%", ztrAccepted, 250},
        {"%25%", ztrAccepted, 25},  {"9", ztrOutOfRange, 0},       {"501", ztrOutOfRange, 0},
        {"600", ztrOutOfRange, 0},  {"abc", ztrNotNumber, 0},      {"", ztrNotNumber, 0},
    };
    for (const auto& [text, result, percent] : typed) {
        int value = 0;
        EXPECT_EQ(ParsePreviewZoomText(L(text), value), result) << text;
        // The value is checked only when the text is accepted; a refused text need not set it.
        if (result == ztrAccepted) {
            EXPECT_EQ(value, percent) << text;
        }
    }
}

// First and Previous need a page before the current one, and Next and Last need one after it.
// Close stays on, even with a page count of 0. With false as the first argument, every command is
// off.
TEST(PreviewRulesTest, PageCommandsAtTheEnds) {
    using T = TPreviewPageCommands;
    EXPECT_EQ(PreviewPageCommandStates(true, 1, 1), (T{false, false, false, false, true}));
    EXPECT_EQ(PreviewPageCommandStates(true, 1, 3), (T{false, false, true, true, true}));
    EXPECT_EQ(PreviewPageCommandStates(true, 2, 3), (T{true, true, true, true, true}));
    EXPECT_EQ(PreviewPageCommandStates(true, 3, 3), (T{true, true, false, false, true}));
    EXPECT_EQ(PreviewPageCommandStates(true, 1, 0), (T{false, false, false, false, true}));
    EXPECT_EQ(PreviewPageCommandStates(false, 2, 3), (T{}));
}

TEST_F(PrintPreviewTest, EveryZoomItemAndTypedValueSetsTheZoomAndTheBoxText) {
    Frame->Enter(PagesDocument(2), Style, QString(), {});
    // A newly entered document opens at 100 %.
    EXPECT_EQ(Frame->ZoomPercent(), 100);
    EXPECT_EQ(Frame->ZoomBox()->currentText(), L("100%"));
    ASSERT_EQ(Frame->ZoomBox()->count(), 10);
    EXPECT_EQ(Frame->ZoomBox()->itemText(8), L("Page Width"));

    const int percents[] = {500, 200, 150, 100, 75, 50, 25, 10};
    for (int i = 0; i < 8; ++i) {
        Frame->ChooseZoomItem(i);
        EXPECT_EQ(Frame->ZoomPercent(), percents[i]);
        // The box text comes from PreviewZoomText, for example "100%" for 100.
        EXPECT_EQ(Frame->ZoomBox()->currentText(), PreviewZoomText(percents[i]));
    }
    Frame->ChooseZoomItem(8);
    // Page Width and Full Page switch the view's fit mode, and the percent is then computed. Full
    // Page in this 700-pixel-high frame comes out below 100.
    EXPECT_EQ(Frame->Preview()->ZoomMode(), TRichPrintPreview::FitToWidth);
    EXPECT_EQ(Frame->ZoomBox()->currentText(), PreviewZoomText(Frame->ZoomPercent()));
    Frame->ChooseZoomItem(9);
    EXPECT_EQ(Frame->Preview()->ZoomMode(), TRichPrintPreview::FitInView);
    EXPECT_LT(Frame->ZoomPercent(), 100);

    // Typed into the box and accepted with Enter.
    auto type = [&](const QString& AText) {
        // Selecting all and then typing replaces the box text; Return accepts it as a typed zoom.
        QLineEdit* edit = Frame->ZoomBox()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, AText);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type(L("10"));
    EXPECT_EQ(Frame->ZoomPercent(), 10);
    type(L("500"));
    EXPECT_EQ(Frame->ZoomPercent(), 500);
    type(L("250%"));
    EXPECT_EQ(Frame->ZoomPercent(), 250);
    EXPECT_EQ(Frame->ZoomBox()->currentText(), L("250%"));
    // No message yet, since all three typed values were in range.
    EXPECT_TRUE(Boxes.isEmpty());
    // Both out-of-range values keep the earlier 250 %, and each raises the same message, giving
    // two.
    type(L("9"));
    type(L("501"));
    EXPECT_EQ(Frame->ZoomPercent(), 250);
    EXPECT_EQ(Frame->ZoomBox()->currentText(), L("250%"));
    EXPECT_EQ(Boxes, QStringList(2, L("Please enter an integer value from 10 to 500.")));
    // Text that is not a number is refused without a message, so the count stays at two.
    type(L("abc"));
    EXPECT_EQ(Frame->ZoomPercent(), 250);
    EXPECT_EQ(Boxes.size(), 2);
    EXPECT_EQ(Frame->ZoomBox()->count(), 10);  // typed values never join the list
}

TEST_F(PrintPreviewTest, PageCommandsWalkThePagesAndStopAtTheEnds) {
    Frame->Enter(PagesDocument(3), Style, L("Footer"), {});
    ASSERT_EQ(Frame->PageCount(), 3);
    EXPECT_EQ(Frame->CurrentPage(), 1);
    // The panel text starts with two spaces.
    EXPECT_EQ(Frame->PagePanel()->text(), L("  Page 1 of 3"));
    EXPECT_EQ(States(), (TStates{false, false, true, true, true}));

    Frame->acPreviewNextPage()->trigger();
    EXPECT_EQ(Frame->CurrentPage(), 2);
    EXPECT_EQ(Frame->PagePanel()->text(), L("  Page 2 of 3"));
    EXPECT_EQ(States(), (TStates{true, true, true, true, true}));
    Frame->acPreviewLastPage()->trigger();
    EXPECT_EQ(Frame->CurrentPage(), 3);
    EXPECT_EQ(States(), (TStates{true, true, false, false, true}));
    Frame->acPreviewPreviousPage()->trigger();
    EXPECT_EQ(Frame->CurrentPage(), 2);
    Frame->acPreviewFirstPage()->trigger();
    EXPECT_EQ(Frame->CurrentPage(), 1);
    EXPECT_EQ(Frame->PagePanel()->text(), L("  Page 1 of 3"));

    QSignalSpy closed(Frame.get(), &TPrintPreviewFrame::CloseRequested);
    Frame->acPreviewClose()->trigger();
    EXPECT_EQ(closed.count(), 1);
    // Leave turns off every command, Close included, and empties the page panel.
    Frame->Leave();
    EXPECT_EQ(States(), (TStates{false, false, false, false, false}));
    EXPECT_TRUE(Frame->PagePanel()->text().isEmpty());
}

// Next Page and Previous Page step one page at a time at every zoom,
// however many pages the view shows at once, and the page stepped to is
// shown from its top.
TEST_F(PrintPreviewTest, NextAndPreviousStepOnePageAtEveryZoom) {
    // Nine pages, so that at small zooms several pages are in view at once. Events are processed
    // after each step so that layout and scrolling settle before positions are read.
    Frame->Enter(PagesDocument(9), Style, QString(), {});
    ASSERT_EQ(Frame->PageCount(), 9);
    QApplication::processEvents();
    QToolBar* bar = Frame->PreviewToolbar();
    const auto click = [bar](QAction* AAction) {
        QTest::mouseClick(bar->widgetForAction(AAction), Qt::LeftButton);
        QApplication::processEvents();
    };
    TDesignerPrintPreview* view = Frame->Preview();
    // Whether the page's top edge is in the view.
    const auto topShown = [view](int APage) {
        const QRect page = view->PageRect(APage);
        // The top edge counts as shown when it lies within the viewport's height. An empty rect
        // counts as not shown.
        return !page.isEmpty() && page.top() >= 0 && page.top() < view->viewport()->height();
    };
    struct TZoom {
        const char* Typed;  // or the item of the box
        int Item;
    };
    // Entries with text go through AcceptZoomText; entries without text choose box item 8 or 9.
    const TZoom zooms[] = {{"100", -1}, {"35", -1}, {"10", -1}, {nullptr, 8}, {nullptr, 9}};
    for (const TZoom& zoom : zooms) {
        // The two traces tell which zoom a failure belongs to.
        SCOPED_TRACE(zoom.Typed ? zoom.Typed : "item");
        SCOPED_TRACE(zoom.Item);
        if (zoom.Typed)
            ASSERT_TRUE(Frame->AcceptZoomText(L(zoom.Typed)));
        else
            Frame->ChooseZoomItem(zoom.Item);
        QApplication::processEvents();
        click(Frame->acPreviewFirstPage());
        EXPECT_EQ(Frame->CurrentPage(), 1);
        for (int page = 2; page <= 9; ++page) {
            click(Frame->acPreviewNextPage());
            EXPECT_EQ(Frame->CurrentPage(), page);
            EXPECT_EQ(Frame->PagePanel()->text(), L("  Page %1 of 9").arg(page));
            EXPECT_TRUE(topShown(page));
        }
        // At the last page Next is disabled, and at the first page Previous is.
        EXPECT_FALSE(Frame->acPreviewNextPage()->isEnabled());
        for (int page = 8; page >= 1; --page) {
            click(Frame->acPreviewPreviousPage());
            EXPECT_EQ(Frame->CurrentPage(), page);
            EXPECT_TRUE(topShown(page));
        }
        EXPECT_FALSE(Frame->acPreviewPreviousPage()->isEnabled());
    }
}

// Full Page and Page Width show the page gone to, whole or across, after
// paging at a small zoom where several pages stood whole in view.
TEST_F(PrintPreviewTest, FullPageAndPageWidthShowThePageGoneTo) {
    Frame->Enter(PagesDocument(9), Style, QString(), {});
    QApplication::processEvents();
    TDesignerPrintPreview* view = Frame->Preview();
    const auto pageRect = [view](int APage) { return view->PageRect(APage); };
    QToolBar* bar = Frame->PreviewToolbar();
    // Full Page (item 9) is checked first, then Page Width (item 8). Each round starts again at 10
    // % and moves to page 5.
    for (const int item : {9, 8}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(Frame->AcceptZoomText(L("10")));
        QApplication::processEvents();
        QTest::mouseClick(bar->widgetForAction(Frame->acPreviewFirstPage()), Qt::LeftButton);
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(bar->widgetForAction(Frame->acPreviewNextPage()), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Frame->CurrentPage(), 5);
        Frame->ZoomBox()->setCurrentIndex(item);
        // Setting the index and then emitting activated reproduces a user's choice;
        // setCurrentIndex on its own does not emit activated.
        Q_EMIT Frame->ZoomBox()->activated(item);
        QApplication::processEvents();
        EXPECT_GT(Frame->ZoomPercent(), 10);
        EXPECT_EQ(Frame->CurrentPage(), 5);
        EXPECT_EQ(Frame->PagePanel()->text(), L("  Page 5 of 9"));
        const QRect page = pageRect(5);
        const QRect shown = view->viewport()->rect();
        // The page's top is in view, and so is its whole with Full Page.
        EXPECT_TRUE(shown.contains(QPoint(page.center().x(), page.top() + 1))) << page.top();
        if (item == 9) {
            // The viewport, grown by one pixel on every side, must hold the whole page.
            EXPECT_TRUE(shown.adjusted(-1, -1, 1, 1).contains(page)) << page.top() << " " << page.bottom();
        }
    }
}

// A zoom typed into the box is the zoom taken, not an item of the list
// that begins with it: "10" is 10 %, though "100%" is in the list.
TEST_F(PrintPreviewTest, ATypedZoomIsTakenAsTyped) {
    Frame->Enter(PagesDocument(2), Style, QString(), {});
    QApplication::setActiveWindow(Frame.get());
    QLineEdit* edit = Frame->ZoomBox()->lineEdit();
    edit->setFocus();
    QApplication::processEvents();
    // Focus is checked first, so the keys go to the edit as they would for a user.
    ASSERT_TRUE(edit->hasFocus());
    for (const char* typed : {"10", "5", "20", "15"}) {
        SCOPED_TRACE(typed);
        edit->selectAll();
        QTest::keyClicks(edit, L(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        const int percent = L(typed).toInt();
        // Values below 10 are out of range: "5" leaves the zoom at the 10 set just before and
        // raises the only message box.
        EXPECT_EQ(Frame->ZoomPercent(), percent < 10 ? 10 : percent);
    }
    EXPECT_EQ(Boxes, QStringList{L("Please enter an integer value from 10 to 500.")});
}

TEST_F(PrintPreviewTest, OnePageLeavesOnlyClose) {
    Frame->Enter(PagesDocument(1), Style, QString(), {});
    EXPECT_EQ(Frame->PageCount(), 1);
    EXPECT_EQ(States(), (TStates{false, false, false, false, true}));
}

// Entering the same document twice must not add the footer a second time, so the page count stays
// the same.
TEST_F(PrintPreviewTest, ThePreviewShowsTheFooterOnceEvenWhenOpenedTwice) {
    const TRichDocument document = PagesDocument(2);
    Frame->Enter(document, Style, L("Footer text"), {});
    const int pages = Frame->PageCount();
    Frame->Leave();
    Frame->Enter(document, Style, L("Footer text"), {});
    EXPECT_EQ(Frame->PageCount(), pages);
    // The page count of a document with and without footer only differs
    // by the room the footer takes, never by a footer printed twice.
    EXPECT_EQ(pages, 2);
}

// A frame built after the language change has Russian action, item, toolbar, label and page panel
// texts. The zoom label is found by its object name.
TEST_F(PrintPreviewTest, TheToolBarAndPanelsAreLocalized) {
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    TPrintPreviewFrame russian;
    EXPECT_EQ(russian.acPreviewNextPage()->text(), L("Следующая страница"));
    EXPECT_EQ(russian.ZoomBox()->itemText(9), L("Страница целиком"));
    EXPECT_EQ(russian.PreviewToolbar()->windowTitle(), L("Предварительный просмотр"));
    auto* label = russian.PreviewToolbar()->findChild<QLabel*>(L("tbPrintPreviewZoomLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), L("  Масштаб: "));
    russian.resize(700, 600);
    russian.show();
    // The page panel shows its text only after Enter.
    russian.Enter(PagesDocument(2), Style, QString(), {});
    EXPECT_EQ(russian.PagePanel()->text(), L("  Страница 1 из 2"));
}

}  // namespace
