// A word dragged on a question page whose texts run beyond what the page
// shows, in the shown main window, the pointer going through the window
// system as a person's does: held beyond the page's top or bottom edge, or
// near it, the drag scrolls the page until the cell out of view comes in,
// and the word drops there; the scroll stops when the pointer comes back
// in, at the drop, at a release elsewhere and when Escape gives the drag up.

#include "DesignerWindowTestSupport.h"

#include "designer/ZELDesignerFrameCollection.h"
#include "editors/DesignFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/richtext/RichDocument.h"
#include "support/LoadProofTime.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace zel::page_drag_scroll_test {

using test::OnDragPlatform;
using test::RunInDragChild;

const QString kExplanation = QStringLiteral("Explanation text.");

QByteArray Block(const QStringList& ALines) {
    TRichDocument document;
    for (const QString& line : ALines)
        document.AddTextNL(line, 0, 0);
    return document.SaveToBytes();
}

// A multiple-choice question of 61 lines "Question line N" and the
// explanation "Explanation text.", out of view under them.
class PageDragScrollTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        if (!OnDragPlatform())
            return;
        const QString path = Dir.filePath(QStringLiteral("drag.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            auto* question = dynamic_cast<TMultipleChoiceQuestion*>(document.ExamCollection().AddNewQuestion(exam, 0));
            ASSERT_NE(question, nullptr);
            QStringList lines;
            for (int i = 1; i <= 61; ++i)
                lines << QStringLiteral("Question line %1").arg(i);
            TMultipleChoiceData data;
            data.QuestionText = Block(lines);
            data.Choices = {Block({QStringLiteral("A")}), Block({QStringLiteral("B")})};
            data.Explanation = Block({kExplanation});
            question->ChoiceCount = 2;
            question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
            test::WriteExamFile(document, path);
        }
        Window = test::ShowWindowWithFile(path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        ASSERT_NO_FATAL_FAILURE(test::ClickQuestionOfFirstExam(*Window));
        QTest::qWait(100);
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        ASSERT_NE(page, nullptr);
        Stack = page->Wrapper()->Editor();
        Question = page->Wrapper()->QuestionTextTable()->Cell(1);
        Explanation = page->Wrapper()->ExplanationTextTable()->Cell(1);
        ASSERT_EQ(Explanation->toPlainText(), kExplanation);
        ASSERT_EQ(Bar()->value(), 0);
        ASSERT_FALSE(InView(Explanation)) << "the explanation is in view";
    }

    QScrollBar* Bar() const { return Stack->verticalScrollBar(); }
    // The whole of a cell's first line is in what the page shows.
    bool InView(TZELdit* ACell) const {
        const QRect line = ACell->cursorRect(QTextCursor(ACell->document()));
        const QRect shown(ACell->viewport()->mapTo(Stack->viewport(), line.topLeft()), line.size());
        return Stack->viewport()->rect().contains(shown);
    }
    static QPoint WordIn(TZELdit* ACell, const QString& AWord) {
        const QTextBlock block = ACell->document()->firstBlock();
        QTextCursor at(block);
        at.setPosition(block.position() + int(block.text().indexOf(AWord)) + int(AWord.size()) / 2);
        return ACell->cursorRect(at).center();
    }
    static QPoint EndOfFirstLine(TZELdit* ACell) {
        QTextCursor at(ACell->document()->firstBlock());
        at.movePosition(QTextCursor::EndOfBlock);
        return ACell->cursorRect(at).center() + QPoint(6, 0);
    }
    // A point of the page's viewport, half way across: AY from its top, or
    // from its bottom when negative (-1 is its last row).
    QPoint PagePoint(int AY) const {
        const int height = Stack->viewport()->height();
        return QPoint(Stack->viewport()->width() / 2, AY >= 0 ? AY : height + AY);
    }
    void PointerOnPage(QEvent::Type AType, QPoint ALocal, Qt::MouseButtons AButtons,
                       Qt::MouseButton AButton = Qt::NoButton) {
        test::SendPointer(AType, Stack->viewport(), ALocal, AButtons, AButton);
    }
    void PointerOnCell(QEvent::Type AType, TZELdit* ACell, QPoint ALocal, Qt::MouseButtons AButtons,
                       Qt::MouseButton AButton = Qt::NoButton) {
        test::SendPointer(AType, ACell->viewport(), ALocal, AButtons, AButton);
    }
    // Waits until ADone, or ten seconds.
    static bool WaitFor(const std::function<bool()>& ADone) {
        QElapsedTimer clock;
        clock.start();
        while (!ADone() && clock.elapsed() < 10000)
            QTest::qWait(20);
        return ADone();
    }
    // The page stands still for a while.
    bool Stays() {
        const int value = Bar()->value();
        QTest::qWait(400);
        return Bar()->value() == value;
    }

    // A double click on AWord of ACell's first line, a press on it and a
    // first move along the line; from then on the drag runs its own loop,
    // in which AWay goes on until it lets the button go or gives the drag
    // up.
    void DragWord(TZELdit* ACell, const QString& AWord, std::function<void()> AWay) {
        const QPoint word = WordIn(ACell, AWord);
        for (int i = 0; i < 2; ++i) {
            PointerOnCell(QEvent::MouseButtonPress, ACell, word, Qt::LeftButton, Qt::LeftButton);
            PointerOnCell(QEvent::MouseButtonRelease, ACell, word, Qt::NoButton, Qt::LeftButton);
        }
        test::WaitPastDoubleClick(100);
        ASSERT_EQ(ACell->textCursor().selectedText(), AWord);
        PointerOnCell(QEvent::MouseButtonPress, ACell, word, Qt::LeftButton, Qt::LeftButton);
        bool done = false;
        QTimer::singleShot(100, [&] {
            AWay();
            done = true;
        });
        PointerOnCell(QEvent::MouseMove, ACell, word + QPoint(14, 0), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return done; }));
        // The minimal platform makes every window it shows the active one,
        // the drag's picture too; a desktop leaves the main window active.
        Window->activateWindow();
        QTest::qWait(50);
    }

    TCellStack* Stack = nullptr;
    TZELdit* Question = nullptr;
    TZELdit* Explanation = nullptr;
};

