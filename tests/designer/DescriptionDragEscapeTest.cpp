// A word of the file's long description dragged down onto the view's own
// bottom edge and held there until the view scrolls, then given up with
// Escape or dropped there: the view stays where the drag left it, as it
// would after a click, and does not go back to the dragged word.

#include "DesignerWindowTestSupport.h"

#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/ZELdit.h"
#include "model/ZELExamDocument.h"
#include "platform/richtext/RichDocument.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace zel::description_drag_escape_test {

struct TEndCase {
    const char* Name;
    bool Escape;
};

void PrintTo(const TEndCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class DescriptionDragEscapeTest : public test::DesignerWindowTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(DescriptionDragEscapeTest, TheViewStaysWhereTheDragLeftIt) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const QString path = Dir.filePath(QStringLiteral("description.zel"));
    {
        TZELExamDocument document;
        for (int i = 1; i <= 120; ++i)
            document.Description().AddTextNL(QStringLiteral("Description line %1").arg(i), 0, 0);
        document.ExamCollection().AddNewExam(etStandard);
        test::WriteExamFile(document, path);
    }
    Window = test::ShowWindowWithFile(path);
    ASSERT_TRUE(Window->ExamFile().IsOpened());
    test::ClickTreeNode(Window->ExamTreeView(), Window->ExamFile().ExamTree().FirstTop());
    QTest::qWait(50);
    auto* page = dynamic_cast<TPropertiesFrame*>(Window->FrameCollection().VisibleDesignFrame());
    ASSERT_NE(page, nullptr);
    TZELdit* view = page->DescriptionRichViewEdit();
    ASSERT_TRUE(view->isVisible());
    QWidget* surface = view->viewport();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), surface->height());
    ASSERT_EQ(bar->value(), 0);

    // "line" of the first line, chosen by a double click.
    const QTextBlock first = view->document()->firstBlock();
    QTextCursor at(first);
    at.setPosition(first.position() + 14);
    const QPoint word = view->cursorRect(at).center();
    test::DoubleClickAt(surface, word);
    ASSERT_EQ(view->textCursor().selectedText(), QStringLiteral("line"));

    const QPoint edge(surface->width() / 2, surface->height() - 4);
    int left = -1;
    bool done = false;
    test::SendPointer(QEvent::MouseButtonPress, surface, word, Qt::LeftButton, Qt::LeftButton);
    QTimer::singleShot(100, [&] {
        test::SendPointer(QEvent::MouseMove, surface, edge - QPoint(0, 10), Qt::LeftButton);
        test::SendPointer(QEvent::MouseMove, surface, edge, Qt::LeftButton);
        // Held until the dragged word is well out of view.
        QElapsedTimer clock;
        clock.start();
        while (bar->value() < surface->height() && clock.elapsed() < 10000) {
            test::SendPointer(QEvent::MouseMove, surface, edge + QPoint(clock.elapsed() % 2, 0), Qt::LeftButton);
            QTest::qWait(40);
        }
        left = bar->value();
        if (GetParam().Escape)
            QTest::keyClick(Window.get(), Qt::Key_Escape);
        else
            test::SendPointer(QEvent::MouseButtonRelease, surface, edge, Qt::NoButton, Qt::LeftButton);
        done = true;
    });
    test::SendPointer(QEvent::MouseMove, surface, word + QPoint(0, 14), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 15000)
        QTest::qWait(20);
    ASSERT_TRUE(done);
    ASSERT_GE(left, surface->height()) << "the view did not scroll during the drag";
    QTest::qWait(300);
    EXPECT_GE(bar->value(), left) << "the view went back to the dragged word";
    if (GetParam().Escape)
        test::SendPointer(QEvent::MouseButtonRelease, surface, edge, Qt::NoButton, Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_GE(bar->value(), left) << "the view went back to the dragged word";
    // Given up, the word stays; let go on the view, it moved there.
    EXPECT_EQ(view->document()->firstBlock().text(),
              GetParam().Escape ? QStringLiteral("Description line 1") : QStringLiteral("Description  1"));
    if (GetParam().Escape) {
        EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("line")) << "the drag lost the selection";
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, DescriptionDragEscapeTest,
                         ::testing::Values(TEndCase{"escape", true}, TEndCase{"release_on_the_edge", false}),
                         [](const ::testing::TestParamInfo<TEndCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::description_drag_escape_test
