// An answer of a fill-in-the-blank question typed into its empty cell shows
// in the answer cells' own text style, as it shows once the file is opened
// again.

#include "DesignerWindowTestSupport.h"
#include "designer/MainFormUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/ZELdit.h"
#include "model/ZELQuestion.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace zel {
namespace {

// Before each test it opens a window on answers.zel through StartWindow.
class AnswerCellStyleTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("answers.zel"));
    }
    // Null when the shown page is not a fill-in-the-blank page, so a test can assert on it instead
    // of failing on a bad cast.
    TZELdit* ShownAnswerCell(int AIndex) {
        auto* page = dynamic_cast<TFillInTheBlankFrame*>(Window->FrameCollection().VisibleDesignFrame());
        return page ? page->Wrapper()->AnswerCell(AIndex) : nullptr;
    }
    // The text style of the first item of a cell's text.
    static int StyleOfText(TZELdit* ACell) {
        const TRichDocument document = ACell->GetDocument();
        for (const TRichItem& item : document.Items)
            if (item.IsText() && !item.Text.isEmpty())
                return item.StyleNo;
        // -1 when no item holds text.
        return -1;
    }
};

TEST_F(AnswerCellStyleTest, AnAnswerTypedIntoAnEmptyCellHasTheStyleItHasWhenOpenedAgain) {
    TTreeNode* exam = Exam();
    Window->SelectNodes({exam->Child(0)}, exam->Child(0));
    Window->NewQuestion(qtFillInTheBlank, false);
    QApplication::processEvents();
    TZELdit* cell = ShownAnswerCell(0);
    ASSERT_NE(cell, nullptr);
    // A click 10 px in and halfway down lands on the empty first line, so the cell gets the focus
    // before the typing.
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, QPoint(10, cell->viewport()->height() / 2));
    QTest::qWait(50);
    // The keys go to whatever widget has the focus, so the equality below also confirms that the
    // click focused the cell.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Paris"));
    QTest::qWait(50);
    ASSERT_EQ(cell->toPlainText(), QStringLiteral("Paris"));
    const int typed = StyleOfText(cell);
    // Both values are taken before saving, to be compared with the cell shown after reopening.
    const QString typedFamily = cell->document()->firstBlock().begin().fragment().charFormat().fontFamilies()
                                    .toStringList().value(0);

    Window->Action(QStringLiteral("acFileSave"))->trigger();
    Window->Action(QStringLiteral("acFileClose"))->trigger();
    Window->OpenRecentFile(Path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(QLatin1Char('\n')).toStdString();
    // The test takes the question added above to be the exam's last child.
    TTreeNode* reopened = Exam()->Child(Exam()->ChildCount() - 1);
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    Window->ExamTreeView()->expandAll();
    test::ClickTreeNode(Window->ExamTreeView(), reopened);
    QTest::qWait(50);
    TZELdit* loaded = ShownAnswerCell(0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->toPlainText(), QStringLiteral("Paris"));
    EXPECT_EQ(typed, StyleOfText(loaded));
    // The typed text itself must carry style 2, not merely match the reloaded cell.
    EXPECT_EQ(typed, 2);
    EXPECT_EQ(typedFamily,
              loaded->document()->firstBlock().begin().fragment().charFormat().fontFamilies().toStringList().value(0));
}

}  // namespace
}  // namespace zel
