#include "support/ZelTest.h"

#include "LayerTestHost.h"
#include "services/base/LayerImageView.h"
#include "services/RubberbandLayer.h"

#include <QPainter>

#include <vector>

using namespace zel;
using zel::test::TFakeLayerHost;

namespace rubberband_layer_test {

// A rubber band over a 400 x 300 picture on a fake control at 1:1.
struct TBandFixture : ::testing::Test {
    TFakeLayerHost Host;
    TLayerCollection Layers{&Host};
    TRubberbandLayer* Band = nullptr;

    void SetUp() override {
        Host.BitmapSize = QSize(400, 300);
        Host.BitmapRect = QRect(0, 0, 400, 300);
        Band = Layers.Add<TRubberbandLayer>();
    }
    // Press, move and release with the left button through the collection.
    void Drag(QPoint AFrom, QPoint ATo, Qt::KeyboardModifiers AShift = {}) {
        Layers.MouseDown(Qt::LeftButton, AShift, AFrom.x(), AFrom.y());
        Layers.MouseMove(AShift, ATo.x(), ATo.y());
        Layers.MouseUp(Qt::LeftButton, AShift, ATo.x(), ATo.y());
    }
};

}  // namespace rubberband_layer_test
using namespace rubberband_layer_test;

TEST_F(TBandFixture, DragStateNamesThePartUnderThePoint) {
    Band->SetLocation({100, 100, 200, 160});  // edges at 100 and 199, 100 and 159; centre 149, 129
    struct Case {
        int X, Y;
        TRBHandles Handles;
        TDragState State;
    };
    const TRBHandles all = rhCenter | rhSides | rhCorners | rhFrame;
    const Case cases[] = {
        {199, 159, all, dsSizeBR},
        {203, 163, all, dsSizeBR},  // handle size 3: within 4 pixels
        {204, 159, all, dsNone},
        {100, 159, all, dsSizeBL},
        {199, 100, all, dsSizeTR},
        {96, 96, all, dsSizeTL},
        {199, 129, all, dsSizeR},
        {149, 159, all, dsSizeB},
        {100, 129, all, dsSizeL},
        {149, 100, all, dsSizeT},
        {150, 140, all, dsMove},
        {120, 110, all, dsMove},
        {300, 300, all, dsNone},
        {150, 140, rhSides | rhCorners, dsNone},            // no centre: no moving
        {199, 159, all | rhNotBRCorner, dsNone},            // that corner left out, nothing else near
        {199, 129, rhCenter | rhCorners, dsNone},           // no sides
        {199, 129, all | rhNotRightSide, dsNone},
        {96, 96, rhCenter | rhSides, dsNone},               // a corner without corner handles
    };
    for (const Case& c : cases) {
        Band->SetHandles(c.Handles);
        EXPECT_EQ(Band->GetDragState(c.X, c.Y), c.State) << c.X << "," << c.Y << " handles " << c.Handles;
        EXPECT_EQ(Band->HitTest(c.X, c.Y), c.State != dsNone);
    }
    // On a tiny rectangle every part is near: corners win, bottom-right first.
    Band->SetHandles(all);
    Band->SetLocation({0, 0, 6, 6});
    EXPECT_EQ(Band->GetDragState(3, 3), dsSizeBR);
}

TEST_F(TBandFixture, MovingPastAnEdgeKeepsTheSize) {
    struct Case {
        TFloatRect Start;
        QPoint Grab, Drop;
        TFloatRect Result;
    };
    const Case cases[] = {
        {{50, 50, 150, 100}, {60, 60}, {-5, 60}, {0, 50, 100, 100}},         // left edge would be -15
        {{50, 50, 150, 100}, {60, 60}, {370, 60}, {300, 50, 400, 100}},      // past the right edge
        {{50, 50, 150, 100}, {60, 60}, {60, -40}, {50, 0, 150, 50}},         // above the top
        {{50, 50, 150, 100}, {60, 60}, {60, 280}, {50, 250, 150, 300}},      // below the bottom
        {{50, 50, 150, 100}, {60, 60}, {80, 75}, {70, 65, 170, 115}},        // inside: moved as is
    };
    for (const Case& c : cases) {
        Band->SetLocation(c.Start);
        Drag(c.Grab, c.Drop);
        EXPECT_EQ(Band->Location(), c.Result) << c.Drop.x() << "," << c.Drop.y();
    }
}

