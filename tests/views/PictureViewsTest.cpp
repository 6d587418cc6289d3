/*
 * Exercises the point-and-shoot, select-and-place and hot-area picture views through one gtest
 * fixture. The fixture shows a frame, maps picture pixels to control points and sends mouse clicks
 * and drags. Helpers build questions from in-memory pictures and binary place, area and answer
 * data. They also save a frame's state as bytes and reload it into a fresh frame to check that the
 * bytes survive. The tests cover scoring, the exact state bytes, refusal of damaged states and
 * data, answer drawing, large pictures drawn reduced, answers wider than their view, reuse of
 * decoded pictures and the message for pictures too large. Every test loads a question before it
 * interacts with the frame.
 */
#include "support/views/ViewsTestSupport.h"
#include "support/RichViewChecks.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QSplitter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

#include "model/CRC32Fast.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/base/TextFormat.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/SuperScrollBar.h"

namespace zel {
namespace {

using test::Bytes;
using test::FirstPictureAt;
using test::English;
using test::Int32s;

// Solid RGB32 picture, so that pixelColor comparisons against opaque QColor values match exactly.
QImage Plain(int AWidth, int AHeight, QColor AColor = Qt::white) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(AColor);
    return image;
}

// Serialises the frame's current state into a memory stream; the tests compare these bytes one for
// one.
QByteArray State(TViewFrame& AFrame) {
    TMemoryStream state;
    AFrame.SaveState(&state);
    return state.Bytes();
}

// A fresh frame of the same class given the state: it must save the same bytes.
template <class TFrame>
QByteArray RoundTrip(TQuestion& AQuestion, const QByteArray& AState, TRVStyle& AStyle) {
    // The fresh frame gets the fixture's style before it loads anything, in the same order the
    // fixture's constructor uses.
    TFrame fresh;
    fresh.SetStyle(&AStyle);
    TMemoryStream stream(AState);
    fresh.LoadObject(&AQuestion, QString(), &stream, false, false);
    return State(fresh);
}

// The picture of the answer view (the answer table's picture item).
QImage AnswerPicture(TViewFrame& AFrame) {
    QImage result;
    // The callback returns true until a picture item has been copied and false from then on, which
    // asks the walk to stop at the first picture.
    AFrame.GetExplanationRichView()->Document().ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        if (ADoc.Items[AItemNo].Kind == rikPicture)
            result = ADoc.Items[AItemNo].Picture->Image();
        return result.isNull();
    });
    // Converting makes pixel comparisons independent of the stored format; when no picture item
    // exists, the result stays a null image, which the too-large tests rely on.
    return result.convertToFormat(QImage::Format_RGB32);
}

// Shared fixture for the three frame classes: a shown 700 x 600 frame with the main style, plus
// pixel-to-control helpers for mouse input.
template <class TFrame>
class PictureView : public ::testing::Test {
protected:
    PictureView() {
        Frame.SetStyle(&Style);
        // A fixed size gives every test the same layout; the wide-answer tests need the answer
        // view narrower than their 1600-pixel picture.
        Frame.resize(700, 600);
        Frame.show();
        // QTest mouse events and widget grabs need a window that is really exposed, so the fixture
        // waits for it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Frame));
    }

    TNewScrollView32* Picture() { return Frame.PictureView(); }
    // Control point of a picture pixel's centre.
    QPoint At(int AX, int AY) { return Picture()->BitmapToControl(QPointF(AX + 0.25, AY + 0.25)).toPoint(); }
    void Click(int AX, int AY) { QTest::mouseClick(Picture(), Qt::LeftButton, {}, At(AX, AY)); }
    // A drag with the left button from one picture pixel to another.
    void Drag(QPoint AFrom, QPoint ATo) {
        QTest::mousePress(Picture(), Qt::LeftButton, {}, At(AFrom.x(), AFrom.y()));
        // Moves to the halfway pixel before the target, so the view receives motion with the
        // button held down between press and release.
        QTest::mouseMove(Picture(), At((AFrom.x() + ATo.x()) / 2, (AFrom.y() + ATo.y()) / 2));
        QTest::mouseMove(Picture(), At(ATo.x(), ATo.y()));
        QTest::mouseRelease(Picture(), Qt::LeftButton, {}, At(ATo.x(), ATo.y()));
    }

    test::TEnglishPackTexts Texts;
    // Style is declared before Frame, so it is built first and destroyed last; the frame keeps a
    // pointer to it for its whole life.
    TRVStyle Style = MakeStyleMain();
    TFrame Frame;
};

// ---- point and shoot ----

using PointAndShootView = PictureView<TPointAndShootViewFrame>;

// A 100 x 80 white picture whose answer rectangle is given as the four integers 10, 10, 50, 50.
std::unique_ptr<TImageQuestion> AimQuestion(int APoints = 5) {
    return test::MakeImageQuestion(63, qtPointAndShoot, Plain(100, 80), QByteArray(), Int32s({10, 10, 50, 50}), APoints);
}

TEST_F(PointAndShootView, ClickInsideTheAnswerScoresLeftAndTopIncluded) {
    auto question = AimQuestion(4);
    const struct {
        QPoint Point;
        int Score;
    } cases[] = {{{10, 10}, 4}, {{50, 50}, 0}, {{49, 49}, 4}, {{50, 20}, 0}, {{20, 9}, 0}, {{10, 49}, 4}};
    for (const auto& c : cases) {
        // Reloading without a state stream resets the frame before each case, so every click
        // starts from an unanswered question.
        Frame.LoadObject(question.get(), QString(), nullptr, false, false);
        Click(c.Point.x(), c.Point.y());
        EXPECT_EQ(Frame.CurrentAimPosition(), c.Point);
        EXPECT_EQ(Frame.UserScore(), c.Score) << c.Point.x() << "," << c.Point.y();
        EXPECT_EQ(Frame.ReviewString(), English("POINT_AND_SHOT"));
    }
}

