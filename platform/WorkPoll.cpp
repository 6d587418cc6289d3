#include "platform/WorkPoll.h"

#include <utility>

namespace zel {

namespace detail {

constinit thread_local TWorkPollScope* GCurrentWorkPoll = nullptr;

}  // namespace detail

TWorkPollScope::TWorkPollScope(std::function<void()> ACheck, int AIntervalMs)
    : FCheck(std::move(ACheck)), FIntervalMs(AIntervalMs), FOuter(detail::GCurrentWorkPoll) {
    detail::GCurrentWorkPoll = this;
}

TWorkPollScope::~TWorkPollScope() { detail::GCurrentWorkPoll = FOuter; }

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
    if (TWorkPollScope* scope = detail::GCurrentWorkPoll)
        scope->Poll();
}

}  // namespace zel
