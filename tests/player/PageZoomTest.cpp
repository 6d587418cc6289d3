#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include "platform/widgets/richtext/RichView.h"
#include "player/ExamFormUnit.h"
#include "platform/Colors.h"
#include "player/ExamFormLayout.h"
#include "player/PlayerProgram.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ScalePaintBox.h"
#include "views/controls/SuperRichView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QTest>

#include <algorithm>

namespace zel::player::test {
namespace page_zoom_test {

// The description and the case-study overview of the exam window, each
// with its own zoom box, reached as a candidate reaches them: a case-study
// file that shows its description first, dropped on the list and started.
class PageZoom : public TPlayerShellTest {
protected:
    void StartTheFile() {
        FBoxAnswer = IDYES;
        FProgram = MakeProgram();
        TZELManagerMainForm& main = FProgram->MainForm();
        ShowAndSettle(main);
        const QString file = WriteFile(QStringLiteral("cases.zel"), zel::test::CaseStudyWindowFile(true));
        main.DropFiles({file});
        ASSERT_NO_FATAL_FAILURE(StartListedExam(main, file));
        ASSERT_EQ(Exam().ViewState(), vsDescription);
    }
    TExamForm& Exam() { return FProgram->ExamForm(); }
    void ClickButton(const char* AName) {
        auto* button = Exam().findChild<TRectButton*>(QLatin1String(AName));
        ASSERT_NE(button, nullptr) << AName;
        ASSERT_TRUE(button->isVisible()) << AName;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
    }
    static void Click(TScalePaintBox* ABox, QRect AArea) {
        QTest::mouseClick(ABox, Qt::LeftButton, {}, AArea.center());
        QCoreApplication::processEvents();
    }
    // What the page shows of its document (the box floats beside it).
    static QImage Shown(TSuperRichView* AView) { return AView->RichView()->viewport()->grab().toImage(); }
    static qreal LaidOutHeight(TSuperRichView* AView) { return AView->RichView()->document()->size().height(); }
    // The first column and row with dark ink on the page, box aside.
    static QPoint FirstInk(TSuperRichView* AView) {
        const QImage page = AView->RichView()->grab().toImage();
        QPoint first(page.width(), page.height());
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width() - 70; ++x)
                if (qGray(page.pixel(x, y)) < 100)
                    first = QPoint(std::min(first.x(), x), std::min(first.y(), y));
        return first;
    }
    // The box shows over the page, 30 pixels from the document's right edge
    // and 10 above its bottom.
    static void ExpectBoxInItsCorner(TSuperRichView* AView, TScalePaintBox* ABox) {
        TRichView* document = AView->RichView();
        QWidget* panel = ABox->parentWidget();
        EXPECT_TRUE(ABox->isVisible());
        EXPECT_EQ(panel->parentWidget(), document);
        EXPECT_EQ(panel->size(), QSize(33, 85));
        EXPECT_EQ(panel->geometry().right() + 1, document->width() - 30);
        EXPECT_EQ(panel->geometry().bottom() + 1, document->height() - 10);
    }
    // Plus and minus move the window's zoom and the page's text with it; a
    // resize keeps the box in its corner; the loupe brings back the page
    // first shown, pixel for pixel.
    void ZoomThroughTheBox(TSuperRichView* AView, TScalePaintBox* ABox) {
        TExamForm& exam = Exam();
        const QSize size(1250, 850);
        exam.resize(size);
        QCoreApplication::processEvents();
        ExpectBoxInItsCorner(AView, ABox);
        // The text keeps off the page's edges.
        const QPoint ink = FirstInk(AView);
        EXPECT_GE(ink.x(), 10);
        EXPECT_GE(ink.y(), 15);
        const QImage original = Shown(AView);
        const qreal height = LaidOutHeight(AView);
        const int bodySize = exam.StyleMain().TextStyles[0].Size;

        Click(ABox, TScalePaintBox::PlusArea());
        Click(ABox, TScalePaintBox::PlusArea());
        EXPECT_EQ(exam.ZoomStep(), 2);
        EXPECT_EQ(exam.StyleMain().TextStyles[0].Size, bodySize + 2);
        EXPECT_GT(LaidOutHeight(AView), height);
        EXPECT_NE(Shown(AView), original);
        Click(ABox, TScalePaintBox::MinusArea());
        Click(ABox, TScalePaintBox::MinusArea());
        Click(ABox, TScalePaintBox::MinusArea());
        EXPECT_EQ(exam.ZoomStep(), -1);
        EXPECT_LT(LaidOutHeight(AView), height);

        exam.resize(size + QSize(150, 100));
        QCoreApplication::processEvents();
        ExpectBoxInItsCorner(AView, ABox);
        exam.resize(size);
        QCoreApplication::processEvents();
        ExpectBoxInItsCorner(AView, ABox);

        Click(ABox, TScalePaintBox::LoupeArea());
        EXPECT_EQ(exam.ZoomStep(), 0);
        EXPECT_EQ(exam.StyleMain().TextStyles[0].Size, bodySize);
        EXPECT_EQ(LaidOutHeight(AView), height);
        EXPECT_EQ(Shown(AView), original);
    }

