#include "services/ProgramImage.h"

#include <cstdint>

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

namespace zel {

namespace {

struct TImageWalk {
    std::uintptr_t Page = 4096;
    std::size_t Bytes = 0;
};

// The first object listed is the program itself; the shared libraries are
// left to fault as they always did (mapping all of Qt's would cost more than
// the faults it saves).
int MapProgramSegments(dl_phdr_info* AInfo, std::size_t, void* AData) {
    auto* walk = static_cast<TImageWalk*>(AData);
    for (int i = 0; i < AInfo->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = AInfo->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) || header.p_memsz == 0)
            continue;
        const std::uintptr_t first = AInfo->dlpi_addr + header.p_vaddr;
        const std::uintptr_t begin = first & ~(walk->Page - 1);
        const std::uintptr_t end = (first + header.p_memsz + walk->Page - 1) & ~(walk->Page - 1);
        if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ) == 0)
            walk->Bytes += end - begin;
    }
    // Only the first object.
    return 1;
}

}  // namespace

std::size_t PrefaultProgramImage() {
    TImageWalk walk;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return 0;
    walk.Page = std::uintptr_t(page);
    dl_iterate_phdr(MapProgramSegments, &walk);
    return walk.Bytes;
}

}  // namespace zel
