/*
 * Exercises the layer model and the image control that hosts it. TLayerCollection holds the layers
 * in paint order: it answers hit tests, moves layers, routes mouse capture and maps points through
 * the viewport, and it reports its changes through the handlers that TSignalLog records. A layer
 * change goes to its collection only when the collection and the layer are both outside an update
 * bracket and the layer is visible or forced. TFakeLayerHost stands in for the control in the
 * model tests, and the TLayerImageView tests check the same rules through real painting and real
 * mouse events.
 */
#include "support/ZelTest.h"

#include "LayerTestHost.h"
#include "services/base/ImageLayers.h"
#include "services/base/LayerImageView.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

using namespace zel;
using zel::test::TFakeLayerHost;

namespace {

// Adds a positioned layer on top of the collection and places it at ARect in one step.
TPositionedLayer* AddAt(TLayerCollection& ACollection, TFloatRect ARect) {
    auto* layer = ACollection.Add<TPositionedLayer>();
    layer->SetLocation(ARect);
    return layer;
}

// Records what the collection announces, one line per signal.
struct TSignalLog {
    std::vector<std::string> Lines;
    TLayerCollection& Collection;
    // Each handler captures this, so the destructor unhooks them all. A log that ends while its
    // collection lives on then leaves no handler pointing at a dead log.
    ~TSignalLog() {
        Collection.OnChanging = nullptr;
        Collection.OnChange = nullptr;
        Collection.OnListNotify = nullptr;
        Collection.OnLayerUpdated = nullptr;
        Collection.OnAreaUpdated = nullptr;
    }
    explicit TSignalLog(TLayerCollection& ACollection) : Collection(ACollection) {
        ACollection.OnChanging = [this](TLayerCollection*) { Lines.push_back("changing"); };
        ACollection.OnChange = [this](TLayerCollection*) { Lines.push_back("change"); };
        ACollection.OnListNotify = [this](TLayerCollection*, TLayerListNotification AAction, TCustomLayer*,
                                          int AIndex) {
            // Indexed by the notification's enum value, so this order must match
            // TLayerListNotification.
            static const char* names[] = {"added", "inserted", "deleted", "cleared"};
            Lines.push_back(std::string(names[AAction]) + " " + std::to_string(AIndex));
        };
        ACollection.OnLayerUpdated = [this](TLayerCollection*, TCustomLayer*) { Lines.push_back("layer"); };
        ACollection.OnAreaUpdated = [this](TLayerCollection*, const QRect& AArea, std::uint32_t AInfo) {
            // QRect's right() and bottom() are inclusive, so adding 1 prints exclusive edges, the
            // same convention as TFloatRect. Any info value other than the expected one is tagged
            // " bad info" so the comparison fails.
            Lines.push_back("area " + std::to_string(AArea.left()) + "," + std::to_string(AArea.top()) + "," +
                            std::to_string(AArea.right() + 1) + "," + std::to_string(AArea.bottom() + 1) +
                            (AInfo == 0x80000000u ? "" : " bad info"));
        };
    }
    // Counts exact matches of a whole line, for tests that check how many times a signal fired and
    // not the full sequence.
    size_t Count(const std::string& ALine) const { return size_t(std::count(Lines.begin(), Lines.end(), ALine)); }
};

// A layer that remembers the layers it heard of being destroyed.
class TListeningLayer : public TCustomLayer {
public:
    using TCustomLayer::TCustomLayer;
    std::vector<int> Heard;  // tags of the layers heard of

protected:
    // Records the Tag of each layer it is told about, in the order it hears of them.
    void Notification(TCustomLayer* ALayer) override { Heard.push_back(ALayer->Tag); }
};

}  // namespace

