#include "support/ZelTest.h"

#include "services/WheelRouter.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <memory>
#include <vector>

using namespace zel;

namespace {

// A widget that counts the wheel events that reach it and ignores them, as
// a widget without wheel handling does (Qt then offers them to the parent).
class TWheelCounter : public QWidget {
public:
    using QWidget::QWidget;
    int Seen = 0;

protected:
    void wheelEvent(QWheelEvent* AEvent) override {
        ++Seen;
        AEvent->ignore();
    }
};

std::unique_ptr<QWheelEvent> MakeWheel(QWidget* ATarget, QPoint ADelta, quint64 ATimestamp = 0) {
    const QPointF at(5, 5);
    auto event = std::make_unique<QWheelEvent>(at, ATarget->mapToGlobal(at), QPoint(), ADelta, Qt::NoButton,
                                               Qt::NoModifier, Qt::NoScrollPhase, false);
    event->setTimestamp(ATimestamp);
    return event;
}

// Sends one vertical turn of ADelta to ATarget; true when it was consumed
// (accepted without reaching the widget).
bool Turn(TWheelCounter* ATarget, int ADelta, quint64 ATimestamp = 0) {
    auto event = MakeWheel(ATarget, QPoint(0, ADelta), ATimestamp);
    const int before = ATarget->Seen;
    QApplication::sendEvent(ATarget, event.get());
    return event->isAccepted() && ATarget->Seen == before;
}

struct RouterFixture : ::testing::Test {
    void SetUp() override {
        Window.resize(200, 200);
        Child = new TWheelCounter(&Window);
        Child->setGeometry(10, 10, 50, 50);
        Other = new TWheelCounter(&Window);
        Other->setGeometry(100, 10, 50, 50);
        Router = std::make_unique<TWheelRouter>([this](QWidget* AReceiver, const QPoint&) { return ClaimFor(AReceiver); },
                                                [this](const QPoint& AAt, int ADelta) {
                                                    Notches.push_back(ADelta);
                                                    Points.push_back(AAt);
                                                });
    }
    TWheelClaim ClaimFor(QWidget* AReceiver) {
        Claimed.push_back(AReceiver);
        return Claim;
    }