TEST_F(PointAndShootView, StateHoldsTheAimPointAndMarkerExactly) {
    auto question = AimQuestion();
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    QSignalSpy answers(&Frame, &TViewFrame::OnUpdateReviewListAnswer);
    Click(30, 30);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers[0][0].toString(), English("POINT_AND_SHOT"));
    // Expected layout: two int32 aim coordinates, then four doubles, then a boolean; 2 x 4 + 4 x 8
    // + 1 gives the 41 bytes checked below.
    TMemoryStream expected;
    for (qint32 v : {30, 30})
        WriteStreamInteger(v, expected);
    // With the aim at 30 on each axis, the expected doubles lie 12 before it (18) and 13 past it
    // (43).
    for (double v : {18.0, 18.0, 43.0, 43.0})
        WriteStreamDouble(v, expected);
    WriteStreamBoolean(true, expected);
    const QByteArray state = State(Frame);
    ASSERT_EQ(state.size(), 41);
    EXPECT_EQ(state, expected.Bytes());
    // Reloading these bytes into a fresh frame and saving again must reproduce them exactly.
    EXPECT_EQ(RoundTrip<TPointAndShootViewFrame>(*question, state, Style), state);
    // A click inside the answer earns all 5 points.
    EXPECT_EQ(Frame.UserScore(), 5);
}

TEST_F(PointAndShootView, WithoutAClickNothingScoresAndOutsideClicksOnlyCount) {
    // The aim starts at (14, 14), inside the answer: still no points.
    auto question = AimQuestion();
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    // Without a state stream the aim starts at (14, 14), which lies inside the answer rectangle.
    EXPECT_EQ(Frame.CurrentAimPosition(), QPoint(14, 14));
    EXPECT_EQ(Frame.UserScore(), 0);
    EXPECT_EQ(Frame.ReviewString(), QString());
    // The untouched state must also survive a round trip.
    const QByteArray untouched = State(Frame);
    EXPECT_EQ(RoundTrip<TPointAndShootViewFrame>(*question, untouched, Style), untouched);

    // A click beside the picture counts as activity but leaves the aim.
    QTest::mouseClick(Picture(), Qt::LeftButton, {}, At(-20, 30));
    EXPECT_EQ(Frame.CurrentAimPosition(), QPoint(14, 14));
    EXPECT_EQ(Frame.ReviewString(), English("POINT_AND_SHOT"));
    // After any click, the aim that is still at (14, 14) inside the answer earns the full 5
    // points.
    EXPECT_EQ(Frame.UserScore(), 5);

    // While the answer is shown the picture takes no clicks.
    Frame.SetAnswerIsVisible(true);
    // Showing the answer hides the picture view and shows the answer view in its place.
    EXPECT_FALSE(Picture()->isVisible());
    EXPECT_TRUE(Frame.GetExplanationSuperRichView()->isVisible());
    const QImage answer = AnswerPicture(Frame);
    ASSERT_EQ(answer.size(), QSize(100, 80));
    // The green frame is two pixels wide: column 9 just outside the answer's left edge and column
    // 10 on it. The inside at (30, 30) stays white.
    EXPECT_EQ(answer.pixelColor(9, 30), QColor(0, 127, 0));   // the outer frame
    EXPECT_EQ(answer.pixelColor(10, 30), QColor(0, 127, 0));  // the answer's own edge
    EXPECT_EQ(answer.pixelColor(30, 30), QColor(Qt::white));
}

TEST_F(PointAndShootView, DamagedStatesAreNoAnswer) {
    auto question = AimQuestion();
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    const QByteArray clean = State(Frame);
    // Same layout as a good state, but with a NaN in the second double.
    TMemoryStream nan;
    for (qint32 v : {30, 30})
        WriteStreamInteger(v, nan);
    for (double v : {18.0, std::nan(""), 43.0, 43.0})
        WriteStreamDouble(v, nan);
    WriteStreamBoolean(true, nan);
    // Three damaged inputs: the state cut short after the two aim integers, the NaN state, and a
    // single byte.
    for (const QByteArray& damaged : {Int32s({30, 30}), nan.Bytes(), Bytes({1})}) {
        TMemoryStream stream(damaged);
        Frame.LoadObject(question.get(), QString(), &stream, false, false);
        // Each damaged stream leaves the frame in the same state as a load without any stream.
        EXPECT_EQ(State(Frame), clean);
    }
}

// ---- select and place ----

using SelectAndPlaceView = PictureView<TSelectAndPlaceViewFrame>;

// Sources 0, 1 (group 0) and 2 (group 1) along the top, in red, green and
// blue; targets 3, 4 (group 0) and 5 (group 1) below them.
QImage PlacesPicture() {
    // Grey background; the three sources are 20 x 20 squares at x 0, 30 and 60 along the top row.
    QImage image = Plain(200, 100, QColor(200, 200, 200));
    QPainter painter(&image);
    painter.fillRect(0, 0, 20, 20, Qt::red);
    painter.fillRect(30, 0, 20, 20, Qt::green);
    painter.fillRect(60, 0, 20, 20, Qt::blue);
    return image;
}

// Place data layout: an int32 count, then for each place a type byte and five int32s (group, left,
// top, right, bottom).
QByteArray PlacesData() {
    TMemoryStream data;
    WriteStreamInteger(6, data);
    const struct {
        quint8 Type;
        int Group;
        int Left, Top;
    } places[] = {{1, 0, 0, 0}, {1, 0, 30, 0}, {1, 1, 60, 0}, {2, 0, 0, 50}, {2, 0, 30, 50}, {2, 1, 60, 50}};
    for (const auto& p : places) {
        WriteStreamByte(p.Type, data);
        for (qint32 v : {p.Group, p.Left, p.Top, p.Left + 20, p.Top + 20})
            WriteStreamInteger(v, data);
    }
    return data.Bytes();
}

// Target 3 takes source 0, target 4 source 1, target 5 stays empty.
std::unique_ptr<TImageQuestion> PlacesQuestion(int APoints = 2, TDragDropType AMode = dtSingleInstance) {
    // Answer layout: the count 6, then for each place the index of the object it should hold, or
    // -1. The three sources all hold -1.
    return test::MakeImageQuestion(63, qtSelectAndPlace, PlacesPicture(), PlacesData(),
                                   Int32s({6, -1, -1, -1, 0, 1, -1}), APoints, AMode);
}

// Centres of the 20 x 20 rectangles: source 0 spans (0, 0)-(20, 20), so its centre is (10, 10),
// and target 3 spans (0, 50)-(20, 70), so its centre is (10, 60).
const QPoint kSource0(10, 10), kSource1(40, 10), kSource2(70, 10);
const QPoint kTarget3(10, 60), kTarget4(40, 60), kTarget5(70, 60);

