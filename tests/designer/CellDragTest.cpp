// Words dragged with the mouse from one cell of a question page into another
// in the shown main window, the pointer going through the window system as a
// person's does: the drag ends once and leaves nothing running, the keys go
// on where the word went, and Undo and Redo take the whole move. Typing and
// pastes between the cells are the page's steps in the order they were made.

#include "DesignerWindowTestSupport.h"

#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/DesignFrameUnit.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "support/LoadProofTime.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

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
        ASSERT_NO_FATAL_FAILURE(test::ClickQuestionOfFirstExam(*Window));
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
        StartWatchdog();
    }
    // A drag that runs on after its release holds the window in its own
    // loop: each one found is counted and ended, so that the test goes on.
    void StartWatchdog() {
        Level = QThread::currentThread()->loopLevel();
        Watchdog = std::make_unique<QTimer>();
        Watchdog->setInterval(150);
        QObject::connect(Watchdog.get(), &QTimer::timeout, [this] {
            // The drag's loop may still take a tick that was due with the
            // release before it returns; one that runs on is still there
            // well after it.
            if (!Released || SinceRelease.elapsed() < 300 || QThread::currentThread()->loopLevel() <= Level)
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
        test::WaitPastDoubleClick(100);
    }

    // A double click on "like" in choice A; a press on it, the first move
    // AFirstMove away, then on to the end of the explanation and the release
    // there, AModifiers held throughout.
    void DragLikeToTheExplanation(Qt::KeyboardModifiers AModifiers, QPoint AFirstMove) {
        DragWord(Choice, QStringLiteral("like"), Explanation, AModifiers, AFirstMove);
    }
    // The same with AWord of AFrom, dropped at the end of ATo's text.
    void DragWord(TZELdit* AFrom, const QString& AWord, TZELdit* ATo, Qt::KeyboardModifiers AModifiers = {},
                  QPoint AFirstMove = kSlowly) {
        const QPoint word = WordIn(AFrom, AWord);
        for (int i = 0; i < 2; ++i) {
            Pointer(QEvent::MouseButtonPress, AFrom, word, Qt::LeftButton, Qt::LeftButton);
            Pointer(QEvent::MouseButtonRelease, AFrom, word, Qt::NoButton, Qt::LeftButton);
        }
        test::WaitPastDoubleClick(100);
        ASSERT_EQ(AFrom->textCursor().selectedText(), AWord);
        ASSERT_EQ(QApplication::focusWidget(), AFrom);

        Released = false;
        Pointer(QEvent::MouseButtonPress, AFrom, word, Qt::LeftButton, Qt::LeftButton, AModifiers);
        // The drag runs in its own loop from the first move on: the rest of
        // the way is on timers set before it.
        const QPoint end = EndOf(ATo);
        QTimer::singleShot(100, [=, this] {
            Pointer(QEvent::MouseMove, ATo, end - QPoint(40, 0), Qt::LeftButton, Qt::NoButton, AModifiers);
        });
        QTimer::singleShot(200, [=, this] {
            Pointer(QEvent::MouseMove, ATo, end, Qt::LeftButton, Qt::NoButton, AModifiers);
        });
        QTimer::singleShot(300, [=, this] {
            Released = true;
            SinceRelease.start();
            Pointer(QEvent::MouseButtonRelease, ATo, end, Qt::NoButton, Qt::LeftButton, AModifiers);
        });
        Pointer(QEvent::MouseMove, AFrom, word + AFirstMove, Qt::LeftButton, Qt::NoButton, AModifiers);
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
    QElapsedTimer SinceRelease;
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
    test::TTickCounter ticks;
    Choice->installEventFilter(&ticks);
    QTest::qWait(600);
    EXPECT_EQ(StrayDrags, 0) << "a drag started again without a press";
    EXPECT_EQ(ticks.Ticks, 0) << "choice A went on scrolling after the drag";
    EXPECT_EQ(Choice->toPlainText(), c.Choice);
    EXPECT_EQ(Explanation->toPlainText(), c.Explanation);
    if (c.Choice == kChoice) {
        // A copy leaves the word selected where it came from.
        EXPECT_EQ(Choice->textCursor().selectedText(), QStringLiteral("like"));
    }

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
        QToolButton* button = test::ToolButtonOf(*Window, action);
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

// The page's cells share one history, as one editor: Undo and Redo, from
// any cell, the tool bar or the Edit menu, take back or do again the page's
// last step, wherever it lies, so that no sequence of moves, copies, typing,
// pastes, Undo and Redo leaves a moved word in two cells or in none, or
// takes back an older step than the last. The page is made as an author
// makes it, from File > New > Standard Exam.
enum TCell { cQuestion, cChoiceA, cChoiceB, cExplanation };
enum TBy { byKeys, byToolbar, byMenu };

using TTexts = std::array<std::string, 4>;

struct TPageAct {
    enum TKind { Move, Copy, Type, TypeOn, TabType, Paste, PasteOn, DropOn, Undo, Redo, NoRedo, Save } Kind;
    // Move, Copy: the word's cell and the cell it is dropped at the end of.
    // Type, Paste: where the text goes at the end (a paste by keys, the tool
    // bar or the Edit menu). TypeOn, PasteOn: the keys go on where they are;
    // TabType: Tab first. DropOn: the text comes from another program and is
    // dropped at the end of the cell that has the keys. Undo, Redo by keys:
    // the cell clicked first (its end), or the one that has the keys when -1.
    int From = -1;
    const char* Word = "";
    int To = -1;
    TBy By = byKeys;
    // Every cell's text after the act.
    TTexts Texts{};
};

struct TPageUndoCase {
    const char* Name;
    std::vector<TPageAct> Acts;
};

void PrintTo(const TPageUndoCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

TPageAct MoveWord(int AFrom, const char* AWord, int ATo, TTexts ATexts) {
    return {TPageAct::Move, AFrom, AWord, ATo, byKeys, ATexts};
}
TPageAct CopyWord(int AFrom, const char* AWord, int ATo, TTexts ATexts) {
    return {TPageAct::Copy, AFrom, AWord, ATo, byKeys, ATexts};
}
TPageAct TypeAtEnd(int ACell, const char* AText, TTexts ATexts) {
    return {TPageAct::Type, ACell, AText, -1, byKeys, ATexts};
}
TPageAct TypeOn(const char* AText, TTexts ATexts) { return {TPageAct::TypeOn, -1, AText, -1, byKeys, ATexts}; }
TPageAct TabType(const char* AText, TTexts ATexts) { return {TPageAct::TabType, -1, AText, -1, byKeys, ATexts}; }
TPageAct PasteAtEnd(TBy ABy, int ACell, const char* AText, TTexts ATexts) {
    return {TPageAct::Paste, ACell, AText, -1, ABy, ATexts};
}
TPageAct PasteOn(TBy ABy, const char* AText, TTexts ATexts) {
    return {TPageAct::PasteOn, -1, AText, -1, ABy, ATexts};
}
TPageAct DropOn(const char* AText, TTexts ATexts) { return {TPageAct::DropOn, -1, AText, -1, byKeys, ATexts}; }
TPageAct UndoBy(TBy ABy, int AIn, TTexts ATexts) { return {TPageAct::Undo, AIn, "", -1, ABy, ATexts}; }
TPageAct RedoBy(TBy ABy, int AIn, TTexts ATexts) { return {TPageAct::Redo, AIn, "", -1, ABy, ATexts}; }
// Redo is off and its keys change nothing.
TPageAct NoRedo(TTexts ATexts) { return {TPageAct::NoRedo, -1, "", -1, byKeys, ATexts}; }
TPageAct SaveAndReread() { return {TPageAct::Save, -1, "", -1, byKeys, {}}; }

class PageUndoTest : public CellDragTest, public ::testing::WithParamInterface<TPageUndoCase> {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        if (!test::OnDragPlatform())
            return;
        Path = Dir.filePath(QStringLiteral("page.zel"));
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->OnAskSaveFileName = [this](const QString&) { return Path; };
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        // File > New > Standard Exam by the keyboard.
        QMenu* file = Window->menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(file, nullptr);
        QTest::keyClick(Window.get(), Qt::Key_F, Qt::AltModifier);
        QTest::qWait(100);
        ASSERT_TRUE(file->isVisible());
        QMenu* newMenu = file->findChild<QMenu*>(QStringLiteral("mnuFileNew"));
        ASSERT_NE(newMenu, nullptr);
        ASSERT_NO_FATAL_FAILURE(ChooseInMenu(file, newMenu->menuAction(), Qt::Key_Right));
        QTest::qWait(100);
        ASSERT_TRUE(newMenu->isVisible());
        ASSERT_NO_FATAL_FAILURE(ChooseInMenu(newMenu, Window->Action(QStringLiteral("acFileNewStandardExam"))));
        QTest::qWait(100);
        // The minimal platform made the menus the active windows; a desktop
        // gives the main window back when they close.
        Window->activateWindow();
        QTest::qWait(50);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        ASSERT_EQ(Window->ExamFile().FileType(), vftStandard);

        TExamTreeView* tree = Window->ExamTreeView();
        Node = Window->ExamFile().ExamTree().FirstTop()->Child(0)->Child(0);
        tree->expand(tree->Model()->IndexOf(Node->Parent()));
        QApplication::processEvents();
        test::ClickTreeNode(tree, Node);
        QTest::qWait(50);
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        ASSERT_NE(page, nullptr);
        Cells = {page->Wrapper()->QuestionTextTable()->Cell(1), page->Wrapper()->ChoiceCell(0),
                 page->Wrapper()->ChoiceCell(1), page->Wrapper()->ExplanationTextTable()->Cell(1)};
        for (TZELdit* cell : Cells)
            ASSERT_NE(cell, nullptr);
        Choice = Cells[cChoiceA];
        Explanation = Cells[cExplanation];
        ASSERT_TRUE(Shown(Explanation)) << "the explanation is out of view";
        for (int cell = cQuestion; cell <= cExplanation; ++cell) {
            ASSERT_NO_FATAL_FAILURE(ClickEnd(cell));
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(kTyped[cell]));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectTexts(kTyped, "typed"));
        StartWatchdog();
    }

    static inline const TTexts kTyped{"What colour is the sky", "Blue like the sea", "Green grass here",
                                      "Explanation text."};

    // The menu's AAction made active by Down and chosen by AKey.
    static void ChooseInMenu(QMenu* AMenu, QAction* AAction, Qt::Key AKey = Qt::Key_Return) {
        for (int i = 0; i < 30 && AMenu->activeAction() != AAction; ++i)
            QTest::keyClick(AMenu, Qt::Key_Down);
        ASSERT_EQ(AMenu->activeAction(), AAction) << AAction->objectName().toStdString();
        QTest::keyClick(AMenu, AKey);
    }

    void ClickEnd(int ACell) {
        Click(Cells[ACell], EndOf(Cells[ACell]) + QPoint(20, 0));
        ASSERT_EQ(QApplication::focusWidget(), Cells[ACell]);
    }

    void ExpectTexts(const TTexts& ATexts, const std::string& AWhen) {
        static const char* const names[] = {"question", "choice A", "choice B", "explanation"};
        for (int cell = cQuestion; cell <= cExplanation; ++cell)
            EXPECT_EQ(Cells[cell]->toPlainText(), QString::fromStdString(ATexts[cell]))
                << names[cell] << " after " << AWhen;
    }

    // Undo, Redo or Paste as the author gives it.
    void Command(TPageAct::TKind AKind, TBy ABy, int AIn) {
        const char* name = AKind == TPageAct::Undo   ? "acEditUndo"
                           : AKind == TPageAct::Redo ? "acEditRedo"
                                                     : "acEditPaste";
        QAction* action = Window->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr);
        if (AIn >= 0) {
            ASSERT_NO_FATAL_FAILURE(ClickEnd(AIn));
        }
        // The commands follow the page's history at the window's next
        // update of its commands, when it is idle.
        for (int i = 0; i < 100 && !action->isEnabled(); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        switch (ABy) {
        case byKeys:
            if (AKind == TPageAct::Paste)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z,
                                AKind == TPageAct::Undo ? Qt::ControlModifier
                                                        : Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case byToolbar: {
            QToolButton* button = test::ToolButtonOf(*Window, action);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case byMenu: {
            // Edit, then the command, by the mouse.
            QMenu* edit = nullptr;
            ASSERT_NO_FATAL_FAILURE(test::OpenMenuByClick(*Window, "mnuEdit", edit));
            ASSERT_TRUE(action->isEnabled()) << "in the menu";
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(action).center());
            // The minimal platform made the menu the active window; a
            // desktop gives the main window back when it closes.
            Window->activateWindow();
            break;
        }
        }
        QTest::qWait(30);
    }

    // Ctrl+S, then the file read by the model: it keeps what was shown.
    void SaveAndCompare(const TTexts& AShown) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTest::qWait(100);
        ASSERT_FALSE(Window->ExamFile().NeedSaving());
        TZELExamDocument document;
        {
            TFileStream file(Path, fmOpenRead | fmShareDenyNone);
            ASSERT_TRUE(document.Load(file, Path));
        }
        auto* question =
            dynamic_cast<TMultipleChoiceQuestion*>(HolderOfNode(document.ExamTree().FirstTop()->Child(0)->Child(0)));
        ASSERT_NE(question, nullptr);
        const TMultipleChoiceData data = TMultipleChoiceData::Decode(*question);
        ASSERT_GE(data.Choices.size(), 2u);
        const QByteArray blocks[] = {data.QuestionText, data.Choices[0], data.Choices[1], data.Explanation};
        static const char* const names[] = {"question", "choice A", "choice B", "explanation"};
        for (int cell = cQuestion; cell <= cExplanation; ++cell) {
            TRichDocument saved;
            TMemoryStream stream(blocks[cell]);
            ASSERT_TRUE(saved.TryLoadFromStream(stream)) << names[cell];
            EXPECT_EQ(saved.PlainText().trimmed(), QString::fromStdString(AShown[cell])) << names[cell] << " as saved";
        }
    }

    // Does every act, checking every cell after each.
    void Run(const std::vector<TPageAct>& AActs);

    QString Path;
    TTreeNode* Node = nullptr;
    std::array<TZELdit*, 4> Cells{};
};

void PageUndoTest::Run(const std::vector<TPageAct>& AActs) {
    TTexts shown = kTyped;
    int step = 0;
    for (const TPageAct& act : AActs) {
        ++step;
        const std::string when = "act " + std::to_string(step);
        switch (act.Kind) {
        case TPageAct::Move:
        case TPageAct::Copy:
            ASSERT_NO_FATAL_FAILURE(DragWord(Cells[act.From], QString::fromUtf8(act.Word), Cells[act.To],
                                             act.Kind == TPageAct::Copy ? Qt::ControlModifier : Qt::NoModifier))
                << when;
            break;
        case TPageAct::Type:
            ASSERT_NO_FATAL_FAILURE(ClickEnd(act.From)) << when;
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(act.Word));
            break;
        case TPageAct::TypeOn:
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(act.Word));
            break;
        case TPageAct::TabType:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::qWait(30);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(act.Word));
            break;
        case TPageAct::Paste:
            ASSERT_NO_FATAL_FAILURE(ClickEnd(act.From)) << when;
            QApplication::clipboard()->setText(QString::fromUtf8(act.Word));
            ASSERT_NO_FATAL_FAILURE(Command(act.Kind, act.By, -1)) << when;
            break;
        case TPageAct::PasteOn:
            QApplication::clipboard()->setText(QString::fromUtf8(act.Word));
            ASSERT_NO_FATAL_FAILURE(Command(TPageAct::Paste, act.By, -1)) << when;
            break;
        case TPageAct::DropOn: {
            auto* cell = qobject_cast<TZELdit*>(QApplication::focusWidget());
            ASSERT_NE(cell, nullptr) << when;
            QMimeData data;
            data.setText(QString::fromUtf8(act.Word));
            ASSERT_TRUE(test::DropFromAnotherProgram(cell->viewport(), EndOf(cell), data)) << when;
            ASSERT_EQ(QApplication::focusWidget(), cell) << when;
            break;
        }
        case TPageAct::Undo:
        case TPageAct::Redo:
            ASSERT_NO_FATAL_FAILURE(Command(act.Kind, act.By, act.From)) << when;
            break;
        case TPageAct::NoRedo:
            QTest::qWait(300);
            EXPECT_FALSE(Window->Action(QStringLiteral("acEditRedo"))->isEnabled()) << when;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::qWait(30);
            break;
        case TPageAct::Save:
            ASSERT_NO_FATAL_FAILURE(SaveAndCompare(shown)) << when;
            continue;
        }
        shown = act.Texts;
        ASSERT_NO_FATAL_FAILURE(ExpectTexts(act.Texts, when));
        if (HasFailure())
            return;
    }
    EXPECT_EQ(StrayDrags, 0);
}

