/*
 * Checks how the localization store's ProcessComponent applies one text to a component, depending
 * on its kind. Tool bars, actions, labels, docks, progress bars, combo boxes and status bars are
 * each created bare, given a text, and then checked for the text and tooltip they end up with.
 * Combo and status bar texts are split into pieces on '|', and a status bar piece is split again
 * on ';' into a panel text and its hint.
 */
#include "DesignerPrintTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

using namespace zel;
using zel::test::L;

namespace designer_localization_rules_test {

class DesignerLocalizationRulesTest : public test::DesignerDialogTest {
protected:
    // Wraps the raw text with L so each check passes a plain C string.
    void Process(QObject* AComponent, const char* AText) { Store->ProcessComponent(AComponent, L(AText)); }
};

}  // namespace designer_localization_rules_test
using namespace designer_localization_rules_test;

TEST_F(DesignerLocalizationRulesTest, ToolBarsItemsLabelsAndPanelsTakeTheirTexts) {
    QMainWindow window;
    auto* bar = window.addToolBar(QString());
    Process(bar, "&Standard.");
    EXPECT_EQ(bar->windowTitle(), L("&Standard."));
    // The title keeps the text as given, while the tooltip drops the ampersand and the trailing
    // period.
    EXPECT_EQ(bar->toolTip(), L("Standard"));

    QAction* item = bar->addAction(QString());
    Process(item, " &Save... ");
    EXPECT_EQ(item->text(), L(" &Save... "));
    // The item's text keeps its spaces and dots; its tooltip is trimmed and loses the ampersand
    // and the ellipsis.
    EXPECT_EQ(item->toolTip(), L("Save"));

    auto* label = new QLabel(bar);
    label->setToolTip(L("old hint"));
    bar->addWidget(label);
    Process(label, "Font Style:");
    EXPECT_EQ(label->text(), L("Font Style:"));
    // A label's existing tooltip is cleared rather than kept.
    EXPECT_TRUE(label->toolTip().isEmpty());

    auto* dock = new QDockWidget(&window);
    Process(dock, "Exam Explorer");
    EXPECT_EQ(dock->windowTitle(), L("Exam Explorer"));

    QProgressBar progress;
    Process(&progress, "Saving");
    EXPECT_EQ(progress.toolTip(), L("Saving"));

    // A tool bar's combo box takes the pieces as its items; localizing it
    // again does not double them.
    auto* combo = new QComboBox(bar);
    bar->addWidget(combo);
    Process(combo, "Small|Normal|Large");
    // Processed twice to show that the items are replaced, not appended: the count stays 3.
    Process(combo, "Small|Normal|Large");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), L("Large"));
}

TEST_F(DesignerLocalizationRulesTest, StatusBarPiecesGoToTheirPanelsWithHints) {
    QMainWindow window;
    QStatusBar* status = window.statusBar();
    QList<QLabel*> panels;
    for (int i = 0; i < 3; ++i) {
        panels.append(new QLabel(L("old %1").arg(i)));
        status->addWidget(panels.last());
    }
    // "Position;Where the caret is" fills panel 0 with a text and a hint; "Type" has no ';', so
    // panel 1 gets no hint.
    Process(status, "Position;Where the caret is|Type");
    EXPECT_EQ(panels[0]->text(), L("Position"));
    EXPECT_EQ(panels[0]->toolTip(), L("Where the caret is"));
    EXPECT_EQ(panels[1]->text(), L("Type"));
    EXPECT_TRUE(panels[1]->toolTip().isEmpty());
    EXPECT_EQ(panels[2]->text(), L("old 2"));  // fewer pieces than panels

    // Four pieces against three panels: the first three are applied and "d;4" has no panel to go
    // to.
    Process(status, "a;1|b;2|c;3|d;4");  // the extra piece is ignored
    EXPECT_EQ(panels[2]->text(), L("c"));
    EXPECT_EQ(panels[2]->toolTip(), L("3"));
}
