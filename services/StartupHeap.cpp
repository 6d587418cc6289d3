#include "services/StartupHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <malloc.h>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#ifndef MADV_HUGEPAGE
#define MADV_HUGEPAGE 14
#endif

// Under a sanitizer the allocator is not glibc's: nothing to do there.
#if defined(__SANITIZE_ADDRESS__)
#define ZEL_FOREIGN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define ZEL_FOREIGN_ALLOCATOR 1
#endif
#endif

namespace zel {

#if defined(__GLIBC__) && !defined(ZEL_FOREIGN_ALLOCATOR)
namespace {

// Blocks under glibc's smallest threshold for giving a request its own
// mapping (128 KB), so that each comes from the heap's top.
constexpr std::size_t BlockSize = 60 * 1024;
constexpr std::size_t MaxBlocks = 64;
// The largest threshold glibc takes for giving a request its own mapping.
constexpr std::size_t MaxMapThreshold = 32u << 20;

bool gReserved = false;
// The small block that stays between the freed ones and the heap's top, so
// that freeing them does not hand the pages straight back to the system; or
// the block that fills the heap up to its first huge page. Never freed.
void* gKeeper = nullptr;

// The first line of a small system file, or "" when it cannot be read.
std::string ReadSystemLine(const char* APath) {
    const int file = open(APath, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    char buffer[256];
    const ssize_t count = read(file, buffer, sizeof buffer - 1);
    close(file);
    if (count <= 0)
        return {};
    std::string line(buffer, std::size_t(count));
    return line.substr(0, line.find('\n'));
}

// The size of a huge page when the system makes one for memory that asks
// for it, otherwise 0.
std::size_t HugePageSizeOnRequest() {
    const std::string enabled = ReadSystemLine("/sys/kernel/mm/transparent_hugepage/enabled");
    if (enabled.find("[always]") == std::string::npos && enabled.find("[madvise]") == std::string::npos)
        return 0;
    const std::size_t size = std::strtoull(ReadSystemLine("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size").c_str(),
                                           nullptr, 10);
    const bool powerOfTwo = size != 0 && (size & (size - 1)) == 0;
    return powerOfTwo && size <= MaxMapThreshold / 4 ? size : 0;
}

// Raises the heap's top to a huge page boundary with a block kept for
// good, and asks for huge pages over the ABytes after it, which the heap's
// next blocks come from. The keeper's pages below the boundary are never
// written: they cost address space only.
TStartupHeap ReserveInHugePages(std::size_t ABytes, std::size_t AHugePage) {
    const std::size_t region = std::min((ABytes + AHugePage - 1) & ~(AHugePage - 1), MaxMapThreshold / 2);
    // The reserving block must come from the heap too, and what it gives
    // back must stay there.
    if (region == 0 || mallopt(M_MMAP_THRESHOLD, int(MaxMapThreshold)) != 1)
        return {};
    mallopt(M_TRIM_THRESHOLD, int(2 * region));
    const std::size_t slack = 4096;
    auto* block = static_cast<char*>(std::malloc(region + AHugePage + slack));
    TStartupHeap result;
    if (block) {
        const auto first = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t boundary = (first + 128 + AHugePage - 1) & ~std::uintptr_t(AHugePage - 1);
        // Shrunk in place: the rest joins the heap's top just under the
        // boundary.
        gKeeper = std::realloc(block, boundary - first - 64);
        if (!gKeeper)
            gKeeper = block;
        if (madvise(reinterpret_cast<void*>(boundary), region, MADV_HUGEPAGE) == 0)
            result = {region, true};
    }
    // Blocks up to the region's size stay in the heap, and up to twice that
    // stays free at its top rather than going back to the system.
    mallopt(M_MMAP_THRESHOLD, int(region));
    return result;
}

TStartupHeap PrefaultSmallPages(std::size_t ABytes) {
    const std::size_t count = ABytes / BlockSize + 1;
    if (count < 2 || count > MaxBlocks)
        return {};
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return {};
    void* blocks[MaxBlocks] = {};
    for (std::size_t i = 0; i < count; ++i)
        blocks[i] = std::malloc(BlockSize);
    // The last block shrinks in place and stays: the others, freed, join
    // into one free run below it, which the heap's top cannot absorb.
    gKeeper = std::realloc(blocks[count - 1], 16);
    if (!gKeeper)
        gKeeper = blocks[count - 1];
    std::size_t faulted = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!blocks[i])
            continue;
        const auto first = reinterpret_cast<std::uintptr_t>(blocks[i]);
        const std::uintptr_t begin = (first + std::uintptr_t(page - 1)) & ~std::uintptr_t(page - 1);
        const std::uintptr_t end = (first + BlockSize) & ~std::uintptr_t(page - 1);
        if (end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0)
            faulted += end - begin;
    }
    for (std::size_t i = 0; i + 1 < count; ++i)
        std::free(blocks[i]);
    return {faulted, false};
}

}  // namespace
#endif

TStartupHeap ReserveStartupHeap(std::size_t AHeapBytes, std::size_t AStoreBytes) {
#if defined(__GLIBC__) && !defined(ZEL_FOREIGN_ALLOCATOR)
    if (gReserved)
        return {};
    gReserved = true;
    if (const std::size_t hugePage = HugePageSizeOnRequest())
        return ReserveInHugePages(AHeapBytes + AStoreBytes, hugePage);
    // The backing store keeps a mapping of its own here.
    return PrefaultSmallPages(AHeapBytes);
#else
    (void)AHeapBytes;
    (void)AStoreBytes;
    return {};
#endif
}

void GiveBackFreeHeap() {
#if defined(__GLIBC__) && !defined(ZEL_FOREIGN_ALLOCATOR)
    malloc_trim(0);
#endif
}

}  // namespace zel
