/*
 * Drives the picture-question editor pages with mouse and key events on their scroll views: mostly
 * select-and-place, but also point-and-shoot and hot area. It checks the places drawn, the answer
 * bytes saved, the pictures rendered and the previews' scores. PlacesData and Patchwork build the
 * question data and a picture whose top band changes colour every 30 pixels, so a piece moved on
 * the answer tab can be found by its colour. The fixture's Open links a page to the shared style,
 * prompter and property grid, counts content changes and loads a question. At maps picture
 * coordinates to control coordinates, so clicks and Drag land on picture points whatever the scale
 * or scroll. The round-trip tests save a whole exam document to memory, load it again and compare
 * the streams byte for byte.
 */
#include "editors/EditorsTestSupport.h"
#include "editors/PictureEditorsTestSupport.h"

#include "editors/HotAreaFrameUnit.h"
#include "editors/PictureScrollView.h"
#include "editors/PlaceBoardView.h"
#include "editors/PointAndShootFrameUnit.h"
#include "editors/SelectAndPlaceFormUnit.h"
#include "editors/SelectAndPlaceFrameUnit.h"
#include "editors/core/PropertyGrid.h"
#include "model/HotAreaKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "services/TabSet.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"
#include "views/controls/SuperScrollBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>
#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

using namespace zel;
using test::Int32Row;
using test::PictureQuestion;
using test::PlainPicture;

namespace select_and_place_editor_test {

// Places of 20 x 20, a row of sources at y 10 and a row of targets at y 60.
struct TPlaceSpec {
    // 1 marks a source object and 2 a target place, as the tests below use them; Group is the
    // place's group index.
    quint8 Type;
    int Group;
    int Left, Top;
};

// Writes the count, then for each place its type byte and five 32-bit integers: group, left, top,
// right and bottom, where right is left + 20 and bottom is top + 20. For example {2, 1, 65, 60}
// gives type 2, then 1, 65, 60, 85, 80.
QByteArray PlacesData(std::initializer_list<TPlaceSpec> APlaces) {
    TMemoryStream data;
    WriteStreamInteger(qint32(APlaces.size()), data);
    for (const TPlaceSpec& p : APlaces) {
        WriteStreamByte(p.Type, data);
        for (qint32 v : {p.Group, p.Left, p.Top, p.Left + 20, p.Top + 20})
            WriteStreamInteger(v, data);
    }
    return data.Bytes();
}

// A picture with a different colour under every place, so that moves show.
QImage Patchwork() {
    // Six 30-pixel columns, from x 0 to 180, are coloured only in rows 0 to 39, each in its own
    // colour: column i gets (40i, 100, 250 - 40i), so column 1 is (40, 100, 210). Everything from
    // row 40 down, and right of x 180, stays light grey, so targets at y 60 sit on plain ground.
    QImage image = PlainPicture(200, 120, QColor(230, 230, 230));
    for (int i = 0; i < 6; ++i)
        for (int y = 0; y < 120; ++y)
            for (int x = 30 * i; x < 30 * i + 30; ++x)
                if (y < 40)
                    image.setPixelColor(x, y, QColor(40 * i, 100, 250 - 40 * i));
    return image;
}

class SelectAndPlaceEditor : public test::EditorsTest {
protected:
    // Sets the links before InitializeControls and calls LoadInspectorProperties after LoadObject,
    // so grid rows such as GroupIndexItem and DragTypeItem exist when a test starts; processEvents
    // lets queued layout and repaints run.
    template <class TPage>
    void Open(TPage& APage, TTreeNodeHolder* AQuestion) {
        APage.StyleLink = &Style;
        APage.PrompterLink = &Prompter;
        APage.PropertyInspectorLink = &Grid;
        APage.OnContentChangedLink = [this](QObject*) { ++Changes; };
        APage.InitializeControls();
        APage.resize(800, 700);
        APage.ToInitialState();
        APage.show();
        APage.LoadObject(AQuestion);
        APage.LoadInspectorProperties();
        QApplication::processEvents();
    }
    // toPoint rounds the mapped point, which is why some tests aim at x + 0.25 to stay on the
    // intended picture pixel.
    static QPoint At(TNewScrollView32* AView, double AX, double AY) {
        return AView->BitmapToControl(QPointF(AX, AY)).toPoint();
    }
    // Press, one move and release: the single move is the whole drag path.
    static void Drag(TNewScrollView32* AView, QPointF AFrom, QPointF ATo) {
        QTest::mousePress(AView, Qt::LeftButton, {}, At(AView, AFrom.x(), AFrom.y()));
        QTest::mouseMove(AView, At(AView, ATo.x(), ATo.y()));
        QTest::mouseRelease(AView, Qt::LeftButton, {}, At(AView, ATo.x(), ATo.y()));
    }