TEST_F(TBandFixture, SizingClampsEachEdgeAndKeepsTheLimits) {
    struct Case {
        float MinW, MaxW;
        TFloatRect Start;
        QPoint Grab, Drop;
        TFloatRect Result;
    };
    const Case cases[] = {
        // Right handle past the right border: the right edge stops at 400, the left stays.
        {10, 0, {250, 50, 350, 100}, {349, 74}, {450, 74}, {250, 50, 400, 100}},
        // Left handle past the left border.
        {10, 0, {50, 50, 150, 100}, {50, 74}, {-30, 74}, {0, 50, 150, 100}},
        // No narrower than the minimum, from either side.
        {10, 0, {50, 50, 150, 100}, {149, 74}, {20, 74}, {50, 50, 60, 100}},
        {10, 0, {50, 50, 150, 100}, {50, 74}, {300, 74}, {140, 50, 150, 100}},
        // A maximum at or above the minimum caps the width; below it means none.
        {10, 50, {50, 50, 150, 100}, {149, 74}, {300, 74}, {50, 50, 100, 100}},
        {10, 5, {50, 50, 150, 100}, {149, 74}, {300, 74}, {50, 50, 300, 100}},
        // Bottom-right corner to the far corner: as large as the picture.
        {10, 0, {0, 0, 100, 100}, {99, 99}, {500, 500}, {0, 0, 400, 300}},
        // Top handle pushed below the bottom: the minimum height holds.
        {10, 0, {50, 50, 150, 100}, {99, 50}, {99, 200}, {50, 90, 150, 100}},
    };
    for (const Case& c : cases) {
        Band->MinWidth = c.MinW;
        Band->MaxWidth = c.MaxW;
        Band->SetLocation(c.Start);
        Drag(c.Grab, c.Drop);
        EXPECT_EQ(Band->Location(), c.Result) << c.Drop.x() << "," << c.Drop.y() << " min " << c.MinW << " max "
                                              << c.MaxW;
    }
}

TEST_F(TBandFixture, ProportionalDragKeepsTheRatioOfThePress) {
    Band->SetOptions(roProportional);
    Band->SetLocation({100, 100, 200, 150});  // 2 : 1
    Drag({199, 149}, {199, 200});            // bottom-right handle down to 200
    EXPECT_EQ(Band->Location(), (TFloatRect{100, 100, 300, 200}));

    Band->SetLocation({100, 100, 200, 150});
    Drag({199, 124}, {150, 124});  // right handle: the height follows the width
    EXPECT_EQ(Band->Location(), (TFloatRect{100, 100, 150, 125}));

    // A rectangle of no height at the press has no ratio: the drag sizes it
    // as without the option instead of dividing by zero.
    Band->SetLocation({100, 100, 200, 100});
    Drag({199, 99}, {199, 150});
    EXPECT_EQ(Band->Location(), (TFloatRect{100, 100, 199, 150}));
}

TEST_F(TBandFixture, EventsOfADragStep) {
    Band->SetLocation({50, 50, 150, 100});
    std::vector<std::string> events;
    Band->OnConstrain = [&](TRubberbandLayer*, const TFloatRect&, TFloatRect&, TDragState, Qt::KeyboardModifiers) {
        events.push_back("constrain");
    };
    Band->OnResizing = [&](TRubberbandLayer*, const TFloatRect& AOld, TFloatRect& ANew, TDragState AState,
                           Qt::KeyboardModifiers) {
        events.push_back("resizing");
        EXPECT_EQ(AOld, (TFloatRect{50, 50, 150, 100}));
        EXPECT_EQ(AState, dsMove);
        ANew.Top = 0;  // the handler has the last word
    };
    Band->OnMoving = [&](TCustomLayer*) { events.push_back("moving"); };
    Band->OnUserChange = [&](TRubberbandLayer*) { events.push_back("user change"); };

    Layers.MouseDown(Qt::LeftButton, {}, 60, 60);
    EXPECT_TRUE(Band->IsDragging());
    EXPECT_EQ(Band->MouseShift(), (TFloatPoint{10, 10}));
    EXPECT_EQ(Host.Cursor, Qt::SizeAllCursor);
    Layers.MouseMove({}, 70, 60);
    EXPECT_EQ(events, (std::vector<std::string>{"resizing", "moving", "user change"}));
    EXPECT_EQ(Band->Location(), (TFloatRect{60, 0, 160, 100}));

    // A step that lands on the same rectangle is no user change.
    events.clear();
    Band->OnResizing = [&](TRubberbandLayer*, const TFloatRect&, TFloatRect& ANew, TDragState, Qt::KeyboardModifiers) {
        events.push_back("resizing");
        ANew = {60, 0, 160, 100};
    };
    Band->SetOptions(roConstrained);
    Layers.MouseMove({}, 90, 90);
    EXPECT_EQ(events, (std::vector<std::string>{"constrain", "resizing", "moving"}));

    Layers.MouseUp(Qt::LeftButton, {}, 90, 90);
    EXPECT_FALSE(Band->IsDragging());
    EXPECT_EQ(Band->Cursor(), Qt::ArrowCursor);
    EXPECT_EQ(Host.Cursor, Qt::ArrowCursor);

    // Hovering shows the cursor of the part under the mouse.
    struct Hover {
        QPoint At;
        Qt::CursorShape Cursor;
    };
    Band->SetLocation({50, 50, 150, 100});
    for (const Hover& h : {Hover{{149, 74}, Qt::SizeHorCursor}, Hover{{99, 50}, Qt::SizeVerCursor},
                           Hover{{50, 50}, Qt::SizeFDiagCursor}, Hover{{149, 50}, Qt::SizeBDiagCursor}}) {
        Layers.MouseMove({}, h.At.x(), h.At.y());
        EXPECT_EQ(Host.Cursor, h.Cursor) << h.At.x() << "," << h.At.y();
    }
}

