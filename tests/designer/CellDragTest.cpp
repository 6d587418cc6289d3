// Words dragged with the mouse from one cell of a question page into another
// in the shown main window, the pointer going through the window system as a
// person's does: the drag ends once and leaves nothing running, the keys go
// on where the word went, and Undo and Redo take the whole move.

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
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace zel::cell_drag_test {

const QString kChoice = QStringLiteral("Blue like the sea");
const QString kExplanation = QStringLiteral("Explanation text.");
// A first move that starts the drag and stays on the word's line.
const QPoint kSlowly(14, 0);

QByteArray Block(const QString& AText) {
    TRichDocument document;
    document.AddTextNL(AText, 0, 0);
    return document.SaveToBytes();
}

// Counts the timer ticks a widget gets.
class TTickCounter : public QObject {
public:
    int Ticks = 0;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Timer)
            ++Ticks;
        return QObject::eventFilter(AWatched, AEvent);
    }
};

// A multiple-choice question whose choice A reads "Blue like the sea" and
// whose explanation reads "Explanation text.", its page shown in the main
// window.
class CellDragTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        if (!test::OnDragPlatform())
            return;
        const QString path = Dir.filePath(QStringLiteral("drag.zel"));
        {
            TZELExamDocument document;
            TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
            auto* question = dynamic_cast<TMultipleChoiceQuestion*>(document.ExamCollection().AddNewQuestion(exam, 0));
            ASSERT_NE(question, nullptr);
            TMultipleChoiceData data;
            data.QuestionText = Block(QStringLiteral("Which colour?"));
            data.Choices = {Block(kChoice), Block(QString()), Block(QString()), Block(QString())};
            data.Explanation = Block(kExplanation);
            question->ChoiceCount = 4;
            question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
            test::WriteExamFile(document, path);
        }
        Window = test::ShowWindowWithFile(path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        TExamTreeView* tree = Window->ExamTreeView();
        TTreeNode* exam = Window->ExamFile().ExamTree().FirstTop()->Child(0);
        tree->expand(tree->Model()->IndexOf(exam));
        QApplication::processEvents();
        test::ClickTreeNode(tree, exam->Child(0));
        QTest::qWait(50);
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        ASSERT_NE(page, nullptr);
        Choice = page->Wrapper()->ChoiceCell(0);
        Explanation = page->Wrapper()->ExplanationTextTable()->Cell(1);
        ASSERT_NE(Choice, nullptr);
        ASSERT_NE(Explanation, nullptr);
        ASSERT_EQ(Choice->toPlainText(), kChoice);
        ASSERT_EQ(Explanation->toPlainText(), kExplanation);
        // One line: a move 30 px down leaves it.
        ASSERT_LT(Choice->height(), 50);
        ASSERT_TRUE(Shown(Explanation)) << "the explanation is out of view";

        // A drag that runs on after its release holds the window in its own
        // loop: each one found is counted and ended, so that the test goes on.
        Level = QThread::currentThread()->loopLevel();
        Watchdog = std::make_unique<QTimer>();
        Watchdog->setInterval(150);
        QObject::connect(Watchdog.get(), &QTimer::timeout, [this] {
            if (!Released || QThread::currentThread()->loopLevel() <= Level)
                return;
            ++StrayDrags;
            Pointer(QEvent::MouseButtonRelease, Explanation, EndOf(Explanation), Qt::NoButton, Qt::LeftButton);
        });
        Watchdog->start();
    }
    void TearDown() override {
        Watchdog.reset();
        test::DesignerWindowTest::TearDown();
    }

    bool Shown(QWidget* AWidget) const {
        const QRect rect(AWidget->mapTo(Window.get(), QPoint(0, 0)), AWidget->size());
        return Window->rect().contains(rect);
    }
    // Where the middle of AWord stands in a cell's viewport; the end of its
    // text, a little to the right.
    static QPoint WordIn(TZELdit* ACell, const QString& AWord) {
        const QTextBlock block = ACell->document()->firstBlock();
        QTextCursor at(block);
        at.setPosition(block.position() + int(block.text().indexOf(AWord)) + int(AWord.size()) / 2);
        return ACell->cursorRect(at).center();
    }
    static QPoint EndOf(TZELdit* ACell) {
        QTextCursor at(ACell->document());
        at.movePosition(QTextCursor::End);
        return ACell->cursorRect(at).center() + QPoint(6, 0);
    }

    // The pointer as the window system reports it, over ALocal of AOver's
    // viewport; returns once Qt has handled it.
    void Pointer(QEvent::Type AType, TZELdit* AOver, QPoint ALocal, Qt::MouseButtons AButtons,
                 Qt::MouseButton AButton = Qt::NoButton, Qt::KeyboardModifiers AModifiers = {}) {
        test::SendPointer(AType, AOver->viewport(), ALocal, AButtons, AButton, AModifiers);
    }
    void Click(TZELdit* AOver, QPoint ALocal) {
        Pointer(QEvent::MouseButtonPress, AOver, ALocal, Qt::LeftButton, Qt::LeftButton);
        Pointer(QEvent::MouseButtonRelease, AOver, ALocal, Qt::NoButton, Qt::LeftButton);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    }

    // A double click on "like" in choice A; a press on it, the first move
    // AFirstMove away, then on to the end of the explanation and the release
    // there, AModifiers held throughout.
    void DragLikeToTheExplanation(Qt::KeyboardModifiers AModifiers, QPoint AFirstMove) {
        const QPoint like = WordIn(Choice, QStringLiteral("like"));
        for (int i = 0; i < 2; ++i) {
            Pointer(QEvent::MouseButtonPress, Choice, like, Qt::LeftButton, Qt::LeftButton);
            Pointer(QEvent::MouseButtonRelease, Choice, like, Qt::NoButton, Qt::LeftButton);
        }
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        ASSERT_EQ(Choice->textCursor().selectedText(), QStringLiteral("like"));
        ASSERT_EQ(QApplication::focusWidget(), Choice);

        Pointer(QEvent::MouseButtonPress, Choice, like, Qt::LeftButton, Qt::LeftButton, AModifiers);
        // The drag runs in its own loop from the first move on: the rest of
        // the way is on timers set before it.
        const QPoint end = EndOf(Explanation);
        QTimer::singleShot(100, [=, this] {
            Pointer(QEvent::MouseMove, Explanation, end - QPoint(40, 0), Qt::LeftButton, Qt::NoButton, AModifiers);
        });
        QTimer::singleShot(200, [=, this] {
            Pointer(QEvent::MouseMove, Explanation, end, Qt::LeftButton, Qt::NoButton, AModifiers);
        });
        QTimer::singleShot(300, [=, this] {
            Released = true;
            Pointer(QEvent::MouseButtonRelease, Explanation, end, Qt::NoButton, Qt::LeftButton, AModifiers);
        });
        Pointer(QEvent::MouseMove, Choice, like + AFirstMove, Qt::LeftButton, Qt::NoButton, AModifiers);
        QElapsedTimer clock;
        clock.start();
        while (!Released && clock.elapsed() < 3000)
            QTest::qWait(20);
        ASSERT_TRUE(Released);
        // The minimal platform makes every window it shows the active one,
        // the drag's picture too; a desktop leaves the main window active.
        Window->activateWindow();
        QTest::qWait(50);
    }

    TZELdit* Choice = nullptr;
    TZELdit* Explanation = nullptr;
    std::unique_ptr<QTimer> Watchdog;
    int Level = 0;
    bool Released = false;
    int StrayDrags = 0;
};

