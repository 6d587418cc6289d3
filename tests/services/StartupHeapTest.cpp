#include "support/KernelPopulate.h"
#include "support/ZelTest.h"

#include "services/StartupHeap.h"

#include <cstdlib>
#include <cstring>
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

}  // namespace

TEST(StartupHeap, FaultsInAboutWhatIsAskedOnceAndTheHeapServesOn) {
    const std::size_t asked = 1024 * 1024;
    const std::size_t faulted = PrefaultStartupHeap(asked);
    if (faulted > 0 || (test::KernelPopulatesRanges() && GlibcAllocator())) {
        // Whole pages inside each block: a little under what was asked.
        EXPECT_GE(faulted, asked * 9 / 10);
        EXPECT_LE(faulted, asked + 64 * 1024);
    }
    // Once per process: a second call does nothing.
    EXPECT_EQ(PrefaultStartupHeap(asked), 0u);
    // The pages given back serve allocations as any others.
    std::vector<char*> blocks;
    for (int i = 0; i < 256; ++i) {
        auto* block = static_cast<char*>(std::malloc(4096));
        ASSERT_NE(block, nullptr);
        std::memset(block, i, 4096);
        blocks.push_back(block);
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(blocks[i][0], char(i));
        EXPECT_EQ(blocks[i][4095], char(i));
        std::free(blocks[i]);
    }
}