TEST_P(PageUndoTest, AMovedWordIsInOneCellAfterEveryUndoAndRedo) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    Run(GetParam().Acts);
}

constexpr const char* kQ = "What colour is the sky";
constexpr const char* kA = "Blue like the sea";
constexpr const char* kB = "Green grass here";
constexpr const char* kE = "Explanation text.";

INSTANTIATE_TEST_SUITE_P(
    Sequences, PageUndoTest,
    ::testing::Values(
        // "grass" from B into the explanation, "like" from A after it; Undo
        // from B takes back the last move first.
        TPageUndoCase{"second_move_undone_from_the_first_source",
                      {MoveWord(cChoiceB, "grass", cExplanation, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       MoveWord(cChoiceA, "like", cExplanation,
                                {kQ, "Blue  the sea", "Green  here", "Explanation text.grasslike"}),
                       UndoBy(byKeys, cChoiceB, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       UndoBy(byKeys, -1, {kQ, kA, kB, kE}),
                       RedoBy(byKeys, -1, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       RedoBy(byKeys, cChoiceB, {kQ, "Blue  the sea", "Green  here", "Explanation text.grasslike"}),
                       UndoBy(byKeys, cChoiceA, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       SaveAndReread()}},
        // The mirror: "like" goes to the end of B, where "grass" came from;
        // Undo from the explanation.
        TPageUndoCase{"second_move_into_the_first_source_undone_from_its_target",
                      {MoveWord(cChoiceB, "grass", cExplanation, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       MoveWord(cChoiceA, "like", cChoiceB,
                                {kQ, "Blue  the sea", "Green  herelike", "Explanation text.grass"}),
                       UndoBy(byKeys, cExplanation, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       UndoBy(byKeys, cExplanation, {kQ, kA, kB, kE}),
                       RedoBy(byKeys, cExplanation, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       RedoBy(byKeys, -1, {kQ, "Blue  the sea", "Green  herelike", "Explanation text.grass"}),
                       SaveAndReread()}},
        // Typing in the source after the move: Undo from the target takes
        // back the typing first, then the move.
        TPageUndoCase{"typing_in_the_source_then_undo_in_the_target",
                      {MoveWord(cChoiceB, "grass", cExplanation, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       TypeAtEnd(cChoiceB, "!", {kQ, kA, "Green  here!", "Explanation text.grass"}),
                       UndoBy(byKeys, cExplanation, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       SaveAndReread(),
                       UndoBy(byKeys, cExplanation, {kQ, kA, kB, kE}),
                       RedoBy(byKeys, -1, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       RedoBy(byKeys, -1, {kQ, kA, "Green  here!", "Explanation text.grass"}),
                       SaveAndReread()}},
        // Copies, moves and typing, taken back and done again by the tool
        // bar, the Edit menu and keys in a cell that none of them touched.
        TPageUndoCase{"copies_moves_and_typing_by_toolbar_menu_and_keys",
                      {CopyWord(cQuestion, "sky", cChoiceA, {kQ, "Blue like the seasky", kB, kE}),
                       MoveWord(cChoiceA, "like", cExplanation, {kQ, "Blue  the seasky", kB, "Explanation text.like"}),
                       TypeAtEnd(cExplanation, "!", {kQ, "Blue  the seasky", kB, "Explanation text.like!"}),
                       MoveWord(cChoiceB, "grass", cChoiceA,
                                {kQ, "Blue  the seaskygrass", "Green  here", "Explanation text.like!"}),
                       UndoBy(byToolbar, -1, {kQ, "Blue  the seasky", kB, "Explanation text.like!"}),
                       UndoBy(byMenu, -1, {kQ, "Blue  the seasky", kB, "Explanation text.like"}),
                       UndoBy(byKeys, cQuestion, {kQ, "Blue like the seasky", kB, kE}),
                       RedoBy(byMenu, -1, {kQ, "Blue  the seasky", kB, "Explanation text.like"}),
                       UndoBy(byToolbar, -1, {kQ, "Blue like the seasky", kB, kE}),
                       UndoBy(byKeys, cChoiceB, {kQ, kA, kB, kE}),
                       RedoBy(byToolbar, -1, {kQ, "Blue like the seasky", kB, kE}),
                       RedoBy(byKeys, cExplanation, {kQ, "Blue  the seasky", kB, "Explanation text.like"}),
                       RedoBy(byMenu, -1, {kQ, "Blue  the seasky", kB, "Explanation text.like!"}),
                       RedoBy(byToolbar, -1, {kQ, "Blue  the seaskygrass", "Green  here", "Explanation text.like!"}),
                       SaveAndReread()}},
        // An edit after an Undo: what was undone is gone, in every cell, and
        // the moves before it still go back whole.
        TPageUndoCase{"an_edit_after_undo_leaves_nothing_to_redo",
                      {MoveWord(cChoiceB, "grass", cExplanation, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       MoveWord(cChoiceA, "like", cChoiceB,
                                {kQ, "Blue  the sea", "Green  herelike", "Explanation text.grass"}),
                       UndoBy(byKeys, cChoiceA, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       TypeAtEnd(cChoiceB, "s", {kQ, kA, "Green  heres", "Explanation text.grass"}),
                       NoRedo({kQ, kA, "Green  heres", "Explanation text.grass"}),
                       UndoBy(byKeys, cExplanation, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       UndoBy(byKeys, -1, {kQ, kA, kB, kE}),
                       RedoBy(byKeys, -1, {kQ, kA, "Green  here", "Explanation text.grass"}),
                       RedoBy(byKeys, -1, {kQ, kA, "Green  heres", "Explanation text.grass"}),
                       SaveAndReread()}}),
    [](const ::testing::TestParamInfo<TPageUndoCase>& AInfo) { return std::string(AInfo.param.Name); });

// Text typed or pasted at the end of a first cell, typing in a second, and
// then the keys back where the first cell's text ended: Qt would join that
// edit to the first cell's older step, under the second cell's. Each is a
// step of the page, taken back and done again in order, and an edit after
// an Undo leaves nothing to redo.
struct TBackRow {
    const char* Name;
    int First;
    int Second;
    // The second cell is reached by Tab from the first, else by a click.
    bool ByTab;
    // Undo, Redo and the pastes by keys, the tool bar or the Edit menu.
    TBy By;
    bool Paste;
};

TPageUndoCase BackInTheFirstCell(const TBackRow& ARow) {
    const int f = ARow.First;
    const int s = ARow.Second;
    auto with = [](TTexts ATexts, int ACell, const char* AText) {
        ATexts[ACell] += AText;
        return ATexts;
    };
    auto edit = [&](const char* AText, const TTexts& ATexts) {
        return ARow.Paste ? PasteAtEnd(ARow.By, f, AText, ATexts) : TypeAtEnd(f, AText, ATexts);
    };
    const TTexts t0{kQ, kA, kB, kE};
    const TTexts abc = with(t0, f, "abc");
    const TTexts def = with(abc, s, "def");
    const TTexts x = with(abc, f, "x");
    const TTexts xdef = with(x, s, "def");
    const TTexts ghi = with(xdef, f, "ghi");
    const TTexts jk = with(ghi, f, "jk");
    std::vector<TPageAct> acts{TypeAtEnd(f, "abc", abc), ARow.ByTab ? TabType("def", def) : TypeAtEnd(s, "def", def),
                               UndoBy(ARow.By, -1, abc), edit("x", x), NoRedo(x), TypeAtEnd(s, "def", xdef),
                               edit("ghi", ghi), TypeOn("jk", jk)};
    // Typing goes on in the step of the typing before it, but not in a
    // paste's.
    if (ARow.Paste)
        acts.push_back(UndoBy(ARow.By, -1, ghi));
    for (const TPageAct& act : {UndoBy(ARow.By, -1, xdef), UndoBy(ARow.By, -1, x), UndoBy(ARow.By, -1, abc),
                                UndoBy(ARow.By, -1, t0), RedoBy(ARow.By, -1, abc), RedoBy(ARow.By, -1, x),
                                RedoBy(ARow.By, -1, xdef)})
        acts.push_back(act);
    if (ARow.Paste)
        acts.push_back(RedoBy(ARow.By, -1, ghi));
    acts.push_back(RedoBy(ARow.By, -1, jk));
    acts.push_back(SaveAndReread());
    return {ARow.Name, acts};
}

// Typing, a line of plain text pasted or dropped right after it, and typing
// on: three steps of the page, taken back and done again one by one.
struct TPasteRow {
    const char* Name;
    int Cell;
    // Pasted by keys, the tool bar or the Edit menu, or dropped from
    // another program; Undo and Redo the same way (by keys for a drop).
    TBy By;
    bool Drop;
};

TPageUndoCase PastedAfterTyping(const TPasteRow& ARow) {
    auto with = [&ARow](TTexts ATexts, const char* AText) {
        ATexts[ARow.Cell] += AText;
        return ATexts;
    };
    const TTexts t0{kQ, kA, kB, kE};
    const TTexts one = with(t0, " one");
    const TTexts pasted = with(one, " PASTED");
    const TTexts more = with(pasted, " more");
    const TPageAct insert = ARow.Drop ? DropOn(" PASTED", pasted) : PasteOn(ARow.By, " PASTED", pasted);
    return {ARow.Name,
            {TypeAtEnd(ARow.Cell, " one", one), insert, TypeOn(" more", more), UndoBy(ARow.By, -1, pasted),
             UndoBy(ARow.By, -1, one), UndoBy(ARow.By, -1, t0), RedoBy(ARow.By, -1, one), RedoBy(ARow.By, -1, pasted),
             RedoBy(ARow.By, -1, more), SaveAndReread()}};
}

class EditBackInACellTest : public PageUndoTest {};

TEST_P(EditBackInACellTest, UndoTakesBackThePagesLastEditAndNothingIsRedoneAfterANewOne) {
    if (!test::OnDragPlatform())
        return test::RunInDragChild();
    Run(GetParam().Acts);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditBackInACellTest,
    ::testing::Values(
        BackInTheFirstCell({"question_then_choice_a_by_tab_typed_by_keys", cQuestion, cChoiceA, true, byKeys, false}),
        BackInTheFirstCell({"question_then_choice_a_pasted_by_the_toolbar", cQuestion, cChoiceA, false, byToolbar,
                            true}),
        BackInTheFirstCell({"choice_b_then_explanation_typed_by_the_menu", cChoiceB, cExplanation, false, byMenu,
                            false}),
        BackInTheFirstCell({"explanation_then_question_pasted_by_keys", cExplanation, cQuestion, false, byKeys, true}),
        BackInTheFirstCell({"choice_a_then_choice_b_pasted_by_the_menu", cChoiceA, cChoiceB, false, byMenu, true}),
        BackInTheFirstCell({"explanation_then_choice_a_typed_by_the_toolbar", cExplanation, cChoiceA, false,
                            byToolbar, false}),
        PastedAfterTyping({"question_pasted_after_typing_by_keys", cQuestion, byKeys, false}),
        PastedAfterTyping({"choice_a_pasted_after_typing_by_the_toolbar", cChoiceA, byToolbar, false}),
        PastedAfterTyping({"explanation_pasted_after_typing_by_the_menu", cExplanation, byMenu, false}),
        PastedAfterTyping({"choice_b_dropped_after_typing_from_another_program", cChoiceB, byKeys, true})),
    [](const ::testing::TestParamInfo<TPageUndoCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::cell_drag_test

namespace zel::page_history_test {

// Typing in one cell, then in another, is two steps of the page; a question
// shown again starts with no history.
class PageHistoryTest : public test::NewExamWindowTest {
protected:
    static void ClickEnd(TZELdit* ACell) {
        QTextCursor end(ACell->document());
        end.movePosition(QTextCursor::End);
        QTest::mouseClick(ACell->viewport(), Qt::LeftButton, {}, ACell->cursorRect(end).center() + QPoint(20, 0));
        test::WaitPastDoubleClick(50);
    }
    static void ClickStart(TZELdit* ACell) {
        QTest::mouseClick(ACell->viewport(), Qt::LeftButton, {},
                          ACell->cursorRect(QTextCursor(ACell->document())).center());
        test::WaitPastDoubleClick(50);
    }
    TMultipleChoiceRichViewEditWrapper* Wrapper() {
        auto* page = dynamic_cast<TMultipleChoiceFrame*>(Window->FrameCollection().VisibleDesignFrame());
        return page ? page->Wrapper() : nullptr;
    }
};

TEST_F(PageHistoryTest, UndoTakesBackThePagesLastStepAndAQuestionShownAgainHasNone) {
    StartWindow(QStringLiteral("history.zel"));
    TTreeNode* first = Exam()->Child(0);
    TTreeNode* second = AddQuestion(0);
    TExamTreeView* tree = Window->ExamTreeView();
    test::ClickTreeNode(tree, first);
    QTest::qWait(50);
    ASSERT_NE(Wrapper(), nullptr);
    TZELdit* a = Wrapper()->ChoiceCell(0);
    TZELdit* b = Wrapper()->ChoiceCell(1);
    ClickEnd(a);
    ASSERT_EQ(QApplication::focusWidget(), a);
    QTest::keyClicks(a, QStringLiteral("Blue"));
    ClickEnd(b);
    ASSERT_EQ(QApplication::focusWidget(), b);
    QTest::keyClicks(b, QStringLiteral("Green"));

    // Ctrl+Z in A takes back B's typing, the page's last step; the keys go
    // where the text changed.
    ClickEnd(a);
    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->toPlainText(), QStringLiteral("Blue"));
    EXPECT_EQ(b->toPlainText(), QString());
    EXPECT_EQ(QApplication::focusWidget(), b);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->toPlainText(), QString());
    EXPECT_EQ(QApplication::focusWidget(), a);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(a->toPlainText(), QStringLiteral("Blue"));
    EXPECT_EQ(b->toPlainText(), QString());

    // Another question and back: what is shown stays, and nothing of the
    // old history is taken back or done again, by keys or commands.
    test::ClickTreeNode(tree, second);
    QTest::qWait(50);
    test::ClickTreeNode(tree, first);
    QTest::qWait(50);
    a = Wrapper()->ChoiceCell(0);
    b = Wrapper()->ChoiceCell(1);
    ASSERT_EQ(a->toPlainText(), QStringLiteral("Blue"));
    ClickEnd(a);
    QTest::qWait(300);
    EXPECT_FALSE(Window->Action(QStringLiteral("acEditUndo"))->isEnabled());
    EXPECT_FALSE(Window->Action(QStringLiteral("acEditRedo"))->isEnabled());
    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(a->toPlainText(), QStringLiteral("Blue"));
    EXPECT_EQ(b->toPlainText(), QString());
}

// Typing goes on in the step of a cell's last typing only from where that
// ended: after a caret key it makes a step of its own. A run of deletions
// after a click is one step, and a key that changes nothing changes neither
// the exam nor what can be done again.
TEST_F(PageHistoryTest, ACaretKeyStartsAStepAndADeletionRunIsOne) {
    StartWindow(QStringLiteral("caret.zel"));
    test::ClickTreeNode(Window->ExamTreeView(), Exam()->Child(0));
    QTest::qWait(50);
    ASSERT_NE(Wrapper(), nullptr);
    TZELdit* a = Wrapper()->ChoiceCell(0);
    ClickEnd(a);
    ASSERT_EQ(QApplication::focusWidget(), a);
    QTest::keyClicks(a, QStringLiteral("Blue"));
    QTest::keyClick(a, Qt::Key_Left);
    QTest::keyClick(a, Qt::Key_Right);
    QTest::keyClicks(a, QStringLiteral("s"));
    ClickEnd(a);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(a, Qt::Key_Backspace);
    ASSERT_EQ(a->toPlainText(), QStringLiteral("Bl"));

    const char* const undone[] = {"Blues", "Blue", ""};
    for (const char* text : undone) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(a->toPlainText(), QString::fromLatin1(text)) << "undo to '" << text << "'";
    }
    const char* const redone[] = {"Blue", "Blues"};
    for (const char* text : redone) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(a->toPlainText(), QString::fromLatin1(text)) << "redo to '" << text << "'";
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(100);
    ASSERT_FALSE(Window->ExamFile().NeedSaving());
    ClickStart(a);
    QTest::keyClick(a, Qt::Key_Backspace);
    QTest::qWait(300);
    EXPECT_EQ(a->toPlainText(), QStringLiteral("Blues"));
    EXPECT_FALSE(Window->ExamFile().NeedSaving()) << "a Backspace at the start changed the exam";
    QTest::keyClick(a, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(a->toPlainText(), QStringLiteral("Bl"));
}

// A line of plain text pasted by Ctrl+V right after typing, in the other
// kinds of places that take text, is a step of its own, and so is the
// typing after it.
enum TPastePlace { ppFillInAnswer, ppCaseStudy, ppDescription };

struct TPastePlaceRow {
    const char* Name;
    TPastePlace Place;
};

void PrintTo(const TPastePlaceRow& ARow, std::ostream* AOut) { *AOut << ARow.Name; }

class PastePlaceTest : public PageHistoryTest, public ::testing::WithParamInterface<TPastePlaceRow> {
protected:
    // The place's editor, its page shown by a click in the tree.
    TZELdit* Reach(TPastePlace APlace) {
        TExamTreeView* tree = Window->ExamTreeView();
        if (APlace == ppDescription) {
            test::ClickTreeNode(tree, Window->ExamFile().ExamTree().FirstTop());
            QTest::qWait(50);
            auto* page = dynamic_cast<TPropertiesFrame*>(Window->FrameCollection().VisibleDesignFrame());
            return page ? page->DescriptionRichViewEdit() : nullptr;
        }
        TTreeNode* node = AddQuestion(APlace == ppFillInAnswer ? qtFillInTheBlank : qtSingleChoice,
                                      APlace == ppCaseStudy);
        test::ClickTreeNode(tree, Exam());
        test::ClickTreeNode(tree, node);
        QTest::qWait(50);
        auto* frame = Window->FrameCollection().VisibleDesignFrame();
        if (APlace == ppFillInAnswer) {
            auto* page = dynamic_cast<TFillInTheBlankFrame*>(frame);
            return page ? page->Wrapper()->CorrectAnswerTable()->Cell(1) : nullptr;
        }
        TEditTable* table = Wrapper() ? Wrapper()->CaseStudyTextTable() : nullptr;
        return table ? table->Cell(1) : nullptr;
    }
};

TEST_P(PastePlaceTest, APasteAfterTypingIsAStepOfItsOwn) {
    StartWindow(QStringLiteral("paste.zel"));
    TZELdit* editor = Reach(GetParam().Place);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    const QString before = editor->toPlainText();
    ClickEnd(editor);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(editor, QStringLiteral(" one"));
    QApplication::clipboard()->setText(QStringLiteral(" PASTED"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral(" more"));
    ASSERT_EQ(editor->toPlainText(), before + QStringLiteral(" one PASTED more"));

    const char* const undone[] = {" one PASTED", " one", ""};
    for (const char* text : undone) {
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor->toPlainText(), before + QString::fromLatin1(text)) << "undo to '" << text << "'";
    }
    const char* const redone[] = {" one", " one PASTED", " one PASTED more"};
    for (const char* text : redone) {
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(editor->toPlainText(), before + QString::fromLatin1(text)) << "redo to '" << text << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PastePlaceTest,
                         ::testing::Values(TPastePlaceRow{"fill_in_answer", ppFillInAnswer},
                                           TPastePlaceRow{"case_study_cell", ppCaseStudy},
                                           TPastePlaceRow{"file_description", ppDescription}),
                         [](const ::testing::TestParamInfo<TPastePlaceRow>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// A change of rows or of the answer type in the Properties grid, made as
// the author makes it, leaves nothing to Undo or Redo: the page's history
// does not reach back across rows added, removed or made anew. Before the
// change the page has typing to take back and an Undo to do again.
struct TRowChange {
    const char* Name;
    quint8 Type;
    const char* Row;
    // Typed into the row and Enter; none: the list's next entry.
    const char* Value;
    // The removal question comes and is answered Yes.
    bool Asks;
    // The rows the page has after the change.
    int Rows;
};

void PrintTo(const TRowChange& ARow, std::ostream* AOut) { *AOut << ARow.Name; }

class RowChangeHistoryTest : public PageHistoryTest, public ::testing::WithParamInterface<TRowChange> {
protected:
    // The question cell and the page's first and second row cells (choices
    // or answers).
    std::array<TZELdit*, 3> Cells(quint8 AType) {
        auto* frame = Window->FrameCollection().VisibleDesignFrame();
        if (AType == qtFillInTheBlank) {
            auto* page = dynamic_cast<TFillInTheBlankFrame*>(frame);
            if (!page)
                return {};
            TEditTable* answers = page->Wrapper()->CorrectAnswerTable();
            return {page->Wrapper()->QuestionTextTable()->Cell(1), answers->Cell(1), answers->Cell(2)};
        }
        if (!Wrapper())
            return {};
        return {Wrapper()->QuestionTextTable()->Cell(1), Wrapper()->ChoiceCell(0), Wrapper()->ChoiceCell(1)};
    }
    int RowCount(quint8 AType) {
        auto* frame = Window->FrameCollection().VisibleDesignFrame();
        if (auto* page = dynamic_cast<TFillInTheBlankFrame*>(frame); page && AType == qtFillInTheBlank)
            return page->Wrapper()->CorrectAnswerTable()->RowCount() - 1;
        return Wrapper() ? Wrapper()->ChoiceCount() : -1;
    }
    // The Edit menu opened by a click: its Undo and Redo are as AEnabled.
    void ExpectEditMenu(bool AEnabled, const char* AWhen) {
        QMenu* edit = nullptr;
        ASSERT_NO_FATAL_FAILURE(test::OpenMenuByClick(*Window, "mnuEdit", edit));
        for (const char* name : {"acEditUndo", "acEditRedo"})
            EXPECT_EQ(Window->Action(QString::fromLatin1(name))->isEnabled(), AEnabled) << name << " " << AWhen;
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::qWait(50);
        Window->activateWindow();
        QTest::qWait(50);
    }
};

TEST_P(RowChangeHistoryTest, NothingIsUndoneOrRedoneAcrossTheChange) {
    const TRowChange& c = GetParam();
    StartWindow(QStringLiteral("rows.zel"));
    TTreeNode* node = c.Type == qtFillInTheBlank ? AddQuestion(qtFillInTheBlank) : Exam()->Child(0);
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    test::ClickTreeNode(Window->ExamTreeView(), node);
    QTest::qWait(50);
    if (c.Type == qtFillInTheBlank) {
        ASSERT_NO_FATAL_FAILURE(
            test::TypeIntoGridRow(*Window, QStringLiteral("Number of Answers"), QStringLiteral("2")));
    }
    ASSERT_EQ(RowCount(c.Type), c.Type == qtFillInTheBlank ? 2 : 4);
    std::array<TZELdit*, 3> cells = Cells(c.Type);
    const char* const typed[] = {"Qtext", "Atext", "Btext"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(cells[i], nullptr);
        ClickEnd(cells[i]);
        ASSERT_EQ(QApplication::focusWidget(), cells[i]);
        QTest::keyClicks(cells[i], QString::fromLatin1(typed[i]));
    }
    QTest::keyClick(cells[2], Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(cells[2]->toPlainText(), QString());
    QTest::qWait(300);
    ASSERT_NO_FATAL_FAILURE(ExpectEditMenu(true, "before the change"));

    if (c.Asks)
        Answers.push_back(IDYES);
    if (*c.Value) {
        ASSERT_NO_FATAL_FAILURE(
            test::TypeIntoGridRow(*Window, QString::fromLatin1(c.Row), QString::fromLatin1(c.Value)));
    } else {
        ASSERT_NO_FATAL_FAILURE(test::PickNextInGridList(*Window, QString::fromLatin1(c.Row)));
    }
    EXPECT_EQ(Boxes.size(), c.Asks ? 1 : 0) << Boxes.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(RowCount(c.Type), c.Rows);

    // Into a cell, by a click on the question; then Redo and Undo by keys,
    // and by the Edit menu.
    cells = Cells(c.Type);
    ClickEnd(cells[0]);
    ASSERT_EQ(QApplication::focusWidget(), cells[0]);
    QTest::qWait(300);
    ASSERT_NO_FATAL_FAILURE(ExpectEditMenu(false, "after the change"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cells[0]->toPlainText(), QStringLiteral("Qtext"));
    EXPECT_EQ(cells[1]->toPlainText(), QStringLiteral("Atext"));
    if (c.Rows >= 2) {
        EXPECT_EQ(cells[2]->toPlainText(), QString());
    }

    // What is typed now is the page's one step.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cells[0]->toPlainText(), QStringLiteral("Qtext"));
    EXPECT_EQ(cells[1]->toPlainText(), QStringLiteral("Atext"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowChangeHistoryTest,
    ::testing::Values(
        TRowChange{"choices_raised", qtSingleChoice, "Number of Choices", "5", false, 5},
        TRowChange{"choices_raised_by_the_last_letter", qtSingleChoice, "Last Choice Letter", "F", false, 6},
        TRowChange{"choices_lowered", qtSingleChoice, "Number of Choices", "3", true, 3},
        TRowChange{"answer_type_changed", qtSingleChoice, "Answer Type", "", false, 4},
        TRowChange{"answers_raised", qtFillInTheBlank, "Number of Answers", "3", false, 3},
        TRowChange{"answers_lowered", qtFillInTheBlank, "Number of Answers", "1", true, 1}),
    [](const ::testing::TestParamInfo<TRowChange>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace zel::page_history_test
