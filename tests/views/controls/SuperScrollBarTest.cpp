/*
 * Tests the custom scroll bar and its linked variants. Each test drives a bar with a fixed or
 * linked maximum, synthetic mouse and wheel input, then reads back thumb geometry, position,
 * OnScroll emissions and painted pixels. TFixedMaxBar lets a test choose the maximum directly.
 * TFakeGrid records the rows a grid bar asks for and echoes a position back, so the test can check
 * that the echo is ignored. The picture-view tests route wheel deltas through the notch counter
 * and the 1.5-per-quarter-delta step, and check that the view's offset matches the thumb after
 * each change.
 */
#include "support/ZelTest.h"

#include "ListGridTestSupport.h"

#include "platform/Colors.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/SuperScrollBar.h"
#include "support/WheelTurns.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

using namespace zel;

namespace {

// A bar whose maximum the test sets.
class TFixedMaxBar : public TSuperScrollBar {
public:
    explicit TFixedMaxBar(int AMax, TScrollBarType AType = stVertical) : FMax(AMax) { SetScrollBarType(AType); }
    void SetMax(int AMax) { FMax = AMax; }

protected:
    // Lets the base bar read the maximum the test chose instead of one taken from a linked
    // control.
    int GetMax() const override { return FMax; }

private:
    int FMax;
};

// A vertical bar of the given height with the thumb sized for its maximum.
std::unique_ptr<TFixedMaxBar> VerticalBar(int AHeight, int AMax, double AScale = 1.0) {
    auto bar = std::make_unique<TFixedMaxBar>(AMax);
    bar->SetScrollScale(AScale);
    bar->resize(10, AHeight);
    // Sizing the thumb uses the height and scale set above, so it comes last; with height 200 and
    // maximum 100 the thumb is 200 - 100 - 4 = 96 pixels.
    bar->UpdateScrollerSize();
    return bar;
}

using zel::test::PixelAt;

}  // namespace

TEST(SuperScrollBar, ThumbLengthFollowsMaximumAndScale) {
    struct TCase {
        int Height;
        int Max;
        double Scale;
        int Thumb;
        bool Drawn;
    };
    // Thumb length is the track (height minus 2 pixels at each end) less maximum times scale,
    // rounded, with a floor of 30. Drawn says whether the thumb's middle pixel shows the thumb
    // colour or the colour found at the bar's corner.
    const TCase cases[] = {
        {200, 0, 1.0, 196, false},    // nothing to scroll: the whole track, not drawn
        {200, -3, 1.0, 196, false},   // a negative maximum is nothing to scroll
        {200, 100, 1.0, 96, true},    // 200 - 100 - 4
        {200, 50, 2.0, 96, true},     // the scale multiplies the maximum
        {200, 500, 1.0, 30, true},    // never below the minimum size
        {200, 1000, 0.25, 30, true},  // 200 - 250 - 4 is below the minimum too
        {200, 10, 0.25, 194, true},   // Round(2.5) = 2: halves go to even
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.Max << " scale " << c.Scale);
        auto bar = VerticalBar(c.Height, c.Max, c.Scale);
        EXPECT_EQ(bar->ScrollerRect().height(), c.Thumb);
        // The thumb sits 2 pixels inside the bar on each side, so a 10-pixel-wide bar gives a
        // 6-pixel thumb.
        EXPECT_EQ(bar->ScrollerRect().top(), 2);
        EXPECT_EQ(bar->ScrollerRect().left(), 2);
        EXPECT_EQ(bar->ScrollerRect().width(), 6);
        EXPECT_EQ(bar->Position(), 0);
        // The middle of where the thumb would be is sampled; for a maximum of zero or less it must
        // match the corner colour, so no thumb is painted there.
        const QColor middle = PixelAt(*bar, QPoint(5, 2 + c.Thumb / 2));
        EXPECT_EQ(middle, c.Drawn ? RGBColor(0x0C416B) : RGBColor(0xBCBBB8));
        EXPECT_EQ(PixelAt(*bar, QPoint(0, 0)), RGBColor(0xBCBBB8));
    }
}

