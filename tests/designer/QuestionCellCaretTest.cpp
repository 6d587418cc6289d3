// A question text taller than its page, edited through the real main window
// with real keys: the page follows the caret of the cell being edited (the
// cells grow with their text and scroll only with the page) for Ctrl+End and
// Ctrl+Home, typing and Enter at the bottom, Page Down and Up, Find, and the
// cells after the question text, on every kind of question page.

#include "DesignerWindowTestSupport.h"

#include "designer/DesignerDialogs.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/ZELExamFile.h"
#include "editors/DesignFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <ostream>

namespace zel::cell_caret_test {

using zel::test::ClickTreeNode;
using zel::test::L;

constexpr int kLines = 100;

struct TKindCase {
    const char* Name;
    quint8 Type;
};

void PrintTo(const TKindCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// Every kind whose page has the growing text cells.
const TKindCase kKinds[] = {{"single select", 0},    {"multiple select", 1},  {"fill in the blank", 8},
                            {"select and place", 2}, {"point and shoot", 3},  {"hot area", 9},
                            {"create a tree", 4},    {"build list", 5},       {"drop and connect", 7}};

QByteArray Block(const QString& AText) {
    TRichDocument document;
    document.AddTextNL(AText, 0, 0);
    return document.SaveToBytes();
}

// "Line 1" .. "Line 100", the last one holding "zebra".
QString LongText() {
    QStringList lines;
    for (int i = 1; i < kLines; ++i)
        lines << QStringLiteral("Line %1 of the question").arg(i);
    lines << QStringLiteral("Line %1 holds the zebra").arg(kLines);
    return lines.join(QLatin1Char('\n'));
}

// The caret's rectangle in the page's viewport, and whether all of it is
// within what the viewport shows.
::testing::AssertionResult CaretInView(TCellStack* AStack, TZELdit* ACell) {
    const QRect caret = ACell->cursorRect();
    const QRect shown(ACell->viewport()->mapTo(AStack->viewport(), caret.topLeft()), caret.size());
    const QRect view = AStack->viewport()->rect();
    if (view.contains(shown))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "caret at y " << shown.top() << ".." << shown.bottom() << " outside the viewport 0.." << view.bottom()
           << " (line " << ACell->textCursor().blockNumber() + 1 << ", page scrolled to "
           << AStack->verticalScrollBar()->value() << " of " << AStack->verticalScrollBar()->maximum() << ")";
}

class QuestionCellCaretTest : public test::DesignerWindowTest, public ::testing::WithParamInterface<TKindCase> {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        Path = Dir.filePath(QStringLiteral("long.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            TQuestion* question = document.ExamCollection().AddNewQuestion(exam, GetParam().Type);
            TMemoryStream text(Block(LongText()));
            TMemoryStream explanation(Block(QStringLiteral("Why")));
            question->InsertQuestionTextAndExplanation(text, explanation);
            TMemoryStream bytes;
            document.Save(bytes);
            TFileStream file(Path, fmCreate);
            file.Write(bytes.Memory(), bytes.Size());
        }
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->OnAskSaveFileName = [this](const QString&) { return Path; };
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
        Window->ExamFile().OpenFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        QApplication::processEvents();
        TExamTreeView* tree = Window->ExamTreeView();
        TTreeNode* exam = Window->ExamFile().ExamTree().FirstTop()->Child(0);
        tree->expand(tree->Model()->IndexOf(exam));
        QApplication::processEvents();
        ClickTreeNode(tree, exam->Child(0));
        QTest::qWait(50);
        TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
        ASSERT_NE(page, nullptr);
        TRichViewEditWrapper* wrapper = page->GetRichViewEditWrapper();
        ASSERT_NE(wrapper, nullptr);
        Wrapper = wrapper;
        Stack = wrapper->Editor();
        Cell = wrapper->QuestionTextTable()->Cell(1);
        ASSERT_TRUE(Stack->isVisible());
        ASSERT_EQ(Cell->document()->blockCount(), kLines);
        // The text is far taller than what the page shows of it.
        ASSERT_GT(Cell->height(), 2 * Stack->viewport()->height());
        ASSERT_GT(Stack->viewport()->height(), 3 * Cell->fontMetrics().lineSpacing());
    }
    void TearDown() override {
        if (Window) {
            Window->ExamFile().CloseFile();
            Window.reset();
        }
        test::DesignerWindowTest::TearDown();
    }

    // A click into the part of the question cell the page shows.
    void ClickIntoCell() {
        const QRect cell(Cell->mapTo(Stack->viewport(), QPoint(0, 0)), Cell->size());
        const QRect shown = cell.intersected(Stack->viewport()->rect());
        ASSERT_FALSE(shown.isEmpty());
        const QPoint at = Cell->viewport()->mapFrom(Stack->viewport(), shown.topLeft() + QPoint(40, 8));
        QTest::mouseClick(Cell->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        ASSERT_EQ(QApplication::focusWidget(), Cell);
    }
    // Keys as the author presses them, a short pause after.
    static void Key(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), AKey, AModifiers);
        QTest::qWait(30);
    }
    static void Type(const QString& AText) {
        QTest::keyClicks(QApplication::focusWidget(), AText);
        QTest::qWait(30);
    }
    int Line() const { return Cell->textCursor().blockNumber() + 1; }

    QString Path;
    std::unique_ptr<TZELDesignerMainForm> Window;
    TRichViewEditWrapper* Wrapper = nullptr;
    TCellStack* Stack = nullptr;
    TZELdit* Cell = nullptr;
};

TEST_P(QuestionCellCaretTest, ThePageFollowsTheCaretForKeysTypingAndFind) {
    ASSERT_NO_FATAL_FAILURE(ClickIntoCell());

    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Line(), kLines);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "Ctrl+End";

