/*
 * Checks how a zoomable, scrollable picture view maps between picture pixels and control pixels in
 * the select-and-place page, its answer tab, the background dialog and the answer preview dialogs.
 * Quadrants paints a picture in four colours, so the colour under a control point tells which part
 * of the picture is shown, and OnePlacePerKind writes a place stream with one source and one
 * target. The fixture's Open loads a question into a shown page; At, Picture and Shown turn
 * picture points into control points and back, and read the rendered colour at a control point.
 */
#include "editors/EditorsTestSupport.h"
#include "editors/PictureEditorsTestSupport.h"

#include "editors/BackgroundImageFormUnit.h"
#include "editors/PictureScrollView.h"
#include "editors/PlaceBoardView.h"
#include "editors/SelectAndPlaceFormUnit.h"
#include "editors/SelectAndPlaceFrameUnit.h"
#include "editors/core/PropertyGrid.h"
#include "services/TabSet.h"
#include "views/controls/SuperScrollBar.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

using namespace zel;
using test::Int32Row;
using test::PictureQuestion;

namespace picture_scroll_view_test {

// Four quadrants of their own colour, so that what shows tells where the
// view stands.
const QColor kTopLeft(200, 0, 0), kTopRight(0, 200, 0), kBottomLeft(0, 0, 200), kBottomRight(200, 200, 0);

// Halves are split by integer division, so for 400 x 300 the colours change at x 200 and y 150.
QImage Quadrants(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x)
            image.setPixelColor(x, y, y < AHeight / 2 ? (x < AWidth / 2 ? kTopLeft : kTopRight)
                                                      : (x < AWidth / 2 ? kBottomLeft : kBottomRight));
    return image;
}

// Writes a count of 2, then for each place a type byte, 1 for the source and 2 for the target, a
// zero, and its four edges truncated to int32.
QByteArray OnePlacePerKind(const TPictureRect& ASource, const TPictureRect& ATarget) {
    TMemoryStream data;
    WriteStreamInteger(2, data);
    for (const auto& [type, r] : {std::pair{1, ASource}, std::pair{2, ATarget}}) {
        WriteStreamByte(quint8(type), data);
        for (double v : {0.0, r.Left, r.Top, r.Right, r.Bottom})
            WriteStreamInteger(qint32(v), data);
    }
    return data.Bytes();
}

class PictureScrollViewTest : public test::EditorsTest {
protected:
    void Open(TSelectAndPlaceFrame& APage, TTreeNodeHolder* AQuestion) {
        APage.StyleLink = &Style;
        APage.PrompterLink = &Prompter;
        APage.PropertyInspectorLink = &Grid;
        APage.InitializeControls();
        APage.resize(800, 700);
        APage.ToInitialState();
        APage.show();
        APage.LoadObject(AQuestion);
        APage.LoadInspectorProperties();
        QApplication::processEvents();
    }
    static QPoint At(TNewScrollView32* AView, double AX, double AY) {
        return AView->BitmapToControl(QPointF(AX, AY)).toPoint();
    }
    static QPointF Picture(TNewScrollView32* AView, QPoint APoint) { return AView->ControlToBitmap(QPointF(APoint)); }
    static QColor Shown(TNewScrollView32* AView, QPoint APoint) { return AView->Render().pixelColor(APoint); }

    TPropertyGrid Grid;
};

}  // namespace picture_scroll_view_test
using namespace picture_scroll_view_test;