TEST(ImageLayers, LocationIsStoredAsWholeNumbersTruncatedTowardZero) {
    struct Case {
        TFloatRect In;
        TFloatRect Stored;
    };
    // The fractions are cut toward zero, not floored. For example -0.5 becomes 0 and -3.9 becomes
    // -3, while 10.9 becomes 10.
    const Case cases[] = {
        {{10.9f, 20.2f, 110.99f, 60.5f}, {10, 20, 110, 60}},
        {{-0.5f, 2.7f, -3.9f, 0.0f}, {0, 2, -3, 0}},
        {{1e6f + 0.5f, -7.0f, 5.999f, 64.0f}, {1000000, -7, 5, 64}},
    };
    TLayerCollection collection;
    auto* layer = collection.Add<TPositionedLayer>();
    // Checks the default rectangle before any SetLocation, which the loop then overwrites.
    EXPECT_EQ(layer->Location(), (TFloatRect{0, 0, 64, 64})) << "a new layer covers 64 x 64";
    for (const Case& c : cases) {
        layer->SetLocation(c.In);
        EXPECT_EQ(layer->Location(), c.Stored) << c.In.Left << " " << c.In.Top;
    }
}

TEST(ImageLayers, FindLayerAtPosTakesTheTopMostLayerThatSharesTheMask) {
    TLayerCollection collection;
    TPositionedLayer* lower = AddAt(collection, {0, 0, 100, 100});
    TPositionedLayer* upper = AddAt(collection, {50, 50, 150, 150});

    EXPECT_EQ(collection.FindLayerAtPos(75, 75, loMouseEvents), upper);
    EXPECT_EQ(collection.FindLayerAtPos(10, 10, loMouseEvents), lower);
    // The point (100, 100) lies on lower's exclusive right and bottom edges, so only upper, which
    // spans 50 to 150, contains it.
    EXPECT_EQ(collection.FindLayerAtPos(100, 100, loMouseEvents), upper) << "right and bottom edges are outside";
    EXPECT_EQ(collection.FindLayerAtPos(99, 49, loMouseEvents), lower);
    EXPECT_EQ(collection.FindLayerAtPos(160, 10, loMouseEvents), nullptr);

    // SendToBack puts upper at index 0, under lower, so the top-most search at (75, 75) finds
    // lower.
    upper->SendToBack();
    EXPECT_EQ(upper->Index(), 0);
    EXPECT_EQ(collection.FindLayerAtPos(75, 75, loMouseEvents), lower);
    upper->BringToFront();
    EXPECT_EQ(collection.FindLayerAtPos(75, 75, loMouseEvents), upper);

    // A hidden layer is passed over by a search for visible layers; a layer
    // without mouse events by the mouse's search.
    upper->SetVisible(false);
    EXPECT_EQ(collection.FindLayerAtPos(75, 75, loVisible), lower);
    // The mouse search still finds the hidden layer, because only the visibility bit is missing
    // from its options. The loVisible search skips it.
    EXPECT_EQ(collection.FindLayerAtPos(75, 75, loMouseEvents), upper);
    upper->SetVisible(true);
    upper->SetMouseEvents(false);
    EXPECT_EQ(collection.FindLayerAtPos(75, 75, loMouseEvents), lower);
    EXPECT_EQ(collection.FindLayerAtPos(75, 75, loVisible), upper);

    // The hit-test event has the last word.
    upper->SetMouseEvents(true);
    // The handler clears APassed, which vetoes a hit that the rectangle and options allowed. The
    // search then goes on down to lower.
    upper->OnHitTest = [](TCustomLayer*, int, int, bool& APassed) { APassed = false; };
    EXPECT_EQ(collection.FindLayerAtPos(75, 75, loMouseEvents), lower);
}

TEST(ImageLayers, IndexMovesAreClampedAndReported) {
    TLayerCollection collection;
    std::vector<TCustomLayer*> layers;
    for (int i = 0; i < 4; ++i)
        layers.push_back(collection.Add<TPositionedLayer>());
    // With four layers, indexes run from 0 to 3, so 99 is clamped to 3 and -5 to 0.
    layers[0]->SetIndex(99);
    EXPECT_EQ(layers[0]->Index(), 3);
    layers[0]->SetIndex(-5);
    EXPECT_EQ(layers[0]->Index(), 0);

    TSignalLog log(collection);
    auto* inserted = collection.Insert<TPositionedLayer>(1);
    EXPECT_EQ(inserted->Index(), 1);
    // The insert is bracketed by one changing/change pair, and the list notifications appear
    // between them exactly as recorded here.
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"changing", "added 4", "added 4", "inserted 1", "change"}));

    log.Lines.clear();
    collection.Delete(1);
    EXPECT_EQ(collection.Count(), 4);
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"changing", "deleted 1", "change"}));
    // Only indexes 0 to 3 exist after the delete, so index 4 throws instead of being clamped.
    EXPECT_THROW(collection.Delete(4), std::out_of_range);

    // A hidden layer moves without a bracket: nothing to repaint.
    log.Lines.clear();
    // Hiding the layer emits signals of its own, so the log is cleared again before the move is
    // checked.
    layers[1]->SetVisible(false);
    log.Lines.clear();
    layers[1]->BringToFront();
    EXPECT_EQ(layers[1]->Index(), 3);
    EXPECT_TRUE(log.Lines.empty());
    // A visible layer's move is bracketed but produces no list notification.
    layers[2]->SendToBack();
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"changing", "change"}));

    // A layer of no collection has no index and ignores moves.
    TCustomLayer loose(nullptr);
    loose.SetIndex(2);
    EXPECT_EQ(loose.Index(), -1);
}

