#include "support/ZelTest.h"

#include "platform/widgets/richtext/RichView.h"
#include "views/controls/SuperRichView.h"

#include "platform/widgets/richtext/RichTextConvert.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QWheelEvent>

#include <functional>

using namespace zel;

namespace super_rich_view_test {

void FillLines(TSuperRichView& AView, int ALines) {
    TRichDocument& document = AView.RichView()->Document();
    document.Clear();
    for (int i = 0; i < ALines; ++i)
        document.AddText(QStringLiteral("Line %1 of the document").arg(i), 0, 0);
    AView.RichView()->Format();
}

void SendWheel(QWidget* ATarget, QPoint ALocal, int ADelta) {
    QWheelEvent event(ALocal, ATarget->mapToGlobal(ALocal), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(ATarget, &event);
}

// Stands in front of the view's handler of control objects and counts the
// times the line that holds a control is laid out.
class TLayoutProbe : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit TLayoutProbe(QTextDocument& ADocument)
        : FDocument(ADocument), FHandler(ADocument.documentLayout()->handlerForObject(kRichControlObjectType)) {
        ADocument.documentLayout()->registerHandler(kRichControlObjectType, this);
    }
    ~TLayoutProbe() override {
        if (auto* handler = dynamic_cast<QObject*>(FHandler))
            FDocument.documentLayout()->registerHandler(kRichControlObjectType, handler);
    }
    QSizeF intrinsicSize(QTextDocument* ADoc, int APos, const QTextFormat& AFormat) override {
        // Placing the control's widget sizes it too, on a line already laid
        // out; a line being laid out does not hold the control yet.
        const QTextBlock block = ADoc->findBlock(APos);
        if (!block.layout() || !block.layout()->lineForTextPosition(APos - block.position()).isValid())
            ++Sized;
        return FHandler->intrinsicSize(ADoc, APos, AFormat);
    }
    void drawObject(QPainter* APainter, const QRectF& ARect, QTextDocument* ADoc, int APos,
                    const QTextFormat& AFormat) override {
        FHandler->drawObject(APainter, ARect, ADoc, APos, AFormat);
    }
    int Sized = 0;

private:
    QTextDocument& FDocument;
    QTextObjectInterface* FHandler;
};

// Paragraphs that wrap at the panel's width, many pages of them, and a
// check box on the last line.
void FillLongText(TSuperRichView& AView) {
    TRichDocument& document = AView.RichView()->Document();
    document.Clear();
    for (int i = 0; i < 300; ++i)
        document.AddText(QStringLiteral("Paragraph %1 runs on long enough to wrap over several lines of the panel, "
                                        "so that its lines change with the width it is laid out at.")
                             .arg(i),
                         0, 0);
    TRichControl box;
    box.Text = QStringLiteral("Last");
    document.AddControl(box, 0);
    AView.RichView()->Format();
}

class SuperRichViewTest : public testing::Test {
protected:
    void SetUp() override {
        View.resize(300, 200);
        View.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    }
    TSuperRichView View;
};

}  // namespace super_rich_view_test
using namespace super_rich_view_test;

