// Live spelling across the cells of one question page in the main window:
// a word learned or ignored through the text popup menu of one cell loses
// its mark in every other cell of the page at once.

#include "DesignerWindowTestSupport.h"

#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/QuestionKinds.h"
#include "platform/Texts.h"
#include "support/PictureChecks.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace zel {
namespace {

// Pink or red pixels within ARect of a widget's picture: a spelling wave,
// drawn between pixel rows or on one; text, selection and the caret have no
// such tint.
int PageWavePixels(QWidget* AWidget, const QRect& ARect) {
    return test::CountPixels(AWidget->grab().toImage(), ARect, [](const QColor& AColor) {
        return AColor.red() > 180 && AColor.red() - AColor.green() > 60 && std::abs(AColor.green() - AColor.blue()) < 30;
    });
}

// The stretch under AWord in the cell's viewport, where its wave goes.
QRect Under(TZELdit* ACell, const QString& AWord) {
    const QTextBlock block = ACell->document()->firstBlock();
    const int at = int(block.text().indexOf(AWord));
    QTextCursor word(block);
    word.setPosition(block.position() + at);
    const QRect start = ACell->cursorRect(word);
    word.setPosition(block.position() + at + int(AWord.size()));
    const QRect end = ACell->cursorRect(word);
    return QRect(QPoint(start.left(), start.center().y()), QPoint(end.left(), end.bottom() + 3));
}

class PageSpellingTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("spelling.zel"));
        Question = AddQuestion(qtSingleChoice);
        test::ClickTreeNode(Window->ExamTreeView(), Exam());
        test::ClickTreeNode(Window->ExamTreeView(), Question);
        QTest::qWait(50);
        ASSERT_NO_FATAL_FAILURE(FindCells());
    }

    // The cells of the question page on show.
    void FindCells() {
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        ASSERT_NE(page, nullptr);
        TMultipleChoiceRichViewEditWrapper* wrapper = page->Wrapper();
        Cells = {wrapper->QuestionTextTable()->Cell(1), wrapper->ChoiceCell(0),
                 wrapper->ExplanationTextTable()->Cell(1)};
        for (TZELdit* cell : Cells)
            ASSERT_TRUE(cell && cell->isVisible());
    }

    // A click at the start of a cell, then the text typed.
    static void TypeInto(TZELdit* ACell, const QString& AText) {
        QTest::mouseClick(ACell->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
        QTest::qWait(20);
        ASSERT_EQ(QApplication::focusWidget(), ACell);
        QTest::keyClick(ACell, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(ACell, AText);
        QTest::qWait(50);
    }

    // A right click on AWord in the cell, then the menu's keys down to
    // AMenuItem and Enter.
    void ChooseFromPopup(TZELdit* ACell, const QString& AWord, const char* AMenuItem) {
        const QRect under = Under(ACell, AWord);
        const QPoint on = ACell->viewport()->mapTo(Window.get(), QPoint(under.center().x(), under.top() - 2));
        QTest::mouseClick(Window->windowHandle(), Qt::RightButton, {}, on);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QString item = LocalizedText(QString::fromLatin1(AMenuItem));
        for (int i = 0; i < 20 && (!menu->activeAction() || menu->activeAction()->text() != item); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_TRUE(menu->activeAction() && menu->activeAction()->text() == item);
        QTest::keyClick(menu, Qt::Key_Return);
        ASSERT_FALSE(menu->isVisible());
    }

    TTreeNode* Question = nullptr;
    std::vector<TZELdit*> Cells;
};

TEST_F(PageSpellingTest, AWordLearnedOrIgnoredInOneCellLosesItsMarkInEveryCellOfThePage) {
    struct TCase {
        QString Word;
        const char* MenuItem;
        int ClickedCell;
    };
    const TCase cases[] = {{QStringLiteral("zorblat"), "ADD_TO_DICTIONARY_CAPTION", 0},
                           {QStringLiteral("quibbix"), "IGNORE_CAPTION", 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.MenuItem);
        for (TZELdit* cell : Cells)
            ASSERT_NO_FATAL_FAILURE(TypeInto(cell, QStringLiteral(" The ") + c.Word + QStringLiteral(" is here.")));
        for (TZELdit* cell : Cells)
            ASSERT_GT(PageWavePixels(cell->viewport(), Under(cell, c.Word)), 4) << "no mark in a cell at first";

        ASSERT_NO_FATAL_FAILURE(ChooseFromPopup(Cells[c.ClickedCell], c.Word, c.MenuItem));

        for (size_t i = 0; i < Cells.size(); ++i)
            EXPECT_EQ(PageWavePixels(Cells[i]->viewport(), Under(Cells[i], c.Word)), 0) << "cell " << i;
        // And still when the checks of the page have had their time.
        QTest::qWait(100);
        for (size_t i = 0; i < Cells.size(); ++i) {
            EXPECT_TRUE(TLiveSpelling::MarkedRanges(Cells[i]->document()->firstBlock()).isEmpty()) << "cell " << i;
            EXPECT_EQ(PageWavePixels(Cells[i]->viewport(), Under(Cells[i], c.Word)), 0) << "cell " << i;
        }
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

// The word learned or ignored on one page also loses its mark on the other
// page when that is shown again: the file's description and the question.
TEST_F(PageSpellingTest, AWordLearnedOrIgnoredLosesItsMarkOnEveryPageShownAfter) {
    TTreeNode* file = Window->ExamFile().ExamTree().FirstTop();
    TZELdit* description = Window->PropertiesFrame()->DescriptionRichViewEdit();
    struct TCase {
        QString Word;
        const char* MenuItem;
        bool OnDescription;  // where the menu is used; the other page is shown after
    };
    const TCase cases[] = {{QStringLiteral("vorplex"), "ADD_TO_DICTIONARY_CAPTION", false},
                           {QStringLiteral("snarfule"), "IGNORE_CAPTION", true},
                           {QStringLiteral("glimbrot"), "IGNORE_CAPTION", false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.MenuItem);
        const QString sentence = QStringLiteral(" The ") + c.Word + QStringLiteral(" is here.");
        test::ClickTreeNode(Window->ExamTreeView(), file);
        QTest::qWait(50);
        ASSERT_TRUE(description->isVisible());
        ASSERT_NO_FATAL_FAILURE(TypeInto(description, sentence));
        ASSERT_GT(PageWavePixels(description->viewport(), Under(description, c.Word)), 4) << "no mark at first";
        test::ClickTreeNode(Window->ExamTreeView(), Question);
        QTest::qWait(50);
        ASSERT_NO_FATAL_FAILURE(FindCells());
        ASSERT_NO_FATAL_FAILURE(TypeInto(Cells[0], sentence));
        ASSERT_GT(PageWavePixels(Cells[0]->viewport(), Under(Cells[0], c.Word)), 4) << "no mark at first";

        if (c.OnDescription) {
            test::ClickTreeNode(Window->ExamTreeView(), file);
            QTest::qWait(50);
            ASSERT_NO_FATAL_FAILURE(ChooseFromPopup(description, c.Word, c.MenuItem));
            test::ClickTreeNode(Window->ExamTreeView(), Question);
            ASSERT_NO_FATAL_FAILURE(FindCells());
        } else {
            ASSERT_NO_FATAL_FAILURE(ChooseFromPopup(Cells[0], c.Word, c.MenuItem));
            test::ClickTreeNode(Window->ExamTreeView(), file);
        }
        TZELdit* shown = c.OnDescription ? Cells[0] : description;
        ASSERT_TRUE(shown->isVisible());
        EXPECT_EQ(PageWavePixels(shown->viewport(), Under(shown, c.Word)), 0);
        QTest::qWait(100);
        EXPECT_TRUE(TLiveSpelling::MarkedRanges(shown->document()->firstBlock()).isEmpty());
        EXPECT_EQ(PageWavePixels(shown->viewport(), Under(shown, c.Word)), 0);
    }
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'|').toStdString();
}

}  // namespace
}  // namespace zel
