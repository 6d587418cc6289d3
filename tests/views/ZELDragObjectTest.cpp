/*
 * Checks the drag-and-connect building blocks. Connectors are checked for caption, type and stored
 * form. Relationships are checked for their record, routed lines and label text. Anchor points,
 * simple lines, box faces, grid cells, the answer picture and its legend are also covered. Each
 * test builds widgets or images directly and compares geometry or pixel colours with system
 * colours. The fixture installs an English localization store before each test and restores the
 * previous one afterwards, reloading the connector type names both times so type captions such as
 * "One To One" come out in English.
 */
#include "support/ZelTest.h"

#include "support/PictureChecks.h"

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "services/base/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"
#include "model/ZELVersionStreams.h"
#include "views/ZELDragObject.h"

#include <QPainter>

#include <memory>

using namespace zel;
using zel::test::InkBox;
using zel::test::InkNear;
using zel::test::Bytes;

namespace zel_drag_object_test {

// The player's English texts as the program's store.
class DragObjects : public ::testing::Test {
protected:
    // The store is built and set to English before it becomes the global store, and type names are
    // reloaded only after the swap, so they are read from the English texts.
    void SetUp() override {
        FStore = std::make_unique<TManagerLocalizationStore>(nullptr);
        FStore->SetCurrentLanguage(QStringLiteral("English"));
        // The store in place before the test is kept so TearDown can put it back.
        FPrevious = GlobalLocalizationStore();
        SetGlobalLocalizationStore(FStore.get());
        LoadConnectorTypeNames();
    }
    void TearDown() override {
        // The previous store goes back first, then names are reloaded from it, so later tests do
        // not keep names from the store that FStore is about to destroy.
        SetGlobalLocalizationStore(FPrevious);
        LoadConnectorTypeNames();
    }

private:
    // Owns the English store; it stays global only between SetUp and TearDown, which ends before
    // this member is destroyed.
    std::unique_ptr<TManagerLocalizationStore> FStore;
    TLocalizationStore* FPrevious = nullptr;
};


}  // namespace zel_drag_object_test
using namespace zel_drag_object_test;

// Trimming happens before cutting to 100 characters. In the last case, 1 space, 100 y's and a z
// make 102 characters: trimming leaves 101 and the cut drops the z. Cutting first would keep the
// space and 99 y's, and trimming would then leave 99 y's.
TEST_F(DragObjects, ConnectorCaptionIsTrimmedAndCut) {
    struct Case {
        QString In;
        QString Stored;
    };
    const Case cases[] = {
        {QString(120, QLatin1Char('x')), QString(100, QLatin1Char('x'))},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("  is part of \t"), QStringLiteral("is part of")},
        {QStringLiteral(" ") + QString(100, QLatin1Char('y')) + QStringLiteral("z"), QString(100, QLatin1Char('y'))},
    };
    // One connector takes every case in turn, so each SetCaption must replace the previous caption
    // entirely.
    TConnector connector;
    for (const Case& c : cases) {
        connector.SetCaption(c.In);
        // The input length names the failing case, since the inputs differ mostly in length.
        EXPECT_EQ(connector.Caption(), c.Stored) << c.In.size();
    }
}

// Each case starts from a fresh connector captioned "owns". The two plain types keep that caption
// and the three cardinality types replace it with their English name. Only ctDirectional and
// ctOneToMany report a direction.
TEST_F(DragObjects, ConnectorTypeNamesAndDirection) {
    struct Case {
        TConnectorType Type;
        QString Caption;
        bool HasDirection;
    };
    const Case cases[] = {
        {ctNotDirectional, QStringLiteral("owns"), false},
        {ctDirectional, QStringLiteral("owns"), true},
        {ctOneToOne, QStringLiteral("One To One"), false},
        {ctOneToMany, QStringLiteral("One To Many"), true},
        {ctManyToMany, QStringLiteral("Many To Many"), false},
    };
    for (const Case& c : cases) {
        TConnector connector;
        // A new connector starts undirected, so each case only has to switch away from that type.
        EXPECT_EQ(connector.ConnectorType(), ctNotDirectional);
        connector.SetCaption(QStringLiteral("owns"));
        connector.SetConnectorType(c.Type);
        EXPECT_EQ(connector.Caption(), c.Caption) << int(c.Type);
        EXPECT_EQ(connector.HasDirection(), c.HasDirection) << int(c.Type);
    }
    // Back to undirected keeps the type's name.
    TConnector connector;
    connector.SetConnectorType(ctOneToOne);
    // No caption was ever set here, so the "One To One" text that remains is the name the earlier
    // type change wrote.
    connector.SetConnectorType(ctNotDirectional);
    EXPECT_EQ(connector.Caption(), QStringLiteral("One To One"));
}