    std::unique_ptr<TPlayerProgram> FProgram;
};

TEST_F(PageZoom, TheDescriptionAndTheOverviewZoomFromBoxesOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(StartTheFile());
    TExamForm& exam = Exam();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exam));
    TSuperRichView* description = exam.DescriptionView();
    ASSERT_TRUE(description->isVisible());
    EXPECT_FALSE(exam.OverviewScaleBox()->isVisible());
    ASSERT_NO_FATAL_FAILURE(ZoomThroughTheBox(description, exam.DescriptionScaleBox()));

    // Begin: the questions have their own box, the description's goes with
    // its page.
    ClickButton("PreviousButton");
    ASSERT_EQ(exam.ViewState(), vsCaseStudyQuestion);
    EXPECT_FALSE(exam.DescriptionScaleBox()->isVisible());
    EXPECT_FALSE(exam.OverviewScaleBox()->isVisible());

    // Into the first testlet and on to its overview.
    ClickButton("NextButton");
    ClickButton("OverviewButton");
    ASSERT_EQ(exam.ViewState(), vsCaseStudyOverview);
    TSuperRichView* overview = exam.OverviewView();
    ASSERT_TRUE(overview->isVisible());
    EXPECT_FALSE(exam.DescriptionScaleBox()->isVisible());
    ASSERT_NO_FATAL_FAILURE(ZoomThroughTheBox(overview, exam.OverviewScaleBox()));

    // A zoom taken on the overview holds for the question next to it.
    Click(exam.OverviewScaleBox(), TScalePaintBox::PlusArea());
    ClickButton("QuestionButton");
    ASSERT_EQ(exam.ViewState(), vsCaseStudyQuestion);
    EXPECT_FALSE(exam.OverviewScaleBox()->isVisible());
    EXPECT_EQ(exam.ZoomStep(), 1);
}

}  // namespace page_zoom_test
using namespace page_zoom_test;
// The description as the candidate sees it: framed by its flat border, and
// its link opened on the desktop by a click, as the questions' links are.
// The overview has neither border nor a second way of opening links.
TEST_F(PageZoom, TheDescriptionIsFramedAndItsLinkOpensOnTheDesktop) {
    zel::test::TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    struct TUnsetHandler {
        ~TUnsetHandler() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    } unset;
    ASSERT_NO_FATAL_FAILURE(StartTheFile());
    TExamForm& exam = Exam();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exam));
    exam.resize(1250, 850);
    QCoreApplication::processEvents();
    TSuperRichView* description = exam.DescriptionView();
    ASSERT_TRUE(description->isVisible());

    // Every edge of the page is the border's colour; the document sits
    // inside it.
    const QColor border = BGRColor(DescriptionBorderColorBGR);
    const QImage page = description->grab().toImage();
    const int w = page.width();
    const int h = page.height();
    for (const QPoint p : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1),
                           QPoint(0, h / 2), QPoint(w - 1, h - 1)})
        EXPECT_EQ(QColor(page.pixel(p)), border) << p.x() << "," << p.y();
    EXPECT_NE(QColor(page.pixel(1, h / 2)), border);
    EXPECT_EQ(description->RichView()->geometry().topLeft(), QPoint(1, 1));

    // A click on the plain text opens nothing; one on the link opens it.
    TRichView* view = description->RichView();
    QPoint linkPoint;
    QPoint textPoint;
    for (int y = 0; y < view->viewport()->height() && linkPoint.isNull(); y += 2)
        for (int x = 0; x < view->viewport()->width() / 2 && linkPoint.isNull(); x += 2) {
            const TRichItemRef ref = view->ItemAt(QPoint(x, y));
            if (!ref.Item())
                continue;
            if (ref.Item()->Tag == QLatin1String("http://zel.example.org/guide"))
                linkPoint = QPoint(x, y);
            else if (textPoint.isNull())
                textPoint = QPoint(x, y);
        }
    ASSERT_FALSE(textPoint.isNull());
    ASSERT_FALSE(linkPoint.isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, textPoint);
    EXPECT_TRUE(catcher.Opened.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, linkPoint);
    ASSERT_EQ(catcher.Opened.size(), 1);
    EXPECT_EQ(catcher.Opened[0], QUrl(QStringLiteral("http://zel.example.org/guide")));
    EXPECT_EQ(exam.ViewState(), vsDescription);

    // On to a testlet's overview: no border there.
    ClickButton("PreviousButton");
    ClickButton("NextButton");
    ClickButton("OverviewButton");
    ASSERT_EQ(exam.ViewState(), vsCaseStudyOverview);
    TSuperRichView* overview = exam.OverviewView();
    ASSERT_TRUE(overview->isVisible());
    EXPECT_EQ(overview->RichView()->geometry().topLeft(), QPoint(0, 0));
    const QImage shown = overview->grab().toImage();
    EXPECT_NE(QColor(shown.pixel(shown.width() / 2, 0)), border);
    Q_EMIT overview->RichView()->Jump(TRichItemRef(), QStringLiteral("http://zel.example.org/overview"));
    ASSERT_EQ(catcher.Opened.size(), 2);
    EXPECT_EQ(catcher.Opened[1], QUrl(QStringLiteral("http://zel.example.org/overview")));
}

}  // namespace zel::player::test
