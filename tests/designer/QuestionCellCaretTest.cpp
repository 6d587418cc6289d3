// A question text taller than its page, edited through the real main window
// with real keys: the page follows the caret of the cell being edited (the
// cells grow with their text and scroll only with the page) for Ctrl+End and
// Ctrl+Home, typing and Enter at the bottom, Page Down and Up, Find, and the
// cells after the question text, on every kind of question page; and a
// drag-selection held beyond the page's edge.

#include "DesignerWindowTestSupport.h"

#include "designer/DesignerDialogs.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/ZELExamFile.h"
#include "editors/DesignFrameUnit.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/PropertyGridView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "support/WheelTurns.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidgetItem>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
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

// The main window on a file of one question, shown by a click in the tree.
class OneQuestionWindowTest : public test::DesignerWindowTest {
protected:
    void OpenQuestion(quint8 AType, const std::function<void(TQuestion&)>& AFill, int AWindowHeight = 760) {
        Path = Dir.filePath(QStringLiteral("long.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            TQuestion* question = document.ExamCollection().AddNewQuestion(exam, AType);
            AFill(*question);
            test::WriteExamFile(document, Path);
        }
        Window = test::ShowWindowWithFile(Path, QSize(1100, AWindowHeight));
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        ASSERT_NO_FATAL_FAILURE(test::ClickQuestionOfFirstExam(*Window));
        QTest::qWait(50);
        TDesignFrame* page = Window->FrameCollection().VisibleDesignFrame();
        ASSERT_NE(page, nullptr);
        TRichViewEditWrapper* wrapper = page->GetRichViewEditWrapper();
        ASSERT_NE(wrapper, nullptr);
        Wrapper = wrapper;
        Stack = wrapper->Editor();
        ASSERT_TRUE(Stack->isVisible());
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

    int Scroll() const { return Stack->verticalScrollBar()->value(); }
    // Where a widget stands in what the page shows.
    QRect Shown(QWidget* AWidget) const {
        return QRect(AWidget->mapTo(Stack->viewport(), QPoint(0, 0)), AWidget->size());
    }
    // Wheel notches down over the middle of the page, as the system sends
    // them to the widget under the pointer, until AReached.
    void WheelUntil(const std::function<bool()>& AReached) {
        const QPoint over = Stack->viewport()->rect().center();
        for (int i = 0; i < 200 && !AReached(); ++i) {
            QWidget* under = Stack->viewport()->childAt(over);
            if (!under)
                under = Stack->viewport();
            const QPoint at = under->mapFrom(Stack->viewport(), over);
            QWheelEvent notch(QPointF(at), QPointF(under->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &notch);
            QTest::qWait(10);
        }
        ASSERT_TRUE(AReached()) << "the wheel did not get there";
    }
    void TypeIntoRow(const QString& ARow, const QString& AValue) {
        ASSERT_NO_FATAL_FAILURE(test::TypeIntoGridRow(*Window, ARow, AValue));
    }

    QString Path;
    TRichViewEditWrapper* Wrapper = nullptr;
    TCellStack* Stack = nullptr;
};

class QuestionCellCaretTest : public OneQuestionWindowTest, public ::testing::WithParamInterface<TKindCase> {
protected:
    void SetUp() override {
        OneQuestionWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenQuestion(GetParam().Type, [](TQuestion& AQuestion) {
            TMemoryStream text(Block(LongText()));
            TMemoryStream explanation(Block(QStringLiteral("Why")));
            AQuestion.InsertQuestionTextAndExplanation(text, explanation);
        }));
        Cell = Wrapper->QuestionTextTable()->Cell(1);
        ASSERT_EQ(Cell->document()->blockCount(), kLines);
        // The text is far taller than what the page shows of it.
        ASSERT_GT(Cell->height(), 2 * Stack->viewport()->height());
        ASSERT_GT(Stack->viewport()->height(), 3 * Cell->fontMetrics().lineSpacing());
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
    int Line() const { return Cell->textCursor().blockNumber() + 1; }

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

// A multiple-choice question whose first choice and explanation are long,
// so that its page scrolls: the author turns the wheel down to the choices
// and works there with the pointer and the property grid.
class ChoicePageScrollTest : public OneQuestionWindowTest {
protected:
    void SetUp() override {
        OneQuestionWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenQuestion(0, [](TQuestion& AQuestion) {
            auto lines = [](const QString& AWhat, int ACount) {
                QStringList text;
                for (int i = 1; i <= ACount; ++i)
                    text << QStringLiteral("Line %1 of %2").arg(i).arg(AWhat);
                return text.join(QLatin1Char('\n'));
            };
            auto& question = dynamic_cast<TMultipleChoiceQuestion&>(AQuestion);
            TMultipleChoiceData data;
            data.QuestionText = Block(QStringLiteral("Which one?"));
            data.Choices = {Block(lines(QStringLiteral("choice A"), 30)), Block(QStringLiteral("Choice B words")),
                            Block(QStringLiteral("Choice C words\nSecond line of choice C")),
                            Block(QStringLiteral("Choice D words"))};
            data.Explanation = Block(lines(QStringLiteral("the explanation"), 40));
            question.ChoiceCount = 4;
            question.QuestionData().SetBytes(data.Encode(question.DataCodec()));
        }, 900));
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        ASSERT_NE(page, nullptr);
        Choices = page->Wrapper();
        ASSERT_EQ(Choices->ChoiceCount(), 4);
        Caption = Stack->TableOf(Choices->ChoiceCell(0))->CaptionLabel();
    }

    // Wheel notches over the page until the choices' caption is above the
    // page's top and choices B to D are in view.
    void WheelToTheChoices() {
        ASSERT_NO_FATAL_FAILURE(WheelUntil([this] {
            return Shown(Caption).bottom() < 0 && Shown(Choices->ChoiceCell(3)).bottom() < Stack->viewport()->height();
        }));
        ASSERT_GE(Shown(Choices->ChoiceCell(1)).top(), 0) << "choice B went above the page";
    }
    // Where the word AWord of a choice's cell stands, in its viewport.
    static QPoint WordIn(TZELdit* ACell, const QString& AWord, int ALine = 0) {
        const QTextBlock block = ACell->document()->findBlockByNumber(ALine);
        QTextCursor at(block);
        at.setPosition(block.position() + int(block.text().indexOf(AWord)) + 2);
        return ACell->cursorRect(at).center();
    }
    TMultipleChoiceRichViewEditWrapper* Choices = nullptr;
    QLabel* Caption = nullptr;
};

TEST_F(ChoicePageScrollTest, ClicksAndDragsInAChoiceLeaveThePageWhereItIs) {
    ASSERT_NO_FATAL_FAILURE(WheelToTheChoices());
    TZELdit* c = Choices->ChoiceCell(2);
    const int scrolled = Scroll();
    // The caption and choice C fit in the page together: following the
    // caret onto C's first line could show both.
    ASSERT_LT(Shown(c).bottom() - Shown(Caption).top(), Stack->viewport()->height());

    // A click on the words of choice C: the caret is there, the page stays.
    const QPoint words = WordIn(c, QStringLiteral("words"));
    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, words);
    QTest::qWait(50);
    EXPECT_EQ(QApplication::focusWidget(), c);
    EXPECT_EQ(Stack->CurrentCell(), c);
    EXPECT_EQ(c->textCursor().blockNumber(), 0);
    EXPECT_EQ(Scroll(), scrolled) << "the click threw the page";
    EXPECT_TRUE(CaretInView(Stack, c));

    // A double click takes the word under the pointer.
    QTest::mouseDClick(c->viewport(), Qt::LeftButton, {}, words);
    QTest::qWait(50);
    EXPECT_EQ(c->textCursor().selectedText(), QStringLiteral("words"));
    EXPECT_EQ(Scroll(), scrolled) << "the double click threw the page";

    // A drag over the first line and down into the second.
    QTest::mousePress(c->viewport(), Qt::LeftButton, {}, WordIn(c, QStringLiteral("Choice")));
    QTest::mouseMove(c->viewport(), WordIn(c, QStringLiteral("words")));
    QTest::mouseMove(c->viewport(), WordIn(c, QStringLiteral("line"), 1));
    QTest::mouseRelease(c->viewport(), Qt::LeftButton, {}, WordIn(c, QStringLiteral("line"), 1));
    QTest::qWait(50);
    EXPECT_TRUE(c->textCursor().hasSelection());
    EXPECT_EQ(Scroll(), scrolled) << "the drag threw the page";

    // Up from the second line onto the first of choice C: the caption over
    // choice A is not the one over C and stays out of view.
    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, WordIn(c, QStringLiteral("line"), 1));
    QTest::qWait(50);
    ASSERT_EQ(c->textCursor().blockNumber(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(c->textCursor().blockNumber(), 0);
    EXPECT_EQ(Scroll(), scrolled) << "Up onto choice C's first line brought the choices' caption";
    EXPECT_LT(Shown(Caption).bottom(), 0);

    // Keys still keep the caret in view: Ctrl+Home in choice A goes to its
    // first line, and the caption right over it comes into view.
    TZELdit* a = Choices->ChoiceCell(0);
    const QRect aShown = Shown(a).intersected(Stack->viewport()->rect());
    ASSERT_FALSE(aShown.isEmpty());
    QTest::mouseClick(a->viewport(), Qt::LeftButton, {},
                      a->viewport()->mapFrom(Stack->viewport(), aShown.bottomLeft() + QPoint(30, -8)));
    QTest::qWait(50);
    ASSERT_EQ(QApplication::focusWidget(), a);
    EXPECT_EQ(Scroll(), scrolled);
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(CaretInView(Stack, a));
    EXPECT_GE(Shown(Caption).top(), 0) << "the caption over choice A";
}

struct TEdgeCase {
    const char* Name;
    // Beyond the bottom edge (true) or the top one.
    bool Down;
};

void PrintTo(const TEdgeCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// A choice of 60 lines, far taller than its page, selected by a drag whose
// pointer leaves the page; the pointer's events enter through the window
// system, as a person's do.
class DragSelectScrollTest : public OneQuestionWindowTest, public ::testing::WithParamInterface<TEdgeCase> {
protected:
    static constexpr int kChoiceLines = 60;

    void SetUp() override {
        OneQuestionWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenQuestion(0, [](TQuestion& AQuestion) {
            QStringList lines;
            for (int i = 1; i <= kChoiceLines; ++i)
                lines << QStringLiteral("Line %1 of choice A").arg(i);
            auto& question = dynamic_cast<TMultipleChoiceQuestion&>(AQuestion);
            TMultipleChoiceData data;
            data.QuestionText = Block(QStringLiteral("Which one?"));
            data.Choices = {Block(lines.join(QLatin1Char('\n'))), Block(QStringLiteral("Choice B")),
                            Block(QStringLiteral("Choice C")), Block(QStringLiteral("Choice D"))};
            data.Explanation = Block(QStringLiteral("Why"));
            question.ChoiceCount = 4;
            question.QuestionData().SetBytes(data.Encode(question.DataCodec()));
        }));
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        ASSERT_NE(page, nullptr);
        Cell = page->Wrapper()->ChoiceCell(0);
        ASSERT_EQ(Cell->document()->blockCount(), kChoiceLines);
        ASSERT_GT(Cell->height(), Stack->viewport()->height() + 300);
    }
    void TearDown() override {
        // A test that failed with the button down leaves it up for the next.
        if (Window && QApplication::mouseButtons() != Qt::NoButton)
            QTest::mouseRelease(Window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        OneQuestionWindowTest::TearDown();
    }

    // A point of the page's viewport in the window, where the pointer goes.
    QPoint InWindow(const QPoint& AInView) const { return Stack->viewport()->mapTo(Window.get(), AInView); }
    void Press(const QPoint& AInView) {
        QTest::mousePress(Window->windowHandle(), Qt::LeftButton, {}, InWindow(AInView));
    }
    void Move(const QPoint& AInView) { QTest::mouseMove(Window->windowHandle(), InWindow(AInView)); }
    void Release(const QPoint& AInView) {
        QTest::mouseRelease(Window->windowHandle(), Qt::LeftButton, {}, InWindow(AInView));
    }

    TZELdit* Cell = nullptr;
};

TEST_P(DragSelectScrollTest, AHeldDragBeyondThePageScrollsItAndExtendsTheSelection) {
    const bool down = GetParam().Down;
    const int height = Stack->viewport()->height();
    if (down) {
        ASSERT_GT(Shown(Cell).bottom(), height + 300) << "the choice goes on below the page";
    } else {
        // The wheel takes the page well into the choice first.
        for (int i = 0; i < 100 && Shown(Cell).top() > -300; ++i)
            test::TurnWheel(Stack->viewport(), Stack->viewport()->rect().center(), -1);
        ASSERT_LT(Shown(Cell).top(), -300);
    }
    // A line of the choice in the middle of the page; the pointer leaves the
    // page 20 pixels beyond its edge, over the window still.
    const QRect shown = Shown(Cell).intersected(Stack->viewport()->rect());
    const QPoint start(shown.left() + 40, shown.center().y());
    const QPoint beyond(start.x(), down ? height + 20 : -20);
    ASSERT_TRUE(Window->rect().contains(InWindow(beyond)));
    const int before = Scroll();

    Press(start);
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), Cell);
    const int anchor = Cell->textCursor().position();
    Move(QPoint(start.x(), start.y() + (down ? 10 : -10)));
    Move(beyond);
    // Held there: the page follows the pointer, step after step.
    (void)QTest::qWaitFor([&] { return Scroll() != before; }, 2000);
    const int held = Scroll();
    EXPECT_TRUE(down ? held > before : held < before) << "the page stayed at " << held;
    EXPECT_EQ(Cell->textCursor().anchor(), anchor) << "the selection starts where the button went down";
    EXPECT_TRUE(Cell->textCursor().hasSelection());
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "the selection's end";

    // A little further out, and held again: the page goes on.
    Move(QPoint(beyond.x() + 5, beyond.y() + (down ? 5 : -5)));
    (void)QTest::qWaitFor([&] { return Scroll() != held; }, 2000);
    const int further = Scroll();
    EXPECT_TRUE(down ? further > held : further < held) << "the page stopped at " << further;
    EXPECT_EQ(Cell->textCursor().anchor(), anchor);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "the selection's end";

    // Back inside the page it stays, and the selection ends under the pointer.
    const QPoint inside(start.x(), height / 2);
    Move(inside);
    const int back = Scroll();
    QTest::qWait(300);
    EXPECT_EQ(Scroll(), back) << "the page moved with the pointer inside";
    EXPECT_EQ(Cell->textCursor().position(),
              Cell->cursorForPosition(Cell->viewport()->mapFrom(Stack->viewport(), inside)).position());

    // Out again and released there: the scrolling ends with the button.
    Move(beyond);
    (void)QTest::qWaitFor([&] { return Scroll() != back; }, 2000);
    EXPECT_NE(Scroll(), back);
    Release(beyond);
    const int released = Scroll();
    const int end = Cell->textCursor().position();
    QTest::qWait(300);
    EXPECT_EQ(Scroll(), released) << "the page went on after the release";
    EXPECT_EQ(Cell->textCursor().position(), end);
    EXPECT_EQ(Cell->textCursor().anchor(), anchor);
    EXPECT_TRUE(CaretInView(Stack, Cell)) << "the selection's end";
}

INSTANTIATE_TEST_SUITE_P(Edges, DragSelectScrollTest,
                         ::testing::Values(TEdgeCase{"below_the_bottom", true}, TEdgeCase{"above_the_top", false}),
                         [](const ::testing::TestParamInfo<TEdgeCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(ChoicePageScrollTest, ChangingTheNumberOfChoicesInTheGridLeavesThePageWhereItIs) {
    // The caret is left in the question text, far above.
    QTest::mouseClick(Wrapper->QuestionTextTable()->Cell(1)->viewport(), Qt::LeftButton, {}, QPoint(30, 8));
    QTest::qWait(50);
    ASSERT_NO_FATAL_FAILURE(WheelToTheChoices());
    const int scrolled = Scroll();

    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(QStringLiteral("Number of Choices"), QStringLiteral("6")));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Choices->ChoiceCount(), 6);
    EXPECT_EQ(Scroll(), scrolled) << "adding choices threw the page";
    EXPECT_LT(Shown(Caption).bottom(), 0);

    // Fewer again, through the removal question.
    Answers.push_back(IDYES);
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(QStringLiteral("Number of Choices"), QStringLiteral("5")));
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Choices->ChoiceCount(), 5);
    EXPECT_EQ(Scroll(), scrolled) << "removing a choice threw the page";