TEST_F(PictureScrollViewTest, TheViewIsWhatShowsAndTheBarsCoverTheZoomedPicture) {
    auto question = PictureQuestion(qtSelectAndPlace, Quadrants(400, 300));
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    TSelectAndPlaceQuestionFrame* frame = page.QuestionFrame();
    TPictureScrollView* box = frame->ScrollBox();
    TNewScrollView32* view = frame->BackgroundScrollView();
    // At 100 % the view is larger than the 400 x 300 picture, so the picture fits.
    ASSERT_GT(view->width(), 400);
    ASSERT_GT(view->height(), 300);
    // the picture fits: no bars, at the top left
    EXPECT_FALSE(box->HorizontalScrollBar()->isVisible());
    EXPECT_FALSE(box->VerticalScrollBar()->isVisible());
    EXPECT_EQ(view->GetBitmapRect().topLeft(), QPoint(0, 0));

    // Track 80 is 800 %, so the picture becomes 3200 x 2400 control pixels.
    frame->ImageScaleTrackBar()->setValue(80);
    QApplication::processEvents();
    // at 800 % the view stays the size of the box, the bars reach the rest
    EXPECT_TRUE(box->HorizontalScrollBar()->isVisible());
    EXPECT_TRUE(box->VerticalScrollBar()->isVisible());
    EXPECT_LE(view->width(), box->width());
    EXPECT_LE(view->height(), box->height());
    // Each bar's maximum is the zoomed size less the view's size, so scrolling to the end shows
    // the picture's last pixels.
    EXPECT_EQ(box->HorizontalScrollBar()->maximum(), 3200 - view->width());
    EXPECT_EQ(box->VerticalScrollBar()->maximum(), 2400 - view->height());

    // the ends of both bars show the picture's corners
    for (const auto& [position, corner, colour] :
         {std::tuple{QPoint(0, 0), QPoint(2, 2), kTopLeft},
          std::tuple{QPoint(1 << 20, 0), QPoint(-3, 2), kTopRight},
          std::tuple{QPoint(0, 1 << 20), QPoint(2, -3), kBottomLeft},
          std::tuple{QPoint(1 << 20, 1 << 20), QPoint(-3, -3), kBottomRight}}) {
        box->ScrollTo(position);
        const QPoint p(corner.x() < 0 ? view->width() + corner.x() : corner.x(),
                       corner.y() < 0 ? view->height() + corner.y() : corner.y());
        EXPECT_EQ(Shown(view, p), colour) << position.x() << "," << position.y();
        const QPointF inPicture = Picture(view, p);
        // The point is also mapped back into the picture, so the mapping agrees with what is
        // shown.
        EXPECT_EQ(Quadrants(400, 300).pixelColor(int(inPicture.x()), int(inPicture.y())), colour);
    }
    // back to 100 %: the bars go and the picture is at the top left again
    frame->ImageScaleTrackBar()->setValue(10);
    // isVisibleTo checks the bar against the box straight after setValue, with no events run.
    EXPECT_FALSE(box->HorizontalScrollBar()->isVisibleTo(box));
    EXPECT_EQ(view->GetBitmapRect().topLeft(), QPoint(0, 0));
}

TEST_F(PictureScrollViewTest, ZoomKeepsThePictureCentreAndTheWheelScrollsALine) {
    auto question = PictureQuestion(qtSelectAndPlace, Quadrants(400, 300));
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    TSelectAndPlaceQuestionFrame* frame = page.QuestionFrame();
    TPictureScrollView* box = frame->ScrollBox();
    TNewScrollView32* view = frame->BackgroundScrollView();
    // The bars take room when they come, so the middle is taken anew.
    const auto middle = [view] { return QPoint(view->width() / 2, view->height() / 2); };

    // 400 %, with the picture centre 200,150 in the middle of the view.
    frame->ImageScaleTrackBar()->setValue(40);
    QPointF centre = Picture(view, middle());
    EXPECT_NEAR(centre.x(), 200, 0.5);
    EXPECT_NEAR(centre.y(), 150, 0.5);
    // scrolled, then zoomed again: the point in the middle stays there
    box->ScrollBy(-160, 120);
    centre = Picture(view, middle());
    EXPECT_NEAR(centre.x(), 160, 0.5);
    EXPECT_NEAR(centre.y(), 180, 0.5);
    // Doubling the zoom keeps 160,180 in the middle.
    frame->ImageScaleTrackBar()->setValue(80);
    EXPECT_NEAR(Picture(view, middle()).x(), 160, 0.5);
    EXPECT_NEAR(Picture(view, middle()).y(), 180, 0.5);

    // a wheel notch over the picture scrolls one line down, the other way up; elsewhere nothing
    const QPoint before = box->ScrollPosition();
    const QPoint overPicture = view->mapToGlobal(middle());
    // MouseWheel takes global coordinates; -120 is one notch down, which scrolls by kLineStep.
    page.MouseWheel(overPicture.x(), overPicture.y(), -120);
    EXPECT_EQ(box->ScrollPosition(), before + QPoint(0, TPictureScrollView::kLineStep));
    page.MouseWheel(overPicture.x(), overPicture.y(), 120);
    EXPECT_EQ(box->ScrollPosition(), before);
    // A point above and left of the box, where the wheel must scroll nothing.
    const QPoint outside = box->mapToGlobal(QPoint(-10, -10));
    page.MouseWheel(outside.x(), outside.y(), -120);
    EXPECT_EQ(box->ScrollPosition(), before);
}