TEST(SuperScrollBar, DraggingResolvesWholePercentSteps) {
    // Maximum 1000 gives the 30-pixel minimum thumb, leaving 196 - 30 = 166 pixels of travel for
    // 100 percent, so one pixel is about 0.6 percent and each percent is 10 position units.
    auto bar = VerticalBar(200, 1000);
    QSignalSpy scrolled(bar.get(), &TSuperScrollBar::OnScroll);
    // The press at y 10 lands on the thumb, which spans rows 2 to 31, and starts a drag.
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(5, 10));
    ASSERT_TRUE(bar->Dragging());
    std::vector<int> positions;
    // Moving 190 pixels down exceeds the 166 of travel, so the tail of the loop pushes against the
    // track end and must leave the position at 1000.
    for (int y = 11; y <= 200; ++y) {
        QTest::mouseMove(bar.get(), QPoint(5, y));
        positions.push_back(bar->Position());
    }
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(5, 200));
    EXPECT_FALSE(bar->Dragging());
    int previous = 0;
    for (int p : positions) {
        EXPECT_EQ(p % 10, 0) << p;
        EXPECT_GE(p, previous);
        EXPECT_LE(p - previous, 10) << "one pixel never skips a percent";
        previous = p;
    }
    EXPECT_EQ(positions.back(), 1000);
    EXPECT_EQ(bar->ScrollerRect().bottom() + 1, 198) << "the thumb stays in the track";
    // The spy counts emissions, not changes: moves that leave the position where it was still
    // emit.
    EXPECT_EQ(scrolled.count(), int(positions.size())) << "every move while dragging scrolls";
}

TEST(SuperScrollBar, PressOnTheTrackDoesNothing) {
    auto bar = VerticalBar(200, 1000);
    QSignalSpy scrolled(bar.get(), &TSuperScrollBar::OnScroll);
    // y 150 is below the 30-pixel thumb at the top, so the press hits only the track and the
    // following move drags nothing.
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(5, 150));
    QTest::mouseMove(bar.get(), QPoint(5, 120));
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(5, 120));
    EXPECT_FALSE(bar->Dragging());
    EXPECT_EQ(bar->ScrollerRect().top(), 2);
    EXPECT_EQ(scrolled.count(), 0);
}

TEST(SuperScrollBar, SetPositionPlacesTheThumbAndClampsTheEnds) {
    auto bar = VerticalBar(200, 1000);
    // At 1000 the 30-pixel thumb ends on row 197, the last track row, 2 pixels above the bottom;
    // out-of-range values below are clamped to the ends.
    bar->SetPosition(1000);
    EXPECT_EQ(bar->ScrollerRect().bottom() + 1, 198);
    EXPECT_EQ(bar->Position(), 1000);
    bar->SetPosition(0);
    EXPECT_EQ(bar->ScrollerRect().top(), 2);
    bar->SetPosition(500);
    EXPECT_EQ(bar->ScrollerRect().top(), 2 + 83);  // Round(50 x 166 / 100) + 2
    bar->SetPosition(-5);
    EXPECT_EQ(bar->ScrollerRect().top(), 2) << "below the range: to the top";
    EXPECT_EQ(bar->Position(), 0);
    bar->SetPosition(5000);
    EXPECT_EQ(bar->ScrollerRect().bottom() + 1, 198) << "above the range: to the bottom";
    EXPECT_EQ(bar->Position(), 1000);

    // A maximum whose percentages do not fall on whole pixels still puts
    // the last position at the very end.
    auto odd = VerticalBar(203, 997);
    odd->SetPosition(997);
    // Height 203 makes the track end at 201, and 997 is not a whole multiple of 100, yet the thumb
    // still reaches that end.
    EXPECT_EQ(odd->ScrollerRect().bottom() + 1, 201);
}