    TPropertyGrid Grid;
    int Changes = 0;
};

}  // namespace select_and_place_editor_test
using namespace select_and_place_editor_test;

TEST_F(SelectAndPlaceEditor, QuestionTabDrawsPlacesAndKeepsTheAnswerConsistent) {
    auto question = PictureQuestion(qtSelectAndPlace, PlainPicture(400, 300));
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    TSelectAndPlaceQuestionFrame* frame = page.QuestionFrame();
    // Scale and scroll are changed first, so the clicks show that At maps through both.
    frame->ImageScaleTrackBar()->setValue(20);
    frame->ScrollBox()->HorizontalScrollBar()->setValue(100);
    QApplication::processEvents();
    TNewScrollView32* view = frame->BackgroundScrollView();
    // a click with the source tool: 20 x 20 at the click point; a 5 x 5 drag with the target tool: 10 x 10
    frame->SetTool(ptSourceObjectTool);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 150, 100));
    frame->SetTool(ptTargetPlaceTool);
    Drag(view, {200, 100}, {205, 105});
    frame->SetTool(ptTargetPlaceTool);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 250, 100));
    ASSERT_EQ(frame->Places().Count(), 3);
    EXPECT_EQ(frame->Places().Place(0).Rect, (TPictureRect{150, 100, 170, 120}));
    EXPECT_EQ(frame->Places().Place(1).Rect, (TPictureRect{200, 100, 210, 110}));
    EXPECT_EQ(frame->Places().Place(0).PlaceType, sppSourceObject);
    EXPECT_EQ(frame->Places().Place(1).PlaceType, sppTargetPlace);

    // the Group Index row follows the selection; 101 is refused
    ASSERT_NE(page.GroupIndexItem(), nullptr);
    EXPECT_FALSE(Grid.EnterText(page.GroupIndexItem(), QStringLiteral("101")));
    EXPECT_EQ(Boxes.value(0), QStringLiteral("Please enter an integer value from 0 to 100."));
    EXPECT_TRUE(Grid.EnterText(page.GroupIndexItem(), QStringLiteral("4")));
    // The row follows the selection, which after the last click is place 2, the second target, so
    // the 4 lands there.
    EXPECT_EQ(frame->Places().Place(2).GroupIndex, 4);

    page.SaveObject(question.get());
    // The first value is the place count; then comes one entry per place: the source, place 0,
    // holds itself (0) and the empty targets hold -1.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Int32Row({3, 0, -1, -1}));
    // deleting the first place renumbers the answer
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 160, 110));
    // Tag is the layer's place index, so the click at 160,110, inside place 0's rectangle, picked
    // the source.
    EXPECT_EQ(frame->SelectedLayer()->Tag, 0);
    QTest::keyClick(view, Qt::Key_Delete);
    page.SaveObject(question.get());
    // With the source gone, two targets remain, both empty: count 2, then -1 and -1.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Int32Row({2, -1, -1}));
    // clicking beside every place drops the Group Index row
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 390, 290));
    // With no place selected, the Group Index row goes away.
    EXPECT_EQ(page.GroupIndexItem(), nullptr);
}

