/*
 * Exercises the picture question editors through their widgets: the background image dialog and
 * its open filters, the grid's Background Image row, dropped files, the point-and-shoot target
 * box, and hot area drawing, outlines, deletion, answer flags and damaged streams. The fixture's
 * Open wires a page to the shared style, prompter and property grid, counts content changes, loads
 * a question and lets queued events run. At turns picture coordinates into view coordinates, so
 * clicks land on given picture pixels at any zoom or scroll. The tests read shown messages from
 * the base fixture's Boxes and queue replies in Answers, and WriteFile puts test files in a
 * temporary folder that lives as long as the fixture.
 */
#include "editors/EditorsTestSupport.h"
#include "editors/PictureEditorsTestSupport.h"

#include "editors/BackgroundImageFormUnit.h"
#include "services/base/TextFormat.h"
#include "editors/HotAreaFrameUnit.h"
#include "editors/PictureScrollView.h"
#include "editors/PropertyGridView.h"
#include "editors/PointAndShootFrameUnit.h"
#include "editors/SelectAndPlaceFormUnit.h"
#include "editors/core/PropertyGrid.h"
#include "services/RubberbandLayer.h"
#include "services/TabSet.h"
#include "views/controls/SuperScrollBar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QToolButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace zel;
using test::Int32Row;
using test::PictureQuestion;
using test::PlainPicture;

namespace picture_editors_test {

// The colour the hot area outlines are expected to have in a rendered view.
const QColor kRed(255, 0, 0);

class PictureEditors : public test::EditorsTest {
protected:
    // Links are set before InitializeControls builds the controls, and the page is sized and shown
    // before the question and its inspector rows load. The final processEvents lets pending layout
    // run, so that later coordinate mapping sees the settled geometry.
    template <class TPage>
    void Open(TPage& APage, TTreeNodeHolder* AQuestion) {
        APage.StyleLink = &Style;
        APage.PrompterLink = &Prompter;
        APage.PropertyInspectorLink = &Grid;
        // Each content change the page reports bumps Changes, which tests check after toggling or
        // typing.
        APage.OnContentChangedLink = [this](QObject*) { ++Changes; };
        APage.InitializeControls();
        APage.resize(800, 700);
        APage.ToInitialState();
        APage.show();
        APage.LoadObject(AQuestion);
        APage.LoadInspectorProperties();
        QApplication::processEvents();
    }
    // The control point of a picture point in a frame's view.
    static QPoint At(TImageQuestionFrame* AFrame, double AX, double AY) {
        // BitmapToControl gives a fractional control position once zoomed or scrolled; toPoint
        // rounds it to the nearest control pixel.
        return AFrame->BackgroundScrollView()->BitmapToControl(QPointF(AX, AY)).toPoint();
    }
    // Writes the bytes under the temporary folder and returns the full path; the QFile closes when
    // it leaves scope, before the path is used.
    QString WriteFile(const QString& AName, const QByteArray& ABytes) {
        const QString path = Folder.filePath(AName);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(ABytes);
        return path;
    }

    TPropertyGrid Grid;
    int Changes = 0;
    // Removed with its contents when the fixture is destroyed, so each test starts from an empty
    // folder.
    QTemporaryDir Folder;
};

}  // namespace picture_editors_test
using namespace picture_editors_test;

// ---- the background picture ----

