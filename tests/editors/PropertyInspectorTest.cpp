// The property grid on screen when the next object gives rows of the same
// names: the values, the greyed rows and the folded categories are the new
// object's, and a value typed afterwards goes to the new rows.

#include "support/ZelTest.h"

#include "editors/PropertyGridView.h"
#include "editors/core/PropertyGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace zel;

namespace {

struct TShown {
    TPropertyRow* Complexity = nullptr;
    TPropertyRow* Points = nullptr;
    TPropertyRow* Options = nullptr;
};

// One object's rows: "Question" with two values, "Options" with one.
TShown Fill(TPropertyGrid& AGrid, const QString& AComplexity, bool APointsEnabled, bool AOptionsOpen) {
    AGrid.Clear();
    AGrid.BeginUpdate();
    TShown shown;
    TPropertyRow* question = AGrid.AddCategory(nullptr, QStringLiteral("Question"));
    shown.Complexity = AGrid.AddRow(question, prkText, QStringLiteral("Complexity"), AComplexity);
    shown.Points = AGrid.AddRow(question, prkText, QStringLiteral("Points"), QStringLiteral("1"));
    shown.Points->Enabled = APointsEnabled;
    shown.Options = AGrid.AddCategory(nullptr, QStringLiteral("Options"));
    shown.Options->Expanded = AOptionsOpen;
    AGrid.AddRow(shown.Options, prkText, QStringLiteral("Shuffle"), QStringLiteral("False"));
    AGrid.EndUpdate();
    return shown;
}

QTreeWidgetItem* ItemNamed(TPropertyInspector& AView, const QString& AName) {
    for (QTreeWidgetItemIterator it(&AView); *it; ++it)
        if ((*it)->text(0) == AName)
            return *it;
    return nullptr;
}

}  // namespace

TEST(PropertyInspector, TheNextObjectsRowsOfTheSameNamesShowItsOwnValuesAndTakeTypedOnes) {
    TPropertyGrid grid;
    TPropertyInspector view;
    view.resize(320, 300);
    Fill(grid, QStringLiteral("3"), false, true);
    view.SetGrid(&grid);
    view.show();
    QApplication::setActiveWindow(&view);
    QApplication::processEvents();
    ASSERT_NE(ItemNamed(view, QStringLiteral("Points")), nullptr);
    EXPECT_FALSE(ItemNamed(view, QStringLiteral("Points"))->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(ItemNamed(view, QStringLiteral("Options"))->isExpanded());

    // The next object: another value, the greyed row open, the category folded.
    const TShown next = Fill(grid, QStringLiteral("7"), true, false);
    QTest::qWait(20);
    QTreeWidgetItem* complexity = ItemNamed(view, QStringLiteral("Complexity"));
    QTreeWidgetItem* points = ItemNamed(view, QStringLiteral("Points"));
    QTreeWidgetItem* options = ItemNamed(view, QStringLiteral("Options"));
    ASSERT_TRUE(complexity && points && options);
    EXPECT_EQ(complexity->text(1), QStringLiteral("7"));
    EXPECT_EQ(view.RowOf(complexity), next.Complexity);
    EXPECT_TRUE(points->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(points->data(1, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(options->isExpanded());
    EXPECT_TRUE(options->isFirstColumnSpanned());
    EXPECT_TRUE(ItemNamed(view, QStringLiteral("Question"))->isFirstColumnSpanned());

    // A value typed into the row now on show lands in the new object's row.
    const QRect cell = view.visualItemRect(points);
    const QPoint at(view.columnWidth(0) + 10, cell.center().y());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("5"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(next.Points->Value, QStringLiteral("5"));
    EXPECT_EQ(ItemNamed(view, QStringLiteral("Points"))->text(1), QStringLiteral("5"));
}
