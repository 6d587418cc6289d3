// The exam page as the main window hands it over: its list sorts by the
// header after rows were moved, the commands that act on rows need the
// list's focus, Move To renumbers what stays and the tree shows the new
// parent opened, whether the move came from the page or from the tree.

#include "designer/DesignerDialogs.h"
#include "designer/ExamFrameUnit.h"
#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "model/TreeNodeHolder.h"
#include "DesignerWindowTestSupport.h"
#include "support/ZelTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

namespace zel {
namespace {

using zel::test::L;

class ExamPageTest : public test::DesignerWindowTest {
protected:
    void SetUp() override {
        test::DesignerWindowTest::SetUp();
        Window = std::make_unique<TZELDesignerMainForm>(nullptr);
        Window->resize(1100, 760);
        Window->show();
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
        // A new file: one exam with one question; two more questions and a
        // second, empty exam.
        Window->Action(L("acFileNew"))->trigger();
        Select(Exam(0)->Child(0));
        Window->NewQuestion(0, false);
        Window->NewQuestion(0, false);
        Window->Action(L("acExamNewExam"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Exam(0)->ChildCount(), 3);
        ASSERT_EQ(Root()->ChildCount(), 2);
    }

    TTreeNode* Root() { return Window->ExamFile().ExamTree().FirstTop(); }
    TTreeNode* Exam(int AIndex) { return Root()->Child(AIndex); }
    void Select(TTreeNode* ANode) {
        Window->SelectNodes({ANode}, ANode);
        QApplication::processEvents();
    }
    TExamFrame* Page() { return Window->ExamFrame(); }
    QTreeWidget* List() { return Page()->ListView(); }
    QAction* PageAction(const char* AName) { return Page()->Action(QString::fromLatin1(AName)); }
    // Shows exam 1 on its page.
    void ShowExamPage() {
        Select(Exam(0));
        ASSERT_EQ(Window->FrameCollection().VisibleDesignFrame(), Page());
        ASSERT_EQ(List()->topLevelItemCount(), 3);
    }
    void ClickRow(int ARow, Qt::KeyboardModifiers AModifiers = {}) {
        const QRect rect = List()->visualItemRect(List()->topLevelItem(ARow));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, AModifiers, rect.center());
    }
    void ClickHeader(int AColumn) {
        QHeaderView* header = List()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(AColumn) + 10, header->height() / 2));
    }
    QStringList Rows() {
        QStringList rows;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            rows << List()->topLevelItem(i)->text(0);
        return rows;
    }
    QStringList Captions(TTreeNode* AParent) {
        QStringList captions;
        for (int i = 0; i < AParent->ChildCount(); ++i)
            captions << AParent->Child(i)->Text();
        return captions;
    }
    bool ShownOpen(TTreeNode* ANode) {
        return Window->ExamTreeView()->isExpanded(Window->ExamTreeView()->Model()->IndexOf(ANode));
    }
    // Runs AStep on the dialog of type T, active, while the command that
    // shows it runs.
    template <class T>
    static void OnDialog(std::function<void(T*)> AStep) {
        QTimer::singleShot(0, [AStep] {
            QWidget* dialog = QApplication::activeModalWidget();
            for (int i = 0; !dialog && i < 50; ++i) {
                QTest::qWait(10);
                dialog = QApplication::activeModalWidget();
            }
            auto* form = qobject_cast<T*>(dialog);
            ASSERT_NE(form, nullptr);
            QApplication::setActiveWindow(form);
            QApplication::processEvents();
            AStep(form);
        });
    }
    // The window's commands follow the focus and selection on its next update,
    // which a loaded machine may run a little later.
    // Wait before the dialog's step is queued, or the wait would run it.
    static void WaitEnabled(QAction* AAction) {
        for (int i = 0; i < 300 && !AAction->isEnabled(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(AAction->isEnabled()) << AAction->objectName().toStdString();
    }
    static void OnMoveTo(std::function<void(TMoveToForm*)> AStep) { OnDialog<TMoveToForm>(std::move(AStep)); }

};

TEST_F(ExamPageTest, TheHeaderSortsAfterRowsWereMovedAndAnotherColumnKeepsTheDirection) {
    ShowExamPage();
    TTreeNodeHolder* third = HolderOfNode(Exam(0)->Child(2));
    ClickRow(2);
    PageAction("acMoveUp")->trigger();
    // The row and the tree moved together, both renumbered.
    EXPECT_EQ(Rows(), (QStringList{L("Question 1"), L("Question 2"), L("Question 3")}));
    EXPECT_EQ(HolderOfNode(Exam(0)->Child(1)), third);
    EXPECT_EQ(List()->topLevelItem(1)->isSelected(), true);

    // Item column again: the direction flips, by the places.
    ClickHeader(0);
    EXPECT_EQ(List()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Rows(), (QStringList{L("Question 3"), L("Question 2"), L("Question 1")}));
    // Another column keeps the direction, and so does going back to Item;
    // a second click there flips it.
    ClickHeader(1);
    EXPECT_EQ(List()->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(List()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    ClickHeader(0);
    EXPECT_EQ(List()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(Rows(), (QStringList{L("Question 3"), L("Question 2"), L("Question 1")}));
    ClickHeader(0);
    EXPECT_EQ(List()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(Rows(), (QStringList{L("Question 1"), L("Question 2"), L("Question 3")}));

    // Loading the exam again starts ascending by place whatever was chosen.
    ClickHeader(0);
    Select(Exam(1));
    Select(Exam(0));
    EXPECT_EQ(List()->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(List()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(HolderOfNode(Exam(0)->Child(1)), third);
}

TEST_F(ExamPageTest, MoveToDeleteAndPropertiesNeedAFocusedRowInTheFocusedList) {
    ShowExamPage();
    const char* focusCommands[] = {"acMoveTo", "acDelete", "acProperties"};
    // No row yet.
    List()->setFocus();
    QApplication::processEvents();
    for (const char* name : focusCommands)
        EXPECT_FALSE(PageAction(name)->isEnabled()) << name;
    ClickRow(1);
    ASSERT_TRUE(List()->hasFocus());
    for (const char* name : focusCommands)
        EXPECT_TRUE(PageAction(name)->isEnabled()) << name;
    // The row stays focused, the list does not.
    Window->ExamTreeView()->setFocus();
    QApplication::processEvents();
    for (const char* name : focusCommands)
        EXPECT_FALSE(PageAction(name)->isEnabled()) << name;
    List()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(PageAction("acDelete")->isEnabled());
    // Deleting the middle row, answered Yes, leaves two rows that show the
    // tree's captions in the tree's order.
    Answers.push_back(IDYES);
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_EQ(Exam(0)->ChildCount(), 2);
    EXPECT_EQ(Rows(), Captions(Exam(0)));
}

TEST_F(ExamPageTest, MoveToFromThePageRenumbersTheRowsLeftAndOpensTheNewParent) {
    ShowExamPage();
    TTreeNodeHolder* first = HolderOfNode(Exam(0)->Child(0));
    ASSERT_FALSE(ShownOpen(Exam(1)));
    ClickRow(0);
    ASSERT_NO_FATAL_FAILURE(WaitEnabled(PageAction("acMoveTo")));
    OnMoveTo([](TMoveToForm* AForm) {
        // The current exam is preselected; Alt+E goes to its list, which
        // the label's "&" promises.
        EXPECT_EQ(AForm->ExamComboBox()->currentIndex(), 0);
        EXPECT_FALSE(AForm->QuestionSetComboBox()->isEnabled());
        QTest::keyClick(AForm, Qt::Key_E, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(AForm->ExamComboBox()));
        AForm->ExamComboBox()->setCurrentIndex(1);
        QTest::mouseClick(AForm->findChild<QPushButton*>(L("MoveButton")), Qt::LeftButton);
    });
    PageAction("acMoveTo")->trigger();
    ASSERT_EQ(Exam(1)->ChildCount(), 1);
    EXPECT_EQ(HolderOfNode(Exam(1)->Child(0)), first);
    EXPECT_EQ(Rows(), (QStringList{L("Question 1"), L("Question 2")}));
    EXPECT_EQ(Rows(), Captions(Exam(0)));
    EXPECT_TRUE(ShownOpen(Exam(1)));
    EXPECT_TRUE(Window->ExamFile().NeedSaving());
    // Sorting still goes by the new places.
    ClickHeader(0);
    EXPECT_EQ(Rows(), (QStringList{L("Question 2"), L("Question 1")}));
}

TEST_F(ExamPageTest, MoveToFromTheTreeOpensTheNewParentAndTheCurrentParentMovesNothing) {
    ASSERT_FALSE(ShownOpen(Exam(1)));
    Select(Exam(0)->Child(2));
    Window->ExamTreeView()->setFocus();
    // The current parent as target changes nothing.
    ASSERT_NO_FATAL_FAILURE(WaitEnabled(Window->Action(L("acExamMoveTo"))));
    OnMoveTo([](TMoveToForm* AForm) { QTest::mouseClick(AForm->findChild<QPushButton*>(L("MoveButton")), Qt::LeftButton); });
    Window->Action(L("acExamMoveTo"))->trigger();
    EXPECT_EQ(Exam(0)->ChildCount(), 3);
    EXPECT_FALSE(ShownOpen(Exam(1)));

    ASSERT_NO_FATAL_FAILURE(WaitEnabled(Window->Action(L("acExamMoveTo"))));
    OnMoveTo([](TMoveToForm* AForm) {
        AForm->ExamComboBox()->setCurrentIndex(1);
        QTest::mouseClick(AForm->findChild<QPushButton*>(L("MoveButton")), Qt::LeftButton);
    });
    Window->Action(L("acExamMoveTo"))->trigger();
    EXPECT_EQ(Exam(0)->ChildCount(), 2);
    ASSERT_EQ(Exam(1)->ChildCount(), 1);
    EXPECT_TRUE(ShownOpen(Exam(1)));
    EXPECT_EQ(Window->ExamTreeView()->FocusedNode(), Exam(1)->Child(0));
}

TEST_F(ExamPageTest, GoToLabelsMoveToTheirFields) {
    Select(Exam(0));
    ASSERT_NO_FATAL_FAILURE(WaitEnabled(Window->Action(L("acExamGoTo"))));
    OnDialog<TGoToForm>([](TGoToForm* AForm) {
        QTest::keyClick(AForm, Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(AForm->QuestionNumberEdit()));
        QTest::keyClick(AForm, Qt::Key_E, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(AForm->ExamComboBox()));
        AForm->reject();
    });
    Window->Action(L("acExamGoTo"))->trigger();
}

// In Russian the type names are longer than the column's first width: the
// page widens the column so no type is cut, in every exam it shows, and a
// column the author made wider stays so.
using ExamPageInRussianTest = test::DesignerWindowTest;

TEST_F(ExamPageInRussianTest, EveryTypeNameShowsWholeInEveryExamAndAWiderColumnStays) {
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    auto window = std::make_unique<TZELDesignerMainForm>(nullptr);
    window->resize(1100, 760);
    window->show();
    QApplication::processEvents();
    window->Action(L("acFileNew"))->trigger();
    TTreeNode* root = window->ExamFile().ExamTree().FirstTop();
    TTreeNode* exam = root->Child(0);
    window->SelectNodes({exam->Child(0)}, exam->Child(0));
    for (quint8 type : {1, 2, 3, 4, 5, 7, 8, 9})
        window->NewQuestion(type, false);
    window->NewQuestion(1, true);
    window->Action(L("acExamNewExam"))->trigger();
    QApplication::processEvents();
    TTreeNode* second = root->Child(1);
    window->SelectNodes({second}, second);
    window->NewQuestion(0, true);
    window->NewQuestion(7, false);
    QApplication::processEvents();
    TExamFrame* page = window->ExamFrame();
    QTreeWidget* list = page->ListView();
    const auto checkWhole = [&](const char* AWhere) {
        ASSERT_EQ(window->FrameCollection().VisibleDesignFrame(), page);
        ASSERT_GT(list->topLevelItemCount(), 1);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QModelIndex index = list->model()->index(i, 1);
            const QString text = index.data().toString();
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + 2 * margin, list->visualRect(index).width())
                << AWhere << ": " << text.toStdString();
        }
    };
    window->SelectNodes({exam}, exam);
    QApplication::processEvents();
    checkWhole("first exam");
    window->SelectNodes({second}, second);
    QApplication::processEvents();
    checkWhole("second exam");
    list->header()->resizeSection(1, 600);
    window->SelectNodes({exam}, exam);
    QApplication::processEvents();
    EXPECT_EQ(list->header()->sectionSize(1), 600);
    window->ExamFile().CloseFile();
}

}  // namespace
}  // namespace zel