    // The same through the last letter.
    Boxes.clear();
    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(QStringLiteral("Last Choice Letter"), QStringLiteral("G")));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Choices->ChoiceCount(), 7);
    EXPECT_EQ(Scroll(), scrolled) << "the last letter threw the page";
}

// The same for the answers of a fill-in-the-blank question under a long
// question text.
TEST_F(OneQuestionWindowTest, ChangingTheNumberOfAnswersInTheGridLeavesThePageWhereItIs) {
    ASSERT_NO_FATAL_FAILURE(OpenQuestion(qtFillInTheBlank, [](TQuestion& AQuestion) {
        TMemoryStream text(Block(LongText()));
        TMemoryStream explanation(Block(QStringLiteral("Why")));
        AQuestion.InsertQuestionTextAndExplanation(text, explanation);
    }));
    TZELdit* question = Wrapper->QuestionTextTable()->Cell(1);
    QTest::mouseClick(question->viewport(), Qt::LeftButton, {}, QPoint(30, 8));
    QTest::qWait(50);
    auto* blanks = dynamic_cast<TFillInTheBlankRichViewEditWrapper*>(Wrapper);
    ASSERT_NE(blanks, nullptr);
    TEditTable* answers = blanks->CorrectAnswerTable();
    ASSERT_NO_FATAL_FAILURE(WheelUntil([&] { return Shown(answers).bottom() < Stack->viewport()->height(); }));
    ASSERT_LT(Shown(question).top(), 0);
    const int scrolled = Scroll();

    ASSERT_NO_FATAL_FAILURE(TypeIntoRow(QStringLiteral("Number of Answers"), QStringLiteral("3")));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(answers->RowCount(), 4);
    EXPECT_EQ(Scroll(), scrolled) << "adding answers threw the page";
}

}  // namespace zel::cell_caret_test
