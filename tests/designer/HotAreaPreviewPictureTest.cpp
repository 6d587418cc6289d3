// The hot area's Preview tab in the shown main window, on a picture taller
// than the preview: scrolled by the wheel, then another question and back,
// the preview draws the picture from its top as on its first show.

#include "DesignerWindowTestSupport.h"

#include "designer/ZELDesignerFrameCollection.h"
#include "editors/DesignFrameUnit.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/TabSet.h"
#include "support/WheelTurns.h"
#include "support/ZelTest.h"
#include "views/controls/SuperScrollBar.h"

#include <QApplication>
#include <QBuffer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace zel::hot_area_preview_picture_test {

using zel::test::ClickTreeNode;

// A PNG whose rows each have a colour of their own.
QByteArray BandedPicture(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x)
            image.setPixel(x, y, qRgb((y * 7) % 256, (y * 13 + 64) % 256, (y / 2) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class HotAreaPreviewPicture : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        const QString path = Dir.filePath(QStringLiteral("picture.zel"));
        {
            // The document lives only inside this block, so it is destroyed before the window
            // opens the file it wrote.
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            auto* hotArea = dynamic_cast<TImageQuestion*>(document.ExamCollection().AddNewQuestion(exam, qtHotArea));
            ASSERT_NE(hotArea, nullptr);
            hotArea->ImageType = 3;
            // A picture of 300 by 1600 pixels is taller than the preview, so the preview gets a
            // vertical scroll range; the test asserts that range before it relies on it.
            hotArea->BackgroundImage().SetBytes(BandedPicture(300, 1600));
            // This second question is the other node the test shows before it comes back to the
            // hot area.
            document.ExamCollection().AddNewQuestion(exam, qtSingleChoice);
            test::WriteExamFile(document, path);
        }
        Window = test::ShowWindowWithFile(path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        // The tree is expanded so that question nodes under the exam can be clicked.
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
    }
    // The path goes from the first top node through its first child to the AIndex-th child under
    // it. Index 0 reaches the hot area and index 1 the single-choice question, in the order SetUp
    // added them.
    TTreeNode* Question(int AIndex) { return Window->ExamFile().ExamTree().FirstTop()->Child(0)->Child(AIndex); }
    void Show(TTreeNode* ANode) {
        ClickTreeNode(Window->ExamTreeView(), ANode);
        QTest::qWait(50);
    }
    TDesignFrame* Page() { return Window->FrameCollection().VisibleDesignFrame(); }
    void ClickTab(const QString& ACaption) {
        test::ClickTabOf(Page()->TabSet(), ACaption);
    }
    // The hot area's page on its Preview tab.
    void ShowPreview() {
        Show(Question(0));
        // If the page is not on its first tab, that tab is clicked first, so every call reaches
        // Preview in the same way.
        if (Page()->TabSet()->TabIndex() != 0) {
            ASSERT_NO_FATAL_FAILURE(ClickTab(Page()->TabSet()->Tabs().Strings(0)));
        }
        ASSERT_NO_FATAL_FAILURE(ClickTab(LocalizedText(QStringLiteral("PREVIEW_TAB_TITLE"))));
    }
    // Returns the first visible scroll view on the page, or nullptr when none is visible; callers
    // assert against nullptr.
    TSuperScrollView* Picture() {
        for (auto* view : Page()->findChildren<TSuperScrollView*>())
            if (view->isVisible())
                return view;
        return nullptr;
    }
};

TEST_F(HotAreaPreviewPicture, ScrolledThenShownAgainIsDrawnFromItsTop) {
    ASSERT_NO_FATAL_FAILURE(ShowPreview());
    TSuperScrollView* picture = Picture();
    ASSERT_NE(picture, nullptr);
    ASSERT_GT(picture->VSuperScrollBar()->Max(), 0) << "the picture fits";
    // This grab from the first show is the reference that every later show must match.
    const QImage first = picture->grab().toImage();

    // There are two rounds, so the reset must still hold after the preview has been shown again
    // more than once.
    for (const char* when : {"shown again", "shown a third time"}) {
        SCOPED_TRACE(when);
        // The asserts that follow confirm the wheel really moved the view, so a later match with
        // `first` cannot come from a view that never scrolled.
        test::TurnWheel(picture->ScrollView(), picture->ScrollView()->rect().center(), -10);
        QTest::qWait(30);
        ASSERT_GT(picture->VSuperScrollBar()->Position(), 0) << "the wheel did not scroll";
        ASSERT_FALSE(picture->grab().toImage() == first) << "the wheel did not scroll";

        // Showing another question and then the hot area again makes the preview show anew.
        Show(Question(1));
        ASSERT_NO_FATAL_FAILURE(ShowPreview());
        // The view is fetched again after the page is shown again, because the old pointer may no
        // longer be the visible one.
        picture = Picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->VSuperScrollBar()->Position(), 0);
        EXPECT_EQ(picture->VSuperScrollBar()->ScrollerRect().top(), 2);
        EXPECT_EQ(picture->ScrollView()->OffsetVert(), 0);
        EXPECT_TRUE(picture->grab().toImage() == first) << "the picture is not drawn as on its first show";
    }
}

}  // namespace zel::hot_area_preview_picture_test