TEST(SuperScrollBar, HorizontalBarIgnoresPositionsOutOfRange) {
    // Unlike the vertical bar, this horizontal one leaves the thumb where it is for positions
    // below 0 or above the maximum; only in-range values move it.
    TFixedMaxBar bar(1000, stHorizontal);
    bar.resize(200, 10);
    bar.UpdateScrollerSize();
    EXPECT_EQ(bar.ScrollerRect().width(), 30);
    EXPECT_EQ(bar.ScrollerRect().height(), 6);
    bar.SetPosition(500);
    const QRect middle = bar.ScrollerRect();
    // Same arithmetic as vertically: Round(50 x 166 / 100) = 83, plus the 2-pixel margin, gives
    // 85.
    EXPECT_EQ(middle.left(), 85);
    bar.SetPosition(-5);
    EXPECT_EQ(bar.ScrollerRect(), middle);
    bar.SetPosition(1001);
    EXPECT_EQ(bar.ScrollerRect(), middle);
    bar.SetPosition(1000);
    EXPECT_EQ(bar.ScrollerRect().right() + 1, 198);
}

TEST(SuperScrollBar, PositionSetInCodeReadsBackExactlyUntilTheThumbMoves) {
    auto bar = VerticalBar(200, 1000);
    // 945 is not a whole percent of 1000, yet it reads back unchanged while nothing has moved the
    // thumb.
    bar->SetPosition(945);
    EXPECT_EQ(bar->Position(), 945);
    // Dragging reads the thumb again: whole percents.
    const QPoint grip = bar->ScrollerRect().center();
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, grip);
    // A one-pixel drag makes the bar recompute Position from the thumb pixels, so it snaps to a
    // multiple of 10.
    QTest::mouseMove(bar.get(), grip + QPoint(0, -1));
    EXPECT_EQ(bar->Position() % 10, 0);
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, grip + QPoint(0, -1));
    // A new maximum leaves the thumb where it is, so the position follows it.
    bar->SetPosition(945);
    bar->SetMax(2000);
    // With maximum 2000 one percent is 20 units, hence the multiple of 20.
    EXPECT_EQ(bar->Position() % 20, 0);
}

TEST(SuperScrollBar, VScrollAtMovesByPixelsInsideTheTrack) {
    auto bar = VerticalBar(200, 1000);
    QSignalSpy scrolled(bar.get(), &TSuperScrollBar::OnScroll);
    // VScrollAt takes a pixel offset, not a position: 83 of the 166 pixels of travel is half, so
    // the position is 500 and the thumb top is 2 + 83.
    bar->VScrollAt(83);
    EXPECT_EQ(bar->ScrollerRect().top(), 85);
    EXPECT_EQ(bar->Position(), 500);
    // Offsets past either end stop the thumb at the track ends.
    bar->VScrollAt(1000);
    EXPECT_EQ(bar->ScrollerRect().bottom() + 1, 198);
    bar->VScrollAt(-1000);
    EXPECT_EQ(bar->ScrollerRect().top(), 2);
    // Each of the three calls emits OnScroll, the clamped ones included.
    EXPECT_EQ(scrolled.count(), 3);
}

TEST(SuperScrollBar, ThumbTakesTheHoverColourUnderTheMouse) {
    auto bar = VerticalBar(200, 100);
    // With maximum 100 the thumb spans rows 2 to 97, so y 20 is on it and y 150 is not; the bar is
    // shown before any mouse move is sent.
    bar->show();
    QTest::mouseMove(bar.get(), QPoint(5, 20));
    EXPECT_EQ(bar->CurrentScrollerColor(), RGBColor(0x205F89));
    EXPECT_EQ(PixelAt(*bar, QPoint(5, 20)), RGBColor(0x205F89));
    QTest::mouseMove(bar.get(), QPoint(5, 150));
    EXPECT_EQ(bar->CurrentScrollerColor(), RGBColor(0x0C416B));
    QTest::mouseMove(bar.get(), QPoint(5, 20));
    // A Leave event restores the normal thumb colour even though the last move was over the thumb.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar.get(), &leave);
    EXPECT_EQ(bar->CurrentScrollerColor(), RGBColor(0x0C416B));
}