TEST_F(PictureScrollViewTest, PlacesAreDrawnAndDraggedInPicturePixelsAt400PercentScrolled) {
    // The source spans 300..340 by 220..250, in the bottom right of the picture.
    auto question = PictureQuestion(qtSelectAndPlace, Quadrants(400, 300),
                                    OnePlacePerKind({300, 220, 340, 250}, {20, 20, 60, 50}), Int32Row({2, -1, -1}));
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    TSelectAndPlaceQuestionFrame* frame = page.QuestionFrame();
    TPictureScrollView* box = frame->ScrollBox();
    TNewScrollView32* view = frame->BackgroundScrollView();
    frame->ImageScaleTrackBar()->setValue(40);
    box->ScrollTo(QPoint(1 << 20, 1 << 20));
    QApplication::processEvents();
    // the source place is in sight only because the view scrolled
    const QPoint inside = At(view, 320, 235);
    ASSERT_TRUE(view->rect().contains(inside));
    ASSERT_GT(box->ScrollPosition().x(), 0);

    // a press on it and a move of 40 x 20 screen pixels moves it 10 x 5 picture pixels
    QTest::mousePress(view, Qt::LeftButton, {}, inside);
    QTest::mouseMove(view, inside + QPoint(40, 20));
    QTest::mouseRelease(view, Qt::LeftButton, {}, inside + QPoint(40, 20));
    EXPECT_EQ(frame->Places().Place(0).Rect, (TPictureRect{310, 225, 350, 255}));
    // the outline is drawn where the place now shows, 4 pixels thick (the selection's frame
    // covers its outer line, the handles its corners and the middles of its sides)
    const QPoint corner = At(view, 310, 225);
    for (const QPoint& d : {QPoint(30, 1), QPoint(30, 3), QPoint(2, 30), QPoint(157, 30)})
        EXPECT_EQ(Shown(view, corner + d), QColor(0, 0, 255)) << d.x() << "," << d.y();
    for (const QPoint& d : {QPoint(30, 4), QPoint(30, -5), QPoint(165, 30)})
        EXPECT_NE(Shown(view, corner + d), QColor(0, 0, 255)) << d.x() << "," << d.y();

    // a new place drawn near the right edge scrolls the view on; its rectangle is in picture pixels
    box->ScrollTo(QPoint(0, 0));
    // The target tool draws a new place from press to release.
    frame->SetTool(ptTargetPlaceTool);
    const QPoint start = At(view, 100, 40);
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    // Moving close to the right edge scrolls the view 5 pixels.
    QTest::mouseMove(view, QPoint(view->width() - 10, start.y() + 40));
    EXPECT_EQ(box->ScrollPosition().x(), 5);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 10, start.y() + 40));
    // The two loaded places plus the one just drawn.
    ASSERT_EQ(frame->Places().Count(), 3);
    const TPictureRect made = frame->Places().Place(2).Rect;
    // The expected right edge is the release x divided by 4 with integer division, and the bottom
    // is 40 plus 40 / 4, which is 50.
    EXPECT_EQ(made, (TPictureRect{100, 40, double((view->width() - 10) / 4), 50}));
}