TEST_F(DragObjects, ConnectorsGiveAndTakeTheirStoredForm) {
    TConnector connector;
    connector.SetCaption(QStringLiteral("Ab"));
    connector.SetConnectorType(ctDirectional);
    // Data() pairs the caption with the type, which is what the stored form and Assign work from.
    EXPECT_EQ(connector.Data(), (TDropConnectorData{QStringLiteral("Ab"), ctDirectional}));
    // Stored plain: the count, the caption, the type byte, no boxes.
    TDropAndConnectData data;
    data.Connectors = {connector.Data()};
    EXPECT_EQ(data.Encode(PlainCodec()),
              Bytes({1, 0, 0, 0, 0x04, 0, 0, 0, 0xFF, 0xFF, 'A', 'b', 0x01, 0, 0, 0, 0}));
    // The scrambled form: a 5-byte length with a fresh lead byte each time.
    EXPECT_EQ(data.Encode(ScrambledCodec(4)).mid(9), Bytes({'A', 'b', 0x01, 0, 0, 0, 0}));

    TConnector read;
    // Assign from Data() restores caption, type and with it the direction flag.
    read.Assign(connector.Data());
    EXPECT_EQ(read.Caption(), QStringLiteral("Ab"));
    EXPECT_EQ(read.ConnectorType(), ctDirectional);
    EXPECT_TRUE(read.HasDirection());

    // A one-to-one record takes its name in the current language.
    TConnector oneToOne;
    oneToOne.SetConnectorType(ctOneToOne);
    TConnector readNamed;
    // The stored caption "whatever" is dropped: a ctOneToOne record takes the type's
    // current-language name, so it matches a connector that was only given that type.
    readNamed.Assign({QStringLiteral("whatever"), ctOneToOne});
    EXPECT_EQ(readNamed.Data(), oneToOne.Data());

    // A type past the last changes nothing.
    TConnector kept;
    kept.SetCaption(QStringLiteral("kept"));
    kept.SetConnectorType(ctDirectional);
    // Value 5 is past the last type, so Assign throws. The caption and type checks after it show
    // nothing was written before the type was rejected.
    EXPECT_THROW(kept.Assign({QStringLiteral("Xy"), 5}), EZELIncorrectFileFormat);
    EXPECT_EQ(kept.Caption(), QStringLiteral("kept"));
    EXPECT_EQ(kept.ConnectorType(), ctDirectional);
}

