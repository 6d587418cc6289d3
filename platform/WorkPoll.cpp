#include "platform/WorkPoll.h"

#include <utility>

namespace zel {

namespace detail {

TWorkPollScope*& CurrentWorkPoll() {
    thread_local TWorkPollScope* current = nullptr;
    return current;
}

}  // namespace detail

TWorkPollScope::TWorkPollScope(std::function<void()> ACheck, int AIntervalMs)
    : FCheck(std::move(ACheck)), FIntervalMs(AIntervalMs), FOuter(detail::CurrentWorkPoll()) {
    detail::CurrentWorkPoll() = this;
}

TWorkPollScope::~TWorkPollScope() { detail::CurrentWorkPoll() = FOuter; }

void TWorkPollScope::Poll() {
    FSteps = 0;
    // A check that runs the window's events may come back here through
    // work those events do: it is not asked again meanwhile.
    if (FChecking || !FCheck || (FChecked && FClock.elapsed() < FIntervalMs))
        return;
    FChecked = true;
    FChecking = true;
    struct TDone {
        TWorkPollScope& Scope;
        ~TDone() {
            Scope.FChecking = false;
            Scope.FClock.restart();
        }
    } done{*this};
    FCheck();
}

void PollWorkNow() {
    if (TWorkPollScope* scope = detail::CurrentWorkPoll())
        scope->Poll();
}

}  // namespace zel