    Type(L(" and more"));
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "typed at the end";
    // New lines at the bottom make the cell taller as they come.
    for (int i = 1; i <= 5; ++i) {
        Key(Qt::Key_Return);
        Type(QStringLiteral("New line %1").arg(i));
        EXPECT_TRUE(CaretInView(Stack, Cell)) << "new line " << i;
    }
    EXPECT_EQ(Line(), kLines + 5);

    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Line(), 1);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "Ctrl+Home";
    // The top of the page, the question's caption included.
    EXPECT_EQ(Stack->verticalScrollBar()->value(), 0);

    // A page down goes as far as the page shows, not to the text's end.
    const int linesShown = Stack->viewport()->height() / Cell->fontMetrics().lineSpacing();
    Key(Qt::Key_PageDown);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "Page Down";
    EXPECT_GT(Line(), 1 + linesShown / 2);
    EXPECT_LE(Line(), 1 + linesShown + 1);
    Key(Qt::Key_Down);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "Down";
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Line(), 1);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "Page Up";
    EXPECT_EQ(Stack->verticalScrollBar()->value(), 0);
    // With Shift the page is selected.
    Key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(Cell->textCursor().anchor(), 0);
    EXPECT_GT(Line(), 1 + linesShown / 2);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "Shift+Page Down";
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_FALSE(Cell->textCursor().hasSelection());

    // Find from the top: the hit near the end is scrolled into view.
    Key(Qt::Key_F, Qt::ControlModifier);
    auto* find = Window->findChild<TFindDialogForm*>(L("FindDialogForm"));
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), find->FindTextEdit());
    Type(L("zebra"));
    Key(Qt::Key_Return);
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    EXPECT_EQ(Cell->textCursor().selectedText(), L("zebra"));
    EXPECT_EQ(Line(), kLines);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "Find";
    Key(Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
}

// Tab from the end of the question goes on to the next cell (a choice, an
// answer or the explanation); lines typed there grow it below the view.
TEST_P(QuestionCellCaretTest, TheCellAfterTheQuestionFollowsItsCaretAsItGrows) {
    ASSERT_NO_FATAL_FAILURE(ClickIntoCell());
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Tab);
    auto* next = qobject_cast<TZELdit*>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, Cell);
    ASSERT_EQ(Stack->TableOf(next) != nullptr, true);
    const bool takesLines = Stack->TableOf(next)->Tag() != L("-100");
    for (int i = 1; i <= 40; ++i) {
        Type(QStringLiteral("Typed %1 ").arg(i));
        if (takesLines)
            Key(Qt::Key_Return);
        ASSERT_TRUE(CaretInView(Stack, next)) << "typed " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, QuestionCellCaretTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<TKindCase>& AInfo) {
                             QString name = QString::fromLatin1(AInfo.param.Name);
                             return name.replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
                         });

}  // namespace zel::cell_caret_test
