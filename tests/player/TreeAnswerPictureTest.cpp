#include "PlayerTestSupport.h"

#include <QApplication>
#include <QTest>

#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TreeViewEx.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"

using namespace zel;
using namespace zel::test;

namespace {

// Counts the widgets given a parent anywhere in the program while it
// watches.
class TWidgetBirths : public QObject {
public:
    TWidgetBirths() { qApp->installEventFilter(this); }
    ~TWidgetBirths() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(AEvent)->child()->isWidgetType())
            ++Count;
        return false;
    }
};

QImage FirstPicture(const TRichDocument& ADocument) {
    for (const TRichItem& item : ADocument.Items) {
        if (item.Kind == rikPicture)
            return item.Picture->Image();
        if (item.Kind == rikTable)
            for (int r = 0; r < item.Table()->RowCount(); ++r)
                for (int c = 0; c < item.Table()->ColCount(); ++c) {
                    const QImage found = FirstPicture(item.Table()->Cell(r, c).Document);
                    if (!found.isNull())
                        return found;
                }
    }
    return {};
}

bool Ink(const QImage& AImage, int AX, int AY) { return AImage.pixelColor(AX, AY).lightness() < 128; }

// Where the needle lies in the haystack, pixel for pixel; (-1, -1) when
// nowhere.
QPoint Find(const QImage& AHaystack, const QImage& ANeedle) {
    const QImage hay = AHaystack.convertToFormat(QImage::Format_RGB32);
    const QImage needle = ANeedle.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y + needle.height() <= hay.height(); ++y)
        for (int x = 0; x + needle.width() <= hay.width(); ++x) {
            bool same = true;
            for (int ny = 0; ny < needle.height() && same; ++ny)
                same = std::equal(reinterpret_cast<const QRgb*>(needle.constScanLine(ny)),
                                  reinterpret_cast<const QRgb*>(needle.constScanLine(ny)) + needle.width(),
                                  reinterpret_cast<const QRgb*>(hay.constScanLine(y + ny)) + x);
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

}  // namespace

// The candidate's Show Answer button in the exam window shows the correct
// tree as the target tree draws it: every node at its row, indented one
// step per level with its own picture, the lines of the tree, and no view
// made to draw it.
TEST_F(ExamWindowTest, ShownTreeAnswerIsDrawnRowByRowWithoutAView) {
    TWindowExamPlan plan;
    plan.Questions = {{qtCreateATree, 6}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    auto* frame = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    TTreeViewEx* target = frame->TreeFrame()->TargetTree();
    auto* button = FForm->findChild<QWidget*>(QStringLiteral("ShowAnswerCheckButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());

    int births = 0;
    {
        TWidgetBirths watch;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        births = watch.Count;
    }
    ASSERT_TRUE(frame->AnswerIsVisible());
    EXPECT_EQ(births, 0) << "a widget was made to show the answer";
    EXPECT_EQ(frame->findChildren<QTreeView*>().size(), 2) << "the target and source trees only";

    const QImage picture = FirstPicture(frame->GetExplanationRichView()->Document());
    ASSERT_FALSE(picture.isNull());
    // Root, Animals, Cat, Dog, Plants, Rose; the picture is one pixel wider
    // and three taller than its rows, framed.
    const struct {
        const char* Caption;
        int Level;
        int Image;  // the folder of the open root, triangles, placed choices
    } rows[] = {{"Root", 0, 7}, {"Animals", 1, 0}, {"Cat", 2, 4}, {"Dog", 2, 4}, {"Plants", 1, 1}, {"Rose", 2, 4}};
    const int rowCount = int(std::size(rows));
    ASSERT_EQ((picture.height() - 3) % rowCount, 0) << picture.height();
    const int rowHeight = (picture.height() - 3) / rowCount;
    ASSERT_GE(rowHeight, 16);
    const int indent = target->indentation();
    const QFontMetrics metrics(target->font());
    const QColor line = frame->TreeFrame()->palette().color(QPalette::Mid);
    const QList<QPixmap>& images = TCreateATreeAnswerFrame::ImageListLocal();
    int widest = 0;
    for (int r = 0; r < rowCount; ++r) {
        SCOPED_TRACE(rows[r].Caption);
        const int top = 1 + r * rowHeight;
        const int midY = top + rowHeight / 2;
        const int cell = 1 + indent * (rows[r].Level + 1);  // the root is decorated
        // The node's picture, 4 pixels into its cell and centred in the row.
        const int imageTop = top + (rowHeight - 16) / 2;
        const QImage image = images[rows[r].Image].toImage();
        EXPECT_EQ(picture.pixelColor(cell + 4 + 8, imageTop + 8).rgb(), image.pixelColor(8, 8).rgb());
        // The caption's ink begins after the picture and its text margin and
        // spans the caption's width in the row's band only.
        const int textLeft = cell + 4 + 16 + 2 + 4;
        int first = -1;
        int last = -1;
        for (int x = cell + 4 + 17; x < picture.width() - 1; ++x)
            for (int y = top; y < top + rowHeight; ++y)
                if (Ink(picture, x, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        const int advance = metrics.horizontalAdvance(QString::fromLatin1(rows[r].Caption));
        EXPECT_GE(first, textLeft);
        EXPECT_LE(first, textLeft + 3);
        EXPECT_NEAR(last, textLeft + advance, 3);
        widest = std::max(widest, textLeft + advance);
        // The dotted elbow from the parent's line to the node.
        int dots = 0;
        for (int x = cell - indent / 2; x < cell; ++x)
            dots += picture.pixel(x, midY) == line.rgb();
        EXPECT_GE(dots, 3);
    }
    EXPECT_NEAR(picture.width(), widest + 1, 4);

    // What the candidate sees is this picture, pixel for pixel.
    const QImage shown = frame->GetExplanationRichView()->viewport()->grab().toImage();
    EXPECT_NE(Find(shown, picture), QPoint(-1, -1));

    // Hiding and showing again keeps the same picture.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(frame->AnswerIsVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(frame->AnswerIsVisible());
    EXPECT_EQ(FirstPicture(frame->GetExplanationRichView()->Document()), picture);
}
