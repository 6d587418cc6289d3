// Delete, cut, paste and moves of large selections through the real main
// window and its keys: what the tree, the selection, the captions and the
// saved file hold afterwards is what moving or deleting the nodes one at a
// time gives (played on a model document of the same file).

#include "DesignerWindowTestSupport.h"
#include "support/ZelTest.h"

#include "designer/DesignerDialogs.h"
#include "designer/ExamFrameUnit.h"
#include "designer/document/ZELExamFile.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QScopeGuard>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace zel {
namespace {

using zel::test::ClickTreeNode;
using zel::test::L;

constexpr int kQuestions = 240;

// A question is told apart by its complexity (1..10 in turn) and whether it
// holds a case study (every seventh): together they show the file's order.
QString Signature(TQuestion* AQuestion) {
    auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(AQuestion);
    return QString::number(AQuestion->ComplexityLevel) + (choice && choice->HasCaseStudy ? QStringLiteral("c") : QString());
}

QStringList Signatures(TTreeNode* AExam) {
    QStringList result;
    for (int i = 0; i < AExam->ChildCount(); ++i)
        result << Signature(dynamic_cast<TQuestion*>(HolderOfNode(AExam->Child(i))));
    return result;
}

QStringList Captions(TTreeNode* AExam) {
    QStringList result;
    for (int i = 0; i < AExam->ChildCount(); ++i)
        result << AExam->Child(i)->Text();
    return result;
}

QStringList Numbered(int ACount) {
    QStringList result;
    for (int i = 1; i <= ACount; ++i)
        result << QStringLiteral("Question %1").arg(i);
    return result;
}

class TreeSelectionOperationsTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        Path = Dir.filePath(QStringLiteral("many.zel"));
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        for (int i = 0; i < kQuestions; ++i) {
            TQuestion* question = document.ExamCollection().AddNewQuestion(exam, 0);
            question->ComplexityLevel = i % 10 + 1;
            if (i % 7 == 3)
                static_cast<TMultipleChoiceQuestion*>(question)->HasCaseStudy = true;
        }
        test::WriteExamFile(document, Path);
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        ASSERT_NO_FATAL_FAILURE(OpenInWindow());
    }
    void OpenInWindow() {
        Window->ExamFile().OpenFile(Path);
        ASSERT_TRUE(Window->ExamFile().IsOpened());
        QApplication::processEvents();
        Tree()->expand(Tree()->Model()->IndexOf(Exam()));
        QApplication::processEvents();
    }

    TExamTreeView* Tree() { return Window->ExamTreeView(); }
    TTreeNode* Exam() { return Window->ExamFile().ExamTree().FirstTop()->Child(0); }
    std::vector<TTreeNode*> Selected() { return Window->ExamFile().ExamTree().SelectedNodes(); }
    // A click on question ARow (from 0), scrolled into view first.
    void Click(int ARow, Qt::KeyboardModifiers AModifiers = {}) {
        TTreeNode* node = Exam()->Child(ARow);
        Tree()->scrollTo(Tree()->Model()->IndexOf(node));
        QApplication::processEvents();
        ClickTreeNode(Tree(), node, AModifiers);
    }
    void Key(int AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QTest::keyClick(Tree(), Qt::Key(AKey), AModifiers);
        QApplication::processEvents();
    }
    // The key of a command, once the window's next update has enabled it
    // for the selection, as it has by the time an author presses it.
    void CommandKey(const char* AAction, int AKey, Qt::KeyboardModifiers AModifiers = {}) {
        QAction* action = Window->Action(QString::fromLatin1(AAction));
        for (int i = 0; i < 300 && !action->isEnabled(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(action->isEnabled()) << AAction;
        Key(AKey, AModifiers);
    }
    // The file as saved: closed in the window, read by the model.
    QStringList SavedSignatures() {
        Window->ExamFile().CloseFile();
        TZELExamDocument document;
        TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
        EXPECT_TRUE(document.Load(file, Path));
        TTreeNode* exam = document.ExamTree().FirstTop()->Child(0);
        return Signatures(exam);
    }
    // What stepping the nodes of ARows one at a time gives on the file's
    // order, as the model's own single steps do (the window lets go of the
    // file meanwhile).
    QStringList SteppedOneByOne(const std::vector<int>& ARows, int ADirection) {
        Window->ExamFile().CloseFile();
        const auto reopen = qScopeGuard([this] { OpenInWindow(); });
        TZELExamDocument document;
        TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
        EXPECT_TRUE(document.Load(file, Path));
        TTreeNode* exam = document.ExamTree().FirstTop()->Child(0);
        std::vector<TTreeNode*> nodes;
        for (int row : ARows)
            nodes.push_back(exam->Child(row));
        if (ADirection == 1) {
            for (TTreeNode* node : nodes)
                MoveNodeUp(&document.ExamTree(), node);
        } else {
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
                MoveNodeDown(&document.ExamTree(), *it);
        }
        return Signatures(exam);
    }

    QString Path;
};

TEST_F(TreeSelectionOperationsTest, ShiftEndDeleteYesRemovesTheRunAsksOnceSelectsTheOneBeforeAndSaves) {
    const QStringList before = Signatures(Exam());
    Click(2);
    Key(Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(Selected().size(), std::size_t(kQuestions - 2));
    Answers.push_back(IDYES);
    CommandKey("acEditDelete", Qt::Key_Delete);
    EXPECT_EQ(Boxes, QStringList{L("Are you sure you want to delete these items?")});
    EXPECT_EQ(Signatures(Exam()), before.mid(0, 2));
    EXPECT_EQ(Captions(Exam()), Numbered(2));
    // The last one deleted hands the selection to the one before it.
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Selected().front(), Exam()->Child(1));
    EXPECT_EQ(Tree()->FocusedNode(), Exam()->Child(1));
    EXPECT_TRUE(Window->ExamFile().NeedSaving());

    CommandKey("acFileSave", Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(SavedSignatures(), before.mid(0, 2));
}

TEST_F(TreeSelectionOperationsTest, ANoAnswerKeepsEveryQuestionAndTheSelection) {
    const QStringList before = Signatures(Exam());
    Click(5);
    Key(Qt::Key_End, Qt::ShiftModifier);
    ASSERT_EQ(Selected().size(), std::size_t(kQuestions - 5));
    CommandKey("acEditDelete", Qt::Key_Delete);  // answered No
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Signatures(Exam()), before);
    EXPECT_EQ(Selected().size(), std::size_t(kQuestions - 5));
    EXPECT_FALSE(Window->ExamFile().NeedSaving());
}

// Runs of neighbours and single rows, up and down, at both ends: each node
// steps past its neighbour in turn, as it did one move at a time.
TEST_F(TreeSelectionOperationsTest, MovesOfSelectionsByKeysMatchSingleStepsAndKeepTheSelection) {
    struct TCase {
        const char* Name;
        std::vector<int> Rows;
        int Direction;  // 1 up (Ctrl+Up), 2 down (Ctrl+Down)
    };
    std::vector<int> allButLast;
    for (int i = 0; i < kQuestions - 1; ++i)
        allButLast.push_back(i);
    const TCase cases[] = {
        {"every question but the last, down", allButLast, 2},
        {"the first rows and a middle run, up", {0, 1, 2, 50, 51, 52, 53, 90}, 1},
        {"scattered rows with the last, down", {3, 10, 11, 120, 200, kQuestions - 2, kQuestions - 1}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList expected = SteppedOneByOne(c.Rows, c.Direction);
        std::vector<TTreeNodeHolder*> holders;
        for (int row : c.Rows)
            holders.push_back(HolderOfNode(Exam()->Child(row)));
        // The selection as the author makes it: a click, Shift+clicks and
        // Ctrl+clicks.
        Click(c.Rows.front());
        for (std::size_t i = 1; i < c.Rows.size(); ++i) {
            if (c.Rows[i] == c.Rows[i - 1] + 1 && i + 1 == c.Rows.size())
                Click(c.Rows[i], Qt::ShiftModifier);
            else
                Click(c.Rows[i], Qt::ControlModifier);
        }
        ASSERT_EQ(Selected().size(), c.Rows.size());
        TTreeNode* focused = Tree()->FocusedNode();
        CommandKey(c.Direction == 1 ? "acExamMoveUp" : "acExamMoveDown", c.Direction == 1 ? Qt::Key_Up : Qt::Key_Down,
                   Qt::ControlModifier);
        EXPECT_EQ(Signatures(Exam()), expected);
        EXPECT_EQ(Captions(Exam()), Numbered(kQuestions));
        // The same questions stay selected, the focus with them.
        std::vector<TTreeNodeHolder*> selected;
        for (TTreeNode* node : Selected())
            selected.push_back(HolderOfNode(node));
        std::sort(selected.begin(), selected.end());
        std::sort(holders.begin(), holders.end());
        EXPECT_EQ(selected, holders);
        EXPECT_EQ(Tree()->FocusedNode(), focused);
        EXPECT_EQ(Tree()->selectionModel()->selectedRows().size(), qsizetype(c.Rows.size()));
        CommandKey("acFileSave", Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(SavedSignatures(), expected);
        ASSERT_NO_FATAL_FAILURE(OpenInWindow());
    }
}

// A command that goes to a question moves the keyboard's anchor there:
// Shift+End after it extends from the question gone to, and Cut takes only
// that run, not everything from the question last clicked.
TEST_F(TreeSelectionOperationsTest, ShiftEndAfterGoingToAQuestionExtendsFromIt) {
    struct TCase {
        const char* Name;
        int Clicked;  // the question clicked first
        int Target;   // the question gone to
        std::function<void()> Go;
    };
    const std::vector<TCase> cases = {
        {"Go To", 3, 150,
         [this] {
             bool typed = false;
             QTimer::singleShot(0, [&typed] {
                 TGoToForm* form = nullptr;
                 for (int i = 0; i < 300 && !form; ++i) {
                     form = qobject_cast<TGoToForm*>(QApplication::activeModalWidget());
                     if (!form)
                         QTest::qWait(10);
                 }
                 ASSERT_NE(form, nullptr);
                 // A click into the number field, the number, Enter.
                 QTest::mouseClick(form->QuestionNumberEdit(), Qt::LeftButton);
                 QTest::keyClicks(form->QuestionNumberEdit(), L("151"));
                 QTest::qWait(50);
                 QTest::keyClick(form->QuestionNumberEdit(), Qt::Key_Return);
                 typed = true;
             });
             CommandKey("acExamGoTo", Qt::Key_G, Qt::ControlModifier);
             EXPECT_TRUE(typed);
         }},
        {"Next Item", 3, 8,
         [this] {
             for (int i = 0; i < 5; ++i)
                 CommandKey("acExamToNextItem", Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
         }},
    };
    const QStringList before = Signatures(Exam());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The window manager gives the window back its activation once a
        // dialog is gone; the offscreen platform does not.
        QApplication::setActiveWindow(Window.get());
        Click(c.Clicked);
        Tree()->setFocus();
        c.Go();
        QTest::qWait(200);
        ASSERT_EQ(Tree()->FocusedNode(), Exam()->Child(c.Target));
        ASSERT_EQ(Selected(), std::vector<TTreeNode*>{Exam()->Child(c.Target)});
        Tree()->setFocus();
        Key(Qt::Key_End, Qt::ShiftModifier);
        const std::vector<TTreeNode*> selected = Selected();
        ASSERT_EQ(selected.size(), std::size_t(kQuestions - c.Target));
        EXPECT_EQ(selected.front(), Exam()->Child(c.Target));
        // A Shift+click extends from there too.
        Click(c.Target + 2, Qt::ShiftModifier);
        EXPECT_EQ(Selected().size(), 3u);
        EXPECT_EQ(Selected().front(), Exam()->Child(c.Target));
    }
    Click(150);
    Key(Qt::Key_End, Qt::ShiftModifier);
    CommandKey("acEditCut", Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Signatures(Exam()), before.mid(0, 150));
}

// Ctrl+G, the number typed at once and Enter, with no click between: the
// keys go where the dialog put the focus, and that is the number field.
TEST_F(TreeSelectionOperationsTest, GoToTakesTheNumberTypedAtOnceAfterCtrlG) {
    struct TCase {
        const char* Name;
        std::function<void()> Select;
    };
    const std::vector<TCase> cases = {
        {"from the exam",
         [this] {
             Tree()->scrollTo(Tree()->Model()->IndexOf(Exam()));
             QApplication::processEvents();
             ClickTreeNode(Tree(), Exam());
         }},
        {"from a question", [this] { Click(100); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QApplication::setActiveWindow(Window.get());
        c.Select();
        Tree()->setFocus();
        QString typedInto;
        QTimer::singleShot(0, [&typedInto] {
            auto* form = qobject_cast<TGoToForm*>(QApplication::activeModalWidget());
            for (int i = 0; i < 300 && !form; ++i) {
                QTest::qWait(10);
                form = qobject_cast<TGoToForm*>(QApplication::activeModalWidget());
            }
            ASSERT_NE(form, nullptr);
            // The window manager gives the dialog the activation; the
            // offscreen platform leaves it with the main window.
            QApplication::setActiveWindow(form);
            QApplication::processEvents();
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            typedInto = focused->objectName();
            QTest::keyClick(focused, Qt::Key_7);
            QTest::keyClick(focused, Qt::Key_Return);
            // A key that went nowhere leaves the dialog open.
            QTest::qWait(100);
            if (QApplication::activeModalWidget() == form)
                form->reject();
        });
        CommandKey("acExamGoTo", Qt::Key_G, Qt::ControlModifier);
        QTest::qWait(100);
        EXPECT_EQ(typedInto, L("QuestionNumberEdit"));
        EXPECT_EQ(Tree()->FocusedNode(), Exam()->Child(6));
        EXPECT_EQ(Selected(), std::vector<TTreeNode*>{Exam()->Child(6)});
    }
}

TEST_F(TreeSelectionOperationsTest, CutAndPasteOfARunByKeysPutsItAtTheEndSelectedWithoutAsking) {
    const QStringList before = Signatures(Exam());
    const QStringList captions = Captions(Exam());
    Click(40);
    for (int i = 0; i < 99; ++i)
        Key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(Selected().size(), 100u);
    CommandKey("acEditCut", Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(Signatures(Exam()), before.mid(0, 40) + before.mid(140));
    // Questions left keep their captions; pasted ones are numbered by their
    // places.
    EXPECT_EQ(Captions(Exam()), captions.mid(0, 40) + captions.mid(140));

    Click(3);
    CommandKey("acEditPaste", Qt::Key_V, Qt::ControlModifier);
    const QStringList expected = before.mid(0, 40) + before.mid(140) + before.mid(40, 100);
    EXPECT_EQ(Signatures(Exam()), expected);
    EXPECT_EQ(Captions(Exam()), captions.mid(0, 40) + captions.mid(140) + Numbered(kQuestions).mid(140));
    const std::vector<TTreeNode*> selected = Selected();
    ASSERT_EQ(selected.size(), 100u);
    EXPECT_EQ(selected.front(), Exam()->Child(kQuestions - 100));
    EXPECT_EQ(selected.back(), Exam()->Child(kQuestions - 1));
    EXPECT_EQ(Tree()->FocusedNode(), Exam()->Child(kQuestions - 100));
    EXPECT_EQ(Tree()->selectionModel()->selectedRows().size(), 100);

    CommandKey("acFileSave", Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(SavedSignatures(), expected);
}

// Move To with a run selected by keys: the run goes to the end of the other
// exam in its order, both exams renumbered, the new parent opened.
TEST_F(TreeSelectionOperationsTest, MoveToTakesAShiftSelectedRunToTheOtherExamInItsOrder) {
    const QStringList before = Signatures(Exam());
    TTreeNode* root = Window->ExamFile().ExamTree().FirstTop();
    Window->SelectNodes({root}, root);
    Window->Action(L("acExamNewExam"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(root->ChildCount(), 2);
    TTreeNode* other = root->Child(1);
    const int kept = other->ChildCount();
    Click(60);
    for (int i = 0; i < 99; ++i)
        Key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(Selected().size(), 100u);
    QAction* moveTo = Window->Action(L("acExamMoveTo"));
    for (int i = 0; i < 300 && !moveTo->isEnabled(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(moveTo->isEnabled());
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TMoveToForm*>(QApplication::activeModalWidget());
        for (int i = 0; !form && i < 50; ++i) {
            QTest::qWait(10);
            form = qobject_cast<TMoveToForm*>(QApplication::activeModalWidget());
        }
        ASSERT_NE(form, nullptr);
        form->ExamComboBox()->setCurrentIndex(1);
        QTest::mouseClick(form->findChild<QPushButton*>(L("MoveButton")), Qt::LeftButton);
    });
    moveTo->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Signatures(Exam()), before.mid(0, 60) + before.mid(160));
    EXPECT_EQ(Captions(Exam()), Numbered(kQuestions - 100));
    ASSERT_EQ(other->ChildCount(), kept + 100);
    EXPECT_EQ(Signatures(other).mid(kept), before.mid(60, 100));
    EXPECT_EQ(Captions(other), Numbered(kept + 100));
    EXPECT_TRUE(Tree()->isExpanded(Tree()->Model()->IndexOf(other)));
    EXPECT_EQ(Selected().size(), 100u);
    EXPECT_EQ(Selected().front(), other->Child(kept));
}

// The exam page's list: Delete of a Shift-selected run and Move Down of
// the rows left, the list and the tree alike.
TEST_F(TreeSelectionOperationsTest, TheExamPagesListDeletesAndMovesRunsAsTheTreeDoes) {
    const QStringList before = Signatures(Exam());
    Window->SelectNodes({Exam()}, Exam());
    QApplication::processEvents();
    TExamFrame* page = Window->ExamFrame();
    QTreeWidget* list = page->ListView();
    ASSERT_EQ(list->topLevelItemCount(), kQuestions);
    auto clickRow = [list](int ARow, Qt::KeyboardModifiers AModifiers = {}) {
        list->scrollToItem(list->topLevelItem(ARow));
        QApplication::processEvents();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, AModifiers,
                          list->visualItemRect(list->topLevelItem(ARow)).center());
    };
    auto rows = [list] {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0);
        return texts;
    };
    clickRow(100);
    QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
    Answers.push_back(IDYES);
    QTest::keyClick(list, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Signatures(Exam()), before.mid(0, 100));
    EXPECT_EQ(rows(), Numbered(100));
    EXPECT_EQ(Captions(Exam()), Numbered(100));

    const QStringList expected = [&] {
        QStringList order = before.mid(0, 100);
        order.move(99, 0);  // every row but the last one step down
        return order;
    }();
    clickRow(0);
    clickRow(98, Qt::ShiftModifier);
    page->Action(QStringLiteral("acMoveDown"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Signatures(Exam()), expected);
    EXPECT_EQ(rows(), Numbered(100));
    int selectedRows = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        selectedRows += list->topLevelItem(i)->isSelected() ? 1 : 0;
    EXPECT_EQ(selectedRows, 99);
    EXPECT_FALSE(list->topLevelItem(0)->isSelected());
}

}  // namespace
}  // namespace zel