TEST(ImageLayers, UpdateBracketsNestAndRejectAnUnpairedEnd) {
    TLayerCollection collection;
    TSignalLog log(collection);
    collection.BeginUpdate();
    collection.BeginUpdate();
    // GDIUpdate emits nothing while the update count is above zero.
    collection.GDIUpdate();  // suppressed inside a bracket
    collection.EndUpdate();
    // Only the outermost BeginUpdate emits "changing". The inner EndUpdate leaves the count at 1,
    // so "change" waits for the outer one.
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"changing"}));
    collection.EndUpdate();
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"changing", "change"}));
    try {
        collection.EndUpdate();
        FAIL() << "an unpaired end must raise";
    } catch (const std::logic_error& e) {
        // Checks the exact message text.
        EXPECT_STREQ(e.what(), "Unpaired EndUpdate");
    }
    // The failed EndUpdate leaves the count at 0 instead of making it negative.
    EXPECT_EQ(collection.UpdateCount(), 0);

    TCustomLayer layer(nullptr);
    // A layer keeps its own update count, and it rejects an unpaired end the same way.
    EXPECT_THROW(layer.EndUpdate(), std::logic_error);
}

TEST(ImageLayers, LayerChangesSignalTheCollectionUnlessSuppressed) {
    TLayerCollection collection;
    auto* layer = collection.Add<TPositionedLayer>();
    TSignalLog log(collection);
    int ownChanges = 0;
    layer->OnChange = [&](TCustomLayer*) { ++ownChanges; };

    layer->SetLocation({1, 2, 3, 4});
    // One SetLocation yields the collection's bracket, a layer update and two "change" lines,
    // while the layer's own OnChange fires once.
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"changing", "layer", "change", "change"}));
    EXPECT_EQ(ownChanges, 1);

    // The layer's own bracket and the no-update bit silence it.
    log.Lines.clear();
    // Inside the layer's bracket, SetLocation does not reach the collection, and the closing
    // EndUpdate adds no own change either, as ownChanges stays 1.
    layer->BeginUpdate();
    layer->SetLocation({5, 6, 7, 8});
    layer->EndUpdate();
    // loNoUpdate silences later changes without stopping the value from being stored.
    layer->SetLayerOptions(layer->LayerOptions() | loNoUpdate);
    log.Lines.clear();
    layer->SetLocation({9, 9, 10, 10});
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_EQ(ownChanges, 1);
    EXPECT_EQ(layer->Location(), (TFloatRect{9, 9, 10, 10})) << "the value is stored all the same";

    // Hiding repaints the covered area once (forced update); a hidden layer
    // then changes silently; a hidden GDI overlay asks for a GDI update.
    layer->SetLayerOptions(layer->LayerOptions() & ~loNoUpdate);
    log.Lines.clear();
    layer->SetVisible(false);
    EXPECT_EQ(log.Count("layer"), 1u);
    EXPECT_EQ(layer->LayerOptions() & loForceUpdate, 0u);
    log.Lines.clear();
    layer->SetLocation({0, 0, 1, 1});
    EXPECT_TRUE(log.Lines.empty());
    int gdi = 0;
    collection.OnGDIUpdate = [&](TLayerCollection*) { ++gdi; };
    // Adding loGDIOverlay to a hidden layer does not repaint it. It calls the collection's
    // OnGDIUpdate exactly once instead.
    layer->SetLayerOptions(layer->LayerOptions() | loGDIOverlay);
    EXPECT_EQ(gdi, 1);

    // A layer of no collection ignores change signals.
    TPositionedLayer loose(nullptr);
    // Without a collection there is nowhere to signal, but the location is still truncated and
    // stored.
    loose.SetLocation({1.5f, 1, 2, 2});
    EXPECT_EQ(loose.Location(), (TFloatRect{1, 1, 2, 2}));
}