TEST_F(DragObjects, RelationshipsGiveTheirStoredRecord) {
    QWidget area;
    TBoxControl box0(&area), box1(&area), box2(&area);
    box0.SetIndex(0);
    box1.SetIndex(1);
    box2.SetIndex(2);
    TConnector connector;
    TRelationship relationship(&area);
    // An unlinked relationship records -1 for both boxes and the connector, and false for direct.
    EXPECT_EQ(relationship.Record(), (TDropRelationship{-1, -1, -1, false}));
    relationship.SetBox1(&box1);
    relationship.SetBox2(&box2);
    relationship.SetConnector(&connector);
    relationship.SetDirect(true);
    // The record takes the boxes' indexes set above (1 and 2), the connector's index and the
    // direct flag.
    EXPECT_EQ(relationship.Record(), (TDropRelationship{1, 2, 0, true}));
    EXPECT_EQ(TDropAndConnectAnswer{{relationship.Record()}}.Encode(),
              Bytes({1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(DragObjects, AnchorPointsAndTheNearestOne) {
    // Anchors run clockwise from the top-left corner, alternating corners and side middles. Right
    // and bottom are x+width and y+height (110 and 60), not QRect's right() and bottom(); the
    // middles are 10+100/2=60 and 20+40/2=40.
    const auto anchors = AnchorPoints(QRect(10, 20, 100, 40));
    const std::array<QPoint, 8> expected = {QPoint(10, 20),  QPoint(60, 20),  QPoint(110, 20), QPoint(110, 40),
                                            QPoint(110, 60), QPoint(60, 60),  QPoint(10, 60),  QPoint(10, 40)};
    EXPECT_EQ(anchors, expected);
    // Halves round to even.
    EXPECT_EQ(AnchorPoints(QRect(0, 0, 5, 5))[1], QPoint(2, 0));
    EXPECT_EQ(AnchorPoints(QRect(1, 0, 5, 5))[1], QPoint(4, 0));
    EXPECT_EQ(AnchorPoints(QRect(0, 1, 5, 5))[3], QPoint(5, 4));

    struct Case {
        QPoint Target;
        int Anchor;
    };
    // The anchors of this box are (0,0), (50,0), (100,0), (100,20), (100,40), (50,40), (0,40) and
    // (0,20).
    const QRect box(0, 0, 100, 40);
    // Ties go to the lower anchor index. (100,30) is 10 from both (100,20) and (100,40) and gets
    // 3. (-30,80) is 50 from (0,40) but about 67 from (0,20), so it gets 6.
    const Case cases[] = {
        {{25, -10}, 0},   // as far from the top-left corner as from the top middle
        {{75, -10}, 1},   // top middle and top right tie
        {{200, 20}, 3},
        {{50, 100}, 5},
        {{-50, 20}, 7},
        {{100, 30}, 3},
        {{-30, 80}, 6},
        {{50, 20}, 1},    // the centre: top middle and bottom middle tie
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestAnchor(box, c.Target), c.Anchor) << c.Target.x() << "," << c.Target.y();
}

TEST_F(DragObjects, RoutingAndLabelTexts) {
    // The left box spans x 0 to 100 and the right box 300 to 400. The label spans x 150 to 200
    // with its middle at y 20.
    const QRect left(0, 0, 100, 40), right(300, 0, 100, 40), label(150, 10, 50, 20);
    // Box 1 on the left: the right line to box 2's left middle.
    TRelationshipRoute route = RouteRelationship(left, right, label);
    EXPECT_FALSE(route.SwapDirection);
    // Line1 runs from the label's right side (200,20) to the right box's left middle. Line2 runs
    // from the label's left side (150,20) to the left box's right middle (100,20).
    EXPECT_EQ(route.Line1, QLine(200, 20, 300, 20));
    EXPECT_EQ(route.Line2, QLine(150, 20, 100, 20));
    // Box 1 on the right: the same lines, direction swapped.
    route = RouteRelationship(right, left, label);
    EXPECT_TRUE(route.SwapDirection);
    EXPECT_EQ(route.Line1, QLine(200, 20, 300, 20));
    EXPECT_EQ(route.Line2, QLine(150, 20, 100, 20));
    // Label above both boxes: lines end at corners or top middles.
    route = RouteRelationship(left, right, QRect(170, -100, 60, 20));
    EXPECT_EQ(route.Line1.p2(), QPoint(300, 0));
    EXPECT_EQ(route.Line2.p2(), QPoint(100, 0));

    TConnector plain;
    plain.SetCaption(QStringLiteral("uses"));
    TConnector directed;
    directed.SetCaption(QStringLiteral("uses"));
    directed.SetConnectorType(ctDirectional);
    TConnector oneToMany;
    oneToMany.SetConnectorType(ctOneToMany);
    struct Case {
        const TConnector* Connector;
        bool Swap, Direct;
        QString Text;
    };
    // A plain connector ignores both flags. A directed one gets ">>" marks when Swap and Direct
    // differ and "<<" when they agree. A one-to-many connector reads "Many To One" when swapped,
    // and a null connector gives an empty text.
    const Case cases[] = {
        {&plain, true, true, QStringLiteral("uses")},
        {&directed, false, true, QStringLiteral(">> uses >>")},
        {&directed, true, true, QStringLiteral("<< uses <<")},  // box 1 stands right of box 2
        {&directed, true, false, QStringLiteral(">> uses >>")},
        {&directed, false, false, QStringLiteral("<< uses <<")},
        {&oneToMany, false, true, QStringLiteral("One To Many")},
        {&oneToMany, true, true, QStringLiteral("Many To One")},
        {nullptr, false, true, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRelationship::GetLabelCaption(c.Connector, c.Swap, c.Direct), c.Text) << c.Swap << c.Direct;
}

TEST_F(DragObjects, RelationshipControlsFollowTheBoxes) {
    QWidget area;
    area.resize(500, 200);
    TBoxControl box1(&area), box2(&area);
    // Box 1 on the right makes the relationship swap its direction, so the directed caption reads
    // with "<<".
    box1.setGeometry(300, 0, 100, 40);  // box 1 on the right
    box2.setGeometry(0, 0, 100, 40);
    TConnector directed;
    directed.SetCaption(QStringLiteral("uses"));
    directed.SetConnectorType(ctDirectional);
    auto relationship = std::make_unique<TRelationship>(&area);
    relationship->SetBox1(&box1);
    relationship->SetBox2(&box2);
    relationship->SetConnector(&directed);
    relationship->SetDirect(true);
    relationship->SetIndex(4);
    relationship->CaptionLabel()->setGeometry(150, 10, 50, 20);
    // Update recomputes the route and label text from the boxes and the label's geometry set just
    // before. It also copies the index into the label's Tag property.
    relationship->Update();
    EXPECT_TRUE(relationship->SwapDirection());
    EXPECT_EQ(relationship->CaptionLabel()->text(), QStringLiteral("<< uses <<"));
    EXPECT_EQ(relationship->CaptionLabel()->property("Tag").toInt(), 4);
    EXPECT_EQ(relationship->Line1()->MyBoundsRect(), QLine(200, 20, 300, 20));
    EXPECT_EQ(relationship->Line2()->MyBoundsRect(), QLine(150, 20, 100, 20));
    EXPECT_FALSE(relationship->Line1()->isHidden());

    // Colour scheme mode 1 turns the label text white and is passed on to the lines.
    relationship->SetColorSchemeMode(1);
    EXPECT_EQ(relationship->CaptionLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(relationship->Line1()->ColorSchemeMode(), 1);

    // Its controls go with it.
    const int children = area.findChildren<QWidget*>().size();
    relationship.reset();
    EXPECT_EQ(area.findChildren<QWidget*>().size(), children - 3);
}

TEST_F(DragObjects, SimpleLineSpansItsPointsAndDrawsBetweenCorners) {
    QWidget area;
    area.resize(200, 200);
    area.setAutoFillBackground(true);
    area.setPalette(QPalette(Qt::white));
    TSimpleLine line(&area);
    // The widget spans the line's points with 2 pixels to spare on each side. For (10,50)-(60,20)
    // that gives x 10-2=8, y 20-2=18, width 50+4=54 and height 30+4=34.
    line.SetMyBoundsRect(QLine(10, 50, 60, 20));
    EXPECT_EQ(line.geometry(), QRect(8, 18, 54, 34));
    // Moving the second point to y 70 spans y 50 to 70, which gives top 48 and height 24; x is
    // unchanged.
    line.SetY2(70);
    EXPECT_EQ(line.geometry(), QRect(8, 48, 54, 24));
    // The two points are returned as given, not sorted, so a line from the top right to the bottom
    // left keeps that direction.
    line.SetMyBoundsRect(QLine(60, 20, 10, 50));
    EXPECT_EQ(line.MyTopLeft(), QPoint(60, 20));
    EXPECT_EQ(line.MyBottomRight(), QPoint(10, 50));

    const QImage shot = line.grab().toImage();
    // From the top-right inner corner to the bottom-left one, in black.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::black));
    EXPECT_NE(shot.pixelColor(4, 4), QColor(Qt::black));
    // In scheme mode 2 the pen colour set here is used, so the middle pixel turns red.
    line.SetColorSchemeMode(2);
    line.SetPenColor(Qt::red);
    EXPECT_EQ(line.grab().toImage().pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::red));
}

TEST_F(DragObjects, BoxControlShowsItsSelection) {
    TBoxControl box;
    box.resize(100, 40);
    box.SetBoxCaption(QString());
    // An empty caption leaves the middle of the face plain: button face colour unselected and
    // window colour selected.
    EXPECT_EQ(box.grab().toImage().pixelColor(50, 20), SystemColor(clBtnFace));
    box.SetSelected(true);
    EXPECT_EQ(box.grab().toImage().pixelColor(50, 20), SystemColor(clWindow));

    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // Passing true paints the box as unselected even though it is selected. The border is lit
        // at (10,10) and dark at (109,49), the last pixel inside 10+100 by 10+40, and nothing
        // outside it is touched.
        box.PaintTo(painter, QPoint(10, 10), true);
    }
    EXPECT_EQ(image.pixelColor(60, 30), SystemColor(clBtnFace)) << "selection ignored when asked";
    EXPECT_EQ(image.pixelColor(10, 10), SystemColor(clBtnHighlight));
    EXPECT_EQ(image.pixelColor(109, 49), SystemColor(cl3DDkShadow));
    EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::black));
}

TEST_F(DragObjects, GridCells) {
    // The cells fit a column-by-column fill with four boxes per column, starting at (5,5) and
    // stepping by width+5 and height+5. Index 9 at 90x70 lands in column 2, row 1, at (5+2*95,
    // 5+75).
    EXPECT_EQ(GetBoxGridCell(4, 100, 40), QPoint(110, 5));
    EXPECT_EQ(GetBoxGridCell(3, 100, 40), QPoint(5, 140));
    EXPECT_EQ(GetBoxGridCell(0, 90, 70), QPoint(5, 5));
    EXPECT_EQ(GetBoxGridCell(9, 90, 70), QPoint(195, 80));
}

TEST_F(DragObjects, BoxFaceCentresItsCaption) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect box(20, 10, 160, 80);
    {
        QPainter painter(&image);
        DrawBoxFace(painter, QStringLiteral("Server"), box);
    }
    EXPECT_EQ(image.pixelColor(20, 10), SystemColor(clBtnHighlight));
    EXPECT_EQ(image.pixelColor(179, 89), SystemColor(cl3DDkShadow));
    EXPECT_EQ(image.pixelColor(19, 9), QColor(Qt::white));
    // The caption's ink is looked for inside the face less 4 pixels of border, against the face
    // colour.
    const QRect ink = InkBox(image, box.adjusted(4, 4, -4, -4), SystemColor(clBtnFace));
    ASSERT_FALSE(ink.isEmpty()) << "the caption is drawn";
    EXPECT_NEAR(ink.center().x(), box.center().x(), 2);
    EXPECT_NEAR(ink.center().y(), box.center().y(), 4);
    EXPECT_LT(ink.height(), 20) << "one line";

    // A long caption wraps inside the face.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // An 80-wide face is too narrow for this caption, so it wraps onto several lines that stay
        // inside the inner 72x72 area.
        DrawBoxFace(painter, QStringLiteral("a long caption that cannot fit on one line"), QRect(20, 10, 80, 80));
    }
    const QRect wrapped = InkBox(image, QRect(24, 14, 72, 72), SystemColor(clBtnFace));
    EXPECT_GT(wrapped.height(), 20);
    EXPECT_TRUE(QRect(24, 14, 72, 72).contains(wrapped));
}