TEST_F(SelectAndPlaceView, DraggedObjectsMoveAndScorePartOfThePoints) {
    auto question = PlacesQuestion(2);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    ASSERT_EQ(Frame.PlaceCount(), 6);
    EXPECT_EQ(Frame.ReviewString(), QString());
    EXPECT_EQ(Frame.UserScore(), 0);
    // Counts review-answer signals; each accepted drop is expected to emit one.
    QSignalSpy answers(&Frame, &TViewFrame::OnUpdateReviewListAnswer);

    Drag(kSource0, kTarget3);
    TObjectPlace* source = Frame.GetObjectPlace(0);
    TObjectPlace* target = Frame.GetObjectPlace(3);
    // In single-instance mode the object moves: the target holds it, the source points to the
    // target as its parent, and the source's home is left empty.
    EXPECT_EQ(target->HaveObject, source);
    EXPECT_EQ(source->ParentObject, target);
    EXPECT_EQ(source->HaveObject, nullptr);
    EXPECT_NE(source->SourceEmptyLayer, nullptr);  // the empty slot at home
    // The moved object's layer now covers the target's rectangle.
    EXPECT_TRUE(source->ImageLayer->Location() == target->SourceRect);
    EXPECT_EQ(answers.count(), 1);
    EXPECT_EQ(Frame.ReviewString(), English("SELECT_AND_PLACE"));
    // One of two right places filled: half of 2 points.
    EXPECT_EQ(Frame.UserScore(), 1);
    // State layout: the count, then for each place the index of the object now on it (or -1), then
    // a byte that is 1 once the user has acted. Place 0 now shows -1 and place 3 shows 0.
    EXPECT_EQ(State(Frame), Int32s({6, -1, 1, 2, 0, -1, -1}) + Bytes({1}));

    // A place of another group takes nothing.
    Drag(kSource2, kTarget3 + QPoint(0, 5));
    Drag(kSource2, kTarget4);
    EXPECT_EQ(Frame.GetObjectPlace(4)->HaveObject, nullptr);
    // Refused drops emit no review signal.
    EXPECT_EQ(answers.count(), 1);

    // An object on a place that must stay empty costs a point of the sum.
    Drag(kSource2, kTarget5);
    Drag(kSource1, kTarget4);
    // Now targets 3 and 4 are right (2) and target 5, which should stay empty, holds object 2 (1
    // wrong); the sum is taken over 3 places.
    EXPECT_EQ(Frame.UserScore(), 1);  // (2 - 1) / 3 of 2 rounds to 1
    const QByteArray state = State(Frame);
    // Source places 0, 1 and 2 all show -1, and targets 3, 4 and 5 hold objects 0, 1 and 2.
    EXPECT_EQ(state, Int32s({6, -1, -1, -1, 0, 1, 2}) + Bytes({1}));
    EXPECT_EQ(RoundTrip<TSelectAndPlaceViewFrame>(*question, state, Style), state);

    // Back home: the empty slot goes.
    Drag(kTarget5, kSource2);
    // A source that holds its own object again has HaveObject pointing to itself.
    EXPECT_EQ(Frame.GetObjectPlace(2)->HaveObject, Frame.GetObjectPlace(2));
    EXPECT_EQ(Frame.GetObjectPlace(2)->SourceEmptyLayer, nullptr);
    // Two right places and none wrong give the full 2 points.
    EXPECT_EQ(Frame.UserScore(), 2);
}

TEST_F(SelectAndPlaceView, MultipleInstanceCopiesAndTakesCopiesBack) {
    auto question = PlacesQuestion(4, dtMultiplyInstance);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    Drag(kSource0, kTarget3);
    // In multiple-instance mode the source keeps its object, and the target holds a copy that
    // refers to place 0.
    EXPECT_EQ(Frame.GetObjectPlace(0)->HaveObject, Frame.GetObjectPlace(0));
    EXPECT_EQ(Frame.GetObjectPlace(3)->HaveObject, Frame.GetObjectPlace(0));
    EXPECT_EQ(Frame.GetObjectPlace(0)->SourceEmptyLayer, nullptr);
    // The copy's bitmap is cut from the source's red square.
    auto* copy = static_cast<TBitmapLayer*>(Frame.GetObjectPlace(3)->ImageLayer);
    EXPECT_EQ(copy->Bitmap().pixelColor(5, 5), QColor(Qt::red));
    Drag(kSource0, kTarget4);  // a second copy of the same object, on the wrong place
    // Place 0 keeps object 0, and targets 3 and 4 both name object 0.
    EXPECT_EQ(State(Frame), Int32s({6, 0, 1, 2, 0, 0, -1}) + Bytes({1}));
    // Target 3 is right and target 4 holds the wrong object, so they cancel out to 0.
    EXPECT_EQ(Frame.UserScore(), 0);
    const QByteArray state = State(Frame);
    EXPECT_EQ(RoundTrip<TSelectAndPlaceViewFrame>(*question, state, Style), state);

    Drag(kTarget4, kSource0);  // the copy goes back to its object
    EXPECT_EQ(Frame.GetObjectPlace(4)->HaveObject, nullptr);
    // Once emptied, target 4's layer shows the grey background again.
    EXPECT_EQ(static_cast<TBitmapLayer*>(Frame.GetObjectPlace(4)->ImageLayer)->Bitmap().pixelColor(5, 5),
              QColor(200, 200, 200));
    // Target 3 alone is right, one of the two right places: half of 4 points.
    EXPECT_EQ(Frame.UserScore(), 2);
}

TEST_F(SelectAndPlaceView, AnswerPictureShowsObjectsOnTheirPlacesAndLocksTheDrag) {
    auto question = PlacesQuestion();
    // The answer picture is checked straight after this load with both trailing flags set.
    Frame.LoadObject(question.get(), QString(), nullptr, true, true);
    const QImage answer = AnswerPicture(Frame);
    ASSERT_EQ(answer.size(), QSize(200, 100));
    // In the answer picture each target shows its right object: red on target 3, green on target
    // 4, and target 5 stays grey.
    EXPECT_EQ(answer.pixelColor(kTarget3), QColor(Qt::red));
    EXPECT_EQ(answer.pixelColor(kTarget4), QColor(Qt::green));
    EXPECT_EQ(answer.pixelColor(kTarget5), QColor(200, 200, 200));
    // Sources that travel leave their homes empty in the window colour.
    EXPECT_EQ(answer.pixelColor(kSource0), QGuiApplication::palette().color(QPalette::Base));
    // Toggling the answer off and on again must leave the drag still locked.
    Frame.SetAnswerIsVisible(false);
    Frame.SetAnswerIsVisible(true);
    QTest::mousePress(Picture(), Qt::LeftButton, {}, At(10, 10));
    // A press while the answer is shown starts no drag; the release follows so that no button
    // stays down for later events.
    EXPECT_FALSE(Frame.IsDragging());
    QTest::mouseRelease(Picture(), Qt::LeftButton, {}, At(10, 10));
}