TEST_F(PictureEditors, BackgroundDialogRefusesSmallPicturesAndClearsToEmpty) {
    TBackgroundImageForm form;
    TMemoryStream none;
    // An empty stream of kind 0 leaves nothing to save or clear, so both buttons start disabled.
    form.LoadBackgroundImage(none, 0);
    EXPECT_FALSE(form.SaveAsButton()->isEnabled());
    EXPECT_FALSE(form.ClearButton()->isEnabled());

    // 99 x 150: OK is refused with the message, the dialog keeps the picture
    ASSERT_TRUE(form.LoadImageFromFile(WriteFile(QStringLiteral("small.png"),
                                                 test::EncodedPicture(PlainPicture(99, 150), "PNG"))));
    form.show();
    // The width of 99 is one pixel under the 100 minimum and the height of 150 is enough, so the
    // width alone causes the refusal, and the dialog stays open.
    QTest::mouseClick(form.OKButton(), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes.last(),
              QStringLiteral("The minimal size of a background image is 100x100 pixels. Please select another image."));

    // a PNG question: Clear, then OK gives empty bytes, the kind kept, "(empty)"
    auto question = PictureQuestion(qtHotArea, PlainPicture(120, 100));
    // The runner given here clears the picture and accepts the dialog itself; the IDYES it queues
    // answers any confirmation ClearImage asks for.
    SetBackgroundImageDialogRunner([this](TBackgroundImageForm& AForm) {
        EXPECT_TRUE(AForm.ClearButton()->isEnabled());
        Answers.push_back(IDYES);
        AForm.ClearImage();
        AForm.done(QDialog::Accepted);
        return AForm.result();
    });
    // Queued before the call, for the question about replacing the picture the question already
    // has.
    Answers.push_back(IDYES);  // replacing the picture
    EXPECT_TRUE(EditQuestionBackground(nullptr, *question));
    // An empty runner is set back so nothing later reuses this lambda.
    SetBackgroundImageDialogRunner({});
    EXPECT_TRUE(question->BackgroundImage().Bytes().isEmpty());
    // The kind stays 3, the one PictureQuestion sets for its PNG, even though the bytes are now
    // empty.
    EXPECT_EQ(question->ImageType, 3);
    EXPECT_EQ(BackgroundImageCaption(question->BackgroundImage().Bytes(), question->ImageType),
              QStringLiteral("(empty)"));

    // a dropped file outside the four kinds is refused by name
    Boxes.clear();
    // The file carries a BMP header but is refused by its extension, and the message is the first
    // in Boxes.
    form.DropFiles({WriteFile(QStringLiteral("a.bmp"), QByteArray("BM"))});
    EXPECT_EQ(Boxes.value(0), QStringLiteral("Unsupported image file format."));
}

// The background dialog's open dialog shows its pictures under the first
// filter: each filter's patterns are ones the file dialog can match.
TEST_F(PictureEditors, TheOpenDialogListsPicturesUnderItsFirstFilter) {
    // The text file must stay out of the listing; the four picture files differ in extension only.
    for (const char* name : {"a.png", "b.gif", "c.jpeg", "d.jpg", "notes.txt"})
        WriteFile(QString::fromLatin1(name), QByteArray("x"));
    QFileDialog dialog(nullptr, QString(), Folder.path(), DialogFilterOf(TBackgroundImageForm::OpenFilter()));
    // A non-native dialog runs in-process, so its nameFilters and its child QFileSystemModel can
    // be read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.nameFilters(),
              (QStringList{QStringLiteral("All (*.gif *.png *.jpg *.jpeg)"), QStringLiteral("GIF Image File (*.gif)"),
                           QStringLiteral("PNG Image File (*.png)"), QStringLiteral("JPEG Image File (*.jpg *.jpeg)")}));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QDir folder(Folder.path());
    // Applying the model's current patterns to a QDir shows which files the dialog would list
    // under the first filter.
    folder.setNameFilters(model->nameFilters());
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("b.gif"), QStringLiteral("c.jpeg"), QStringLiteral("d.jpg")}));
}

// A picture chosen through the grid's Background Image row shows in the
// row at once, in its open editor and after it closes, not only when the
// question is loaded again.
TEST_F(PictureEditors, TheBackgroundImageRowShowsTheChosenPictureAtOnce) {
    auto question = PictureQuestion(qtHotArea, QImage());
    THotAreaFrame page;
    TPropertyInspector inspector;
    inspector.SetGrid(&Grid);
    inspector.resize(300, 400);
    inspector.show();
    Open(page, question.get());
    inspector.Refresh();
    // Every row is visited and the last one captioned Background Image is kept.
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(&inspector); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("Background Image"))
            item = *it;
    ASSERT_NE(item, nullptr);
    const QString before = item->text(1);
    EXPECT_EQ(before, QStringLiteral("(empty)"));
    // Editing column 1 opens the row's editor, which holds the EditButton and a line edit.
    inspector.setCurrentItem(item, 1);
    inspector.editItem(item, 1);
    auto* button = inspector.findChild<QToolButton*>(QStringLiteral("EditButton"));
    ASSERT_NE(button, nullptr);
    const QString file = WriteFile(QStringLiteral("larger.png"), test::EncodedPicture(PlainPicture(150, 130), "PNG"));
    // The file path is captured by value for the click that follows.
    SetBackgroundImageDialogRunner([file](TBackgroundImageForm& AForm) {
        AForm.LoadImageFromFile(file);
        AForm.done(QDialog::Accepted);
        return AForm.result();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    SetBackgroundImageDialogRunner({});
    const QString after = BackgroundImageCaption(question->BackgroundImage().Bytes(), question->ImageType);
    // Checking that the caption changed keeps the later equalities from passing on the old
    // "(empty)".
    ASSERT_NE(after, before);
    EXPECT_EQ(item->text(1), after);
    // The editor's line edit sits beside the button under the same parent.
    auto* shown = button->parentWidget()->findChild<QLineEdit*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), after);
}

