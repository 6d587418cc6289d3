#include "support/KernelPopulate.h"
#include "support/ZelTest.h"

#include "services/StartupHeap.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace zel;

namespace {

// Whether allocations come from glibc's own allocator.
constexpr bool GlibcAllocator() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
    return false;
#endif
#endif
    return true;
#else
    return false;
#endif
}

// Whether the system makes huge pages for memory that asks for them.
bool HugePagesOnRequest() {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
}

// The name and flags of the mapping holding AAddress, from smaps.
struct TMapping {
    std::string Name;
    std::string Flags;
};
TMapping MappingOf(const void* AAddress) {
    const auto address = reinterpret_cast<std::uintptr_t>(AAddress);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    TMapping mapping;
    while (std::getline(smaps, line)) {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        // Each mapping opens with its address range; its fields follow.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &begin, &end) == 2) {
            if (inside)
                break;
            inside = begin <= address && address < end;
            const auto name = line.find_first_of("/[");
            if (inside && name != std::string::npos)
                mapping.Name = line.substr(name);
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            mapping.Flags = line.substr(8) + " ";
        }
    }
    return mapping;
}

}  // namespace

TEST(StartupHeap, SetsTheHeapUpOnceAndTheHeapServesOn) {
    const std::size_t heap = 1024 * 1024;
    const std::size_t store = 1536 * 1024;
    const TStartupHeap reserved = ReserveStartupHeap(heap, store);
    if (GlibcAllocator() && HugePagesOnRequest()) {
        // Huge pages over both, whole ones.
        EXPECT_TRUE(reserved.HugePages);
        EXPECT_GE(reserved.Bytes, heap + store);
        EXPECT_LE(reserved.Bytes, heap + store + 2 * 1024 * 1024);
        // A block larger than the store comes from the heap, in the pages
        // that asked to be huge, not from a mapping of its own (and larger
        // than what earlier tests in this process may have left free).
        const std::size_t size = reserved.Bytes * 3 / 4;
        auto* block = static_cast<char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, size);
        const TMapping mapping = MappingOf(block + size / 2);
        EXPECT_EQ(mapping.Name, "[heap]");
        EXPECT_NE(mapping.Flags.find(" hg "), std::string::npos) << mapping.Flags;
        std::free(block);
    } else if (reserved.Bytes > 0 || (test::KernelPopulatesRanges() && GlibcAllocator())) {
        // Whole pages inside each block: a little under what was asked.
        EXPECT_FALSE(reserved.HugePages);
        EXPECT_GE(reserved.Bytes, heap * 9 / 10);
        EXPECT_LE(reserved.Bytes, heap + 64 * 1024);
    }
    // Once per process: a second call does nothing.
    const TStartupHeap again = ReserveStartupHeap(heap, store);
    EXPECT_EQ(again.Bytes, 0u);
    EXPECT_FALSE(again.HugePages);
    // The heap serves allocations as before, small and large, and what is
    // freed serves again.
    std::vector<char*> blocks;
    for (int i = 0; i < 256; ++i) {
        const std::size_t size = i % 16 == 15 ? 512 * 1024 : 4096;
        auto* block = static_cast<char*>(std::malloc(size));
        ASSERT_NE(block, nullptr);
        std::memset(block, i, size);
        blocks.push_back(block);
    }
    for (int i = 0; i < 256; ++i) {
        const std::size_t size = i % 16 == 15 ? 512 * 1024 : 4096;
        EXPECT_EQ(blocks[i][0], char(i));
        EXPECT_EQ(blocks[i][size - 1], char(i));
        std::free(blocks[i]);
    }
    auto* large = static_cast<char*>(std::malloc(3 * store));
    ASSERT_NE(large, nullptr);
    std::memset(large, 7, 3 * store);
    EXPECT_EQ(large[3 * store - 1], 7);
    std::free(large);
}
