// The property grid of the main window as the author uses it: a click on a
// row, its name or its value, then the new value typed and Enter. The typed
// value must reach the question and the row keep its name.

#include "DesignerWindowTestSupport.h"
#include "support/LoadProofTime.h"
#include "designer/MainFormUnit.h"
#include "editors/PropertyGridView.h"
#include "editors/core/PropertyGrid.h"
#include "model/ZELQuestion.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>

namespace zel {
namespace {

class PropertyGridClicksTest : public test::NewExamWindowTest {
protected:
    void SetUp() override {
        test::NewExamWindowTest::SetUp();
        StartWindow(QStringLiteral("grid.zel"));
    }

    QTreeWidgetItem* ItemNamed(const QString& AName) {
        TPropertyInspector* inspector = Window->PropertyInspector();
        for (QTreeWidgetItemIterator it(inspector); *it; ++it)
            if ((*it)->text(0) == AName)
                return *it;
        return nullptr;
    }
};

// Each row clicked as a person would, on a question shown by a click in the
// tree: on its name or on its value, whether or not the row was selected.
TEST_F(PropertyGridClicksTest, AValueTypedAfterAClickOnARowReachesTheQuestionAndTheNameStays) {
    struct TCase {
        quint8 Type;
        QString Row;
        int Column;
        QString Typed;
        std::function<QString(TQuestion&)> Stored;
    };
    const std::vector<TCase> cases = {
        {qtSingleChoice, QStringLiteral("Number of Choices"), 0, QStringLiteral("5"),
         [](TQuestion& A) { return QString::number(dynamic_cast<TMultipleChoiceQuestion&>(A).ChoiceCount); }},
        {qtSingleChoice, QStringLiteral("Complexity"), 1, QStringLiteral("7"),
         [](TQuestion& A) { return QString::number(A.ComplexityLevel); }},
        {qtFillInTheBlank, QStringLiteral("Number of Answers"), 0, QStringLiteral("2"),
         [](TQuestion& A) { return QString::number(dynamic_cast<TFillInTheBlankQuestion&>(A).CorrectAnswerCount); }},
        {qtCreateATree, QStringLiteral("Tree Structure Title"), 1, QStringLiteral("Kinds"),
         [](TQuestion& A) { return dynamic_cast<TTreeQuestion&>(A).TargetTitle; }},
        {qtCreateATree, QStringLiteral("Answer Choices Title"), 0, QStringLiteral("Parts"),
         [](TQuestion& A) { return dynamic_cast<TTreeQuestion&>(A).SourceTitle; }},
    };
    TPropertyInspector* inspector = Window->PropertyInspector();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row.toStdString() + (c.Column == 0 ? " by its name" : " by its value"));
        TTreeNode* node = AddQuestion(c.Type);
        // Away and back by clicks, so the page is shown as the tree shows it.
        test::ClickTreeNode(Window->ExamTreeView(), Exam());
        test::ClickTreeNode(Window->ExamTreeView(), node);
        QTest::qWait(50);
        QTreeWidgetItem* item = ItemNamed(c.Row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {},
                          inspector->visualItemRect(item).topLeft() +
                              QPoint(c.Column == 0 ? 30 : inspector->columnWidth(0) + 20,
                                     inspector->visualItemRect(item).height() / 2));
        // A click on the row already selected opens its editor only once
        // no double click can follow.
        test::WaitPastDoubleClick(100);
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, c.Typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::qWait(50);
        EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
        Boxes.clear();
        QTreeWidgetItem* after = ItemNamed(c.Row);
        ASSERT_NE(after, nullptr) << "the row lost its name";
        EXPECT_EQ(after->text(1), c.Typed);
        EXPECT_EQ(ItemNamed(c.Typed), nullptr);
        // Leaving the question writes the page into it.
        test::ClickTreeNode(Window->ExamTreeView(), Exam());
        EXPECT_EQ(c.Stored(*dynamic_cast<TQuestion*>(HolderOfNode(node))), c.Typed);
    }
}

// The same by keys alone: F4 from the tree, Down over the list rows to the
// row, the value typed on it and Enter.
TEST_F(PropertyGridClicksTest, AValueTypedOnARowReachedByKeysReachesTheQuestion) {
    TTreeNode* node = AddQuestion(qtFillInTheBlank);
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    test::ClickTreeNode(Window->ExamTreeView(), node);
    QTest::qWait(50);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QTest::qWait(50);
    TPropertyInspector* inspector = Window->PropertyInspector();
    ASSERT_TRUE(inspector->hasFocus());
    QTreeWidgetItem* target = ItemNamed(QStringLiteral("Number of Answers"));
    ASSERT_NE(target, nullptr);
    // Each key goes where the focus is: a row reached opens its editor.
    for (int i = 0; i < 20 && inspector->currentItem() != target; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::qWait(20);
    }
    ASSERT_EQ(inspector->currentItem(), target);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    QTest::qWait(50);
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::qWait(50);
    ASSERT_NE(ItemNamed(QStringLiteral("Number of Answers")), nullptr) << "the row lost its name";
    EXPECT_EQ(ItemNamed(QStringLiteral("Number of Answers"))->text(1), QStringLiteral("3"));
    // The list rows passed over on the way keep their values.
    EXPECT_EQ(ItemNamed(QStringLiteral("Section"))->text(1), QStringLiteral("(none)"));
    EXPECT_EQ(ItemNamed(QStringLiteral("Case Sensitive"))->text(1), QStringLiteral("False"));
    EXPECT_EQ(ItemNamed(QStringLiteral("Ignore Multiple Spaces"))->text(1), QStringLiteral("True"));
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(QLatin1Char('\n')).toStdString();
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    auto* question = dynamic_cast<TFillInTheBlankQuestion*>(HolderOfNode(node));
    EXPECT_EQ(question->CorrectAnswerCount, 3);
    EXPECT_FALSE(question->CaseSensitive);
    EXPECT_TRUE(question->IgnoreMultipleSpaces);
}

// A list row: its list opened by keys, the other entry chosen with Enter.
// The question takes it then, without a second Enter or leaving the row.
TEST_F(PropertyGridClicksTest, AChoicePickedFromARowsListTakesEffectAtOnce) {
    TTreeNode* node = Exam()->Child(0);
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    test::ClickTreeNode(Window->ExamTreeView(), node);
    TPropertyInspector* inspector = Window->PropertyInspector();
    QTreeWidgetItem* item = ItemNamed(QStringLiteral("Answer Type"));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text(1), QStringLiteral("Single Select"));
    QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {},
                      inspector->visualItemRect(item).topLeft() +
                          QPoint(inspector->columnWidth(0) + 20, inspector->visualItemRect(item).height() / 2));
    test::WaitPastDoubleClick(100);
    auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QTest::qWait(100);
    QWidget* list = QApplication::focusWidget();
    ASSERT_NE(list, combo);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_EQ(ItemNamed(QStringLiteral("Answer Type"))->text(1), QStringLiteral("Multiple Select"));
    // The row is left with the choice, the grid has the keys again.
    EXPECT_EQ(QApplication::focusWidget(), inspector);
    test::ClickTreeNode(Window->ExamTreeView(), Exam());
    EXPECT_EQ(dynamic_cast<TQuestion*>(HolderOfNode(node))->QuestionKindType(), 1);
}

}  // namespace
}  // namespace zel