TEST_F(PictureEditors, DroppedFilesMustBeOfTheirKindWholeAndDecode) {
    auto question = PictureQuestion(qtHotArea, QImage());
    THotAreaFrame page;
    Open(page, question.get());
    THotAreaQuestionFrame* frame = page.QuestionFrame();

    const QByteArray jpeg = test::EncodedPicture(PlainPicture(150, 120), "JPEG");
    // "a.jp" is no kind: refused, never stored as type 0
    frame->LoadDroppedImage(WriteFile(QStringLiteral("a.jp"), jpeg));
    EXPECT_EQ(Boxes.value(0), QStringLiteral("Unsupported image file format."));
    EXPECT_TRUE(question->BackgroundImage().Bytes().isEmpty());
    // a PNG name on JPEG bytes does not decode as PNG
    frame->LoadDroppedImage(WriteFile(QStringLiteral("b.png"), jpeg));
    EXPECT_EQ(Boxes.size(), 2);
    EXPECT_TRUE(question->BackgroundImage().Bytes().isEmpty());
    // "a.JPEG": type 2, the file's bytes, asked nothing (there was no picture)
    frame->LoadDroppedImage(WriteFile(QStringLiteral("a.JPEG"), jpeg));
    EXPECT_EQ(Boxes.size(), 2);
    EXPECT_EQ(question->ImageType, 2);
    EXPECT_EQ(question->BackgroundImage().Bytes(), jpeg);
    EXPECT_TRUE(frame->HasPicture());
    EXPECT_EQ(page.ImageItem()->Value, QStringLiteral("(JPEG Image)"));
    // replacing it asks; No keeps it
    frame->LoadDroppedImage(WriteFile(QStringLiteral("c.png"), test::EncodedPicture(PlainPicture(130, 130), "PNG")));
    EXPECT_EQ(Boxes.last().left(40), QStringLiteral("Setting the Background Image property wi"));
    EXPECT_EQ(question->ImageType, 2);
}

// ---- point and shoot ----

TEST_F(PictureEditors, PointAndShootShowsTheDefaultBoxAndSavesItTruncated) {
    auto question = PictureQuestion(qtPointAndShoot, PlainPicture(200, 150));
    TPointAndShootFrame page;
    Open(page, question.get());
    TPointAndShootQuestionFrame* frame = page.QuestionFrame();
    ASSERT_NE(frame->TargetBoxLayer(), nullptr);
    // After loading, the target box is the selected layer with its size handles showing.
    EXPECT_EQ(frame->SelectedLayer(), frame->TargetBoxLayer());
    EXPECT_TRUE(frame->SizeChangerLayer()->Visible());
    EXPECT_EQ(frame->BoxRect(), (TPictureRect{10, 10, 50, 50}));
    page.SaveObject(question.get());
    // The default box as stored in the correct answer stream.
    EXPECT_EQ(question->CorrectAnswerData().Bytes().toHex(), QByteArray("0a0000000a0000003200000032000000"));

    // an arrow moves it at once; Shift with an arrow sizes it
    frame->BackgroundScrollView()->setFocus();
    // Right moves the whole box one pixel and Shift+Down grows its bottom by one: 10,10,50,50
    // becomes 11,10,51,50 and then 11,10,51,51.
    QTest::keyClick(frame->BackgroundScrollView(), Qt::Key_Right);
    QTest::keyClick(frame->BackgroundScrollView(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(frame->BoxRect(), (TPictureRect{11, 10, 51, 51}));
    page.SaveObject(question.get());
    // The box is stored as four int32 values, in the same order as the TPictureRect.
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), Int32Row({11, 10, 51, 51}));

    // a click beside the box keeps the handles but the arrows stop
    QTest::mouseClick(frame->BackgroundScrollView(), Qt::LeftButton, {}, At(frame, 150, 120));
    EXPECT_TRUE(frame->SizeChangerLayer()->Visible());
    QTest::keyClick(frame->BackgroundScrollView(), Qt::Key_Right);
    EXPECT_EQ(frame->BoxRect(), (TPictureRect{11, 10, 51, 51}));

    // a stored box loads as it is and a damaged one is refused and kept
    auto stored = PictureQuestion(qtPointAndShoot, PlainPicture(200, 150), {}, Int32Row({20, 30, 60, 70}));
    page.LoadObject(stored.get());
    EXPECT_EQ(page.QuestionFrame()->BoxRect(), (TPictureRect{20, 30, 60, 70}));
    // Two values where a box needs four.
    const QByteArray damaged = Int32Row({20, 30});
    auto broken = PictureQuestion(qtPointAndShoot, PlainPicture(200, 150), {}, damaged);
    Boxes.clear();
    page.LoadObject(broken.get());
    EXPECT_EQ(Boxes.value(0), QStringLiteral("Invalid file format or corrupted file."));
    // Saving after the refusal writes the stored bytes back unchanged.
    page.SaveObject(broken.get());
    EXPECT_EQ(broken->CorrectAnswerData().Bytes(), damaged);
}

