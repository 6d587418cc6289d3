/*
 * Tests two combo boxes. For the flat combo box it checks how a caption is cut to fit with
 * trailing dots, the order of its user-choice signals, and the colours it paints. For the hint
 * combo box it checks the tooltip that shows the whole text of a list item too wide for the open
 * drop-down list. That tooltip is driven by mouse moves sent straight to the list viewport, and
 * its visibility and placement are read back through ListTip().
 */
#include "support/ZelTest.h"

#include "views/controls/QvHintComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace zel;

// A named font at a fixed point size keeps the measured widths the same from run to run, since
// every expectation is built from those widths.
TEST(ZarvFlatComboBox, TextWiderThanTheFieldEndsInDots) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("Candidate name list");
    const int dots = metrics.horizontalAdvance(QStringLiteral("..."));
    // A width exactly equal to the text's advance keeps the whole text with no dots.
    EXPECT_EQ(TZarvCustomFlatComboBox::FittedText(text, metrics, metrics.horizontalAdvance(text)), text);
    // The smallest width leaves room for "Can" plus the dots. All three widths are narrower than
    // the text, so each result must end in dots.
    for (int width : {dots + metrics.horizontalAdvance(QStringLiteral("Can")), 60, 90}) {
        SCOPED_TRACE(width);
        const QString shown = TZarvCustomFlatComboBox::FittedText(text, metrics, width);
        ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
        const QString kept = shown.chopped(3);
        EXPECT_TRUE(text.startsWith(kept));
        EXPECT_LE(metrics.horizontalAdvance(kept) + dots, width) << "the prefix fits beside the dots";
        const QString longer = text.left(kept.size() + 1);
        // When the next character is a blank, trimming the longer prefix gives back the kept
        // prefix, because FittedText drops a blank before the cut. The "longest prefix" check is
        // skipped in that case.
        if (longer.trimmed() != kept) {
            EXPECT_GT(metrics.horizontalAdvance(longer) + dots, width) << "and is the longest that does";
        }
    }
    // A blank before the cut is dropped.
    const QString cut = TZarvCustomFlatComboBox::FittedText(
        text, metrics, metrics.horizontalAdvance(QStringLiteral("Candidate ")) + dots);
    // Room for "Candidate " plus the dots still yields "Candidate...", with the trailing blank
    // removed.
    EXPECT_EQ(cut, QStringLiteral("Candidate..."));
    EXPECT_EQ(TZarvCustomFlatComboBox::FittedText(text, metrics, dots - 1), QStringLiteral("..."))
        << "a field narrower than the dots shows only them";
}

// A programmatic setCurrentIndex raises no signal. The Down key moves from English to Russian and
// raises OnClick, then OnChange, then OnChooseItem, by which time currentText is already the new
// item.
TEST(ZarvFlatComboBox, ChoosingAnItemRaisesChangeThenChoose) {
    TZarvFlatComboBox combo;
    combo.addItems({QStringLiteral("English"), QStringLiteral("Russian")});
    QStringList order;
    QObject::connect(&combo, &TZarvCustomFlatComboBox::OnClick, [&] { order << "click"; });
    QObject::connect(&combo, &TZarvCustomFlatComboBox::OnChange, [&] { order << "change"; });
    QObject::connect(&combo, &TZarvCustomFlatComboBox::OnChooseItem, [&] { order << "choose:" + combo.currentText(); });
    combo.setCurrentIndex(0);
    EXPECT_TRUE(order.isEmpty()) << "a change in code is no choice";
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(order, (QStringList{"click", "change", "choose:Russian"}));
}

