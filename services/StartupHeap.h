#pragma once

// The heap a program grows into while it builds and paints its main window
// comes from the system one page at a time, each dear on a virtual machine:
// the first write to a 4 KB page costs 10-15 us there, even when the page
// was faulted in ahead of time (5-6 us), where a 2 MB huge page costs about
// 150 us in all. So the heap is set up at start to grow into huge pages
// where the system gives them on request, the window's backing store
// included; elsewhere the pages it will grow into are faulted in with one
// request, which costs about half of faulting them one by one. Nothing
// else changes: the allocator hands out the same kind of memory.

#include <cstddef>

namespace zel {

struct TStartupHeap {
    // Bytes of heap set aside (huge pages) or faulted in (small pages).
    std::size_t Bytes = 0;
    // Whether the set-aside bytes lie in pages the system was asked to make
    // huge.
    bool HugePages = false;
};

// Sets the allocator's heap up, once per process, for what building and
// painting the main window takes from it: AHeapBytes of small blocks and a
// backing store of AStoreBytes. Where the system makes huge pages on
// request, the heap grows into huge pages over both, and the allocator
// serves blocks up to that size from its heap rather than from mappings of
// their own and keeps up to twice that free at the heap's top (the values
// its own rule comes to after freeing one such block). Elsewhere the
// AHeapBytes it will grow into are faulted in at once and given back. Does
// nothing where the allocator or the system can do neither, or on a second
// call.
TStartupHeap ReserveStartupHeap(std::size_t AHeapBytes, std::size_t AStoreBytes);

// Hands the heap's free pages back to the system. Long work frees far more
// than the allocator's own rule gives back (its threshold grows past the
// blocks freed), and the next such work then starts on a fragmented heap.
void GiveBackFreeHeap();

}  // namespace zel