// ---- hot areas ----

TEST_F(PictureEditors, HotAreaToolDrawsInPicturePixelsZoomedAndScrolled) {
    auto question = PictureQuestion(qtHotArea, PlainPicture(400, 300));
    THotAreaFrame page;
    Open(page, question.get());
    THotAreaQuestionFrame* frame = page.QuestionFrame();
    // A track value of 20 gives zoom 2.0, one tenth of the value.
    frame->ImageScaleTrackBar()->setValue(20);
    EXPECT_DOUBLE_EQ(frame->Zoom(), 2.0);
    // Scrolling makes At account for the offset, so each case is a check on picture-pixel mapping
    // under zoom and scroll.
    frame->ScrollBox()->HorizontalScrollBar()->setValue(150);
    frame->ScrollBox()->VerticalScrollBar()->setValue(120);
    QApplication::processEvents();

    // A click makes the 20 x 20 default area; a 5 x 5 drag is raised to 10 x 10; a click at x 395
    // would reach 415, past the 400-wide picture, so the area is shifted left to 380..400.
    struct Case {
        QPointF From, To;
        TPictureRect Made;
    } cases[] = {
        {{200, 150}, {200, 150}, {200, 150, 220, 170}},    // a click: 20 x 20
        {{250, 160}, {255, 165}, {250, 160, 260, 170}},    // 5 x 5: 10 x 10
        {{395, 150}, {395, 150}, {380, 150, 400, 170}},    // pulled back from the right edge
    };
    for (const Case& c : cases) {
        // The tool is set again each round, because a drawn area hands back the pointer tool, as
        // checked below.
        frame->SetTool(ptHotAreaTool);
        QTest::mousePress(frame->BackgroundScrollView(), Qt::LeftButton, {}, At(frame, c.From.x(), c.From.y()));
        QTest::mouseMove(frame->BackgroundScrollView(), At(frame, c.To.x(), c.To.y()));
        QTest::mouseRelease(frame->BackgroundScrollView(), Qt::LeftButton, {}, At(frame, c.To.x(), c.To.y()));
        const THotAreaList& areas = frame->Areas();
        ASSERT_GT(areas.Count(), 0);
        EXPECT_EQ(areas.Area(areas.Count() - 1).Rect, c.Made) << c.From.x();
        EXPECT_EQ(frame->Tool(), ptPointer);
    }
    page.SaveObject(question.get());
    // A count of 3, then four values per area in drawing order.
    EXPECT_EQ(question->QuestionData().Bytes(),
              Int32Row({3, 200, 150, 220, 170, 250, 160, 260, 170, 380, 150, 400, 170}));
    // The answer flags written for the three new areas.
    EXPECT_EQ(question->CorrectAnswerData().Bytes().toHex(), QByteArray("03000000000000"));
}

TEST_F(PictureEditors, HotAreaOutlinesFollowTheZoomsWholePart) {
    auto question = PictureQuestion(qtHotArea, PlainPicture(200, 150), Int32Row({1, 20, 20, 60, 60}));
    THotAreaFrame page;
    Open(page, question.get());
    THotAreaQuestionFrame* frame = page.QuestionFrame();
    // With no selection, the selection frame and handles cannot cover the outline being sampled.
    frame->SetSelectedLayer(nullptr);
    struct Case {
        int Track;
        int Thickness;
    } cases[] = {{5, 0}, {9, 0}, {10, 1}, {20, 2}, {30, 3}};
    for (const Case& c : cases) {
        frame->ImageScaleTrackBar()->setValue(c.Track);
        const QImage shot = frame->BackgroundScrollView()->Render();
        const QPoint corner = At(frame, 20, 20);
        const QPoint inside = At(frame, 40, 40);
        for (int k = 0; k < 4; ++k) {
            // The row at picture y 40 is away from the corners; pixels from the left edge
            // rightwards must be red only for k below the thickness.
            const QColor seen = shot.pixelColor(corner.x() + k, inside.y());
            EXPECT_EQ(seen == kRed, k < c.Thickness) << "zoom " << c.Track << " pixel " << k;
        }
    }
}