TEST_F(SelectAndPlaceEditor, SingleInstanceAnswerTabMovesObjectsThroughHoles) {
    auto question = PictureQuestion(qtSelectAndPlace, Patchwork(),
                                    PlacesData({{1, 0, 5, 10}, {1, 0, 35, 10}, {2, 0, 5, 60}, {2, 0, 35, 60}, {2, 1, 65, 60}}));
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    page.TabSet()->SetTabIndex(1);
    TSelectAndPlaceAnswerFrame* answer = page.CorrectAnswerFrame();
    ASSERT_TRUE(answer->isVisible());
    TNewScrollView32* view = answer->ScrollView();
    // An emptied place shows the palette's base colour, read here rather than hard-coded.
    const QColor window = QGuiApplication::palette().color(QPalette::Base);
    // Colour of source 0's piece (column 0 of Patchwork), sampled before the move so it can be
    // recognised afterwards.
    const QColor source0 = view->Render().pixelColor(At(view, 15, 20));

    Drag(view, {15, 20}, {15, 70});
    QImage shot = view->Render();
    EXPECT_EQ(shot.pixelColor(At(view, 15, 20)), window) << "a hole where the object was";
    EXPECT_EQ(shot.pixelColor(At(view, 15, 70)), source0);
    // an occupied target refuses a second object; another group never takes one
    Drag(view, {45, 20}, {15, 70});
    Drag(view, {45, 20}, {75, 70});
    // One holding per place: source 0 emptied (-1), source 1 still at home (1), target 2 holding
    // object 0, and targets 3 and 4 empty, because 2 was taken and 4 is in group 1.
    EXPECT_EQ(answer->Places()->Board().Holdings(), (std::vector<int>{-1, 1, 0, -1, -1}));
    // dropped back into its hole, the hole goes
    Drag(view, {15, 70}, {15, 20});
    EXPECT_EQ(view->Render().pixelColor(At(view, 15, 20)), source0);
    Drag(view, {45, 20}, {45, 70});

    // leaving the tab writes it; the preview shows it at once
    page.TabSet()->SetTabIndex(2);
    // Switching to tab 2 saves: count 5, source 0 back home (0), source 1 moved out (-1), target 2
    // empty, target 3 holding 1, target 4 empty.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Int32Row({5, 0, -1, -1, 1, -1}));
    TSelectAndPlaceForm* dialog = page.PreviewFrame()->SelectAndPlaceForm();
    EXPECT_EQ(dialog->GetUserScore(5), 0);
    const QImage picture = dialog->CreateAnswerPicture();
    // Place 3 stands at 35,60, so pixel 45,70 is 10,10 into it; object 1 came from 35,10, where
    // the matching pixel is 45,20.
    EXPECT_EQ(picture.pixelColor(45, 70), Patchwork().pixelColor(45, 20)) << "the answer picture shows object 1 on place 3";
}

TEST_F(SelectAndPlaceEditor, MultipleInstanceCopiesAndTakesCopiesAway) {
    auto question = PictureQuestion(qtSelectAndPlace, Patchwork(),
                                    PlacesData({{1, 0, 5, 10}, {2, 0, 5, 60}, {2, 0, 35, 60}, {2, 0, 65, 60}}));
    // In this mode a source is copied rather than moved, so one source can fill all three targets.
    question->SetDragDropType(dtMultiplyInstance);
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    page.TabSet()->SetTabIndex(1);
    TNewScrollView32* view = page.CorrectAnswerFrame()->ScrollView();
    const QColor source = view->Render().pixelColor(At(view, 15, 20));
    for (double x : {15.0, 45.0, 75.0})
        Drag(view, {15, 20}, {x, 70});
    EXPECT_EQ(view->Render().pixelColor(At(view, 75, 70)), source);
    page.SaveObject(question.get());
    EXPECT_EQ(question->CorrectAnswerData().Bytes().toHex(),
              QByteArray("04000000" "00000000" "00000000" "00000000" "00000000"));
    // a copy dragged out onto empty ground empties its place
    Drag(view, {45, 70}, {150, 110});
    // Dropped on grey ground at 150,110, away from every place, the copy is removed, so target 2
    // no longer shows the source colour.
    EXPECT_NE(view->Render().pixelColor(At(view, 45, 70)), source);
    page.SaveObject(question.get());
    // Count 4; source 0 holds itself, targets 1 and 3 keep their copies of object 0, and target 2
    // (at x 35) is empty.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Int32Row({4, 0, 0, -1, 0}));
}