TEST_F(SelectAndPlaceView, StatesThatNoDragCouldMakeAreNoAnswer) {
    auto question = PlacesQuestion();
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    const QByteArray clean = State(Frame);
    // Every case is well formed in bytes but names an impossible placement. Count 5 does not match
    // the 6 places. Index 9 is past the places. Object 0 sits on both place 0 and target 4 in
    // single-instance mode. Group-0 object 1 sits on group-1 target 5. Target 4 is named as an
    // object. The last case stops after four values.
    const struct {
        const char* Name;
        QByteArray State;
    } cases[] = {
        {"count of another question", Int32s({5, 0, 1, 2, -1, -1}) + Bytes({1})},
        {"index beyond the places", Int32s({6, 0, 1, 2, 9, -1, -1}) + Bytes({1})},
        {"one object in two places", Int32s({6, 0, 1, 2, 0, -1, -1}) + Bytes({1})},
        {"object of another group", Int32s({6, 0, -1, 2, -1, -1, 1}) + Bytes({1})},
        {"a target as an object", Int32s({6, 0, 1, 2, 4, -1, -1}) + Bytes({1})},
        {"cut short", Int32s({6, -1, 1, 2})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream(c.State);
        Frame.LoadObject(question.get(), QString(), &stream, false, false);
        // The whole state is refused, not applied in part: the frame matches a load without any
        // stream.
        EXPECT_EQ(State(Frame), clean);
        // Source 0 is left without an empty slot, so no part of a refused move remains.
        EXPECT_EQ(Frame.GetObjectPlace(0)->SourceEmptyLayer, nullptr);
    }
}

TEST_F(SelectAndPlaceView, DamagedPlaceDataIsRefused) {
    // Cases: a count of 1000 places with no data behind it; an answer that counts 2 places for 6;
    // an answer naming place 7 of 6; and one place whose right edge is the largest int32.
    const struct {
        const char* Name;
        QByteArray Data;
        QByteArray Answer;
    } cases[] = {
        {"count beyond the data", Int32s({1000}), QByteArray()},
        {"answer for other places", PlacesData(), Int32s({2, -1, -1})},
        {"answer naming no place", PlacesData(), Int32s({6, -1, -1, -1, 7, 1, -1})},
        {"huge rectangle", Bytes({1, 0, 0, 0, 1}) + Int32s({0, 0, 0, 0x7FFFFFFF, 20}), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto question = test::MakeImageQuestion(63, qtSelectAndPlace, PlacesPicture(), c.Data, c.Answer);
        // Refused data throws from LoadObject. Afterwards no question counts as loaded and no
        // layers remain.
        EXPECT_THROW(Frame.LoadObject(question.get(), QString(), nullptr, false, false), EZELIncorrectFileFormat);
        EXPECT_FALSE(Frame.QuestionIsLoaded());
        EXPECT_EQ(Frame.Layers().Count(), 0);
    }
}

// ---- hot area ----

using HotAreaView = PictureView<THotAreaViewFrame>;

// Areas 0, 1, 2 are right, area 3 is wrong.
std::unique_ptr<TImageQuestion> AreasQuestion(int APoints = 6, QByteArray AAnswer = QByteArray()) {
    // Area data layout: the count 4, then left, top, right, bottom for each area. Areas 0, 1 and 2
    // lie along the top at x 0, 30 and 60, and area 3 lies at (0, 30)-(20, 50).
    const QByteArray data =
        Int32s({4, 0, 0, 20, 20, 30, 0, 50, 20, 60, 0, 80, 20, 0, 30, 20, 50});
    if (AAnswer.isNull())
        AAnswer = Int32s({4}) + Bytes({1, 1, 1, 0});
    return test::MakeImageQuestion(63, qtHotArea, Plain(100, 100), data, AAnswer, APoints);
}

TEST_F(HotAreaView, CheckedAreasScoreRightOnesLessWrongOnes) {
    auto question = AreasQuestion(6);
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    ASSERT_EQ(Frame.AreaCount(), 4);
    // Colour of an unchecked area, kept to compare against the shading after the click.
    const QColor before = Picture()->Render().pixelColor(At(10, 10));
    // These three clicks check area 0, area 1 and area 3.
    Click(10, 10);
    Click(40, 10);
    Click(10, 40);
    EXPECT_TRUE(Frame.GetObjectPlace(0)->Checked);
    // s = 2 - 1, n = 3: a third of 6 points.
    EXPECT_EQ(Frame.UserScore(), 2);
    EXPECT_EQ(Frame.ReviewString(), English("HOT_AREA"));
    // A checked area is shaded.
    EXPECT_LT(Picture()->Render().pixelColor(At(10, 10)).lightness(), before.lightness());
    const QByteArray state = State(Frame);
    // State layout: the count, one checked flag per area (1, 1, 0, 1), then the activity byte 1.
    EXPECT_EQ(state, Int32s({4}) + Bytes({1, 1, 0, 1, 1}));
    EXPECT_EQ(RoundTrip<THotAreaViewFrame>(*question, state, Style), state);

    // A second click unchecks; the review text stays.
    Click(10, 40);
    // Areas 0 and 1 are checked, with none wrong: 2 of the 3 right areas, so two thirds of 6 = 4.
    EXPECT_EQ(Frame.UserScore(), 4);
    Click(10, 40);
    Click(40, 10);  // one right, one wrong: 0
    EXPECT_EQ(Frame.UserScore(), 0);
    Click(10, 10);
    Click(10, 40);  // nothing checked
    EXPECT_EQ(Frame.UserScore(), 0);
    EXPECT_EQ(Frame.ReviewString(), English("HOT_AREA"));
}

TEST_F(HotAreaView, HoverFollowsTheMouseAndTheAnswerLocksTheAreas) {
    auto question = AreasQuestion();
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    QTest::mouseMove(Picture(), At(40, 10));
    // Hovering over area 1 moves the hover layer onto that area's rectangle.
    EXPECT_TRUE(Frame.HotAreaHoverLayer()->Location() == Frame.GetObjectPlace(1)->SourceRect);
    QTest::mouseMove(Picture(), At(90, 90));
    // Outside every area the hover layer's location is empty.
    EXPECT_TRUE(Frame.HotAreaHoverLayer()->Location().IsEmpty());

    Frame.SetAnswerIsVisible(true);
    Click(10, 10);
    // While the answer is shown, clicks check nothing.
    EXPECT_FALSE(Frame.GetObjectPlace(0)->Checked);
    const QImage answer = AnswerPicture(Frame);
    ASSERT_EQ(answer.size(), QSize(100, 100));
    const QColor right = answer.pixelColor(10, 10);
    EXPECT_GT(right.green(), right.red());  // right areas in green
    // Area 3 is wrong: its pixel has equal green and red, with no green tint.
    EXPECT_EQ(answer.pixelColor(10, 40).green(), answer.pixelColor(10, 40).red());
}

TEST_F(HotAreaView, NoRightAreaGivesFullPointsAndDamagedStatesAreNoAnswer) {
    // All four flags are 0, so no area is right.
    auto none = AreasQuestion(5, Int32s({4}) + Bytes({0, 0, 0, 0}));
    Frame.LoadObject(none.get(), QString(), nullptr, false, false);
    Click(10, 10);
    // With no right area, the click earns all 5 points.
    EXPECT_EQ(Frame.UserScore(), 5);

    auto question = AreasQuestion();
    // One damaged state has count 3 for 4 areas; the other has 4 areas but only two flags.
    for (const QByteArray& damaged : {Int32s({3}) + Bytes({1, 1, 1, 1}), Int32s({4}) + Bytes({1, 1})}) {
        TMemoryStream stream(damaged);
        Frame.LoadObject(question.get(), QString(), &stream, false, false);
        // Both reset to four clear flags and an activity byte of 0.
        EXPECT_EQ(State(Frame), Int32s({4}) + Bytes({0, 0, 0, 0, 0}));
    }
    // More flags than areas is damage.
    auto damaged = AreasQuestion(5, Int32s({5}) + Bytes({1, 1, 1, 1, 1}));
    EXPECT_THROW(Frame.LoadObject(damaged.get(), QString(), nullptr, false, false), EZELIncorrectFileFormat);
}

// Fewer flags than areas: area k takes the k-th flag, the rest are not right.
TEST_F(HotAreaView, FewerFlagsThanAreasLeaveTheRestWrong) {
    // The answer counts only two flags, so area 1 is the only right area; areas 2 and 3 have no
    // flag.
    auto question = AreasQuestion(6, Int32s({2}) + Bytes({0, 1}));
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    ASSERT_EQ(Frame.AreaCount(), 4);
    EXPECT_FALSE(Frame.GetObjectPlace(0)->RightChecked);
    EXPECT_TRUE(Frame.GetObjectPlace(1)->RightChecked);
    EXPECT_FALSE(Frame.GetObjectPlace(3)->RightChecked);
    Click(40, 10);
    // One right area of one, checked with none wrong: full 6 points.
    EXPECT_EQ(Frame.UserScore(), 6);
    Click(10, 40);  // area 3 is wrong
    // Area 3 counts as wrong, so 1 - 1 = 0.
    EXPECT_EQ(Frame.UserScore(), 0);
}

TEST_F(HotAreaView, SplitterHeightIsSharedThroughItsEvent) {
    auto question = AreasQuestion();
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    Frame.SetSplitterHeight(120);
    // Processes pending events so the height set above has been delivered before it is read back.
    QApplication::processEvents();
    EXPECT_EQ(Frame.SplitterHeight(), 120);
    QSignalSpy moved(&Frame, &TViewFrame::OnSplitterMoved);
    QSplitter* splitter = Frame.HorizontalSplitter();
    QWidget* handle = splitter->handle(1);
    // Drags the splitter handle 40 pixels down.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(20, 1));
    QTest::mouseMove(handle, QPoint(20, 41));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(20, 41));
    ASSERT_GE(moved.count(), 1);
    // The signal carries the new height, the same one the frame reports.
    EXPECT_EQ(moved.last()[0].toInt(), Frame.SplitterHeight());
    EXPECT_GT(Frame.SplitterHeight(), 120);
}

// ---- large pictures ----

// A picture of 5790 x 5790 pixels (134 MB decoded, a small PNG): white with
// a red square at (100, 100)-(300, 300) and a blue one at (5000, 5000)-
// (5400, 5400). Made once for all the tests.
const QByteArray& LargePicturePng() {
    // A function-local static is built on first use only, so the large picture is drawn and
    // encoded just once.
    static const QByteArray bytes = [] {
        QImage image = Plain(5790, 5790);
        QPainter painter(&image);
        painter.fillRect(100, 100, 200, 200, Qt::red);
        painter.fillRect(5000, 5000, 400, 400, Qt::blue);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Decoded, the picture takes 5790 x 5790 x 4 = 134,096,400 bytes; the PNG of two flat
        // squares stays small.
        image.save(&buffer, "PNG", 80);
        return png;
    }();
    return bytes;
}

// A PNG whose header announces AWidth x AHeight pixels of the given depth
// and colour type, with no pixels behind it: decoding it would fail, so a
// view that shows the size message never tried.
QByteArray PngHeaderOnly(quint32 AWidth, quint32 AHeight, quint8 ABitDepth = 8, quint8 AColorType = 2) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A real 1 x 1 PNG supplies a valid signature, header chunk and pixel data; only the header
    // fields are rewritten below.
    Plain(1, 1).save(&buffer, "PNG");
    const auto put = [&png](int AAt, quint32 AValue) {
        for (int i = 0; i < 4; ++i)
            png[AAt + i] = char(AValue >> (24 - 8 * i));
    };
    // PNG offsets: an 8-byte signature, the header chunk's length at 8, its type at 12, then width
    // at 16, height at 20, bit depth at 24 and colour type at 25.
    put(16, AWidth);
    put(20, AHeight);
    png[24] = char(ABitDepth);
    png[25] = char(AColorType);
    // The chunk CRC covers the 4-byte type and 13 data bytes (17 bytes from offset 12) and sits
    // right after them, at 16 + 13 = 29. Starting from all ones and inverting the result gives the
    // standard CRC-32.
    put(29, ~CRC32Update(0xFFFFFFFFu, png.constData() + 12, 17));  // the header chunk's CRC
    return png;
}