TEST(ImageLayers, MouseCaptureAndRouting) {
    TFakeLayerHost host;
    TLayerCollection collection(&host);
    TPositionedLayer* a = AddAt(collection, {0, 0, 50, 50});
    TPositionedLayer* b = AddAt(collection, {100, 0, 150, 50});
    TPositionedLayer* noCapture = AddAt(collection, {200, 0, 250, 50});
    // loNoCapture lets a press find this layer without making it the mouse listener.
    noCapture->SetLayerOptions(noCapture->LayerOptions() | loNoCapture);
    std::vector<std::string> events;
    // The init-capture name = name copies the string pointer into each lambda, because a
    // structured binding cannot be captured directly before C++20.
    for (auto [layer, name] : {std::pair{a, "a"}, std::pair{b, "b"}, std::pair{noCapture, "n"}}) {
        layer->OnMouseDown = [&events, name = name](TCustomLayer*, Qt::MouseButton, Qt::KeyboardModifiers, int AX, int) {
            events.push_back(std::string(name) + " down " + std::to_string(AX));
        };
        layer->OnMouseUp = [&events, name = name](TCustomLayer*, Qt::MouseButton, Qt::KeyboardModifiers, int AX, int) {
            events.push_back(std::string(name) + " up " + std::to_string(AX));
        };
        layer->OnMouseMove = [&events, name = name](TCustomLayer*, Qt::KeyboardModifiers, int AX, int) {
            events.push_back(std::string(name) + " move " + std::to_string(AX));
        };
    }

    // A press on a no-capture layer reports it but gives it no events.
    EXPECT_EQ(collection.MouseDown(Qt::LeftButton, {}, 210, 10), noCapture);
    EXPECT_EQ(collection.MouseListener(), nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(collection.MouseUp(Qt::LeftButton, {}, 210, 10), noCapture);
    EXPECT_EQ(events, (std::vector<std::string>{"n up 210"}));
    events.clear();

    // A press captures; while a button is held everything goes to the
    // listener, wherever the mouse is.
    EXPECT_EQ(collection.MouseDown(Qt::LeftButton, {}, 10, 10), a);
    EXPECT_EQ(collection.MouseListener(), a);
    // LayerStates holds one bit per held button.
    EXPECT_EQ(a->LayerStates(), unsigned(lsMouseLeft));
    // The right press at x 120 is over b, but a holds the capture, so a gets it and gains a second
    // button bit.
    EXPECT_EQ(collection.MouseDown(Qt::RightButton, {}, 120, 10), a);
    EXPECT_EQ(a->LayerStates(), unsigned(lsMouseLeft | lsMouseRight));
    EXPECT_EQ(collection.MouseMove({}, 130, 10), a);
    EXPECT_EQ(collection.MouseUp(Qt::LeftButton, {}, 130, 10), a);
    // The capture ends only when the last held button is released.
    EXPECT_EQ(collection.MouseListener(), a) << "the right button is still held";
    EXPECT_EQ(collection.MouseUp(Qt::RightButton, {}, 130, 10), a);
    EXPECT_EQ(collection.MouseListener(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"a down 10", "a down 120", "a move 130", "a up 130", "a up 130"}));
    events.clear();

    // Without capture a move goes to the layer under the mouse and shows its
    // cursor; over nothing the control's cursor returns.
    b->SetCursor(Qt::PointingHandCursor);
    // With no capture, the move is sent to b, the layer under the point, and the host shows b's
    // cursor.
    EXPECT_EQ(collection.MouseMove({}, 120, 10), b);
    EXPECT_EQ(host.Cursor, Qt::PointingHandCursor);
    EXPECT_EQ(collection.MouseMove({}, 300, 10), nullptr);
    // Over no layer, the host gets back the cursor from ControlCursor.
    EXPECT_EQ(host.Cursor, host.OwnCursor);
    EXPECT_EQ(events, (std::vector<std::string>{"b move 120"}));

    // Changing the listener wipes the old one's buttons; switching the
    // collection's mouse events off drops the capture.
    collection.MouseDown(Qt::LeftButton, {}, 10, 10);
    // Moving the capture to b clears a's button bits and shows b's cursor at once.
    b->SetAsMouseListener();
    EXPECT_EQ(a->LayerStates(), 0u);
    EXPECT_EQ(host.Cursor, Qt::PointingHandCursor);
    // Turning the collection's mouse events off drops any capture.
    collection.SetMouseEvents(false);
    EXPECT_EQ(collection.MouseListener(), nullptr);

    // A listener that is freed leaves no capture behind.
    collection.SetMouseEvents(true);
    collection.MouseDown(Qt::LeftButton, {}, 10, 10);
    delete a;
    EXPECT_EQ(collection.MouseListener(), nullptr);
    EXPECT_EQ(collection.MouseDown(Qt::LeftButton, {}, 120, 10), b);
}

