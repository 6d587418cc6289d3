// A table pasted with Ctrl+V into a cell, then a list or a paragraph pasted
// right after it: the lines stand where they stand when the cell is shown
// again and when the saved file is opened again.

#include "DesignerWindowTestSupport.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace zel::pasted_after_table_test {

// What is pasted after the table into the question, the first choice and
// the explanation.
const char* const kAfter[] = {
    "<ul><li>Bulletone</li><li>Bullettwo</li></ul>",
    "<ol><li>Numberone</li><li>Numbertwo</li></ol>",
    "<p>Paragraphone</p><ul><li>Bulletthree</li></ul>",
};

// Each line of text outside the tables and how far down the cell it stands.
QStringList LinesAndPlaces(QTextDocument& ADocument) {
    QStringList lines;
    // Walks the blocks in document order and skips empty ones and any inside a table, so a cell
    // that holds only the table gives an empty list; each kept line reads as its text, "at", then
    // the block's top in the layout, such as "Bulletone at 40".
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next())
        if (!block.text().isEmpty() && !QTextCursor(block).currentTable())
            lines << QStringLiteral("%1 at %2").arg(block.text()).arg(ADocument.documentLayout()->blockBoundingRect(block).top());
    return lines;
}

class PastedAfterTableTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("after.zel"));
    }
    void TearDown() override {
        // Clears the clipboard so the mime data this test put there does not carry into the next
        // test.
        QApplication::clipboard()->clear();
        test::NewExamWindowTest::TearDown();
    }

    // Expands the tree so the exam's first child can be clicked. If the page shown then is not a
    // multiple-choice page, the list comes back empty, which the test's size check of 3 catches.
    std::vector<TZELdit*> Cells() {
        Window->ExamTreeView()->expandAll();
        QApplication::processEvents();
        test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
        QTest::qWait(50);
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        if (!page)
            return {};
        // The cells come in the same order as kAfter: question, first choice, explanation.
        return {page->Wrapper()->QuestionTextTable()->Cell(1), page->Wrapper()->ChoiceCell(0),
                page->Wrapper()->ExplanationTextTable()->Cell(1)};
    }
    std::vector<QStringList> Shown() {
        // Shows the question page again through Cells and gathers each cell's lines in the same
        // order as the pasted list, so the two compare element by element.
        std::vector<QStringList> shown;
        for (TZELdit* cell : Cells())
            shown.push_back(LinesAndPlaces(*cell->document()));
        return shown;
    }
};

TEST_F(PastedAfterTableTest, LinesPastedAfterATableStandWhereTheyStandShownAgainAndReopened) {
    std::vector<TZELdit*> cells = Cells();
    ASSERT_EQ(cells.size(), 3u);
    std::vector<QStringList> pasted;
    for (size_t i = 0; i < cells.size(); ++i) {
        auto table = std::make_unique<QMimeData>();
        table->setHtml(QStringLiteral("<table border=\"1\"><tr><td>Router</td><td>Switch</td></tr></table>"));
        ASSERT_NO_FATAL_FAILURE(test::PasteIntoCell(cells[i], std::move(table)));
        // Ctrl+End puts the caret after the pasted table, so the second paste lands below it and
        // not in a table cell.
        QTest::keyClick(cells[i], Qt::Key_End, Qt::ControlModifier);
        auto after = std::make_unique<QMimeData>();
        after->setHtml(QString::fromUtf8(kAfter[i]));
        // The clipboard takes ownership of the released mime data.
        QApplication::clipboard()->setMimeData(after.release());
        QTest::keyClick(cells[i], Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(30);
        if (i == 0) {
            // The paste is one undo step.
            const QStringList once = LinesAndPlaces(*cells[i]->document());
            // One Ctrl+Z must leave no line outside the table. The clipboard still holds
            // kAfter[0], so the next Ctrl+V must bring back the same lines at the same heights.
            QTest::keyClick(cells[i], Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(LinesAndPlaces(*cells[i]->document()), QStringList()) << "undone";
            QTest::keyClick(cells[i], Qt::Key_V, Qt::ControlModifier);
            QTest::qWait(30);
            EXPECT_EQ(LinesAndPlaces(*cells[i]->document()), once) << "pasted again";
        }
        pasted.push_back(LinesAndPlaces(*cells[i]->document()));
        // Each kAfter entry gives two lines outside the table, such as "Paragraphone" and
        // "Bulletthree". Any other count means a line was lost, merged or pulled into the table.
        ASSERT_EQ(pasted.back().size(), 2) << kAfter[i];
    }

    // Leaves the question page, so Shown's click makes it show again.
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    QTest::qWait(50);
    EXPECT_EQ(Shown(), pasted) << "shown again";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // NeedSaving being false means the Ctrl+S save went through. Otherwise the message boxes
    // raised are printed.
    ASSERT_FALSE(Window->ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();
    Window->Action(QStringLiteral("acFileClose"))->trigger();
    // Closing the file and reopening it from the recent list reads it back from disk, so the last
    // comparison checks the lines as the file stores them.
    Window->OpenRecentFile(Path);
    ASSERT_TRUE(Window->ExamFile().IsOpened()) << Boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Shown(), pasted) << "reopened";
}

}  // namespace zel::pasted_after_table_test