std::unique_ptr<TImageQuestion> LargeQuestion(quint8 AType, const QByteArray& AData, const QByteArray& AAnswer,
                                              const QByteArray& APng = LargePicturePng()) {
    // The question is built with a 1 x 1 picture and its background bytes are then replaced by
    // APng, so the frame decodes the given PNG.
    auto question = test::MakeImageQuestion(63, AType, Plain(1, 1), AData, AAnswer, 4);
    question->BackgroundImage().SetBytes(APng);
    return question;
}

// The answer picture is drawn reduced to 2048 pixels a side.
constexpr double kAnswerScale = 2048.0 / 5790.0;
QPoint OnAnswer(int AX, int AY) {
    // Rounds to the nearest pixel of the reduced answer.
    return QPoint(int(std::lround(AX * kAnswerScale)), int(std::lround(AY * kAnswerScale)));
}

TEST_F(HotAreaView, ALargePictureShowsAndItsAnswerIsDrawnReduced) {
    // Area 0 on the red square is right, area 1 on the blue one is not.
    auto question = LargeQuestion(qtHotArea, Int32s({2, 100, 100, 300, 300, 5000, 5000, 5400, 5400}),
                                  Int32s({2}) + Bytes({1, 0}));
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    ASSERT_TRUE(Frame.HasPicture());
    EXPECT_FALSE(Frame.PictureTooLarge());
    // At about 33.5 million pixels the picture stays within the limit and is shown at full size.
    EXPECT_EQ(Picture()->Bitmap().size(), QSize(5790, 5790));
    EXPECT_TRUE(Picture()->isVisible());
    const QImage shown = Picture()->Render();
    EXPECT_EQ(shown.pixelColor(At(50, 50)), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(At(150, 150)), QColor(Qt::red));
    Click(150, 150);
    EXPECT_TRUE(Frame.GetObjectPlace(0)->Checked);
    // Area 0 is the only right area and it is checked: full 4 points.
    EXPECT_EQ(Frame.UserScore(), 4);

    Frame.SetAnswerIsVisible(true);
    const QImage answer = AnswerPicture(Frame);
    ASSERT_EQ(answer.size(), QSize(2048, 2048));
    EXPECT_EQ(answer.pixelColor(OnAnswer(50, 50)), QColor(Qt::white));
    const QColor right = answer.pixelColor(OnAnswer(200, 200));  // red under the green of a right area
    EXPECT_GT(right.red(), 150);
    EXPECT_GT(right.green(), 20);
    EXPECT_LT(right.blue(), 10);
    EXPECT_EQ(answer.pixelColor(OnAnswer(5200, 5200)), QColor(Qt::blue));  // a wrong area keeps its colour
    // Its outline, black at alpha 40 over blue, on the reduced left edge.
    EXPECT_LT(answer.pixelColor(OnAnswer(5000, 5200)).blue(), 255);
    Frame.SetAnswerIsVisible(false);
    EXPECT_TRUE(Picture()->isVisible());
}