TEST_F(SelectAndPlaceEditor, DragTypeAsksAndResetsTheAnswer) {
    auto question = PictureQuestion(qtSelectAndPlace, Patchwork(), PlacesData({{1, 0, 5, 10}, {2, 0, 5, 60}}),
                                    Int32Row({2, -1, 0}));
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    ASSERT_NE(page.DragTypeItem(), nullptr);
    // No answer is queued, so the confirmation is declined: the choice is refused and the drag
    // type stays single.
    EXPECT_FALSE(Grid.EnterChoice(page.DragTypeItem(), 1));
    EXPECT_EQ(question->DragDropType(), dtSingleInstance);
    // Queues a yes for the next confirmation.
    Answers.push_back(IDYES);
    EXPECT_TRUE(Grid.EnterChoice(page.DragTypeItem(), 1));
    EXPECT_EQ(question->DragDropType(), dtMultiplyInstance);
    // The answer is reset: the source, moved out before (-1), holds itself again, and the target
    // that held object 0 is emptied.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Int32Row({2, 0, -1}));
}

// The answer tab shows under each place the picture where the place stands
// now: after the place moved on the question tab, after a change of the
// drag type, and for another question with the same places on another
// picture.
TEST_F(SelectAndPlaceEditor, AnswerTabPiecesFollowThePlacesAndThePicture) {
    const QByteArray places = PlacesData({{1, 0, 5, 10}, {2, 0, 5, 60}});
    auto question = PictureQuestion(qtSelectAndPlace, Patchwork(), places);
    QImage other = Patchwork();
    other.fill(QColor(200, 40, 40));
    auto second = PictureQuestion(qtSelectAndPlace, other, places);
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    // Colour at 5,5 of a place's piece. A piece is cut from the picture at the place's rectangle,
    // so this is the picture pixel at left + 5, top + 5.
    const auto piece = [&page](int APlace) {
        return page.CorrectAnswerFrame()->Places()->PlaceLayer(APlace)->Bitmap().pixelColor(5, 5);
    };
    page.TabSet()->SetTabIndex(1);
    // Place 0 at 5,10 gives picture pixel 10,15.
    EXPECT_EQ(piece(0), Patchwork().pixelColor(10, 15));

    page.TabSet()->SetTabIndex(0);
    TNewScrollView32* questionView = page.QuestionFrame()->BackgroundScrollView();
    Drag(questionView, {15, 20}, {45, 20});
    // Dragging 30 picture pixels to the right moves place 0 from 5,10 to 35,10 and keeps its 20 x
    // 20 size.
    ASSERT_EQ(page.QuestionFrame()->Places().Place(0).Rect, (TPictureRect{35, 10, 55, 30}));
    page.TabSet()->SetTabIndex(1);
    // The piece is recut at the new spot, giving 40,15, while place 1 at 5,60 still gives 10,65.
    EXPECT_EQ(piece(0), Patchwork().pixelColor(40, 15));
    EXPECT_EQ(piece(1), Patchwork().pixelColor(10, 65));

    page.SetDragDropType(dtMultiplyInstance);
    EXPECT_EQ(piece(0), Patchwork().pixelColor(40, 15));
    TNewScrollView32* view = page.CorrectAnswerFrame()->ScrollView();
    // The source now stands at 35,10, so a drag from 45,20 picks it up and drops a copy on the
    // target at 5,60.
    Drag(view, {45, 20}, {15, 70});
    EXPECT_EQ(view->Render().pixelColor(At(view, 15, 70)), Patchwork().pixelColor(40, 15));

    page.SaveObject(question.get());
    // The second question shares the places but has a plain red picture; leaving the answer tab
    // and coming back must rebuild both pieces in red.
    page.LoadObject(second.get());
    page.TabSet()->SetTabIndex(0);
    page.TabSet()->SetTabIndex(1);
    EXPECT_EQ(piece(0), QColor(200, 40, 40));
    EXPECT_EQ(piece(1), QColor(200, 40, 40));
}