TEST(ImageLayers, AlphaHitTestsThePixelUnderThePoint) {
    TFakeLayerHost host;
    TLayerCollection collection(&host);
    // Scale 2 and shift (100, 50) affect only layers that are Scaled, so the first cases below use
    // the raw location.
    collection.OnGetViewportScale = [](TLayerCollection*, float& AX, float& AY) { AX = AY = 2; };
    collection.OnGetViewportShift = [](TLayerCollection*, float& AX, float& AY) {
        AX = 100;
        AY = 50;
    };
    // A 4 x 4 bitmap: left half opaque, right half fully transparent.
    QImage bitmap(4, 4, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            bitmap.setPixel(x, y, qRgba(255, 0, 0, 255));
    auto* layer = collection.Add<TBitmapLayer>();
    layer->SetBitmap(bitmap);
    // A 40 by 40 rectangle over a 4 by 4 bitmap gives 10 control pixels per bitmap pixel. So (14,
    // 34) reads bitmap pixel (1, 3), which is opaque, and (25, 5) reads (2, 0), which is
    // transparent.
    layer->SetLocation({0, 0, 40, 40});  // 40 x 40 unscaled: 10 pixels per bitmap pixel
    layer->SetAlphaHit(true);

    struct Case {
        int X, Y;
        bool Hit;
    };
    // (40, 5) is on the exclusive right edge, so it misses before any pixel is read.
    const Case unscaled[] = {{5, 5, true}, {14, 34, true}, {25, 5, false}, {39, 39, false}, {40, 5, false}};
    for (const Case& c : unscaled)
        EXPECT_EQ(layer->HitTest(c.X, c.Y), c.Hit) << c.X << "," << c.Y;

    // Scaled, the location maps to (100, 50)-(180, 130) on the control.
    layer->SetScaled(true);
    // Each edge is multiplied by 2 and then shifted: 0*2+100 = 100, 0*2+50 = 50, 40*2+100 = 180,
    // 40*2+50 = 130.
    EXPECT_EQ(layer->GetAdjustedLocation(), (TFloatRect{100, 50, 180, 130}));
    // (110, 60) maps back to local (5, 5), which is opaque. (170, 60) maps back to (35, 5), which
    // reads bitmap column 3, a transparent one.
    const Case scaled[] = {{110, 60, true}, {5, 5, false}, {170, 60, false}, {179, 129, false}};
    for (const Case& c : scaled)
        EXPECT_EQ(layer->HitTest(c.X, c.Y), c.Hit) << c.X << "," << c.Y;

    // Without AlphaHit the whole rectangle counts; a layer squeezed below
    // one pixel is never hit by its pixels.
    layer->SetAlphaHit(false);
    EXPECT_TRUE(layer->HitTest(170, 60));
    layer->SetAlphaHit(true);
    layer->SetScaled(false);
    // A height of 0 leaves no pixel to sample, so even a point on the top edge misses.
    layer->SetLocation({0, 0, 40, 0});
    EXPECT_FALSE(layer->HitTest(5, 0));
}

TEST(ImageLayers, ViewportMapsBothWays) {
    TLayerCollection collection;
    // With no handlers, the viewport scale is 1 and the shift is 0, so the mapping changes
    // nothing.
    EXPECT_EQ(collection.LocalToViewport(QPointF(3, 4), true), QPointF(3, 4)) << "no handlers: scale 1, shift 0";
    collection.OnGetViewportScale = [](TLayerCollection*, float& AX, float& AY) {
        AX = 2;
        AY = 0.5f;
    };
    collection.OnGetViewportShift = [](TLayerCollection*, float& AX, float& AY) {
        AX = -10;
        AY = 7;
    };
    EXPECT_EQ(collection.LocalToViewport(QPointF(3, 4), true), QPointF(-4, 9));
    // When the flag is false, the point is returned unmapped.
    EXPECT_EQ(collection.LocalToViewport(QPointF(3, 4), false), QPointF(3, 4));
    EXPECT_EQ(collection.ViewportToLocal(QPointF(-4, 9), true), QPointF(3, 4));
    auto* layer = collection.Add<TPositionedLayer>();
    layer->SetLocation({10, 10, 20, 30});
    EXPECT_EQ(layer->GetAdjustedLocation(), (TFloatRect{10, 10, 20, 30})) << "unscaled layers ignore the viewport";
    layer->SetScaled(true);
    EXPECT_EQ(layer->GetAdjustedLocation(), (TFloatRect{10, 12, 30, 22}));
}

TEST(ImageLayers, ClearingAndDestroyingFreeEveryLayer) {
    int destroyed = 0;
    {
        TLayerCollection collection;
        for (int i = 0; i < 3; ++i)
            collection.Add<TBitmapLayer>()->OnDestroy = [&](TCustomLayer*) { ++destroyed; };
        {
            TSignalLog log(collection);
            collection.Clear();
            // Clear deletes from the last index down to 0 and then sends one "cleared 0", all
            // inside a single bracket.
            EXPECT_EQ(log.Lines, (std::vector<std::string>{"changing", "deleted 2", "deleted 1", "deleted 0",
                                                           "cleared 0", "change"}));
        }
        EXPECT_EQ(destroyed, 3);
        EXPECT_EQ(collection.Count(), 0);
        collection.Add<TPositionedLayer>()->OnDestroy = [&](TCustomLayer*) { ++destroyed; };
        // The collection's destructor frees its remaining layer and must not signal a change, so
        // either handler firing fails the test. The handlers capture destroyed by reference, and
        // destroyed outlives the collection.
        collection.OnChange = [&](TLayerCollection*) { ADD_FAILURE() << "destroying signals no change"; };
        collection.OnChanging = collection.OnChange;
    }
    // The fourth destruction comes from the collection freeing the layer it still held.
    EXPECT_EQ(destroyed, 4);

    // A layer deleted by its caller leaves the collection.
    TLayerCollection collection;
    auto* first = collection.Add<TPositionedLayer>();
    auto* second = collection.Add<TPositionedLayer>();
    // Deleting a layer directly removes it from its collection and renumbers the layers that
    // follow it.
    delete first;
    EXPECT_EQ(collection.Count(), 1);
    EXPECT_EQ(collection.Items(0), second);
    EXPECT_EQ(second->Index(), 0);
}

TEST(ImageLayers, FreeNotificationTellsBothSides) {
    TLayerCollection collection;
    auto* watcher = collection.Add<TListeningLayer>();
    auto* watched = collection.Add<TListeningLayer>();
    watched->Tag = 2;
    watcher->Tag = 1;
    watcher->AddNotification(watched);
    // Registering the same layer twice still gives a single notification when it is freed.
    watcher->AddNotification(watched);  // a second registration changes nothing
    delete watched;
    EXPECT_EQ(watcher->Heard, (std::vector<int>{2}));

    auto* other = collection.Add<TListeningLayer>();
    watcher->AddNotification(other);
    // Registration works both ways: other, which watcher registered, is told when watcher itself
    // is freed.
    delete watcher;
    EXPECT_EQ(other->Heard, (std::vector<int>{1}));

    // Removed registrations are not told.
    auto* third = collection.Add<TListeningLayer>();
    other->AddNotification(third);
    // Removing the registration means third's deletion leaves other's record at the one entry it
    // already had.
    other->RemoveNotification(third);
    delete third;
    EXPECT_EQ(other->Heard.size(), 1u);
}

TEST(ImageLayers, CollectionAssignCopiesClassesAndState) {
    TLayerCollection source;
    auto* positioned = AddAt(source, {1, 2, 3, 4});
    positioned->SetScaled(true);
    positioned->Tag = 7;
    auto* bitmap = source.Add<TBitmapLayer>();
    bitmap->SetBitmap(QImage(2, 3, QImage::Format_ARGB32_Premultiplied));
    bitmap->SetAlphaHit(true);
    bitmap->SetCropped(true);

    TLayerCollection target;
    target.Add<TCustomLayer>();
    target.Assign(source);
    ASSERT_EQ(target.Count(), 2);
    auto* copy = dynamic_cast<TPositionedLayer*>(target.Items(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Location(), (TFloatRect{1, 2, 3, 4}));
    EXPECT_TRUE(copy->Scaled());
    EXPECT_EQ(copy->Tag, 7);
    auto* bitmapCopy = dynamic_cast<TBitmapLayer*>(target.Items(1));
    ASSERT_NE(bitmapCopy, nullptr);
    EXPECT_EQ(bitmapCopy->Bitmap().size(), QSize(2, 3));
    EXPECT_TRUE(bitmapCopy->AlphaHit());
    EXPECT_TRUE(bitmapCopy->Cropped());

    // Writing an item copies the given layer's state into the stored one.
    target.SetItems(1, *positioned);
    EXPECT_EQ(bitmapCopy->Location(), (TFloatRect{1, 2, 3, 4}));
}

TEST(ImageLayers, BitmapAreaChangesRepaintTheMappedScreenArea) {
    TLayerCollection collection;
    auto* layer = collection.Add<TBitmapLayer>();
    layer->SetLocation({10, 10, 110, 60});
    TSignalLog log(collection);
    // A 50 by 25 bitmap on a 100 by 50 rectangle gives 2 screen pixels per bitmap pixel. The
    // repaint area is the location plus 2 on every side, which gives 8,8,112,62.
    layer->SetBitmap(QImage(50, 25, QImage::Format_ARGB32_Premultiplied));  // 2 screen pixels per pixel
    EXPECT_EQ(log.Lines, (std::vector<std::string>{"area 8,8,112,62", "change", "change"}));
    log.Lines.clear();
    layer->BitmapAreaChanged(QRect(5, 5, 10, 3));
    EXPECT_EQ(log.Lines.front(), "area 18,18,42,28");
}

// ---------------------------------------------------------------------------
// The layers on the image control

TEST(LayerImageView, PaintsVisibleLayersInOrderAndCropsToThePicture) {
    // The control is 200 by 100, and the top-left aligned picture covers only 0,0 to 100,50 of it,
    // with white outside.
    TLayerImageView view;
    view.resize(200, 100);
    view.SetColor(Qt::white);
    view.SetBitmapAlign(baTopLeft);
    QImage picture(100, 50, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::gray);
    view.SetBitmap(picture);

    QImage red(1, 1, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    auto* under = view.Layers().Add<TBitmapLayer>();
    under->SetBitmap(red);
    // The red layer runs to 140,80, past the picture's 100,50 corner, which lets the test see the
    // effect of cropping.
    under->SetLocation({80, 20, 140, 80});  // runs past the picture
    auto* over = view.Layers().Add<TBitmapLayer>();
    over->SetBitmap(blue);
    over->SetLocation({10, 10, 30, 30});
    over->SetScaled(true);

    // Render paints into an image, which counts as a foreign target.
    QImage shot = view.Render();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::gray));
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(90, 30), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(120, 70), QColor(Qt::red)) << "not cropped: drawn past the picture";
    EXPECT_EQ(shot.pixelColor(150, 70), QColor(Qt::white));

    under->SetCropped(true);
    // Cropping applies to the control's own painting, not to a foreign
    // target; grab the widget to see it.
    QImage onScreen = view.grab().toImage();
    EXPECT_EQ(onScreen.pixelColor(90, 30), QColor(Qt::red));
    EXPECT_EQ(onScreen.pixelColor(120, 70), QColor(Qt::white)) << "cropped to the picture";
    EXPECT_EQ(view.Render().pixelColor(120, 70), QColor(Qt::red));

    // Zoom 2: the scaled layer follows, the unscaled one stays.
    view.SetScale(2);
    shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(25, 25), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(55, 55), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(65, 65), QColor(Qt::gray));
    EXPECT_EQ(shot.pixelColor(120, 70), QColor(Qt::red)) << "inside the enlarged picture now";

    // Hidden layers are not painted.
    over->SetVisible(false);
    // Hiding the blue layer uncovers the gray picture at the same point.
    EXPECT_EQ(view.Render().pixelColor(25, 25), QColor(Qt::gray));
}

