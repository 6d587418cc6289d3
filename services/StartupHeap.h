#pragma once

// The heap a program grows into while it builds and paints its main window
// comes from the system one page at a time, each on its own fault as it is
// first written: hundreds of faults for the designer, each dear on a virtual
// machine. Asked for in one call ahead of time, the same pages cost about
// half as much. Nothing else changes: the allocator hands out the same
// kind of memory, from the pages it would have grown into anyway.

#include <cstddef>

namespace zel {

// Grows the allocator's heap by about ABytes now, faults those pages in at
// once and gives them back to the allocator for what comes next. Does
// nothing where the allocator or the system cannot do so. Returns the
// bytes faulted in.
std::size_t PrefaultStartupHeap(std::size_t ABytes);

}  // namespace zel