TEST_F(PictureEditors, HotAreaDeletingKeepsTheFlagsWithTheirAreas) {
    auto question = PictureQuestion(qtHotArea, PlainPicture(200, 150),
                                    Int32Row({3, 10, 10, 30, 30, 40, 10, 60, 30, 70, 10, 90, 30}),
                                    QByteArray::fromHex("03000000000001"));
    THotAreaFrame page;
    Open(page, question.get());
    THotAreaQuestionFrame* frame = page.QuestionFrame();
    // Picture point 50,20 lies in the second area, 40..60 by 10..30, whose Tag is 1.
    QTest::mouseClick(frame->BackgroundScrollView(), Qt::LeftButton, {}, At(frame, 50, 20));
    ASSERT_NE(frame->SelectedLayer(), nullptr);
    EXPECT_EQ(frame->SelectedLayer()->Tag, 1);
    QTest::keyClick(frame->BackgroundScrollView(), Qt::Key_Delete);
    page.SaveObject(question.get());
    // The flags of the first and third areas keep their order after the second is removed.
    EXPECT_EQ(question->CorrectAnswerData().Bytes().toHex(), QByteArray("020000000001"));
    // The count drops to 2 and the middle area's values are gone.
    EXPECT_EQ(question->QuestionData().Bytes(), Int32Row({2, 10, 10, 30, 30, 70, 10, 90, 30}));
}

TEST_F(PictureEditors, HotAreaAnswerTabTogglesAreasAndFiveFlagsForThreeLoadAsThree) {
    auto question = PictureQuestion(qtHotArea, PlainPicture(200, 150),
                                    Int32Row({3, 10, 10, 30, 30, 40, 10, 60, 30, 70, 10, 90, 30}),
                                    QByteArray::fromHex("05000000" "0100010101"));
    THotAreaFrame page;
    Open(page, question.get());
    // Index 1 is the answer tab for hot areas.
    page.TabSet()->SetTabIndex(1);
    THotAreaAnswerFrame* answer = page.CorrectAnswerFrame();
    ASSERT_TRUE(answer->isVisible());
    ASSERT_EQ(answer->Areas().Count(), 3);
    TNewScrollView32* view = answer->ScrollView();
    const QPoint second = view->BitmapToControl(QPointF(50, 20)).toPoint();
    // Clicking inside the second area toggles its mark.
    QTest::mouseClick(view, Qt::LeftButton, {}, second);
    // the correct area is darker than an unmarked one
    const QImage shot = view->Render();
    // The marked area is compared with picture point 150,100, which lies outside every area.
    EXPECT_LT(shot.pixelColor(second).lightness(), shot.pixelColor(view->BitmapToControl(QPointF(150, 100)).toPoint()).lightness());
    // The page is returned to the question tab before saving.
    page.TabSet()->SetTabIndex(0);
    page.SaveObject(question.get());
    // Only three flags are written, one per area, though five were stored.
    EXPECT_EQ(question->CorrectAnswerData().Bytes().toHex(), QByteArray("03000000010101"));
    // Toggling an area reported a content change.
    EXPECT_GT(Changes, 0);
}

TEST_F(PictureEditors, DamagedAreasAreReportedAndLeftAsStored) {
    // A count of 9 with only two values after it.
    const QByteArray data = Int32Row({9, 10, 10});
    auto question = PictureQuestion(qtHotArea, PlainPicture(200, 150), data, QByteArray::fromHex("01000000" "01"));
    THotAreaFrame page;
    Open(page, question.get());
    EXPECT_EQ(Boxes.value(0), QStringLiteral("Invalid file format or corrupted file."));
    // The zoom stays disabled when the areas are refused.
    EXPECT_FALSE(page.QuestionFrame()->ImageScaleTrackBar()->isEnabled());
    page.SaveObject(question.get());
    EXPECT_EQ(question->QuestionData().Bytes(), data);

    // a picture that does not decode as its kind
    auto wrongKind = PictureQuestion(qtHotArea, PlainPicture(200, 150), Int32Row({0}), Int32Row({0}));
    // Kind 2, the kind a JPEG is stored as above, on PNG bytes, so the picture does not decode as
    // its kind.
    wrongKind->ImageType = 2;
    Boxes.clear();
    page.LoadObject(wrongKind.get());
    EXPECT_EQ(Boxes.value(0), QStringLiteral("Invalid file format or corrupted file."));
    EXPECT_FALSE(page.QuestionFrame()->HasPicture());
    page.SaveObject(wrongKind.get());
    // The question data, a count of 0, is written back as stored.
    EXPECT_EQ(wrongKind->QuestionData().Bytes(), Int32Row({0}));
}