TEST_F(DragObjects, AnswerPictureFramesBoxesAndRelationships) {
    // One box, no relationship.
    TBoxInfo single;
    single.X = 5;
    single.Y = 5;
    single.Width = 100;
    single.Height = 40;
    // The boxes are moved so the picture keeps a 10-pixel margin: the box at (5,5) ends at
    // (10,10). The picture is 100+20 by 40+20. Its edge pixel shows the shadow frame and the
    // margin stays white.
    QImage picture = PaintAnswerPicture({}, {&single}, {});
    EXPECT_EQ(picture.size(), QSize(120, 60));
    EXPECT_EQ(single.Position(), QPoint(10, 10));
    EXPECT_EQ(picture.pixelColor(0, 0), SystemColor(clBtnShadow));
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(10, 10), SystemColor(clBtnHighlight));
    EXPECT_EQ(picture.pixelColor(60, 12), SystemColor(clBtnFace));

    // Without boxes only the margins remain, giving a 20x20 picture.
    EXPECT_EQ(PaintAnswerPicture({}, {}, {}).size(), QSize(20, 20));

    // Two boxes on a row and a label between them; the label below the
    // boxes widens the picture downwards.
    TConnector connector;
    connector.SetCaption(QStringLiteral("uses"));
    TBoxInfo left, right;
    left.Width = right.Width = 100;
    left.Height = right.Height = 40;
    right.X = 300;
    TRelationshipInfo relationship;
    relationship.Box1 = &left;
    relationship.Box2 = &right;
    relationship.Connector = &connector;
    relationship.Direct = true;
    relationship.X = 170;
    relationship.Y = 80;
    // Everything shifts by 10, so the label moves from x 170 to 180. The width is the boxes' 0 to
    // 400 span plus 20. The label's top at 80+10=90 lies below the 50-pixel box bottom, so the
    // height runs to the label's bottom plus the 10-pixel margin.
    picture = PaintAnswerPicture({&connector}, {&left, &right}, {&relationship});
    ASSERT_GT(relationship.LabelSize.height(), 0);
    EXPECT_EQ(left.Position(), QPoint(10, 10));
    EXPECT_EQ(relationship.X, 180);
    EXPECT_EQ(picture.width(), 420);
    EXPECT_EQ(picture.height(), 90 + relationship.LabelSize.height() + 10);
    // The lines run from the label's sides to the boxes' nearest anchors.
    const QRect label(relationship.X, relationship.Y, relationship.LabelSize.width(),
                      relationship.LabelSize.height());
    // The route is recomputed from the moved boxes and label, and window-text ink is expected near
    // the middle of each line.
    const TRelationshipRoute route = RouteRelationship(left.BoundsRect(), right.BoundsRect(), label);
    for (const QLine& line : {route.Line1, route.Line2}) {
        const QPoint middle = (line.p1() + line.p2()) / 2;
        EXPECT_TRUE(InkNear(picture, middle, SystemColor(clWindowText))) << middle.x() << "," << middle.y();
    }
    // The label text is drawn inside the label rectangle.
    const QRect ink = InkBox(picture, label, QColor(Qt::white));
    EXPECT_FALSE(ink.isEmpty());
}

