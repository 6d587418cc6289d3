/*
 * Tests for TZELUpDown: the position is kept between SetMin and SetMax, the edit shows it, the
 * edit takes digits only, and each arrow click changes the value once and reports it through
 * OnChange.
 */
#include "editors/EditorsTestSupport.h"

#include "editors/ZELUpDownControl.h"

#include <QTest>
#include <QToolButton>

using namespace zel;

TEST(ZELUpDown, PositionStaysInRangeAndTheEditShowsIt) {
    TZELUpDown updown;
    updown.SetMin(1);
    updown.SetMax(100);
    // 500 is above the maximum of 100 and is clamped to it, and -3 is clamped to the minimum of 1.
    updown.SetPosition(500);
    EXPECT_EQ(updown.Position(), 100);
    EXPECT_EQ(updown.Text(), QStringLiteral("100"));
    updown.SetPosition(-3);
    EXPECT_EQ(updown.Position(), 1);
    EXPECT_EQ(updown.Text(), QStringLiteral("1"));
}

TEST(ZELUpDown, OnlyDigitsArriveAndEachArrowClickChangesOnce) {
    TZELUpDown updown;
    updown.SetMin(0);
    updown.SetMax(10);
    updown.SetPosition(5);
    updown.resize(100, 21);
    // The widget is shown so that the mouse clicks reach its buttons.
    updown.show();
    QList<QObject*> senders;
    updown.OnChange = [&](QObject* ASender) { senders.append(ASender); };
    updown.Edit()->selectAll();
    // Typing over the selected "5" keeps only the digit, so "a7b-" leaves "7".
    QTest::keyClicks(updown.Edit(), QStringLiteral("a7b-"));
    EXPECT_EQ(updown.Text(), QStringLiteral("7"));
    senders.clear();
    QTest::mouseClick(updown.UpButton(), Qt::LeftButton);
    // One click calls OnChange once, with the up-down itself as sender, and moves 7 to 8.
    EXPECT_EQ(senders, QList<QObject*>{&updown});
    EXPECT_EQ(updown.Text(), QStringLiteral("8"));
    QTest::mouseClick(updown.DownButton(), Qt::LeftButton);
    QTest::mouseClick(updown.DownButton(), Qt::LeftButton);
    // Two down clicks take 8 to 6, giving three calls in all.
    EXPECT_EQ(senders.size(), 3);
    EXPECT_EQ(updown.Position(), 6);
    // The arrows stop at the ends.
    updown.SetPosition(10);
    QTest::mouseClick(updown.UpButton(), Qt::LeftButton);
    EXPECT_EQ(updown.Text(), QStringLiteral("10"));
}