struct TEndCase {
    const char* Name;
    Qt::KeyboardModifiers Modifiers;
    QString Choice;
    QString Explanation;
};

void PrintTo(const TEndCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class DragOutOfAOneLineCellTest : public CellDragTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(DragOutOfAOneLineCellTest, EndsOnceAndTheNextClickOnlyPlacesTheCaret) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const TEndCase& c = GetParam();
    // Quick: 40 px straight down, out of the one-line cell.
    ASSERT_NO_FATAL_FAILURE(DragLikeToTheExplanation(c.Modifiers, QPoint(0, 40)));
    TTickCounter ticks;
    Choice->installEventFilter(&ticks);
    QTest::qWait(600);
    EXPECT_EQ(StrayDrags, 0) << "a drag started again without a press";
    EXPECT_EQ(ticks.Ticks, 0) << "choice A went on scrolling after the drag";
    EXPECT_EQ(Choice->toPlainText(), c.Choice);
    EXPECT_EQ(Explanation->toPlainText(), c.Explanation);

    // A click after the end of choice A puts the caret there and moves
    // nothing; a key types there.
    Click(Choice, EndOf(Choice) + QPoint(20, 0));
    EXPECT_EQ(StrayDrags, 0);
    ASSERT_EQ(QApplication::focusWidget(), Choice);
    EXPECT_FALSE(Choice->textCursor().hasSelection());
    EXPECT_EQ(Choice->toPlainText(), c.Choice);
    EXPECT_EQ(Explanation->toPlainText(), c.Explanation);
    QTest::keyClick(Choice, Qt::Key_Exclam, Qt::ShiftModifier);
    EXPECT_EQ(Choice->toPlainText(), c.Choice + QStringLiteral("!"));
    EXPECT_EQ(Explanation->toPlainText(), c.Explanation);
    Choice->removeEventFilter(&ticks);
}

