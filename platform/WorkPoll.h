#pragma once

// Long work that its user may stop (an import's reading, parsing and adding)
// runs through loops deep below the code that knows about stopping. The
// work installs its check for the thread it runs on with a TWorkPollScope;
// those loops call PollWork() once per item, which asks the check every few
// milliseconds, whatever an item costs. The check may raise to stop the work
// (a Cancel); without a scope PollWork() does nothing.

#include <QElapsedTimer>

#include <functional>

namespace zel {

class TWorkPollScope {
public:
    // ACheck is asked at the first poll and then at most every AIntervalMs.
    explicit TWorkPollScope(std::function<void()> ACheck, int AIntervalMs = 10);
    ~TWorkPollScope();
    TWorkPollScope(const TWorkPollScope&) = delete;
    TWorkPollScope& operator=(const TWorkPollScope&) = delete;

    // The clock is read once in this many polls: cheap enough for loops of
    // tiny items, often enough for loops of large ones.
    static constexpr unsigned kStride = 64;

private:
    friend void PollWork();
    friend void PollWorkNow();
    void Poll();

    std::function<void()> FCheck;
    int FIntervalMs;
    unsigned FSteps = kStride - 1;
    bool FChecked = false;
    bool FChecking = false;
    QElapsedTimer FClock;
    TWorkPollScope* FOuter;
};

namespace detail {
// Set without code that runs at start-up: loops read it directly.
extern constinit thread_local TWorkPollScope* GCurrentWorkPoll;
}  // namespace detail

inline void PollWork() {
    TWorkPollScope* scope = detail::GCurrentWorkPoll;
    if (scope && ++scope->FSteps >= TWorkPollScope::kStride)
        scope->Poll();
}

// As PollWork, for a step that alone may take a while (a piece of a file
// read): the clock is read every time.
void PollWorkNow();

}  // namespace zel