TEST_F(DragObjects, LegendSitsInTheTopRightCorner) {
    QImage picture(600, 360, QImage::Format_RGB32);
    picture.fill(Qt::white);
    DrawPictureLegend(picture, {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")},
                      QStringLiteral("Connectors"));
    // Three short lines stay under the minimum list height of 150: the
    // legend runs from (395, 5) to (595, 181).
    EXPECT_EQ(picture.pixelColor(394, 50), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(395, 50), SystemColor(cl3DLight));
    EXPECT_EQ(picture.pixelColor(594, 50), SystemColor(cl3DDkShadow));
    EXPECT_EQ(picture.pixelColor(500, 180), SystemColor(cl3DDkShadow));
    EXPECT_EQ(picture.pixelColor(500, 181), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(400, 10), SystemColor(clInactiveCaption)) << "caption bar";
    EXPECT_NE(InkBox(picture, QRect(401, 10, 188, 13), SystemColor(clInactiveCaption)), QRect())
        << "caption text";
    EXPECT_EQ(picture.pixelColor(399, 25), SystemColor(clBtnShadow)) << "list frame";
    EXPECT_EQ(picture.pixelColor(400, 26), QColor(Qt::white));
    // The second line has a grey band behind it.
    bool banded = false;
    // Any row of the list with the grey value shows the band; the loop stops at the first one
    // found.
    for (int y = 26; y < 170 && !banded; ++y)
        banded = picture.pixelColor(401, y) == QColor(231, 231, 231);
    EXPECT_TRUE(banded);
    EXPECT_EQ(picture.pixelColor(300, 100), QColor(Qt::white)) << "the rest of the picture untouched";

    // Many lines make the legend taller than the minimum.
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << QStringLiteral("line %1").arg(i);
    picture.fill(Qt::white);
    // With 20 lines the legend's dark bottom edge reaches past y 300, beyond the minimum height.
    DrawPictureLegend(picture, many, QStringLiteral("Connectors"));
    EXPECT_EQ(picture.pixelColor(594, 300), SystemColor(cl3DDkShadow));
}