TEST_F(TBandFixture, ScaledDragWorksInPictureCoordinates) {
    Layers.OnGetViewportScale = [](TLayerCollection*, float& AX, float& AY) { AX = AY = 2; };
    Layers.OnGetViewportShift = [](TLayerCollection*, float& AX, float& AY) {
        AX = 10;
        AY = 20;
    };
    Band->SetScaled(true);
    Band->SetLocation({50, 50, 150, 100});  // on the control (110, 120)-(310, 220)
    Drag({120, 130}, {160, 110});           // 40 and -20 control pixels: 20 and -10 picture pixels
    EXPECT_EQ(Band->Location(), (TFloatRect{70, 40, 170, 90}));
}

TEST_F(TBandFixture, ChildFollowsAndIsLetGoWhenFreed) {
    auto* child = Layers.Add<TPositionedLayer>();
    child->SetLocation({10, 20, 60, 70});
    child->SetScaled(true);
    Band->BringToFront();
    Band->SetChildLayer(child);
    EXPECT_EQ(Band->Location(), (TFloatRect{10, 20, 60, 70}));
    EXPECT_TRUE(Band->Scaled());
    Band->SetScaled(false);
    Drag({20, 30}, {40, 30});
    EXPECT_EQ(child->Location(), (TFloatRect{30, 20, 80, 70}));

    // The editors may free the child first; the band must not touch it later.
    delete child;
    EXPECT_EQ(Band->ChildLayer(), nullptr);
    Band->SetLocation({0, 0, 10, 10});
}

TEST_F(TBandFixture, PropertySettersNormaliseAndAskForARepaint) {
    int gdi = 0;
    Layers.OnGDIUpdate = [&](TLayerCollection*) { ++gdi; };
    for (int size : {0, -5}) {
        Band->SetHandleSize(size);
        EXPECT_EQ(Band->HandleSize(), 1) << size;
    }
    EXPECT_EQ(gdi, 1) << "only the first call changed the value";
    Band->SetHandleFill(0xFF00FF00u);
    Band->SetHandleFill(0xFF00FF00u);
    EXPECT_EQ(gdi, 2);

    Band->SetLayerOptions(Band->LayerOptions() | loNoUpdate);
    EXPECT_EQ(Band->LayerOptions() & loNoUpdate, 0u) << "a rubber band always repaints";
}

