#include "services/StartupHeap.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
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

// The small block that stays between the freed ones and the heap's top, so
// that freeing them does not hand the pages straight back to the system.
void* gKeeper = nullptr;

}  // namespace
#endif

std::size_t PrefaultStartupHeap(std::size_t ABytes) {
#if defined(__GLIBC__) && !defined(ZEL_FOREIGN_ALLOCATOR)
    const std::size_t count = ABytes / BlockSize + 1;
    if (gKeeper || count < 2 || count > MaxBlocks)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return 0;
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
    return faulted;
#else
    (void)ABytes;
    return 0;
#endif
}

}  // namespace zel