TEST_F(SelectAndPlaceView, ALargePictureCutsItsObjectsAndDrawsTheAnswerReduced) {
    // Source 0 is the red square; target 1 beside it must take it.
    TMemoryStream data;
    WriteStreamInteger(2, data);
    // Two places in group 0, each 200 x 200 from top 100: source 0 at left 100 (the red square)
    // and target 1 at left 350.
    for (const auto& [type, left] : {std::pair{1, 100}, std::pair{2, 350}}) {
        WriteStreamByte(quint8(type), data);
        for (qint32 v : {0, left, 100, left + 200, 300})
            WriteStreamInteger(v, data);
    }
    // Place 0 should hold nothing and place 1 should hold object 0.
    auto question = LargeQuestion(qtSelectAndPlace, data.Bytes(), Int32s({2, -1, 0}));
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    ASSERT_TRUE(Frame.HasPicture());
    auto* object = static_cast<TBitmapLayer*>(Frame.GetObjectPlace(0)->ImageLayer);
    // The object layer is cut from the picture at the source's rectangle, so its pixel (100, 100)
    // is picture pixel (200, 200), which is red.
    EXPECT_EQ(object->Bitmap().size(), QSize(200, 200));
    EXPECT_EQ(object->Bitmap().pixelColor(100, 100), QColor(Qt::red));
    // Drags from the source's centre (200, 200) to the target's centre (450, 200).
    Drag(QPoint(200, 200), QPoint(450, 200));
    EXPECT_EQ(Frame.GetObjectPlace(1)->HaveObject, Frame.GetObjectPlace(0));
    EXPECT_EQ(Frame.UserScore(), 4);
    const QImage shown = Picture()->Render();
    EXPECT_EQ(shown.pixelColor(At(450, 200)), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(At(200, 200)), QGuiApplication::palette().color(QPalette::Base));  // the empty home

    Frame.SetAnswerIsVisible(true);
    const QImage answer = AnswerPicture(Frame);
    ASSERT_EQ(answer.size(), QSize(2048, 2048));
    // OnAnswer(450, 200) is (159, 71), inside the reduced target.
    EXPECT_EQ(answer.pixelColor(OnAnswer(450, 200)), QColor(Qt::red));
    EXPECT_EQ(answer.pixelColor(OnAnswer(200, 200)), QGuiApplication::palette().color(QPalette::Base));
    EXPECT_EQ(answer.pixelColor(OnAnswer(5200, 5200)), QColor(Qt::blue));
    EXPECT_EQ(answer.pixelColor(OnAnswer(3000, 3000)), QColor(Qt::white));
}

TEST_F(PointAndShootView, ALargePictureTakesTheAimAndFramesTheAnswerReduced) {
    auto question = LargeQuestion(qtPointAndShoot, QByteArray(), Int32s({100, 100, 300, 300}));
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    ASSERT_TRUE(Frame.HasPicture());
    Click(150, 160);
    EXPECT_EQ(Frame.CurrentAimPosition(), QPoint(150, 160));
    EXPECT_EQ(Frame.UserScore(), 4);

    Frame.SetAnswerIsVisible(true);
    const QImage answer = AnswerPicture(Frame);
    ASSERT_EQ(answer.size(), QSize(2048, 2048));
    // The two-pixel green frame lies on the reduced edges of the answer.
    const QPoint topLeft = OnAnswer(100, 100);
    const QColor green(0, 127, 0);
    // topLeft is (35, 35), and row 55 lies inside the frame's vertical extent. Columns 34 and 35
    // are green and column 36 is already red.
    EXPECT_EQ(answer.pixelColor(topLeft.x(), topLeft.y() + 20), green);
    EXPECT_EQ(answer.pixelColor(topLeft.x() - 1, topLeft.y() + 20), green);
    EXPECT_EQ(answer.pixelColor(topLeft.x() + 1, topLeft.y() + 20), QColor(Qt::red));
    // The right edge reduces to x 106, so column 105 is the inner pixel of the frame.
    EXPECT_EQ(answer.pixelColor(OnAnswer(300, 200).x() - 1, topLeft.y() + 20), green);  // right edge, inside
    EXPECT_EQ(answer.pixelColor(OnAnswer(3000, 3000)), QColor(Qt::white));
}