namespace {

// Fake grid exposing row counts the test sets and recording in TopRows each top row the bar
// requests.
class TFakeGrid : public TSuperScrollGrid {
public:
    TSuperScrollBar* Bar = nullptr;
    int RowCount = 40, FixedRows = 1, VisibleRows = 10;
    std::vector<int> TopRows;
    // Widget is a member so GridWidget returns a pointer that lives as long as the fake grid.
    QWidget Widget;

    int GridRowCount() const override { return RowCount; }
    int GridFixedRows() const override { return FixedRows; }
    int GridVisibleRowCount() const override { return VisibleRows; }
    void SetGridTopRow(int ARow) override {
        TopRows.push_back(ARow);
        // A real grid reports its new top row back to the bar.
        if (Bar)
            Bar->SetPosition(0);
    }
    QWidget* GridWidget() override { return &Widget; }
};

}  // namespace

TEST(SuperScrollBar, DrawGridBarScrollsRowsAndIgnoresTheEcho) {
    TFakeGrid grid;
    TDrawGridSuperScrollBar bar;
    bar.resize(10, 200);
    EXPECT_EQ(bar.Max(), 0) << "no grid";
    bar.SetDrawGridLink(&grid);
    grid.Bar = &bar;
    EXPECT_EQ(bar.Max(), 29);  // 40 - 1 - 10
    bar.UpdateScrollerSize();
    QSignalSpy scrolled(&bar, &TSuperScrollBar::OnScroll);
    // Position 29 is the maximum, so the thumb sits at the bottom; PerformScroll then asks the
    // grid for row 29 + 1.
    bar.SetPosition(29);
    bar.PerformScroll();
    ASSERT_EQ(grid.TopRows.size(), 1u);
    EXPECT_EQ(grid.TopRows[0], 30) << "position + fixed rows";
    EXPECT_EQ(bar.ScrollerRect().bottom() + 1, 198) << "the grid's echo did not move the thumb";
    EXPECT_EQ(scrolled.count(), 1);
    // The lock must be off again once PerformScroll returns, so only the echo during the grid call
    // is ignored.
    EXPECT_FALSE(bar.PositionLocked());
}

