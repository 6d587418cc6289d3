/*
 * Tests the numeric up-down field and the bordered edit by driving real widgets in a shown window.
 * TUpDownWindow builds the field with limits 1 to 999 at position 5. Its second line edit exists
 * only to take focus away, and the constructor waits for activation so that focus and clicks
 * arrive. ClickUp and ClickDown press three pixels inside the top and bottom of the arrow widget,
 * one in each half.
 */
#include "support/ZelTest.h"

#include "platform/SystemColors.h"
#include "views/controls/ZELEdits.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace zel;

namespace {

struct TUpDownWindow {
    QWidget Window;
    TZELUpDown2* Field;
    QLineEdit* Other;
    TUpDownWindow() {
        Window.resize(300, 100);
        Field = new TZELUpDown2(&Window);
        Field->move(10, 10);
        Field->SetMin(1);
        Field->SetMax(999);
        Field->SetPosition(5);
        Other = new QLineEdit(&Window);
        Other->setGeometry(10, 50, 100, 24);
        Window.show();
        (void)QTest::qWaitForWindowActive(&Window);
    }
    void ClickUp() { QTest::mouseClick(Field->UpDown(), Qt::LeftButton, {}, QPoint(8, 3)); }
    void ClickDown() {
        QTest::mouseClick(Field->UpDown(), Qt::LeftButton, {}, QPoint(8, Field->UpDown()->height() - 3));
    }
};

}  // namespace

TEST(ZELUpDown2, LaidOutAsAnEditWithArrowsOverItsRightEnd) {
    TUpDownWindow w;
    // Default size is 68x27, and the edit fills all of it. The 16-pixel arrows sit one pixel in
    // from the top, bottom and right: x = 68 - 16 - 1 = 51, and height 27 - 2 = 25.
    EXPECT_EQ(w.Field->size(), QSize(68, 27));
    EXPECT_EQ(w.Field->Edit()->geometry(), QRect(0, 0, 68, 27));
    EXPECT_EQ(w.Field->UpDown()->geometry(), QRect(68 - 16 - 1, 1, 16, 25));
    EXPECT_EQ(w.Field->Text(), QStringLiteral("5"));
}

// The arrows step from whatever number is typed, not from the last stored position, and they
// clamp: 998 up twice gives 999, and 2 down twice gives 1.
TEST(ZELUpDown2, ArrowsStepFromTheTypedNumberInsideTheLimits) {
    TUpDownWindow w;
    QSignalSpy changed(w.Field, &TZELUpDown2::OnChange);
    w.ClickUp();
    EXPECT_EQ(w.Field->Text(), QStringLiteral("6"));
    w.Field->SetText(QStringLiteral("998"));
    w.ClickUp();
    w.ClickUp();
    EXPECT_EQ(w.Field->Text(), QStringLiteral("999")) << "stops at the maximum";
    w.Field->SetText(QStringLiteral("2"));
    w.ClickDown();
    w.ClickDown();
    EXPECT_EQ(w.Field->Position(), 1);
    EXPECT_GE(changed.count(), 5) << "every arrow click and text change";
}

// Non-digits are discarded as they are typed. The caret index is the second argument of
// OnCaretPosChangeEvent.
TEST(ZELUpDown2, TypingIsDigitsOnlyAndTheCaretIsReported) {
    TUpDownWindow w;
    TNumEdit1* edit = w.Field->Edit();
    QSignalSpy caret(edit, &TNumEdit1::OnCaretPosChangeEvent);
    edit->setFocus();
    edit->setText(QString());
    QTest::keyClicks(edit, QStringLiteral("1a2b"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_EQ(caret.last()[1].toInt(), 2) << "after the typed character";
    QTest::keyClick(edit, Qt::Key_Home);
    EXPECT_EQ(caret.last()[1].toInt(), 0);
}

// The typed 7 places the caret after it. The arrow click then steps "47" to "48" and leaves the
// caret at the end, index 2.
TEST(ZELUpDown2, CaretStaysAtTheEndAfterAnArrowClick) {
    TUpDownWindow w;
    TNumEdit1* edit = w.Field->Edit();
    edit->setFocus();
    edit->setText(QStringLiteral("4"));
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text(), QStringLiteral("47"));
    w.ClickUp();
    EXPECT_EQ(edit->text(), QStringLiteral("48"));
    EXPECT_EQ(edit->cursorPosition(), 2);
}

// On losing focus, out-of-range text is replaced by the clamped position, so 5000 becomes 999.
// After SetDontCMExit(true), the typed text stays.
TEST(ZELUpDown2, LeavingShowsThePositionUnlessTheTextIsKept) {
    TUpDownWindow w;
    TNumEdit1* edit = w.Field->Edit();
    edit->setFocus();
    edit->setText(QStringLiteral("5000"));
    w.Other->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("999")) << "the position the arrows accept";

    w.Field->SetDontCMExit(true);
    edit->setFocus();
    edit->setText(QStringLiteral("5000"));
    w.Other->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("5000"));
}

// Disabling the field disables both children, and arrow clicks then leave the value alone. The
// edit paints with the system button-shadow border and a button-face fill.
TEST(ZELUpDown2, DisablingTakesTheEditAndArrowsAlong) {
    TUpDownWindow w;
    w.Field->setEnabled(false);
    EXPECT_FALSE(w.Field->Edit()->isEnabled());
    EXPECT_FALSE(w.Field->UpDown()->isEnabled());
    w.ClickUp();
    EXPECT_EQ(w.Field->Text(), QStringLiteral("5"));
    const QImage image = w.Field->Edit()->grab().toImage();
    EXPECT_EQ(image.pixel(0, 10), SystemColor(clBtnShadow).rgb()) << "button-shadow border";
    EXPECT_EQ(image.pixel(5, 3), SystemColor(clBtnFace).rgb()) << "button-face background";
}

// Default size is 226x27, and the border colour fills pixel column 0. SetDoubleBorderColor adds
// column 1, and SetAutoSize sets the width to the text's advance plus 10.
TEST(ZELEdit1, BorderIsDrawnOnceOrTwice) {
    TZELEdit1 edit;
    EXPECT_EQ(edit.size(), QSize(226, 27));
    edit.SetBorderColor(Qt::red);
    QImage image = edit.grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 10), QColor(Qt::white));
    edit.SetDoubleBorderColor(true);
    image = edit.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 10), QColor(Qt::red));
    edit.setText(QStringLiteral("wide enough"));
    edit.SetAutoSize();
    EXPECT_EQ(edit.width(), edit.fontMetrics().horizontalAdvance(QStringLiteral("wide enough")) + 10);
}