// ---- answer pictures wider than the answer view ----

// 1600 x 120, wider than the answer view (about 680 pixels): white, its last
// 40 columns orange and its last 3 magenta, so that its right edge shows
// where it stands. The answers draw on its left part only.
const QColor kOrange(255, 128, 0);
// Its last 3 columns, 1597 to 1599, are painted over the orange.
const QColor kMagenta(255, 0, 255);

// White 1600 x 120 picture with orange in columns 1560 to 1599, then magenta over columns 1597 to
// 1599.
QImage WidePicture() {
    QImage image = Plain(1600, 120);
    QPainter painter(&image);
    painter.fillRect(1560, 0, 40, 120, kOrange);
    painter.fillRect(1597, 0, 3, 120, kMagenta);
    return image;
}


// Shows the answer of AQuestion (the wide picture): the answer view gets a
// horizontal bar that reaches the picture's right edge, and dragging the
// bar's thumb to its end brings that edge into sight, whole.
void ExpectTheWideAnswerScrollsToItsEdge(TViewFrame& AFrame, TImageQuestion& AQuestion) {
    AFrame.LoadObject(&AQuestion, QString(), nullptr, false, false);
    AFrame.SetAnswerIsVisible(true);
    // Lets the layout settle after the answer view appears, before positions are read.
    QApplication::processEvents();
    TSuperRichView* panel = AFrame.GetExplanationSuperRichView();
    TRichView* view = panel->RichView();
    ASSERT_TRUE(view->isVisible());
    ASSERT_EQ(AnswerPicture(AFrame).width(), 1600);
    QWidget* viewport = view->viewport();
    // The picture's top-left corner in viewport coordinates.
    const QPoint at = FirstPictureAt(*view);
    ASSERT_LT(at.x(), viewport->width());

    TRichViewSuperScrollBar* bar = panel->HSuperScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // The scroll range must at least cover how far the picture's right edge passes the viewport's
    // right edge.
    EXPECT_GE(bar->Max(), at.x() + 1600 - viewport->width());
    const QRect thumb = bar->ScrollerRect();
    // Drags the thumb from its centre through the bar's middle to 100 pixels past its end; the
    // overshoot must stop at the maximum.
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    QTest::mouseMove(bar, QPoint(bar->width() / 2, thumb.center().y()));
    QTest::mouseMove(bar, QPoint(bar->width() + 100, thumb.center().y()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() + 100, thumb.center().y()));
    EXPECT_EQ(view->HScrollPos(), view->HScrollMax());
    EXPECT_GT(view->HScrollPos(), 0);

    const QPoint scrolled = FirstPictureAt(*view);
    // Scrolling moves the picture left by exactly the scroll position.
    EXPECT_EQ(scrolled.x(), at.x() - view->HScrollPos());
    const int right = scrolled.x() + 1600;  // just past the picture
    EXPECT_LE(right, viewport->width());
    const QImage grab = viewport->grab().toImage();
    // Rows 2, 60 and 117 of the 120-row picture: near the top, the middle and the bottom.
    for (const int y : {scrolled.y() + 2, scrolled.y() + 60, scrolled.y() + 117}) {
        SCOPED_TRACE(y);
        // Columns right-1 to right-3 must be magenta and right-4 to right-40 orange, while
        // right-41 is white; this checks the 3 and 40 columns painted in WidePicture.
        EXPECT_EQ(grab.pixelColor(right - 1, y), kMagenta);
        EXPECT_EQ(grab.pixelColor(right - 3, y), kMagenta);
        EXPECT_EQ(grab.pixelColor(right - 4, y), kOrange);
        EXPECT_EQ(grab.pixelColor(right - 40, y), kOrange);
        EXPECT_EQ(grab.pixelColor(right - 41, y), QColor(Qt::white));
        // The column just past the edge shows neither colour, so the magenta seen is the picture's
        // last column.
        const QColor past = grab.pixelColor(right, y);
        EXPECT_NE(past, kMagenta);
        EXPECT_NE(past, kOrange);
    }
}

// A picture narrower than the answer view gives it no horizontal bar.
void ExpectANarrowAnswerDoesNotScroll(TViewFrame& AFrame, TImageQuestion& AQuestion) {
    AFrame.LoadObject(&AQuestion, QString(), nullptr, false, false);
    AFrame.SetAnswerIsVisible(true);
    QApplication::processEvents();
    TSuperRichView* panel = AFrame.GetExplanationSuperRichView();
    ASSERT_TRUE(panel->RichView()->isVisible());
    EXPECT_FALSE(AnswerPicture(AFrame).isNull());
    // A zero scroll maximum means the picture fits the view.
    EXPECT_EQ(panel->RichView()->HScrollMax(), 0);
    EXPECT_FALSE(panel->HSuperScrollBar()->isVisible());
}

TEST_F(HotAreaView, AnAnswerWiderThanTheViewScrollsToItsRightEdge) {
    auto wide = test::MakeImageQuestion(63, qtHotArea, WidePicture(), Int32s({1, 0, 0, 20, 20}),
                                        Int32s({1}) + Bytes({1}));
    ExpectTheWideAnswerScrollsToItsEdge(Frame, *wide);
    auto narrow = AreasQuestion();
    // The narrow question reuses the frame that showed the wide one, so the bar must go away
    // again.
    ExpectANarrowAnswerDoesNotScroll(Frame, *narrow);
}

TEST_F(SelectAndPlaceView, AnAnswerWiderThanTheViewScrollsToItsRightEdge) {
    auto wide = test::MakeImageQuestion(63, qtSelectAndPlace, WidePicture(), PlacesData(),
                                        Int32s({6, -1, -1, -1, 0, 1, -1}));
    ExpectTheWideAnswerScrollsToItsEdge(Frame, *wide);
    auto narrow = PlacesQuestion();
    ExpectANarrowAnswerDoesNotScroll(Frame, *narrow);
}

TEST_F(PointAndShootView, AnAnswerWiderThanTheViewScrollsToItsRightEdge) {
    auto wide = test::MakeImageQuestion(63, qtPointAndShoot, WidePicture(), QByteArray(), Int32s({10, 10, 50, 50}));
    ExpectTheWideAnswerScrollsToItsEdge(Frame, *wide);
    auto narrow = AimQuestion();
    ExpectANarrowAnswerDoesNotScroll(Frame, *narrow);
}