TEST(SuperScrollBar, ScrollViewBarMovesTheViewWithoutOnScroll) {
    TNewScrollView32 view;
    view.resize(100, 80);
    // The 300 x 500 picture is white except row 200, which is red, so the view's top row shows
    // whether the vertical offset is exactly 200.
    QImage picture(300, 500, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    for (int x = 0; x < 300; ++x)
        picture.setPixelColor(x, 200, Qt::red);
    view.SetBitmap(picture);
    TScrollViewSuperScrollBar vertical;
    vertical.resize(10, 90);
    vertical.SetScrollViewLink(&view);
    TScrollViewSuperScrollBar horizontal;
    horizontal.SetScrollBarType(stHorizontal);
    horizontal.resize(100, 10);
    horizontal.SetScrollViewLink(&view);
    EXPECT_EQ(vertical.Max(), 500 + 1 - 90) << "against the bar's own height";
    EXPECT_EQ(horizontal.Max(), 300 + 1 - 100) << "against the view's width";
    QSignalSpy scrolled(&vertical, &TSuperScrollBar::OnScroll);
    vertical.UpdateScrollerSize();
    vertical.SetPosition(200);
    vertical.PerformScroll();
    // The view's offset is the negated position, as a float.
    EXPECT_EQ(view.OffsetVert(), -200.0f);
    EXPECT_EQ(PixelAt(view, QPoint(5, 0)), QColor(Qt::red));
    EXPECT_EQ(PixelAt(view, QPoint(5, 1)), QColor(Qt::white));
    horizontal.UpdateScrollerSize();
    horizontal.SetPosition(201);
    horizontal.PerformScroll();
    EXPECT_EQ(view.OffsetHorz(), -201.0f);
    // Scroll-view bars move the view directly; neither PerformScroll emitted OnScroll.
    EXPECT_EQ(scrolled.count(), 0);
}

TEST(SuperScrollBar, PaintBoxBarDrawsTheBufferMovedUp) {
    // Red rows 100 to 109 on white let the box's pixels show how far the buffer was shifted.
    QImage buffer(50, 300, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::white);
    for (int y = 100; y < 110; ++y)
        for (int x = 0; x < 50; ++x)
            buffer.setPixelColor(x, y, Qt::red);
    QWidget box;
    box.resize(50, 100);
    TPaintBoxSuperScrollBar bar;
    bar.resize(10, 100);
    EXPECT_EQ(bar.Max(), 0) << "no box, no buffer";
    bar.SetPaintBox(&box);
    EXPECT_EQ(bar.Max(), 0) << "no buffer";
    bar.SetPaintBuffer(&buffer);
    // Maximum is the buffer height 300 minus the box height 100.
    EXPECT_EQ(bar.Max(), 200);
    bar.UpdateScrollerSize();
    EXPECT_EQ(PixelAt(box, QPoint(5, 5)), QColor(Qt::white));
    bar.SetPosition(100);  // scrolls at once
    EXPECT_EQ(bar.Position(), 100);
    // Scrolled by 100, buffer rows 100 to 109 land on box rows 0 to 9, so row 5 is red and row 15
    // white.
    EXPECT_EQ(PixelAt(box, QPoint(5, 5)), QColor(Qt::red));
    EXPECT_EQ(PixelAt(box, QPoint(5, 15)), QColor(Qt::white));
}

// A horizontal bar paired with the vertical one moves a wide picture left;
// once the picture fits the box again no sideways offset is left over.
TEST(SuperScrollBar, PaintBoxBarsPairedMoveTheBufferLeftAndUp) {
    // A 150-wide buffer in a 50-wide box gives horizontal maximum 100; the red pixel at (120, 100)
    // lands at (20, 0) once both bars are at 100.
    QImage buffer(150, 300, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::white);
    buffer.setPixelColor(120, 100, Qt::red);
    QWidget box;
    box.resize(50, 100);
    TPaintBoxSuperScrollBar vertical, horizontal;
    vertical.resize(10, 100);
    horizontal.resize(50, 10);
    horizontal.SetScrollBarType(stHorizontal);
    for (TPaintBoxSuperScrollBar* bar : {&vertical, &horizontal}) {
        bar->SetPaintBox(&box);
        bar->SetPaintBuffer(&buffer);
        bar->UpdateScrollerSize();
    }
    // The pixel checks below rely on this pairing being in place before either position is set.
    vertical.SetHorizontalBar(&horizontal);
    EXPECT_EQ(vertical.Max(), 200);
    EXPECT_EQ(horizontal.Max(), 100);
    horizontal.SetPosition(100);
    vertical.SetPosition(100);
    EXPECT_EQ(PixelAt(box, QPoint(20, 0)), QColor(Qt::red));
    EXPECT_EQ(PixelAt(box, QPoint(21, 0)), QColor(Qt::white));

    QImage narrow(50, 300, QImage::Format_ARGB32_Premultiplied);
    narrow.fill(Qt::white);
    narrow.setPixelColor(0, 100, Qt::red);
    // The buffer is now as wide as the box, so the horizontal maximum drops to 0 or below and the
    // red pixel in column 0 must show in column 0 with no shift left over.
    vertical.SetPaintBuffer(&narrow);
    horizontal.SetPaintBuffer(&narrow);
    EXPECT_LE(horizontal.Max(), 0);
    EXPECT_EQ(PixelAt(box, QPoint(0, 0)), QColor(Qt::red));
}

TEST(SuperScrollView, HorizontalBarOnlyForWidePictures) {
    TSuperScrollView view;
    view.resize(200, 150);
    view.show();
    // 150 fits in the view's 200 width less the 10-pixel vertical bar, so no horizontal bar is
    // shown.
    view.ScrollView()->SetBitmap(QImage(150, 400, QImage::Format_ARGB32_Premultiplied));
    view.UpdateScrollInfo();
    EXPECT_FALSE(view.HSuperScrollBar()->isVisible());
    EXPECT_EQ(view.VSuperScrollBar()->geometry(), QRect(190, 0, 10, 150));
    EXPECT_EQ(view.ScrollView()->geometry(), QRect(0, 0, 190, 150));
    EXPECT_DOUBLE_EQ(view.VSuperScrollBar()->ScrollScale(), 0.25);
    EXPECT_DOUBLE_EQ(view.HSuperScrollBar()->ScrollScale(), 2.0);

    // The -30 offset is set before the wide picture so the next checks can see it cleared when the
    // horizontal bar appears.
    view.ScrollView()->SetOffsetHorz(-30);
    view.ScrollView()->SetBitmap(QImage(500, 400, QImage::Format_ARGB32_Premultiplied));
    view.UpdateScrollInfo();
    EXPECT_TRUE(view.HSuperScrollBar()->isVisible());
    EXPECT_EQ(view.HSuperScrollBar()->geometry(), QRect(0, 140, 200, 10));
    EXPECT_EQ(view.ScrollView()->geometry(), QRect(0, 0, 190, 140));
    EXPECT_EQ(view.ScrollView()->OffsetHorz(), 0) << "a shown horizontal bar starts at 0";
    // The maximum is measured against the scroll view's 190 width, not the 200 of the whole view.
    EXPECT_EQ(view.HSuperScrollBar()->Max(), 500 + 1 - 190);
}

namespace {

// A picture view whose vertical maximum is AMax.
void SetVerticalMax(TSuperScrollView& AView, int AMax) {
    // The first update lays out the bars so the vertical bar's height is known before the picture
    // is sized.
    AView.UpdateScrollInfo();
    // Maximum is picture height + 1 - bar height, so a picture AMax - 1 + bar height tall gives
    // exactly AMax; width 10 keeps the horizontal bar hidden.
    AView.ScrollView()->SetBitmap(
        QImage(10, AMax - 1 + AView.VSuperScrollBar()->height(), QImage::Format_ARGB32_Premultiplied));
    AView.UpdateScrollInfo();
    ASSERT_EQ(AView.VSuperScrollBar()->Max(), AMax);
}

}  // namespace

TEST(WheelRouting, PictureViewStepsByOneAndAHalfQuarterDeltas) {
    TSuperScrollView view;
    view.resize(200, 200);
    view.show();
    SetVerticalMax(view, 1000);
    struct TCase {
        int From;
        int Delta;
        int To;
    };
    // Each step is the delta div -4 times 1.5, rounded with halves to even, added to the position
    // and clamped to 0..1000; -120 gives 30 x 1.5 = 45 down.
    const TCase cases[] = {
        {990, -120, 1000},  // past the end: the end
        {990, 120, 945},    // 30 x 1.5 up
        {500, -120, 545},
        {500, -240, 590},
        {10, 120, 0},       // past the start: the start
        {500, 20, 492},     // -5 x 1.5 = -7.5, halves to even: -8
        {500, 3, 500},      // 3 div -4 = 0
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " by " << c.Delta);
        view.VSuperScrollBar()->SetPosition(c.From);
        ScrollViewByWheelDelta(&view, c.Delta);
        EXPECT_EQ(view.VSuperScrollBar()->Position(), c.To);
        EXPECT_EQ(view.ScrollView()->OffsetVert(), -c.To);
    }
    // Nothing to scroll: nothing happens.
    view.ScrollView()->SetOffsetVert(0);
    view.ScrollView()->SetBitmap(QImage(10, 20, QImage::Format_ARGB32_Premultiplied));
    view.UpdateScrollInfo();
    ScrollViewByWheelDelta(&view, -120);
    EXPECT_EQ(view.ScrollView()->OffsetVert(), 0);
}