TEST(LayerImageView, PlacesThePictureByAlignmentAndMapsPoints) {
    TLayerImageView view;
    view.resize(200, 100);
    view.SetBitmap(QImage(100, 50, QImage::Format_ARGB32_Premultiplied));
    struct Case {
        TBitmapAlign Align;
        float Scale;
        QRect Rect;
    };
    view.SetOffsetHorz(-30);
    view.SetOffsetVert(-40);
    // baCenter centres the 100 by 50 picture in the 200 by 100 control at (50, 25). At zoom 3 the
    // picture is 300 by 150, larger than the control, and the offsets (-30, -40) position it.
    const Case cases[] = {
        {baTopLeft, 1, QRect(0, 0, 100, 50)},
        {baCustom, 1, QRect(-30, -40, 100, 50)},
        {baCenter, 1, QRect(50, 25, 100, 50)},
        {baCenter, 3, QRect(-30, -40, 300, 150)},  // too large: the offsets scroll it
    };
    for (const Case& c : cases) {
        view.SetBitmapAlign(c.Align);
        view.SetScale(c.Scale);
        EXPECT_EQ(view.GetBitmapRect(), c.Rect) << int(c.Align) << " at " << c.Scale;
    }
    // At zoom 3 the picture rectangle starts at (-30, -40), so (0, 20) maps to ((0+30)/3,
    // (20+40)/3), which is (10, 20).
    EXPECT_EQ(view.ControlToBitmap(QPointF(0, 20)), QPointF(10, 20));
    EXPECT_EQ(view.BitmapToControl(QPointF(10, 20)), QPointF(0, 20));
    float shiftX, shiftY;
    // The layers' viewport shift is the picture rectangle's origin.
    view.Layers().GetViewportShift(shiftX, shiftY);
    EXPECT_EQ(QPointF(shiftX, shiftY), QPointF(-30, -40));

    view.SetScale(0);
    // The zoom keeps the earlier value of 3.
    EXPECT_EQ(view.Scale(), 3.0f) << "a zoom of 0 is ignored";
    view.ClearBitmap();
    EXPECT_TRUE(view.BitmapEmpty());
    // Once the picture is cleared, the host reports an empty size.
    EXPECT_EQ(view.HostBitmapSize(), QSize());
}

