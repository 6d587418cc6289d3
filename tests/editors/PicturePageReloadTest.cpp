// What a picture page keeps from one question to the next so that selecting
// a question costs little: the scroll bars' last drawing, the two text
// tables, the places cut out of the picture. Each kept thing must look and
// behave as if it had been made new.

#include "editors/EditorsTestSupport.h"
#include "editors/PictureEditorsTestSupport.h"

#include "editors/CachedScrollBar.h"
#include "editors/PlaceBoardView.h"
#include "editors/SelectAndPlaceFrameUnit.h"
#include "services/TabSet.h"
#include "services/base/ImageLayers.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

using namespace zel;
using test::Int32Row;
using test::PictureQuestion;
using test::PlainPicture;

namespace {

// Drawing into a kept picture and then onto the bar may round a blended
// edge differently by a step.
bool LooksAlike(const QImage& AOne, const QImage& ATwo) {
    // Images of different sizes never look alike.
    if (AOne.size() != ATwo.size())
        return false;
    for (int y = 0; y < AOne.height(); ++y)
        for (int x = 0; x < AOne.width(); ++x) {
            const QColor a = AOne.pixelColor(x, y);
            const QColor b = ATwo.pixelColor(x, y);
            // Each colour channel may differ by at most 2; alpha is not compared.
            if (std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2 ||
                std::abs(a.blue() - b.blue()) > 2)
                return false;
        }
    return true;
}

}  // namespace

// A cached bar and a plain QScrollBar, drawn by the same style, must look alike after every
// change, and the cached one must draw through the style only when something changed.
TEST(CachedScrollBar, LooksAsTheStyleDrawsItAfterEveryChangeAndDrawsOnceWhileNothingChanges) {
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        TCachedScrollBar cached(orientation);
        QScrollBar plain(orientation);
        const QSize size = orientation == Qt::Horizontal ? QSize(300, 16) : QSize(16, 300);
        struct TCase {
            int Maximum, PageStep, Value;
            bool Enabled;
            QSize Size;
        };
        // The steps cover the value at its end, a page step bigger than the range, a disabled bar
        // and a doubled size.
        for (const TCase& step : {TCase{1000, 100, 0, true, size}, TCase{1000, 100, 900, true, size},
                                  TCase{1000, 500, 900, true, size}, TCase{200, 500, 100, true, size},
                                  TCase{200, 500, 100, false, size}, TCase{200, 500, 100, true, size * 2}}) {
            // Both bars get the same settings in the same order, so only their drawing can differ.
            for (QScrollBar* bar : {static_cast<QScrollBar*>(&cached), &plain}) {
                bar->resize(step.Size);
                bar->setRange(0, step.Maximum);
                bar->setPageStep(step.PageStep);
                bar->setValue(step.Value);
                bar->setEnabled(step.Enabled);
            }
            EXPECT_TRUE(LooksAlike(cached.grab().toImage(), plain.grab().toImage()))
                << orientation << " " << step.Maximum << " " << step.PageStep << " " << step.Value << " "
                << step.Enabled << " " << step.Size.width();
        }
        // Two grabs with nothing changed leave the drawing count as it was; one value change costs
        // exactly one more drawing.
        const int drawings = cached.StyleDrawings();
        cached.grab();
        cached.grab();
        EXPECT_EQ(cached.StyleDrawings(), drawings);
        cached.setValue(cached.value() - 50);
        cached.grab();
        EXPECT_EQ(cached.StyleDrawings(), drawings + 1);
    }
}

namespace picture_page_reload_test {

class PicturePageReload : public test::EditorsTest {
protected:
    // Unlike the other fixtures, Open loads no question; each test loads its own.
    void Open(TSelectAndPlaceFrame& APage) {
        APage.StyleLink = &Style;
        APage.PrompterLink = &Prompter;
        APage.OnContentChangedLink = [this](QObject*) { ++Changes; };
        APage.InitializeControls();
        APage.resize(800, 700);
        APage.ToInitialState();
        APage.show();
    }
    static TZELdit* QuestionCell(TSelectAndPlaceFrame& APage) {
        TCellStack* stack = APage.QuestionFrame()->QuestionRichViewEdit();
        // Cell 1 of the first table, or null while the stack has no tables.
        return stack->TableCount() > 0 ? stack->Table(0)->Cell(1) : nullptr;
    }

