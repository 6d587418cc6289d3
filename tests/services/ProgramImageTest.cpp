#include "support/KernelPopulate.h"
#include "support/ZelTest.h"

#include "services/ProgramImage.h"

#include <cstdint>

#include <link.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace zel;

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Reads one byte of every page of the program's read-only segments; the
// pages read.
int TouchProgramImage(dl_phdr_info* AInfo, std::size_t, void* AData) {
    auto* pages = static_cast<long*>(AData);
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    volatile unsigned char sink = 0;
    for (int i = 0; i < AInfo->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = AInfo->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) || header.p_filesz == 0)
            continue;
        const std::uintptr_t first = AInfo->dlpi_addr + header.p_vaddr;
        for (std::uintptr_t at = first; at < first + header.p_filesz; at = (at & ~(page - 1)) + page) {
            sink = sink + *reinterpret_cast<const unsigned char*>(at);
            ++*pages;
        }
    }
    return 1;
}

}  // namespace

TEST(ProgramImage, AfterTheCallReadingTheProgramsCodeAndConstantsFaultsNothing) {
    const std::size_t bytes = PrefaultProgramImage();
    if (!test::KernelPopulatesRanges())
        GTEST_SKIP() << "the kernel cannot map a range at once";
    EXPECT_GT(bytes, 0u);
    long pages = 0;
    const long before = MinorFaults();
    dl_iterate_phdr(TouchProgramImage, &pages);
    const long faults = MinorFaults() - before;
    // Hundreds of pages read, next to no faults (a page or two of the
    // counting itself may fault).
    EXPECT_GT(pages, 100);
    EXPECT_LT(faults, 8) << "of " << pages << " pages";
}