TEST_F(PictureScrollViewTest, TheAnswerTabDropsAnObjectOnATargetOnlyInSightAfterScrolling) {
    auto question = PictureQuestion(qtSelectAndPlace, Quadrants(1600, 1200),
                                    OnePlacePerKind({20, 20, 60, 50}, {1500, 1100, 1540, 1130}), Int32Row({2, -1, -1}));
    TSelectAndPlaceFrame page;
    Open(page, question.get());
    page.TabSet()->SetTabIndex(1);
    QApplication::processEvents();
    TSelectAndPlaceAnswerFrame* answer = page.CorrectAnswerFrame();
    TNewScrollView32* view = answer->ScrollView();
    ASSERT_LT(view->width(), 1600);
    // The target at 1500..1540 by 1100..1130 is out of sight before scrolling.
    ASSERT_FALSE(view->rect().contains(At(view, 1520, 1115)));
    // the object is taken, the wheel brings the target in sight, the object is dropped there
    QTest::mousePress(view, Qt::LeftButton, {}, At(view, 40, 35));
    auto* box = qobject_cast<TPictureScrollView*>(view->parentWidget());
    ASSERT_NE(box, nullptr);
    // The view scrolls to its end while the object is still held.
    box->ScrollTo(QPoint(1 << 20, 1 << 20));
    const QPoint target = At(view, 1520, 1115);
    ASSERT_TRUE(view->rect().contains(target));
    QTest::mouseMove(view, target);
    QTest::mouseRelease(view, Qt::LeftButton, {}, target);
    page.TabSet()->SetTabIndex(0);
    page.SaveObject(question.get());
    // Only the last value changes, from -1 to 0.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Int32Row({2, -1, 0}));
}

// ---- the dialogs show their picture the same way ----

TEST_F(PictureScrollViewTest, TheBackgroundDialogScrollsABigPictureAndFitsASmallOne) {
    TBackgroundImageForm dialog;
    dialog.resize(587, 424);
    TMemoryStream big;
    // 1600 x 1200 is larger than the dialog, so both bars appear.
    big.SetBytes(test::EncodedPicture(Quadrants(1600, 1200), "PNG"));
    dialog.LoadBackgroundImage(big, 3);
    dialog.show();
    QApplication::processEvents();
    TPictureScrollView* box = dialog.ScrollView();
    TNewScrollView32* view = box->View();
    EXPECT_TRUE(box->HorizontalScrollBar()->isVisible());
    EXPECT_TRUE(box->VerticalScrollBar()->isVisible());
    EXPECT_LT(view->width(), 587);
    EXPECT_LT(view->height(), 424);
    EXPECT_EQ(Shown(view, QPoint(2, 2)), kTopLeft);
    box->ScrollTo(QPoint(1 << 20, 1 << 20));
    const QPoint corner(view->width() - 3, view->height() - 3);
    EXPECT_EQ(Shown(view, corner), kBottomRight);
    // The bottom right corner shows a picture x past 1500, so the view has really scrolled to the
    // end.
    EXPECT_GT(Picture(view, corner).x(), 1500);

    // a picture that fits: no bars, shown from its top left
    TMemoryStream small;
    small.SetBytes(test::EncodedPicture(Quadrants(200, 150), "PNG"));
    dialog.LoadBackgroundImage(small, 3);
    QApplication::processEvents();
    EXPECT_FALSE(box->HorizontalScrollBar()->isVisible());
    EXPECT_FALSE(box->VerticalScrollBar()->isVisible());
    EXPECT_EQ(Shown(view, QPoint(2, 2)), kTopLeft);
    EXPECT_EQ(Shown(view, QPoint(198, 148)), kBottomRight);
    // cleared: nothing to scroll
    Answers = {IDYES};
    dialog.ClearImage();
    EXPECT_TRUE(view->BitmapEmpty());
    dialog.hide();
}