TEST(LayerImageView, MouseGoesThroughTheLayersToTheSignals) {
    TLayerImageView view;
    view.resize(200, 100);
    view.SetBitmapAlign(baTopLeft);
    view.SetBitmap(QImage(200, 100, QImage::Format_ARGB32_Premultiplied));
    auto* layer = view.Layers().Add<TPositionedLayer>();
    layer->SetLocation({10, 10, 50, 50});
    layer->SetCursor(Qt::SizeAllCursor);
    // The window is shown and exposed before QTest sends it mouse events.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QSignalSpy downs(&view, &TLayerImageView::MouseDown);
    QSignalSpy ups(&view, &TLayerImageView::MouseUp);
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(downs.count(), 1);
    // The fifth signal argument carries the layer that took the event.
    EXPECT_EQ(downs[0][4].value<TCustomLayer*>(), layer);
    EXPECT_EQ(view.Layers().MouseListener(), layer);
    QTest::mouseMove(&view, QPoint(150, 80));
    // While captured, the layer's cursor stays even with the mouse outside the layer.
    EXPECT_EQ(view.cursor().shape(), Qt::SizeAllCursor) << "the captured layer keeps its cursor";
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 80));
    ASSERT_EQ(ups.count(), 1);
    EXPECT_EQ(ups[0][4].value<TCustomLayer*>(), layer) << "the release goes to the layer that captured";
    EXPECT_EQ(view.Layers().MouseListener(), nullptr);

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(150, 80));
    // A press where no layer is reports a null layer.
    EXPECT_EQ(downs[1][4].value<TCustomLayer*>(), nullptr);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 80));
}
