#pragma once

#include <cstdio>

#include <sys/utsname.h>

namespace zel::test {

// Whether the running kernel takes a request to fault a range in at once
// (MADV_POPULATE_READ/WRITE came with Linux 5.14).
inline bool KernelPopulatesRanges() {
    utsname name{};
    int major = 0;
    int minor = 0;
    return uname(&name) == 0 && std::sscanf(name.release, "%d.%d", &major, &minor) == 2 &&
           (major > 5 || (major == 5 && minor >= 14));
}

}  // namespace zel::test