TEST_F(TBandFixture, ClipAndGuardLocation) {
    struct Case {
        TDragState State;
        TFloatRect In, Clipped, Guarded;
    };
    const Case cases[] = {
        {dsMove, {-15, 10, 85, 60}, {0, 10, 100, 60}, {0, 10, 100, 60}},
        {dsSizeR, {-15, 10, 85, 60}, {0, 10, 85, 60}, {0, 10, 100, 60}},
        {dsMove, {350, 280, 450, 330}, {300, 250, 400, 300}, {300, 250, 400, 300}},
        {dsSizeBR, {350, 280, 450, 330}, {350, 280, 400, 300}, {300, 250, 400, 300}},
        // Larger than the picture: a move shifts it, the guard also cuts it.
        {dsMove, {-10, -10, 500, 100}, {-110, 0, 400, 110}, {0, 0, 400, 110}},
        {dsSizeL, {10.5f, 10, 20.5f, 20}, {10.5f, 10, 20.5f, 20}, {10.5f, 10, 20.5f, 20}},
    };
    for (const Case& c : cases) {
        // Set the drag state as a press would.
        Band->SetLocation({100, 100, 200, 160});
        const QPoint press = c.State == dsMove ? QPoint(150, 130) : c.State == dsSizeR ? QPoint(199, 129)
                             : c.State == dsSizeBR                   ? QPoint(199, 159)
                                                                     : QPoint(100, 129);
        Layers.MouseDown(Qt::LeftButton, {}, press.x(), press.y());
        ASSERT_EQ(Band->DragState(), c.State);
        EXPECT_EQ(TRubberbandLayer::ClipLocation(Band, c.In), c.Clipped) << c.In.Left << "," << c.In.Top;
        EXPECT_EQ(TRubberbandLayer::GuardLocation(Band, c.In), c.Guarded) << c.In.Left << "," << c.In.Top;
        Layers.MouseUp(Qt::LeftButton, {}, press.x(), press.y());
    }

    // Other layers pass ClipLocation unchanged but are guarded.
    auto* plain = Layers.Add<TPositionedLayer>();
    EXPECT_EQ(TRubberbandLayer::ClipLocation(plain, {-15, 10, 85, 60}), (TFloatRect{-15, 10, 85, 60}));
    EXPECT_EQ(TRubberbandLayer::GuardLocation(plain, {-15, 10, 85, 60}), (TFloatRect{0, 10, 100, 60}));

    // Without a picture both leave the rectangle as it is.
    Host.BitmapSize = QSize();
    EXPECT_EQ(TRubberbandLayer::ClipLocation(Band, {-15, 10, 85, 60}), (TFloatRect{-15, 10, 85, 60}));
    EXPECT_EQ(TRubberbandLayer::GuardLocation(Band, {-15, 10, 85, 60}), (TFloatRect{-15, 10, 85, 60}));
    TLayerCollection screenless;
    auto* loose = screenless.Add<TRubberbandLayer>();
    EXPECT_EQ(TRubberbandLayer::ClipLocation(loose, {-15, 10, 85, 60}), (TFloatRect{-15, 10, 85, 60}));
}

TEST(RubberbandLayerPaint, FrameOnlyWhenEnlargedHandlesAlways) {
    TLayerImageView view;
    view.resize(300, 300);
    view.SetBitmapAlign(baTopLeft);
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 0, 255));
    view.SetBitmap(picture);
    auto* band = view.Layers().Add<TRubberbandLayer>();
    band->SetScaled(true);
    band->SetLocation({20, 20, 60, 60});

    // 1:1: handles (white, black outline) at the corners and side centres,
    // nothing on the edge between them.
    QImage shot = view.Render();
    const QColor blue(0, 0, 255);
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(Qt::white)) << "inside the top-left handle";
    EXPECT_EQ(shot.pixelColor(17, 17), QColor(Qt::black)) << "its outline";
    EXPECT_EQ(shot.pixelColor(16, 16), blue);
    EXPECT_EQ(shot.pixelColor(40, 20), QColor(Qt::white)) << "top side handle";
    EXPECT_EQ(shot.pixelColor(60, 60), QColor(Qt::white)) << "bottom-right handle";
    EXPECT_EQ(shot.pixelColor(30, 20), blue) << "no frame at 1:1";

    // 2:1: the stippled frame runs along (40, 40)-(119, 119): white, white,
    // black, black from the top-left corner.
    view.SetScale(2);
    shot = view.Render();
    EXPECT_EQ(shot.pixelColor(50, 40), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(51, 40), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(52, 40), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(53, 40), QColor(Qt::white));
    EXPECT_NE(shot.pixelColor(119, 60), blue) << "right edge of the frame";
    EXPECT_EQ(shot.pixelColor(60, 60), blue) << "inside stays the picture";

    // Left-out handles and no frame bit.
    band->SetHandles(rhCenter | rhCorners | rhNotTLCorner);
    shot = view.Render();
    EXPECT_EQ(shot.pixelColor(40, 40), blue);
    EXPECT_EQ(shot.pixelColor(80, 40), blue) << "no side handles";
    EXPECT_EQ(shot.pixelColor(120, 120), QColor(Qt::white));
}

TEST(RubberbandLayerPaint, StippleWalksClockwiseAndMixesFractions) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    {
        QPainter painter(&image);
        DrawStippledFrame(painter, QRect(0, 0, 6, 4), {0xFFFF0000u, 0xFF00FF00u}, 1.0f, 0);
    }
    // Top row left to right, right column down, bottom row right to left,
    // left column up: 16 pixels alternating red, green.
    const QPoint walk[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2},
                           {5, 3}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image.pixelColor(walk[i]), i % 2 ? QColor(Qt::green) : QColor(Qt::red)) << i;
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::blue)) << "inside untouched";

    QImage half(4, 3, QImage::Format_RGB32);
    {
        QPainter painter(&half);
        DrawStippledFrame(painter, QRect(0, 0, 4, 3), {0xFF000000u, 0xFFFFFFFFu}, 0.5f, 0);
    }
    EXPECT_EQ(half.pixelColor(1, 0).red(), 128) << "half way between black and white";
}