// A question shown again (a zoom step reloads it) takes the picture decoded
// before, also through another question object or another view; another
// picture is decoded anew.
TEST_F(HotAreaView, APictureShownAgainIsNotDecodedAgain) {
    auto question = AreasQuestion();
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    // Qt gives the same cache key to images that share one set of data, so an equal key shows that
    // the decoded picture was reused.
    const qint64 decoded = Picture()->Bitmap().cacheKey();
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    EXPECT_EQ(Picture()->Bitmap().cacheKey(), decoded);
    auto same = AreasQuestion(3);
    // Another question object with the same picture bytes but other points still gets the same
    // decoded picture.
    Frame.LoadObject(same.get(), QString(), nullptr, false, false);
    EXPECT_EQ(Picture()->Bitmap().cacheKey(), decoded);
    TPointAndShootViewFrame other;
    other.SetStyle(&Style);
    auto aim = test::MakeImageQuestion(63, qtPointAndShoot, Plain(100, 100), QByteArray(), Int32s({0, 0, 9, 9}));
    // A frame of another class, loading another question type with the same bytes, also receives
    // the same decoded picture.
    aim->BackgroundImage().SetBytes(question->BackgroundImage().Bytes());
    other.LoadObject(aim.get(), QString(), nullptr, false, false);
    EXPECT_EQ(other.PictureView()->Bitmap().cacheKey(), decoded);

    auto different = test::MakeImageQuestion(63, qtHotArea, Plain(100, 100, Qt::black),
                                             Int32s({1, 0, 0, 20, 20}), QByteArray());
    Frame.LoadObject(different.get(), QString(), nullptr, false, false);
    // A black picture is decoded anew and gets a new key.
    EXPECT_NE(Picture()->Bitmap().cacheKey(), decoded);
    EXPECT_EQ(Picture()->Bitmap().pixelColor(50, 50), QColor(Qt::black));
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    // Going back to the first question shows its white picture, not the black one shown last.
    EXPECT_EQ(Picture()->Bitmap().pixelColor(50, 50), QColor(Qt::white));
}

// Pictures past what the views hold: too many pixels, or a reader image past
// Qt's allocation limit (16-bit channels at 6000 x 6000). Each shows the
// message in place of the picture and in the answer, takes no answer and
// scores nothing.
template <class TFrame>
void ExpectTooLarge(TFrame& AFrame, TImageQuestion& AQuestion, const QString& AWidth, const QString& AHeight) {
    AFrame.LoadObject(&AQuestion, QString(), nullptr, false, false);
    EXPECT_TRUE(AFrame.PictureTooLarge());
    EXPECT_FALSE(AFrame.HasPicture());
    QLabel* message = AFrame.PictureMessage();
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(AFrame.PictureView()->isVisible());
    // The message is the pack's text with the width and height filled in.
    const QString text = FormatText(English("PICTURE_TOO_LARGE_MESSAGE"), {AWidth, AHeight});
    EXPECT_EQ(message->text(), text);
    // Neither a click on the message nor one on the hidden picture view scores.
    QTest::mouseClick(message, Qt::LeftButton, {}, message->rect().center());
    QTest::mouseClick(AFrame.PictureView(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(AFrame.UserScore(), 0);
    AFrame.SetAnswerIsVisible(true);
    // The answer holds no picture; its document text carries the same message instead.
    EXPECT_TRUE(AnswerPicture(AFrame).isNull());
    EXPECT_TRUE(test::DocumentText(AFrame.GetExplanationRichView()->Document()).contains(text));
    AFrame.SetAnswerIsVisible(false);
    // Hiding the answer brings the message back.
    EXPECT_TRUE(message->isVisible());
}

// 8000 x 8000 is 64 million pixels and 40000 x 1001 is 40,040,000, both more than the 5790 x 5790
// picture that shows. The 6000 x 6000 case has colour type 6 (RGBA) at 16 bits, so 8 bytes per
// pixel, or 288,000,000 bytes.
const struct {
    QByteArray Png;
    const char* Width;
    const char* Height;
} kTooLarge[] = {{PngHeaderOnly(8000, 8000), "8000", "8000"},
                 {PngHeaderOnly(40000, 1001), "40000", "1001"},
                 {PngHeaderOnly(6000, 6000, 16, 6), "6000", "6000"}};

TEST_F(HotAreaView, APictureTooLargeShowsTheMessageAndScoresNothing) {
    for (const auto& c : kTooLarge) {
        SCOPED_TRACE(c.Width);
        // A single area, (0, 0)-(100, 100), which is right.
        auto question = LargeQuestion(qtHotArea, Int32s({1, 0, 0, 100, 100}), Int32s({1}) + Bytes({1}), c.Png);
        ExpectTooLarge(Frame, *question, QString::fromLatin1(c.Width), QString::fromLatin1(c.Height));
        // Too large a picture leaves the area unchecked.
        EXPECT_FALSE(Frame.GetObjectPlace(0)->Checked);
    }
    // The next question with a picture shows it again.
    auto question = AreasQuestion();
    // Loading a question whose picture fits afterwards hides the message and shows the picture
    // again.
    Frame.LoadObject(question.get(), QString(), nullptr, false, false);
    EXPECT_FALSE(Frame.PictureTooLarge());
    EXPECT_TRUE(Picture()->isVisible());
    EXPECT_FALSE(Frame.PictureMessage()->isVisible());
}

TEST_F(SelectAndPlaceView, APictureTooLargeShowsTheMessageAndScoresNothing) {
    for (const auto& c : kTooLarge) {
        SCOPED_TRACE(c.Width);
        auto question = LargeQuestion(qtSelectAndPlace, PlacesData(), Int32s({6, -1, -1, -1, 0, 1, -1}), c.Png);
        ExpectTooLarge(Frame, *question, QString::fromLatin1(c.Width), QString::fromLatin1(c.Height));
    }
}

TEST_F(PointAndShootView, APictureTooLargeShowsTheMessageAndScoresNothing) {
    for (const auto& c : kTooLarge) {
        SCOPED_TRACE(c.Width);
        auto question = LargeQuestion(qtPointAndShoot, QByteArray(), Int32s({0, 0, 50, 50}), c.Png);
        ExpectTooLarge(Frame, *question, QString::fromLatin1(c.Width), QString::fromLatin1(c.Height));
    }
}

}  // namespace
}  // namespace zel