    QWidget Window;
    TWheelCounter* Child = nullptr;
    TWheelCounter* Other = nullptr;
    std::unique_ptr<TWheelRouter> Router;
    TWheelClaim Claim = TWheelClaim::wcRoute;
    std::vector<int> Notches;
    std::vector<QPoint> Points;
    std::vector<QWidget*> Claimed;
};

TEST_F(RouterFixture, SmallDeltasAddUpIntoWholeNotches) {
    // Each row: the deltas turned over one widget, the notches handed on.
    struct Case {
        std::vector<int> Deltas;
        std::vector<int> Notches;
    };
    const Case cases[] = {
        {{-120}, {-120}},
        {{120, 120}, {120, 120}},
        {{40, 40}, {}},                      // two thirds of a notch: nothing yet
        {{40, 40, 40}, {120}},               // the third completes it
        {{-360}, {-120, -120, -120}},        // one event of three notches
        {{-100, -100, -100}, {-120, -120}},  // 300 gives two, 60 left over
        {{90, -60, -60}, {-120}},            // a turn back starts again: the 90 does not cancel it
    };
    for (const Case& c : cases) {
        Notches.clear();
        Router->SetEnabled(true);  // starts each row from nothing
        for (int delta : c.Deltas)
            EXPECT_TRUE(Turn(Child, delta));
        EXPECT_EQ(Notches, c.Notches) << ::testing::PrintToString(c.Deltas);
    }
}

TEST_F(RouterFixture, ClaimDecidesWhoSeesTheTurn) {
    // Routed: the widget never sees it.
    EXPECT_TRUE(Turn(Child, -120));
    EXPECT_EQ(Child->Seen, 0);
    ASSERT_EQ(Notches, std::vector<int>{-120});
    EXPECT_EQ(Points.back(), Child->mapToGlobal(QPoint(5, 5)));

    // Observed: routed, and the widget handles it as usual.
    Claim = TWheelClaim::wcObserve;
    auto observed = MakeWheel(Child, QPoint(0, 120));
    QApplication::sendEvent(Child, observed.get());
    EXPECT_EQ(Child->Seen, 1);
    EXPECT_EQ(Notches, (std::vector<int>{-120, 120}));

    // Not claimed: only the widget.
    Claim = TWheelClaim::wcNone;
    auto passed = MakeWheel(Child, QPoint(0, 120));
    QApplication::sendEvent(Child, passed.get());
    EXPECT_EQ(Child->Seen, 2);
    EXPECT_EQ(Notches.size(), 2u);
    EXPECT_EQ(Claimed.back(), Child);
}

TEST_F(RouterFixture, StaysOutWhileDisabledAndForSidewaysTurns) {
    Router->SetEnabled(false);
    auto off = MakeWheel(Child, QPoint(0, -120));
    QApplication::sendEvent(Child, off.get());
    EXPECT_EQ(Child->Seen, 1);
    EXPECT_TRUE(Claimed.empty()) << "a disabled router does not even ask";
    EXPECT_TRUE(Notches.empty());

    Router->SetEnabled(true);
    auto sideways = MakeWheel(Child, QPoint(-120, 0));
    QApplication::sendEvent(Child, sideways.get());
    EXPECT_EQ(Child->Seen, 2);
    EXPECT_TRUE(Notches.empty());

    // A part of a notch turned before the router was disabled is dropped.
    EXPECT_TRUE(Turn(Child, -80));
    Router->SetEnabled(false);
    Router->SetEnabled(true);
    EXPECT_TRUE(Turn(Child, -80));
    EXPECT_TRUE(Notches.empty());
}

TEST_F(RouterFixture, PartsOfNotchesOverDifferentWidgetsDoNotAddUp) {
    EXPECT_TRUE(Turn(Child, -80));
    EXPECT_TRUE(Turn(Other, -80));
    EXPECT_TRUE(Notches.empty());
    EXPECT_TRUE(Turn(Other, -40));
    EXPECT_EQ(Notches, std::vector<int>{-120});
    EXPECT_EQ(Points.back(), Other->mapToGlobal(QPoint(5, 5)));
}

TEST_F(RouterFixture, ACopyOfferedToTheParentIsNotASecondTurn) {
    Claim = TWheelClaim::wcObserve;
    // The widget ignores the turn; Qt offers the same turn (same time, same
    // screen point) to the parent as a copy.
    auto first = MakeWheel(Child, QPoint(0, -120), 77);
    QApplication::sendEvent(Child, first.get());
    QWheelEvent copy(QPointF(15, 15), first->globalPosition(), QPoint(), first->angleDelta(), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    copy.setTimestamp(77);
    QApplication::sendEvent(&Window, &copy);
    EXPECT_EQ(Notches, std::vector<int>{-120});
    // A new turn at the same place (a later time) counts.
    auto next = MakeWheel(Child, QPoint(0, -120), 78);
    QApplication::sendEvent(Child, next.get());
    EXPECT_EQ(Notches, (std::vector<int>{-120, -120}));
}

TEST(WheelRouter, RemovedWithItsOwner) {
    int routed = 0;
    TWheelCounter widget;
    {
        TWheelRouter router([](QWidget*, const QPoint&) { return TWheelClaim::wcRoute; }, [&](const QPoint&, int) { ++routed; });
        auto event = MakeWheel(&widget, QPoint(0, -120));
        QApplication::sendEvent(&widget, event.get());
    }
    auto after = MakeWheel(&widget, QPoint(0, -120));
    QApplication::sendEvent(&widget, after.get());
    EXPECT_EQ(routed, 1);
    EXPECT_EQ(widget.Seen, 1);
}

}  // namespace