// The border and the left edge of the drop-down button use the colour D1D5D6. Any non-white pixel
// strictly inside the button counts as the arrow picture.
TEST(ZarvFlatComboBox, PaintsTheFieldTextAndButton) {
    TZarvFlatComboBox combo;
    combo.resize(120, 23);
    combo.addItem(QStringLiteral("A rather long item text for a narrow field"));
    const QImage image = combo.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 10), QColor(0xD1, 0xD5, 0xD6)) << "edge";
    const QRect button = combo.ButtonRect();
    EXPECT_EQ(image.pixelColor(button.left(), 10), QColor(0xD1, 0xD5, 0xD6)) << "button edge";
    bool arrow = false;
    for (int x = button.left() + 1; x < button.right(); ++x)
        for (int y = 1; y < 22; ++y)
            arrow = arrow || image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(arrow) << "the drop-down picture";
    combo.setEnabled(false);
    EXPECT_NE(combo.grab().toImage().pixelColor(5, 2), QColor(Qt::white)) << "a disabled field is not white";
}

namespace {

// Sends a synthetic move straight to the viewport. The event's own button is NoButton, as for any
// move, and AButtons gives the buttons held down, which is what hides the tip.
void MoveOverList(QWidget* AViewport, QPoint APoint, Qt::MouseButtons AButtons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, APoint, AViewport->mapToGlobal(APoint), Qt::NoButton, AButtons,
                     Qt::NoModifier);
    QApplication::sendEvent(AViewport, &move);
}

}  // namespace

// The tip appears only over an item whose text is wider than the list. It is placed 3 pixels left
// of the item's top-left corner in global coordinates. Three moves happen before the handler is
// connected, and each raises OnListMouseMove.
TEST(QvHintComboBox, TipShowsTheWholeTextOfAnItemTooWideForTheList) {
    QWidget window;
    auto* combo = new TQvHintComboBox(&window);
    combo->setGeometry(10, 10, 80, 23);
    combo->addItems({QStringLiteral("Short"), QStringLiteral("An item much wider than the narrow drop-down list")});
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // Keep the list narrow, as a long item in a small box would find it.
    list->window()->resize(80, list->window()->height());
    QWidget* viewport = combo->QvListHandle();
    const QPoint overShort = list->visualRect(combo->model()->index(0, 0)).center();
    const QPoint overLong = list->visualRect(combo->model()->index(1, 0)).center();
    QSignalSpy moves(combo, &TQvHintComboBox::OnListMouseMove);

    MoveOverList(viewport, overShort);
    EXPECT_FALSE(combo->ListTip().isVisible()) << "text that fits gets no tip";
    MoveOverList(viewport, overLong);
    ASSERT_TRUE(combo->ListTip().isVisible());
    EXPECT_EQ(combo->ListTip().text(), combo->itemText(1));
    const QRect item = list->visualRect(combo->model()->index(1, 0));
    EXPECT_EQ(combo->ListTip().geometry().topLeft(), viewport->mapToGlobal(item.topLeft()) - QPoint(3, 0))
        << "just over the item";
    MoveOverList(viewport, overLong, Qt::LeftButton);
    EXPECT_FALSE(combo->ListTip().isVisible()) << "no tip while a button is held";
    EXPECT_EQ(moves.count(), 3);

    // A handler may keep the tip away.
    QObject::connect(combo, &TQvHintComboBox::OnShowComboToolTip,
                     [](QObject*, const QString&, bool& AHide) { AHide = true; });
    MoveOverList(viewport, overLong);
    EXPECT_FALSE(combo->ListTip().isVisible());
    QObject::disconnect(combo, &TQvHintComboBox::OnShowComboToolTip, nullptr, nullptr);
    MoveOverList(viewport, overLong);
    EXPECT_TRUE(combo->ListTip().isVisible());
    combo->hidePopup();
    EXPECT_FALSE(combo->ListTip().isVisible()) << "closing the list hides the tip";

    // With tooltips switched off, the long item gets no tip even in a freshly opened and narrowed
    // list.
    combo->SetShowToolTips(false);
    combo->showPopup();
    list->window()->resize(80, list->window()->height());
    MoveOverList(viewport, overLong);
    EXPECT_FALSE(combo->ListTip().isVisible());
    combo->hidePopup();
}
