#include "support/StreamFixtures.h"
#include "support/ZelTest.h"

#include "editors/core/EditorsCoreTestSupport.h"
#include "editors/core/PictureEditing.h"
#include "editors/core/PicturePlaceLists.h"
#include "editors/core/PlaceBoard.h"
#include "model/CRC32Fast.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"

#include <QBuffer>
#include <QImage>

using namespace zel;

namespace {

using zel::test::Ints;

QByteArray Encoded(const QImage& AImage, const char* AFormat) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, AFormat);
    return bytes;
}

const QSize kPicture(200, 100);

}  // namespace

TEST(PictureRects, DrawnRectanglesBecomePlaces) {
    struct Case {
        TPictureRect Drawn;
        TPictureRect Expected;
    } cases[] = {
        // a click: 20 x 20
        {{30, 40, 30, 40}, {30, 40, 50, 60}},
        // a 5 x 5 drag: 10 x 10
        {{30, 40, 35, 45}, {30, 40, 40, 50}},
        // under a pixel wide counts as a click
        {{30, 40, 30.6, 40.9}, {30, 40, 50, 60}},
        // across the right and bottom edges: pulled back by the truncated excess
        {{190.5, 95, 190.5, 95}, {180.5, 80, 200.5, 100}},
        {{150, 10, 230, 30}, {120, 10, 200, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeCreationRect(c.Drawn, kPicture), c.Expected) << c.Drawn.Left << "," << c.Drawn.Top;
    // a drag up and to the left draws the rectangle between the two points
    EXPECT_EQ(CreationRect(60, 70, 20, 30), (TPictureRect{20, 30, 60, 70}));
}

TEST(PictureRects, ArrowKeysMoveOrResizeInsideThePicture) {
    struct Case {
        TPictureRect Start;
        TNudgeKey Key;
        bool Shift;
        bool Moved;
        TPictureRect End;
    } cases[] = {
        {{10, 10, 50, 50}, nkRight, false, true, {11, 10, 51, 50}},
        {{10, 10, 50, 50}, nkUp, false, true, {10, 9, 50, 49}},
        {{10, 10, 50, 50}, nkLeft, true, true, {10, 10, 49, 50}},
        {{10, 10, 50, 50}, nkDown, true, true, {10, 10, 50, 51}},
        // would leave the picture
        {{0, 10, 40, 50}, nkLeft, false, false, {0, 10, 40, 50}},
        {{160, 10, 200, 50}, nkRight, false, false, {160, 10, 200, 50}},
        {{10, 60, 50, 100}, nkDown, true, false, {10, 60, 50, 100}},
        // would shrink below 10
        {{10, 10, 20, 50}, nkLeft, true, false, {10, 10, 20, 50}},
    };
    for (const Case& c : cases) {
        TPictureRect r = c.Start;
        EXPECT_EQ(NudgeRect(r, c.Key, c.Shift, kPicture), c.Moved);
        EXPECT_EQ(r, c.End);
    }
}

TEST(PictureFiles, KindsComeFromTheWholeExtensionAndTheContentMustDecodeAsIt) {
    struct Case {
        const char* Name;
        quint8 Kind;
    } cases[] = {{"a.gif", 1}, {"a.JPEG", 2}, {"b.Jpg", 2}, {"c.png", 3}, {"a.jp", 0}, {"a.pn", 0},
                 {"gif", 0},   {"a.gifx", 0}, {"a.bmp", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ImageKindOfFileName(QString::fromLatin1(c.Name)), c.Kind) << c.Name;

    QImage picture(120, 110, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray png = Encoded(picture, "PNG");
    const QByteArray jpeg = Encoded(picture, "JPEG");
    const QByteArray gif = Encoded(picture, "GIF");
    QImage decoded;
    EXPECT_EQ(DecodePicture(png, ikPNG, decoded), pdOk);
    EXPECT_EQ(decoded.size(), QSize(120, 110));
    if (!gif.isEmpty()) {
        EXPECT_EQ(DecodePicture(gif, ikGIF, decoded), pdOk);
    }
    EXPECT_EQ(DecodePicture(jpeg, ikJPEG, decoded), pdOk);
    // the stored kind decides: a JPEG stored as PNG does not decode
    EXPECT_EQ(DecodePicture(jpeg, ikPNG, decoded), pdNotAPicture);
    EXPECT_TRUE(decoded.isNull());
    EXPECT_EQ(DecodePicture(QByteArray("not a picture"), ikJPEG, decoded), pdNotAPicture);
    EXPECT_EQ(DecodePicture(png, ikNone, decoded), pdNotAPicture);
    EXPECT_EQ(DecodePicture(QByteArray(), ikPNG, decoded), pdEmpty);

    // decoding the same bytes again gives the same picture, other bytes their own, and a picture
    // drawn on by its user does not change the next decode
    QImage blue = picture;
    blue.fill(Qt::blue);
    const QByteArray bluePng = Encoded(blue, "PNG");
    for (const auto& [bytes, colour] : {std::pair{png, QColor(Qt::red)}, std::pair{bluePng, QColor(Qt::blue)},
                                        std::pair{png, QColor(Qt::red)}}) {
        ASSERT_EQ(DecodePicture(bytes, ikPNG, decoded), pdOk);
        EXPECT_EQ(decoded.pixelColor(5, 5), colour);
        decoded.fill(Qt::green);
        ASSERT_EQ(DecodePicture(bytes, ikPNG, decoded), pdOk);
        EXPECT_EQ(decoded.pixelColor(5, 5), colour);
    }

    test::TEnglishTexts texts;
    EXPECT_EQ(BackgroundFileError(QStringLiteral("a.jp"), jpeg), QStringLiteral("Unsupported image file format."));
    EXPECT_EQ(BackgroundFileError(QStringLiteral("a.png"), QByteArray("text")),
              QStringLiteral("Unsupported image file format."));
    EXPECT_TRUE(BackgroundFileError(QStringLiteral("a.JPEG"), jpeg).isEmpty());
    EXPECT_EQ(BackgroundImageCaption(png, ikPNG), QStringLiteral("(PNG Image)"));
    EXPECT_EQ(BackgroundImageCaption(QByteArray(), ikPNG), QStringLiteral("(empty)"));
}

TEST(PictureFiles, PicturesOverAHundredMegapixelsAreRefusedUnread) {
    // A PNG header that claims 20000 x 6000 pixels: refused by its size alone.
    QImage small(1, 1, QImage::Format_RGB32);
    QByteArray png = Encoded(small, "PNG");
    // IHDR width and height sit at bytes 16..23
    const auto put = [&](int AAt, quint32 AValue) {
        for (int i = 0; i < 4; ++i)
            png[AAt + i] = char((AValue >> (24 - 8 * i)) & 0xFF);
    };
    put(16, 20000);
    put(20, 6000);
    // the header chunk's checksum over its type and data
    put(29, CRC32Update(0xFFFFFFFFu, png.constData() + 12, 17) ^ 0xFFFFFFFFu);
    QImage decoded;
    EXPECT_EQ(DecodePicture(png, ikPNG, decoded), pdTooLarge);
}

// ---- places ----

class PlaceListTest : public ::testing::Test {
protected:
    // source 0, target 1, target 2, source 3 (groups 0)
    void SetUp() override {
        Places.Add(sppSourceObject, {0, 0, 20, 20});
        Places.Add(sppTargetPlace, {30, 0, 50, 20});
        Places.Add(sppTargetPlace, {60, 0, 80, 20});
        Places.Add(sppSourceObject, {90, 0, 110, 20});
    }
    std::vector<int> Holdings() const { return Places.CorrectAnswer().Holdings; }
    TPlaceList Places;
};

TEST_F(PlaceListTest, WritesEdgesTruncatedAndTheAnswerByIndex) {
    TPlaceList list;
    list.Add(sppSourceObject, {10.6, 20.2, 60.9, 70.0});
    list.Add(sppTargetPlace, {70, 20, 90, 40}, 3);
    const QByteArray data = list.WritePlaces();
    EXPECT_EQ(data.toHex(), QByteArray("02000000"
                                       "01" "00000000" "0a000000" "14000000" "3c000000" "46000000"
                                       "02" "03000000" "46000000" "14000000" "5a000000" "28000000"));
    EXPECT_EQ(list.WriteCorrectAnswer().toHex(), QByteArray("02000000" "00000000" "ffffffff"));

    TPlaceList back;
    EXPECT_TRUE(back.ReadPlaces(data, true));
    EXPECT_TRUE(back.ReadCorrectAnswer(list.WriteCorrectAnswer()));
    EXPECT_EQ(back.WritePlaces(), data);
    EXPECT_EQ(back.Place(1).GroupIndex, 3);
    // without a picture no place is kept
    TPlaceList blind;
    EXPECT_TRUE(blind.ReadPlaces(data, false));
    EXPECT_EQ(blind.Count(), 0);
}

TEST_F(PlaceListTest, DeletingRenumbersTheAnswer) {
    // the first of three: a target, two sources at home
    TPlaceList list;
    list.Add(sppTargetPlace, {0, 0, 20, 20});
    list.Add(sppSourceObject, {30, 0, 50, 20});
    list.Add(sppSourceObject, {60, 0, 80, 20});
    list.Delete(0);
    EXPECT_EQ(list.WriteCorrectAnswer().toHex(), QByteArray("02000000" "00000000" "01000000"));

    // a source standing on a target: deleting the source empties the target
    Places.Place(1).HaveObject = 0;
    Places.Place(0).HaveObject = -1;
    Places.Delete(0);
    EXPECT_EQ(Holdings(), (std::vector<int>{-1, -1, 2}));
}

TEST_F(PlaceListTest, ReleasingCascadesObjectsHome) {
    // object 3 stands on target 1, object 0 stands in 3's home, 0's home empty
    Places.Place(1).HaveObject = 3;
    Places.Place(3).HaveObject = 0;
    Places.Place(0).HaveObject = -1;
    // deleting target 1 sends 3 home, which sends 0 home
    Places.ReleasePlaceFromAnswer(1);
    EXPECT_EQ(Holdings(), (std::vector<int>{0, -1, -1, 3}));

    // a source away from home: the place holding it lets go
    Places.Place(2).HaveObject = 0;
    Places.Place(0).HaveObject = -1;
    Places.ReleasePlaceFromAnswer(0);
    EXPECT_EQ(Holdings(), (std::vector<int>{0, -1, -1, 3}));

    // multiple instance: the place only lets its copy go
    Places.SingleInstance = false;
    Places.Place(1).HaveObject = 0;
    Places.Place(2).HaveObject = 0;
    Places.Delete(0);
    EXPECT_EQ(Holdings(), (std::vector<int>{-1, -1, 2}));
}

TEST_F(PlaceListTest, AGroupChangeSendsForeignObjectsHome) {
    Places.Place(1).HaveObject = 0;
    Places.Place(0).HaveObject = -1;
    Places.SetGroupIndex(1, 4);
    EXPECT_EQ(Holdings(), (std::vector<int>{0, -1, -1, 3}));
    // moving the object's own group does the same
    Places.SetGroupIndex(1, 0);
    Places.Place(2).HaveObject = 3;
    Places.Place(3).HaveObject = -1;
    Places.SetGroupIndex(3, 2);
    EXPECT_EQ(Holdings(), (std::vector<int>{0, -1, -1, 3}));
}

TEST_F(PlaceListTest, AnswersNamingNoPlaceMeanNoneAndCountsFollowThePlaces) {
    // 7 of 4 names nothing; the count says 2 for 4 places
    EXPECT_TRUE(Places.ReadCorrectAnswer(Ints({2, 7, -5})));
    EXPECT_EQ(Holdings(), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(Places.WriteCorrectAnswer(), Ints({4, -1, -1, -1, -1}));
    // six entries for four places: the extra ones go
    EXPECT_TRUE(Places.ReadCorrectAnswer(Ints({6, 0, 0, -1, 3, 1, 1})));
    EXPECT_EQ(Holdings(), (std::vector<int>{0, 0, -1, 3}));
    // an empty answer is the default one, and asks to be saved
    EXPECT_FALSE(Places.ReadCorrectAnswer(QByteArray()));
    EXPECT_EQ(Holdings(), (std::vector<int>{0, -1, -1, 3}));
    // a count past the bytes is damage
    EXPECT_THROW(Places.ReadCorrectAnswer(Ints({9, 0})), EZELIncorrectFileFormat);
    EXPECT_THROW(Places.ReadPlaces(Ints({3, 1}), true), EZELIncorrectFileFormat);
}

TEST_F(PlaceListTest, SameSizeKeepsCornersAndStaysInside) {
    Places.Place(2).Rect = {60, 0, 90.7, 35.2};
    Places.Place(3).Rect = {180, 70, 195, 80};
    Places.MakeSameSize(2, kPicture);
    EXPECT_EQ(Places.Place(0).Rect, (TPictureRect{0, 0, 30, 35}));
    EXPECT_EQ(Places.Place(2).Rect, (TPictureRect{60, 0, 90.7, 35.2}));
    EXPECT_EQ(Places.Place(3).Rect, (TPictureRect{170, 65, 200, 100}));
}

// ---- hot areas and the box ----

TEST(HotAreaList, DeletingAnAreaKeepsTheFlagsWithTheirAreas) {
    THotAreaList areas;
    for (int i = 0; i < 3; ++i)
        areas.Add({double(10 * i), 0, double(10 * i + 10.7), 10});
    areas.Area(2).Checked = true;
    areas.Delete(1);
    EXPECT_EQ(areas.WriteCorrectAnswer().toHex(), QByteArray("02000000" "00" "01"));
    EXPECT_EQ(areas.WriteAreas(), Ints({2, 0, 0, 10, 10, 20, 0, 30, 10}));

    // five flags for three areas, or one: one flag per area either way
    THotAreaList three;
    for (int i = 0; i < 3; ++i)
        three.Add({0, 0, 10, 10});
    const QByteArray five = QByteArray::fromHex("05000000" "0100010101");
    EXPECT_TRUE(three.ReadCorrectAnswer(five));
    EXPECT_EQ(three.WriteCorrectAnswer().toHex(), QByteArray("03000000" "010001"));
    EXPECT_TRUE(three.ReadCorrectAnswer(QByteArray::fromHex("01000000" "01")));
    EXPECT_EQ(three.WriteCorrectAnswer().toHex(), QByteArray("03000000" "010000"));
    EXPECT_FALSE(three.ReadCorrectAnswer(QByteArray()));
    EXPECT_THROW(three.ReadCorrectAnswer(QByteArray::fromHex("09000000" "01")), EZELIncorrectFileFormat);
}

TEST(TargetBox, DefaultsAndTruncates) {
    TTargetBox box;
    EXPECT_FALSE(box.ReadCorrectAnswer(QByteArray()));
    EXPECT_EQ(box.WriteCorrectAnswer().toHex(), QByteArray("0a0000000a0000003200000032000000"));
    box.Rect = {12.9, 13.1, 40.99, 44.5};
    EXPECT_EQ(box.WriteCorrectAnswer(), Ints({12, 13, 40, 44}));
    EXPECT_TRUE(box.ReadCorrectAnswer(Ints({1, 2, 30, 40})));
    EXPECT_EQ(box.Rect, (TPictureRect{1, 2, 30, 40}));
    EXPECT_THROW(box.ReadCorrectAnswer(Ints({1, 2})), EZELIncorrectFileFormat);
}

// ---- the holding rules ----

namespace {

TSelectAndPlaceData Board(std::initializer_list<std::pair<quint8, int>> APlaces) {
    TSelectAndPlaceData data;
    int x = 0;
    for (const auto& [type, group] : APlaces) {
        data.Places.push_back({type, group, {x, 0, x + 20, 20}});
        x += 30;
    }
    return data;
}

}  // namespace

TEST(PlaceBoard, SingleInstanceMovesObjectsThroughHoles) {
    TPlaceBoard board;
    // sources 0, 1; targets 2, 3; a target 4 of another group
    board.Load(Board({{1, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 1}}), true, TPlaceBoard::brAnswerTab);
    EXPECT_TRUE(board.CanDrag(0));
    EXPECT_FALSE(board.CanDrag(2));
    EXPECT_TRUE(board.Drop(0, 2, false));
    EXPECT_TRUE(board.ShowsHole(0));
    // an occupied target refuses
    EXPECT_FALSE(board.Drop(1, 2, false));
    // another group refuses
    EXPECT_FALSE(board.Drop(1, 4, false));
    // an object's own picture refuses, its hole takes
    EXPECT_FALSE(board.Drop(1, 0, false));
    EXPECT_TRUE(board.Drop(1, 0, true));
    EXPECT_EQ(board.Holdings(), (std::vector<int>{1, -1, 0, -1, -1}));
    EXPECT_TRUE(board.ShowsHole(1));
    // back into its own hole
    EXPECT_TRUE(board.Drop(1, 1, true));
    EXPECT_FALSE(board.ShowsHole(1));
    EXPECT_EQ(board.Answer(true).Encode().toHex(),
              QByteArray("05000000" "ffffffff" "01000000" "00000000" "ffffffff" "ffffffff" "01"));
}

TEST(PlaceBoard, MultipleInstanceCopiesAndTheAnswerTabTakesCopiesAway) {
    TPlaceBoard board;
    board.Load(Board({{1, 0}, {2, 0}, {2, 0}, {2, 0}}), false, TPlaceBoard::brAnswerTab);
    for (int t : {1, 2, 3})
        EXPECT_TRUE(board.Drop(0, t, false));
    EXPECT_EQ(board.Answer(false).Holdings, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(board.CanDrag(2));
    EXPECT_TRUE(board.DropOnGround(2));
    EXPECT_EQ(board.Answer(false).Holdings, (std::vector<int>{0, 0, -1, 0}));

    TPlaceBoard candidate;
    candidate.Load(Board({{1, 0}, {2, 0}, {2, 0}}), false, TPlaceBoard::brCandidate);
    EXPECT_TRUE(candidate.Drop(0, 1, false));
    EXPECT_FALSE(candidate.DropOnGround(1));
    // a copy dragged back onto its object empties its place
    EXPECT_TRUE(candidate.Drop(1, 0, false));
    EXPECT_EQ(candidate.Holding(1), -1);
}

TEST(PlaceBoard, StoredHoldingsAreMendedToWhatADragCouldMake) {
    TPlaceBoard board;
    board.Load(Board({{1, 0}, {2, 0}, {2, 1}}), true, TPlaceBoard::brCandidate);
    // 7 names nothing; an object of group 0 on a group-1 target is not possible
    EXPECT_TRUE(board.SetHoldings({-1, 7, 0}));
    EXPECT_EQ(board.Holdings(), (std::vector<int>{0, -1, -1}));
    EXPECT_TRUE(board.SetHoldings({-1, 0, -1}));
    EXPECT_EQ(board.Holdings(), (std::vector<int>{-1, 0, -1}));
    EXPECT_FALSE(board.SetHoldings({-1}));
}