struct TEdgeCase {
    const char* Name;
    // Where the pointer is held: this far beyond the page's edge, or within
    // it when negative.
    int Beyond;
};

void PrintTo(const TEdgeCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class HeldAtAnEdgeTest : public PageDragScrollTest, public ::testing::WithParamInterface<TEdgeCase> {};

// "line" from the question's first line to the end of the explanation,
// out of view below; and back from the explanation to the question's first
// line, out of view above.
TEST_P(HeldAtAnEdgeTest, ScrollsToTheCellOutOfViewWhereTheWordDrops) {
    if (!OnDragPlatform())
        return RunInDragChild();
    const int beyond = GetParam().Beyond;
    bool cameIn = false;
    bool stoppedInside = false;
    ASSERT_NO_FATAL_FAILURE(DragWord(Question, QStringLiteral("line"), [&] {
        PointerOnPage(QEvent::MouseMove, PagePoint(-1) + QPoint(0, beyond), Qt::LeftButton);
        cameIn = WaitFor([&] { return InView(Explanation); });
        // Back among the cells: the page stays.
        PointerOnPage(QEvent::MouseMove, PagePoint(Stack->viewport()->height() / 2), Qt::LeftButton);
        stoppedInside = Stays();
        const QPoint end = EndOfFirstLine(Explanation);
        PointerOnCell(QEvent::MouseMove, Explanation, end - QPoint(20, 0), Qt::LeftButton);
        PointerOnCell(QEvent::MouseMove, Explanation, end, Qt::LeftButton);
        QTest::qWait(50);
        PointerOnCell(QEvent::MouseButtonRelease, Explanation, end, Qt::NoButton, Qt::LeftButton);
    }));
    EXPECT_TRUE(cameIn) << "the page stands at " << Bar()->value() << " of " << Bar()->maximum();
    EXPECT_TRUE(stoppedInside) << "the page scrolled on with the pointer back inside";
    EXPECT_EQ(Explanation->toPlainText(), kExplanation + QStringLiteral("line"));
    EXPECT_EQ(Question->document()->firstBlock().text(), QStringLiteral("Question  1"));
    EXPECT_TRUE(Stays()) << "the page scrolled on after the drop";

    // Up: "text" from the explanation to the end of the question's first
    // line, now out of view above.
    ASSERT_FALSE(InView(Question));
    bool wentUp = false;
    ASSERT_NO_FATAL_FAILURE(DragWord(Explanation, QStringLiteral("text"), [&] {
        PointerOnPage(QEvent::MouseMove, PagePoint(0) - QPoint(0, beyond), Qt::LeftButton);
        wentUp = WaitFor([&] { return Bar()->value() == 0; });
        const QPoint end = EndOfFirstLine(Question);
        PointerOnCell(QEvent::MouseMove, Question, end - QPoint(20, 0), Qt::LeftButton);
        PointerOnCell(QEvent::MouseMove, Question, end, Qt::LeftButton);
        QTest::qWait(50);
        PointerOnCell(QEvent::MouseButtonRelease, Question, end, Qt::NoButton, Qt::LeftButton);
    }));
    EXPECT_TRUE(wentUp) << "the page stands at " << Bar()->value();
    EXPECT_EQ(Question->document()->firstBlock().text(), QStringLiteral("Question  1text"));
    EXPECT_EQ(Explanation->toPlainText(), QStringLiteral("Explanation .line"));
    EXPECT_TRUE(Stays());
}

INSTANTIATE_TEST_SUITE_P(Edges, HeldAtAnEdgeTest,
                         ::testing::Values(TEdgeCase{"beyond_the_edge", 30}, TEdgeCase{"near_the_edge", -6}),
                         [](const ::testing::TestParamInfo<TEdgeCase>& AInfo) { return std::string(AInfo.param.Name); });

// The drag ends beyond the bottom edge while the page scrolls: given up
// with Escape (the button still held), or released there. The page stops
// with it and the word stays where it was.
struct TEndCase {
    const char* Name;
    bool Escape;
};

void PrintTo(const TEndCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class EndedBeyondTheEdgeTest : public PageDragScrollTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(EndedBeyondTheEdgeTest, StopsTheScroll) {
    if (!OnDragPlatform())
        return RunInDragChild();
    const QPoint beyond = PagePoint(-1) + QPoint(0, 30);
    bool scrolled = false;
    int left = -1;
    ASSERT_NO_FATAL_FAILURE(DragWord(Question, QStringLiteral("line"), [&] {
        PointerOnPage(QEvent::MouseMove, beyond, Qt::LeftButton);
        // Well past the dragged word, so that a page sent back to it shows.
        scrolled = WaitFor([&] { return Bar()->value() >= std::min(Bar()->maximum(), Stack->viewport()->height() / 2); });
        left = Bar()->value();
        if (GetParam().Escape)
            QTest::keyClick(Window.get(), Qt::Key_Escape);
        else
            PointerOnPage(QEvent::MouseButtonRelease, beyond, Qt::NoButton, Qt::LeftButton);
    }));
    EXPECT_TRUE(scrolled);
    // The end of the press leaves the page where the drag left it.
    EXPECT_GE(Bar()->value(), left) << "the page went back to the dragged word";
    EXPECT_TRUE(Stays()) << "the page scrolled on after the drag";
    EXPECT_GE(Bar()->value(), left) << "the page went back to the dragged word";
    if (GetParam().Escape)
        PointerOnPage(QEvent::MouseButtonRelease, beyond, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Question->document()->firstBlock().text(), QStringLiteral("Question line 1"));
    EXPECT_EQ(Explanation->toPlainText(), kExplanation);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedBeyondTheEdgeTest,
                         ::testing::Values(TEndCase{"escape", true}, TEndCase{"release", false}),
                         [](const ::testing::TestParamInfo<TEndCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::page_drag_scroll_test