// A repaint of part of the question tab's picture shows there what the
// whole repaint shows: places out of the area are left out, but not a small
// place whose number reaches into it.
TEST_F(SelectAndPlaceEditor, PartOfThePictureRepaintsAsTheWhole) {
    TMemoryStream data;
    // Groups 0, 100, 7 and 100; two places are small (6 x 6 and 8 x 5), the kind whose drawn
    // number can spill past its rectangle.
    const std::vector<std::pair<int, QRect>> places = {
        {0, QRect(10, 10, 40, 30)}, {100, QRect(60, 10, 6, 6)}, {7, QRect(120, 70, 30, 30)}, {100, QRect(5, 100, 8, 5)}};
    WriteStreamInteger(qint32(places.size()), data);
    for (const auto& [group, rect] : places) {
        WriteStreamByte(2, data);
        // Right and bottom are written as left + width and top + height; for the 6 x 6 place, 60 +
        // 6 = 66.
        for (const int v : {group, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()})
            WriteStreamInteger(v, data);
    }
    auto question = PictureQuestion(qtSelectAndPlace, Patchwork(), data.Bytes());
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    TSelectAndPlaceQuestionFrame* frame = page.QuestionFrame();
    frame->ImageScaleTrackBar()->setValue(20);
    QApplication::processEvents();
    TNewScrollView32* view = frame->BackgroundScrollView();
    // The whole view, converted to RGB32 so its pixels compare directly with the partial renders
    // made in the same format.
    const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The first area starts at picture x 67, just right of the 6 x 6 place that ends at 66; the
    // second starts at 14,99, beside the 8 x 5 place at 5,100. The last two are thin strips across
    // the view: a band of rows at y 60 and a column at x 140.
    const QRect areas[] = {QRect(At(view, 67, 8), QSize(30, 20)), QRect(At(view, 14, 99), QSize(40, 30)),
                           QRect(At(view, 0, 60), QSize(view->width(), 9)), QRect(At(view, 140, 0), QSize(8, 200))};
    for (const QRect& area : areas) {
        SCOPED_TRACE(testing::Message() << "area " << area.x() << ", " << area.y() << ", " << area.width() << " x "
                                        << area.height());
        QImage part(view->size(), QImage::Format_RGB32);
        // Magenta marks pixels the partial render leaves unpainted, so any gap inside the area
        // counts as differing.
        part.fill(Qt::magenta);
        // Renders only the area's region, placed where it sits in the whole grab, so pixels are
        // compared at the same coordinates.
        view->render(&part, area.topLeft(), QRegion(area));
        int differing = 0;
        // Inclusive bounds, because QRect's right and bottom are the last column and row inside
        // it.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                differing += part.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// ---- the previews ----

TEST_F(SelectAndPlaceEditor, PreviewScoresAsThePlayerDoes) {
    // sources 0, 1, 2; targets 3, 4, 5 expecting 0, 1, 2
    const QByteArray places = PlacesData(
        {{1, 0, 5, 10}, {1, 0, 35, 10}, {1, 0, 65, 10}, {2, 0, 5, 60}, {2, 0, 35, 60}, {2, 0, 65, 60}});
    // The answer expects nothing on the sources and objects 0, 1 and 2 on targets 3, 4 and 5.
    auto question = PictureQuestion(qtSelectAndPlace, Patchwork(), places, Int32Row({6, -1, -1, -1, 0, 1, 2}));
    question->ComplexityLevel = 5;
    designer::TSelectAndPlaceViewFrame preview;
    preview.SetStyle(&Style);
    preview.LoadObject(question.get(), QString(), nullptr, false, false);
    TSelectAndPlaceForm* dialog = preview.SelectAndPlaceForm();
    dialog->resize(300, 250);
    dialog->show();
    TNewScrollView32* view = dialog->ScrollView();
    Drag(view, {15, 20}, {15, 70});
    Drag(view, {45, 20}, {45, 70});
    EXPECT_EQ(preview.UserScore(), 3) << "2 right, 1 empty: Round(2/3 x 5)";
    EXPECT_EQ(preview.ReviewString(), QStringLiteral("Select and Place"));

    // the player's view agrees on the points and the bytes
    TMemoryStream state;
    // The preview's state is loaded into the player frame, which must score the same and save back
    // identical bytes.
    preview.SaveState(&state);
    zel::TSelectAndPlaceViewFrame player;
    player.SetStyle(&Style);
    player.LoadObject(question.get(), QString(), &state, false, false);
    EXPECT_EQ(player.UserScore(), 3);
    TMemoryStream again;
    player.SaveState(&again);
    EXPECT_EQ(again.Bytes(), state.Bytes());

    // 1 right, 1 empty of two expected: Round(2.5) = 2
    auto two = PictureQuestion(qtSelectAndPlace, Patchwork(),
                               PlacesData({{1, 0, 5, 10}, {1, 0, 35, 10}, {2, 0, 5, 60}, {2, 0, 35, 60}}),
                               Int32Row({4, -1, -1, 0, 1}));
    preview.LoadObject(two.get(), QString(), nullptr, false, false);
    dialog->show();
    Drag(view, {15, 20}, {15, 70});
    EXPECT_EQ(preview.UserScore(), 2);
    // targets expected empty and left empty: full points
    auto empty = PictureQuestion(qtSelectAndPlace, Patchwork(), PlacesData({{1, 0, 5, 10}, {2, 0, 5, 60}}),
                                 Int32Row({2, 0, -1}));
    preview.LoadObject(empty.get(), QString(), nullptr, false, false);
    // No drag at all: the only target is expected empty (-1) and is empty, so the full level 5 is
    // scored.
    EXPECT_EQ(preview.UserScore(), 5);
    dialog->hide();
}

TEST_F(SelectAndPlaceEditor, PointAndShootPreviewAimsAndSavesTheState) {
    // The answer box is 20,20 to 40,40; the cases show that 20,20 and 39,39 count as inside, while
    // x or y at 40 falls outside.
    auto question = PictureQuestion(qtPointAndShoot, PlainPicture(120, 100), {}, Int32Row({20, 20, 40, 40}));
    question->ComplexityLevel = 5;
    designer::TPointAndShootViewFrame preview;
    preview.SetStyle(&Style);
    preview.LoadObject(question.get(), QString(), nullptr, false, false);
    TSelectAndPlaceForm* dialog = preview.SelectAndPlaceForm();
    dialog->show();
    TNewScrollView32* view = dialog->ScrollView();
    EXPECT_EQ(preview.UserScore(), 0) << "no click, no answer";
    struct Case {
        QPoint Aim;
        int Score;
    } cases[] = {{{20, 20}, 5}, {{40, 30}, 0}, {{30, 40}, 0}, {{39, 39}, 5}};
    for (const Case& c : cases) {
        // The quarter pixel keeps the rounded control point on the aimed picture pixel, as
        // CurrentAimPosition confirms.
        QTest::mouseClick(view, Qt::LeftButton, {}, At(view, c.Aim.x() + 0.25, c.Aim.y() + 0.25));
        EXPECT_EQ(dialog->CurrentAimPosition(), c.Aim);
        EXPECT_EQ(preview.UserScore(), c.Score) << c.Aim.x() << "," << c.Aim.y();
    }
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 30.25, 30.25));
    TMemoryStream state;
    preview.SaveState(&state);
    TMemoryStream expected;
    // Expected state: the aim as two 32-bit integers, then four 8-byte doubles written raw, then a
    // boolean.
    for (qint32 v : {30, 30})
        WriteStreamInteger(v, expected);
    for (double d : {18.0, 18.0, 43.0, 43.0})
        expected.WriteBuffer(&d, 8);
    WriteStreamBoolean(true, expected);
    EXPECT_EQ(state.Bytes(), expected.Bytes());
    zel::TPointAndShootViewFrame player;
    player.SetStyle(&Style);
    player.LoadObject(question.get(), QString(), &state, false, false);
    EXPECT_EQ(player.UserScore(), 5);

    // a question without a box is never judged by the last one's
    auto boxless = PictureQuestion(qtPointAndShoot, PlainPicture(120, 100));
    preview.LoadObject(boxless.get(), QString(), nullptr, false, false);
    // 30,30 lay inside the previous question's box.
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 30.25, 30.25));
    EXPECT_EQ(preview.UserScore(), 0);
    dialog->hide();
}