INSTANTIATE_TEST_SUITE_P(
    MoveAndCopy, DragOutOfAOneLineCellTest,
    ::testing::Values(TEndCase{"move", Qt::NoModifier, QStringLiteral("Blue  the sea"),
                               QStringLiteral("Explanation text.like")},
                      TEndCase{"copy", Qt::ControlModifier, kChoice, QStringLiteral("Explanation text.like")}),
    [](const ::testing::TestParamInfo<TEndCase>& AInfo) { return std::string(AInfo.param.Name); });

// Undo and Redo as the author gives them: keys in the cell that has the
// focus, or the Undo and Redo buttons of the main window's toolbar.
struct TUndoCase {
    const char* Name;
    Qt::KeyboardModifiers Modifiers;
    // Back into choice A before the undo (its own history holds the half
    // that took the word out).
    bool FromChoice;
    bool ByToolbar;
    QString MovedChoice;
};

void PrintTo(const TUndoCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class UndoAcrossCellsTest : public CellDragTest, public ::testing::WithParamInterface<TUndoCase> {
protected:
    void Command(const char* AAction, Qt::KeyboardModifiers AKeys) {
        if (!GetParam().ByToolbar) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, AKeys);
            QTest::qWait(30);
            return;
        }
        QAction* action = Window->Action(QString::fromLatin1(AAction));
        ASSERT_NE(action, nullptr);
        QToolButton* button = nullptr;
        for (QToolButton* b : Window->findChildren<QToolButton*>())
            if (b->defaultAction() == action && b->isVisible())
                button = b;
        ASSERT_NE(button, nullptr) << AAction;
        // The buttons follow the focused cell's history at the window's
        // next update of its commands, when it is idle.
        for (int i = 0; i < 100 && !button->isEnabled(); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(button->isEnabled()) << AAction;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(30);
    }
    void Undo() { Command("acEditUndo", Qt::ControlModifier); }
    void Redo() { Command("acEditRedo", Qt::ControlModifier | Qt::ShiftModifier); }
};

TEST_F(CellDragTest, AfterAMoveIntoAnotherCellTheKeysTypeAfterTheWord) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    ASSERT_NO_FATAL_FAILURE(DragLikeToTheExplanation(Qt::NoModifier, kSlowly));
    EXPECT_EQ(QApplication::focusWidget(), Explanation);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s"));
    EXPECT_EQ(Choice->toPlainText(), QStringLiteral("Blue  the sea"));
    EXPECT_EQ(Explanation->toPlainText(), QStringLiteral("Explanation text.likes"));
}

TEST_P(UndoAcrossCellsTest, UndoAndRedoTakeTheWholeDrop) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    const TUndoCase& c = GetParam();
    const QString moved = QStringLiteral("Explanation text.like");
    ASSERT_NO_FATAL_FAILURE(DragLikeToTheExplanation(c.Modifiers, kSlowly));
    ASSERT_EQ(Choice->toPlainText(), c.MovedChoice);
    ASSERT_EQ(Explanation->toPlainText(), moved);
    if (c.FromChoice)
        Click(Choice, EndOf(Choice) + QPoint(20, 0));

    for (int round = 1; round <= 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(Undo());
        EXPECT_EQ(Choice->toPlainText(), kChoice) << "undo " << round;
        EXPECT_EQ(Explanation->toPlainText(), kExplanation) << "undo " << round;
        ASSERT_NO_FATAL_FAILURE(Redo());
        EXPECT_EQ(Choice->toPlainText(), c.MovedChoice) << "redo " << round;
        EXPECT_EQ(Explanation->toPlainText(), moved) << "redo " << round;
    }
    EXPECT_EQ(StrayDrags, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UndoAcrossCellsTest,
    ::testing::Values(
        TUndoCase{"move_undone_by_keys", Qt::NoModifier, false, false, QStringLiteral("Blue  the sea")},
        TUndoCase{"move_undone_by_the_toolbar", Qt::NoModifier, false, true, QStringLiteral("Blue  the sea")},
        TUndoCase{"move_undone_from_the_source_cell", Qt::NoModifier, true, false, QStringLiteral("Blue  the sea")},
        TUndoCase{"copy_undone_by_keys", Qt::ControlModifier, false, false, kChoice}),
    [](const ::testing::TestParamInfo<TUndoCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::cell_drag_test