    int Changes = 0;
};

}  // namespace picture_page_reload_test
using namespace picture_page_reload_test;

TEST_F(PicturePageReload, TheTextTablesServeTheNextQuestionAsIfNew) {
    auto first = PictureQuestion(qtSelectAndPlace, PlainPicture(400, 300));
    auto second = PictureQuestion(qtSelectAndPlace, PlainPicture(400, 300));
    // a question whose text was never written: nothing is loaded into the cells
    second->QuestionTextStream().Clear();
    TSelectAndPlaceFrame page;
    Open(page);
    page.LoadObject(first.get());
    QApplication::processEvents();
    TZELdit* cell = QuestionCell(page);
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    QTest::keyClicks(cell, QStringLiteral("Alpha"));
    // The number of changes typing on a freshly made table reports, the measure used for the kept
    // table below.
    const int typedOnANewTable = Changes;
    ASSERT_GT(typedOnANewTable, 0);
    page.SaveObject(first.get());

    page.LoadObject(second.get());
    QApplication::processEvents();
    TCellStack* stack = page.QuestionFrame()->QuestionRichViewEdit();
    // Two tables with one cell each.
    ASSERT_EQ(stack->TableCount(), 2);
    ASSERT_EQ(stack->Cells().size(), 2u);
    for (TZELdit* shown : stack->Cells()) {
        EXPECT_TRUE(shown->toPlainText().isEmpty());
        // No undo steps left over from the first question.
        EXPECT_FALSE(shown->document()->isUndoAvailable());
        EXPECT_TRUE(shown->isVisibleTo(stack));
    }
    // The same cell object shows the table was kept rather than made again.
    EXPECT_EQ(stack->Table(0)->Cell(1), cell) << "the table was made again";
    // typing reaches the page once per change, as on a new table
    Changes = 0;
    cell->setFocus();
    QTest::keyClicks(cell, QStringLiteral("Gamma"));
    EXPECT_EQ(Changes, typedOnANewTable);
    page.SaveObject(second.get());

    // each question keeps its own text
    page.LoadObject(first.get());
    EXPECT_EQ(QuestionCell(page)->toPlainText(), QStringLiteral("Alpha"));
    EXPECT_TRUE(stack->Cells()[1]->toPlainText().isEmpty());
    page.LoadObject(second.get());
    EXPECT_EQ(QuestionCell(page)->toPlainText(), QStringLiteral("Gamma"));
}

TEST_F(PicturePageReload, APlaceReachingBeyondThePictureShowsThePictureInsideAndNothingOutside) {
    const QColor colour(30, 140, 90);
    // a source half outside the right edge, a target inside
    TMemoryStream data;
    WriteStreamInteger(2, data);
    for (const auto& [type, rect] : {std::pair{1, QRect(350, 100, 100, 50)}, std::pair{2, QRect(20, 20, 100, 50)}}) {
        WriteStreamByte(quint8(type), data);
        for (const int v : {0, rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()})
            WriteStreamInteger(v, data);
    }
    auto question = PictureQuestion(qtSelectAndPlace, PlainPicture(400, 300, colour), data.Bytes(),
                                    Int32Row({2, -1, -1}));
    TSelectAndPlaceFrame page;
    Open(page);
    // The source spans x 350..450 in a 400-wide picture, so half of it lies outside.
    page.LoadObject(question.get());
    page.TabSet()->SetTabIndex(1);
    const TPlaceBoardView* places = page.CorrectAnswerFrame()->Places();
    const QImage source = places->PlaceLayer(0)->Bitmap();
    // The bitmap keeps the place's full 100 x 50; columns 0..49 come from picture x 350..399, and
    // columns 50..99 are transparent.
    ASSERT_EQ(source.size(), QSize(100, 50));
    EXPECT_EQ(source.pixelColor(10, 10), colour);
    EXPECT_EQ(source.pixelColor(49, 49), colour);
    EXPECT_EQ(source.pixelColor(50, 0).alpha(), 0);
    EXPECT_EQ(source.pixelColor(99, 49).alpha(), 0);
    // The target lies wholly inside, so even its top left pixel is the picture's colour.
    EXPECT_EQ(places->PlaceLayer(1)->Bitmap().pixelColor(0, 0), colour);
}