TEST_F(SuperRichViewTest, BuiltWithoutSystemBarsAndBarsLinked) {
    TRichView* rich = View.RichView();
    EXPECT_EQ(rich->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(rich->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(rich->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(View.VSuperScrollBar()->RichViewLink(), rich);
    EXPECT_EQ(View.HSuperScrollBar()->RichViewLink(), rich);
    EXPECT_EQ(View.VSuperScrollBar()->ScrollBarType(), stVertical);
    EXPECT_EQ(View.HSuperScrollBar()->ScrollBarType(), stHorizontal);
    EXPECT_DOUBLE_EQ(View.VSuperScrollBar()->ScrollScale(), 2.0);
    EXPECT_DOUBLE_EQ(View.HSuperScrollBar()->ScrollScale(), 2.0);
}

TEST_F(SuperRichViewTest, BarsShowOnlyWhenThereIsSomethingToScroll) {
    FillLines(View, 2);
    EXPECT_FALSE(View.VSuperScrollBar()->isVisible());
    EXPECT_FALSE(View.HSuperScrollBar()->isVisible());
    EXPECT_EQ(View.RichView()->geometry(), QRect(0, 0, 300, 200));

    FillLines(View, 80);
    EXPECT_TRUE(View.VSuperScrollBar()->isVisible()) << "the next formatting shows the bar";
    EXPECT_EQ(View.VSuperScrollBar()->geometry(), QRect(290, 0, 10, 200));
    EXPECT_EQ(View.RichView()->width(), 290);
    EXPECT_GT(View.VSuperScrollBar()->Max(), 0);

    // A picture wider than the panel brings the bottom bar, and the
    // document gives up its height.
    TRichDocument& document = View.RichView()->Document();
    QImage wide(900, 20, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::blue);
    document.AddPicture(TRichPicture::FromImage(wide));
    View.RichView()->Format();
    EXPECT_TRUE(View.HSuperScrollBar()->isVisible());
    EXPECT_EQ(View.HSuperScrollBar()->geometry(), QRect(0, 190, 300, 10));
    EXPECT_EQ(View.RichView()->height(), 190);

    FillLines(View, 1);
    EXPECT_FALSE(View.VSuperScrollBar()->isVisible());
    EXPECT_FALSE(View.HSuperScrollBar()->isVisible());
    EXPECT_EQ(View.RichView()->geometry(), QRect(0, 0, 300, 200));
}

TEST_F(SuperRichViewTest, BarAndDocumentMoveTogether) {
    FillLines(View, 80);
    TRichViewSuperScrollBar* bar = View.VSuperScrollBar();
    const int max = bar->Max();
    bar->SetPosition(max / 2);
    bar->PerformScroll();
    EXPECT_EQ(View.RichView()->VScrollPos(), max / 2);
    // The document scrolled by itself: the bar follows.
    View.RichView()->SetVScrollPos(max);
    EXPECT_EQ(bar->Position(), max);
    EXPECT_EQ(bar->ScrollerRect().bottom() + 1, bar->height() - 2);
}

TEST_F(SuperRichViewTest, WheelStepsOnePercentAtLeastFive) {
    FillLines(View, 80);
    TRichViewSuperScrollBar* bar = View.VSuperScrollBar();
    const int max = bar->Max();
    const int step = std::max(5, int(std::nearbyint(max * 0.01)));
    const QPoint inside = View.mapToGlobal(QPoint(20, 20));
    struct TCase {
        int Delta;
        int Move;
    };
    const TCase cases[] = {{20, 0}, {-32, 0}, {32, 0}, {-33, step}, {-120, step}, {120, -step}, {-480, step}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Delta);
        bar->SetPosition(max / 2);
        bar->PerformScroll();
        ScrollNestedViewByWheel(inside, &View, c.Delta);
        EXPECT_EQ(bar->Position(), max / 2 + c.Move);
        EXPECT_EQ(View.RichView()->VScrollPos(), max / 2 + c.Move);
    }
}

TEST_F(SuperRichViewTest, SmallStepsAreRoutedWhenTheyMakeANotch) {
    FillLines(View, 80);
    TRichViewSuperScrollBar* bar = View.VSuperScrollBar();
    QWidget* viewport = View.RichView()->viewport();
    for (int i = 0; i < 5; ++i) {
        SendWheel(viewport, QPoint(20, 20), -24);
        if (i < 4) {
            EXPECT_EQ(bar->Position(), 0) << "the view does not scroll itself";
        }
    }
    EXPECT_EQ(bar->Position(), std::max(5, int(std::nearbyint(bar->Max() * 0.01))));
}

TEST_F(SuperRichViewTest, NestedPictureViewUnderThePointerTakesTheWheel) {
    FillLines(View, 80);
    auto* nested = new TSuperScrollView(View.RichView()->viewport());
    nested->setGeometry(10, 10, 100, 100);
    nested->show();
    nested->ScrollView()->SetBitmap(QImage(50, 1000 - 1 + 100, QImage::Format_ARGB32_Premultiplied));
    nested->UpdateScrollInfo();
    ASSERT_EQ(nested->VSuperScrollBar()->Max(), 1000);
    TRichViewSuperScrollBar* bar = View.VSuperScrollBar();

    const QPoint overNested = nested->mapToGlobal(QPoint(50, 50));
    ScrollNestedViewByWheel(overNested, &View, -120);
    EXPECT_EQ(nested->VSuperScrollBar()->Position(), 45);
    EXPECT_EQ(bar->Position(), 0);

    const QPoint besideNested = View.RichView()->viewport()->mapToGlobal(QPoint(200, 150));
    ScrollNestedViewByWheel(besideNested, &View, -120);
    EXPECT_EQ(nested->VSuperScrollBar()->Position(), 45);
    EXPECT_GT(bar->Position(), 0);

    // A nested view with its vertical bar hidden leaves the wheel to the
    // document.
    nested->VSuperScrollBar()->hide();
    const int before = bar->Position();
    ScrollNestedViewByWheel(overNested, &View, -120);
    EXPECT_EQ(nested->VSuperScrollBar()->Position(), 45);
    EXPECT_GT(bar->Position(), before);
}

TEST_F(SuperRichViewTest, KeyScrollIsMirroredOnTheHorizontalBar) {
    TRichDocument& document = View.RichView()->Document();
    QImage wide(900, 20, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::blue);
    document.AddPicture(TRichPicture::FromImage(wide));
    View.RichView()->Format();
    ASSERT_TRUE(View.HSuperScrollBar()->isVisible());
    TRichViewSuperScrollBar* bar = View.HSuperScrollBar();
    // A scroll not caused by a key leaves the bar alone.
    View.RichView()->SetHScrollPos(100);
    EXPECT_EQ(bar->Position(), 0);
    // Back where the caret (at the start) shows, so that the key below
    // scrolls nothing itself.
    View.RichView()->SetHScrollPos(0);
    EXPECT_EQ(bar->Position(), 0);
    // After a navigation key (Up on the first line moves nothing), the
    // view's next horizontal scroll is shown on the bar, once.
    QTest::keyClick(View.RichView(), Qt::Key_Up);
    View.RichView()->SetHScrollPos(bar->Max());
    EXPECT_EQ(bar->Position(), bar->Max());
    View.RichView()->SetHScrollPos(0);
    EXPECT_EQ(bar->Position(), bar->Max());
    // Any other key clears it.
    QTest::keyClick(View.RichView(), Qt::Key_Up);
    QTest::keyClick(View.RichView(), Qt::Key_A);
    View.RichView()->SetHScrollPos(50);
    EXPECT_EQ(bar->Position(), bar->Max());
}

// Formatting a long document again, or giving the panel a new width, lays
// the document out once: the bar keeps its room while the document is
// rewritten, and the view's own resize after its viewport's lays out
// nothing more.
TEST_F(SuperRichViewTest, LongDocumentIsLaidOutOncePerShowAndPerResize) {
    FillLongText(View);
    TRichView* rich = View.RichView();
    ASSERT_TRUE(View.VSuperScrollBar()->isVisible());
    QTextDocument& document = *rich->document();
    TLayoutProbe probe(document);
    // One layout, for scale.
    document.setPageSize(document.pageSize());
    document.documentLayout()->documentSize();
    const int once = probe.Sized;
    ASSERT_GT(once, 0);

    struct TCase {
        const char* What;
        std::function<void()> Act;
        int Width;  // the view's width after it
    };
    const TCase cases[] = {
        {"the same document formatted again", [&] { FillLongText(View); }, 290},
        {"the panel made wider", [&] { View.resize(400, 200); }, 390},
        {"the panel made narrower", [&] { View.resize(300, 200); }, 290},
    };
    for (const TCase& c : cases) {
        probe.Sized = 0;
        c.Act();
        document.documentLayout()->documentSize();
        QApplication::processEvents();
        EXPECT_EQ(probe.Sized, once) << c.What;
        EXPECT_TRUE(View.VSuperScrollBar()->isVisible()) << c.What;
        EXPECT_EQ(rich->width(), c.Width) << c.What;
        EXPECT_EQ(document.pageSize().width(), c.Width) << c.What;
    }
}

#include "SuperRichViewTest.moc"