// ---- round trips through the exam file ----

namespace {

// One document with one standard exam; Add puts a question of the given type into that exam.
struct TRoundTrip {
    TZELExamDocument Document;
    TZELExam* Exam = nullptr;
    TRoundTrip() { Exam = Document.ExamCollection().AddNewExam(etStandard); }
    TImageQuestion* Add(quint8 AType) {
        return dynamic_cast<TImageQuestion*>(Document.ExamCollection().AddNewQuestion(Exam, AType));
    }
    // Saved and loaded again: the question at the index of the reloaded file.
    TImageQuestion* Reload(TZELExamDocument& AInto, int AIndex) {
        TMemoryStream file;
        Document.Save(file);
        file.SetPosition(0);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; after a failed load the casts yield null.
        EXPECT_TRUE(AInto.Load(file));
        auto* exam = dynamic_cast<TZELExam*>(AInto.ExamCollection().GetItem(0));
        return exam ? dynamic_cast<TImageQuestion*>(exam->GetItem(AIndex)) : nullptr;
    }
};

QByteArray Streams(const TImageQuestion& AQuestion) {
    // All four streams joined by '|', so one comparison covers them all and a mismatch shows the
    // whole set.
    return AQuestion.QuestionTextStream().Bytes() + '|' + AQuestion.QuestionData().Bytes() + '|' +
           AQuestion.CorrectAnswerData().Bytes() + '|' + AQuestion.BackgroundImage().Bytes();
}

}  // namespace

