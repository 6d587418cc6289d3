#pragma once

// A file-size limit for the process, with the signal that exceeding it
// raises ignored: the disk then refuses a write part of the way through, as
// a full disk would. Both are put back however the test ends.

#include <csignal>
#include <sys/resource.h>

namespace zel::test {

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t ABytes) {
        FSaved = getrlimit(RLIMIT_FSIZE, &FLimit) == 0;
        if (!FSaved)
            return;
        FPrevious = FLimit;
        FHandler = std::signal(SIGXFSZ, SIG_IGN);
        FLimit.rlim_cur = ABytes;
        FActive = setrlimit(RLIMIT_FSIZE, &FLimit) == 0;
    }
    ~TFileSizeLimit() {
        if (!FSaved)
            return;
        setrlimit(RLIMIT_FSIZE, &FPrevious);
        std::signal(SIGXFSZ, FHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    bool Saved() const { return FSaved; }
    bool Active() const { return FActive; }

private:
    struct rlimit FLimit {};
    struct rlimit FPrevious {};
    void (*FHandler)(int) = SIG_DFL;
    bool FSaved = false;
    bool FActive = false;
};

}  // namespace zel::test