TEST_F(PictureScrollViewTest, TheAnswerDialogStaysOnTheScreenAndDropsOnATargetOnlyInSightAfterScrolling) {
    auto question = PictureQuestion(qtSelectAndPlace, Quadrants(1600, 1200),
                                    OnePlacePerKind({20, 20, 60, 50}, {1500, 1100, 1540, 1130}), Int32Row({2, -1, 0}));
    // The score expected below for a right answer equals this level.
    question->ComplexityLevel = 4;
    designer::TSelectAndPlaceViewFrame preview;
    preview.SetStyle(&Style);
    preview.LoadObject(question.get(), QString(), nullptr, false, false);
    TSelectAndPlaceForm* dialog = preview.SelectAndPlaceForm();
    dialog->show();
    QApplication::processEvents();
    // The dialog must fit the screen's available area.
    const QRect screen = dialog->screen()->availableGeometry();
    EXPECT_LE(dialog->width(), screen.width());
    EXPECT_LE(dialog->height(), screen.height());
    TNewScrollView32* view = dialog->ScrollView();
    ASSERT_LT(view->width(), 1600);
    ASSERT_FALSE(view->rect().contains(At(view, 1520, 1115)));
    // No score before anything is placed.
    EXPECT_EQ(preview.UserScore(), 0);

    QTest::mousePress(view, Qt::LeftButton, {}, At(view, 40, 35));
    dialog->ScrollBox()->ScrollTo(QPoint(1 << 20, 1 << 20));
    const QPoint target = At(view, 1520, 1115);
    ASSERT_TRUE(view->rect().contains(target));
    QTest::mouseMove(view, target);
    QTest::mouseRelease(view, Qt::LeftButton, {}, target);
    // Place 1, the target, holds object 0, the source.
    EXPECT_EQ(dialog->Board().Holding(1), 0);
    EXPECT_EQ(preview.UserScore(), 4);
    // what shows at the target is the object's colour, from the top left quadrant
    EXPECT_EQ(Shown(view, target), kTopLeft);
    dialog->hide();

    // the next question opens scrolled back to its top left
    preview.LoadObject(question.get(), QString(), nullptr, false, false);
    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(dialog->ScrollBox()->ScrollPosition(), QPoint(0, 0));
    dialog->hide();
}

TEST_F(PictureScrollViewTest, TheAnswerDialogAimsInPicturePixelsWhileScrolled) {
    // The correct box is 1500..1540 by 1100..1130, out of sight until scrolled.
    auto question = PictureQuestion(qtPointAndShoot, Quadrants(1600, 1200), {}, Int32Row({1500, 1100, 1540, 1130}));
    question->ComplexityLevel = 5;
    designer::TPointAndShootViewFrame preview;
    preview.SetStyle(&Style);
    preview.LoadObject(question.get(), QString(), nullptr, false, false);
    TSelectAndPlaceForm* dialog = preview.SelectAndPlaceForm();
    dialog->show();
    QApplication::processEvents();
    TNewScrollView32* view = dialog->ScrollView();
    dialog->ScrollBox()->ScrollTo(QPoint(1 << 20, 1 << 20));
    QTest::mouseClick(view, Qt::LeftButton, {}, At(view, 1520, 1115));
    // The aim is reported in picture pixels, the centre of the correct box, whatever the scroll.
    EXPECT_EQ(dialog->CurrentAimPosition(), QPoint(1520, 1115));
    EXPECT_TRUE(dialog->PointAndShotIsRight());
    // A right shot scores the ComplexityLevel of 5.
    EXPECT_EQ(preview.UserScore(), 5);
    dialog->hide();
}