TEST_F(SelectAndPlaceEditor, EveryPictureKindRoundTripsAndScoresFullInThePlayer) {
    // Both drag types go through the same edit, save, reload and scoring.
    for (TDragDropType mode : {dtSingleInstance, dtMultiplyInstance}) {
        TRoundTrip trip;
        TImageQuestion* question = trip.Add(qtSelectAndPlace);
        question->ImageType = 3;
        question->BackgroundImage().SetBytes(test::EncodedPicture(Patchwork(), "PNG"));
        question->QuestionData().SetBytes(PlacesData({{1, 0, 5, 10}, {1, 0, 35, 10}, {2, 0, 5, 60}, {2, 0, 35, 60}}));
        question->SetDragDropType(mode);
        TSelectAndPlaceFrame page;
        Open(page, question);
        page.TabSet()->SetTabIndex(1);
        TNewScrollView32* view = page.CorrectAnswerFrame()->ScrollView();
        // Crossed placement: source 0 onto target 3 at 35,60, and source 1 onto target 2 at 5,60.
        Drag(view, {15, 20}, {45, 70});
        Drag(view, {45, 20}, {15, 70});
        page.SaveObject(question);

        TZELExamDocument loaded;
        TImageQuestion* back = trip.Reload(loaded, 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Streams(*back), Streams(*question));
        // The player gets the correct answer's own holdings as its state, so it must score the
        // full complexity level.
        const TSelectAndPlaceQuestionForm form = TSelectAndPlaceQuestionForm::Decode(*back);
        TMemoryStream state;
        state.SetBytes(TSelectAndPlaceAnswer{form.Correct.Holdings, true}.Encode());
        zel::TSelectAndPlaceViewFrame player;
        player.SetStyle(&Style);
        player.LoadObject(back, QString(), &state, false, false);
        EXPECT_EQ(player.UserScore(), back->ComplexityLevel) << "mode " << mode;
        // a reload and save without edits keeps every stream
        const QByteArray before = Streams(*back);
        // Loading again and switching to the question tab, which runs the write that leaving the
        // answer tab does, must leave every stream unchanged.
        page.LoadObject(back);
        page.TabSet()->SetTabIndex(0);
        page.SaveObject(back);
        EXPECT_EQ(Streams(*back), before);
    }

    {
        TRoundTrip trip;
        TImageQuestion* question = trip.Add(qtPointAndShoot);
        question->ImageType = 3;
        question->BackgroundImage().SetBytes(test::EncodedPicture(PlainPicture(150, 120), "PNG"));
        TPointAndShootFrame page;
        Open(page, question);
        page.QuestionFrame()->BackgroundScrollView()->setFocus();
        QTest::keyClick(page.QuestionFrame()->BackgroundScrollView(), Qt::Key_Right);
        page.SaveObject(question);
        TZELExamDocument loaded;
        TImageQuestion* back = trip.Reload(loaded, 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Streams(*back), Streams(*question));
        TPointAndShootAnswer aim;
        // An aim at 11,10 scoring full points shows the saved answer covers that point.
        aim.X = 11;
        aim.Y = 10;
        aim.Activity = true;
        TMemoryStream state;
        state.SetBytes(aim.Encode());
        zel::TPointAndShootViewFrame player;
        player.SetStyle(&Style);
        player.LoadObject(back, QString(), &state, false, false);
        EXPECT_EQ(player.UserScore(), back->ComplexityLevel);
        const QByteArray before = Streams(*back);
        page.LoadObject(back);
        page.SaveObject(back);
        EXPECT_EQ(Streams(*back), before);
    }

    {
        TRoundTrip trip;
        TImageQuestion* question = trip.Add(qtHotArea);
        question->ImageType = 3;
        question->BackgroundImage().SetBytes(test::EncodedPicture(PlainPicture(150, 120), "PNG"));
        THotAreaFrame page;
        Open(page, question);
        THotAreaQuestionFrame* frame = page.QuestionFrame();
        // Two hot areas, made by clicks at picture x 10 and x 60 with y 10.
        for (double x : {10.0, 60.0}) {
            frame->SetTool(ptHotAreaTool);
            QTest::mouseClick(frame->BackgroundScrollView(), Qt::LeftButton, {},
                              At(frame->BackgroundScrollView(), x, 10));
        }
        page.TabSet()->SetTabIndex(1);
        TNewScrollView32* view = page.CorrectAnswerFrame()->ScrollView();
        // The click at 65,15 falls in the second area and marks that area as correct.
        QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 65, 15));
        page.TabSet()->SetTabIndex(0);
        page.SaveObject(question);
        TZELExamDocument loaded;
        TImageQuestion* back = trip.Reload(loaded, 0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Streams(*back), Streams(*question));
        EXPECT_EQ(back->CorrectAnswerData().Bytes().toHex(), QByteArray("020000000001"));
        TMemoryStream state;
        // The player's state selects only the second area, matching the saved answer, so it scores
        // full points.
        state.SetBytes(THotAreaAnswer{{false, true}, true}.Encode());
        zel::THotAreaViewFrame player;
        player.SetStyle(&Style);
        player.LoadObject(back, QString(), &state, false, false);
        EXPECT_EQ(player.UserScore(), back->ComplexityLevel);
        const QByteArray before = Streams(*back);
        page.LoadObject(back);
        page.SaveObject(back);
        EXPECT_EQ(Streams(*back), before);
    }
}