TEST(WheelRouting, NotchCounterAddsTouchpadStepsIntoNotches) {
    struct TCase {
        const char* Name;
        std::vector<int> Deltas;
        std::vector<int> Out;
    };
    // 120 is one notch. Smaller deltas add up until they reach 120, which is passed on while the
    // remainder is kept. A delta of the other sign drops the stored rest, so 100, then -30, then
    // -100 leaves -30 + -100 = -130, which yields -120.
    const TCase cases[] = {
        {"wheel notches pass at once", {120, -120, 240}, {120, -120, 240}},
        {"small steps add up", {20, 20, 20, 20, 20, 20, 20}, {0, 0, 0, 0, 0, 120, 0}},
        {"the rest is kept", {100, 100, 100}, {0, 120, 120}},
        {"downwards too", {-50, -50, -50}, {0, 0, -120}},
        {"turning back drops the rest", {100, -30, -100}, {0, 0, -120}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWheelNotchCounter counter;
        std::vector<int> out;
        for (int d : c.Deltas)
            out.push_back(counter.Add(d));
        EXPECT_EQ(out, c.Out);
    }
}

TEST(WheelRouting, WheelEventsOverAPictureViewGoThroughTheNotchCounter) {
    TSuperScrollView view;
    view.resize(200, 200);
    view.show();
    SetVerticalMax(view, 1000);
    // Each call sends the view a vertical wheel event of ADelta at (50, 50), with no buttons or
    // modifiers.
    auto wheel = [&](int ADelta) {
        const QPointF local(50, 50);
        QWheelEvent event(local, view.mapToGlobal(local), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // A real wheel event goes up from the picture, which leaves it.
        QApplication::sendEvent(&view, &event);
    };
    // Five -24 steps sum to -120, one notch of 45 pixels down; the sixth is held by the counter
    // and moves nothing.
    for (int i = 0; i < 5; ++i)
        wheel(-24);
    EXPECT_EQ(view.VSuperScrollBar()->Position(), 45) << "five touchpad steps make one notch";
    wheel(-24);
    EXPECT_EQ(view.VSuperScrollBar()->Position(), 45);
}

// A picture scrolled by ten wheel notches, then a change that moves the
// thumb without a scroll: the picture emptied and loaded again (as a
// question view shows a question again), the view made taller or shorter.
// What shows is where the thumb says each time, and a picture loaded again
// shows from its top as it did at first.
TEST(SuperScrollView, ThePictureFollowsAThumbMovedWithoutAScroll) {
    // Each row gets a colour computed from y, so the top row of what the view shows identifies
    // which picture row is at the top.
    QImage picture(60, 1000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((y * 7) % 256, (y * 13 + 64) % 256, (y / 2) % 256));
    struct TCase {
        const char* Name;
        std::function<void(TSuperScrollView&)> Change;
        bool AtTop;
    };
    const TCase cases[] = {
        {"emptied and loaded again",
         [&](TSuperScrollView& AView) {
             AView.ScrollView()->ClearBitmap();
             AView.UpdateScrollInfo();
             AView.ScrollView()->SetBitmap(picture);
             AView.UpdateScrollInfo();
         },
         true},
        {"made taller", [](TSuperScrollView& AView) { AView.resize(200, 320); }, false},
        {"made shorter", [](TSuperScrollView& AView) { AView.resize(200, 140); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSuperScrollView view;
        view.resize(200, 200);
        view.show();
        // The window is exposed before the first grab, so it and the later grabs are compared as
        // rendered on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.ScrollView()->SetBitmap(picture);
        view.UpdateScrollInfo();
        const QImage first = view.grab().toImage();
        // Ten notches down at 45 pixels each give position 450.
        zel::test::TurnWheel(view.ScrollView(), view.ScrollView()->rect().center(), -10);
        ASSERT_EQ(view.VSuperScrollBar()->Position(), 450);
        ASSERT_FALSE(view.grab().toImage() == first) << "the wheel did not scroll";

        c.Change(view);
        // Events queued by the change are handled before the bar and the view are read.
        QApplication::processEvents();
        const int position = view.VSuperScrollBar()->Position();
        EXPECT_EQ(view.ScrollView()->OffsetVert(), float(-position));
        // The top row of what shows is the picture's row at the position.
        EXPECT_EQ(PixelAt(*view.ScrollView(), QPoint(view.ScrollView()->width() / 2, 0)).name().toStdString(),
                  picture.pixelColor(30, position).name().toStdString())
            << "at " << position;
        if (c.AtTop) {
            EXPECT_EQ(position, 0);
            EXPECT_EQ(view.VSuperScrollBar()->ScrollerRect().top(), 2);
            EXPECT_TRUE(view.grab().toImage() == first) << "not drawn as at first";
        }
    }
}