TEST_F(SelectAndPlaceEditor, SameSizeNeedsASelectedPlaceAndPasteAPictureOnTheClipboard) {
    auto question = PictureQuestion(qtSelectAndPlace, PlainPicture(400, 300));
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    TSelectAndPlaceQuestionFrame* frame = page.QuestionFrame();
    TNewScrollView32* view = frame->BackgroundScrollView();
    auto* sameSize = frame->PaletteToolbar()->findChild<QAction*>(QStringLiteral("tbSameSize"));
    ASSERT_NE(sameSize, nullptr);
    // Same Size starts disabled: nothing is selected yet.
    EXPECT_FALSE(sameSize->isEnabled());
    frame->SetTool(ptSourceObjectTool);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 150, 100));
    frame->SetTool(ptTargetPlaceTool);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 250, 100));
    // A click inside the source at 150,100 selects it.
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 160, 110));
    ASSERT_NE(frame->SelectedLayer(), nullptr);
    EXPECT_TRUE(sameSize->isEnabled());
    // A click at 390,290, away from both places, clears the selection and disables the action
    // again.
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 390, 290));
    EXPECT_FALSE(sameSize->isEnabled());
    // Clear leaves it disabled too; the question is then loaded again for the menu checks.
    page.Clear();
    EXPECT_FALSE(sameSize->isEnabled());
    page.LoadObject(question.get());

    // Paste in the picture's menu: only with a picture or files to take.
    QMenu* menu = frame->ImagePopUpMenu();
    auto* paste = menu->findChild<QAction*>(QStringLiteral("pmPaste"));
    ASSERT_NE(paste, nullptr);
    struct TClipboardCase {
        const char* Name;
        std::function<QMimeData*()> Make;
        bool Enabled;
    };
    // Plain text alone leaves Paste disabled; image data or file URLs enable it.
    const std::vector<TClipboardCase> cases = {
        {"text", [] { auto* d = new QMimeData; d->setText(QStringLiteral("words")); return d; }, false},
        {"picture", [] { auto* d = new QMimeData; d->setImageData(PlainPicture(10, 10)); return d; }, true},
        {"files", [] { auto* d = new QMimeData; d->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))}); return d; }, true},
    };
    for (const TClipboardCase& c : cases) {
        QApplication::clipboard()->setMimeData(c.Make());
        // Emitting aboutToShow by hand refreshes Paste's enabled state without opening the menu,
        // as the expectation after it shows.
        Q_EMIT menu->aboutToShow();
        EXPECT_EQ(paste->isEnabled(), c.Enabled) << c.Name;
    }
    // Clears the clipboard so the last case's data does not outlast the test.
    QApplication::clipboard()->clear();
}
