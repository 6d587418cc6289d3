#pragma once

// A shown main window's first paint writes every pixel of its backing store,
// a buffer of width x height x 4 bytes that the system hands out one page at
// a time, each on its own fault as the paint first touches it: about 720
// faults for a 1024 x 720 window, the dearest single thing of a start on a
// virtual machine. Sized and faulted in ahead of that paint in one call,
// the same pages cost about half as much. The pixels are what they were.

class QWidget;

namespace zel {

// Gives the backing store of AWindow (a shown top-level window that has not
// been painted yet) its size now and asks the system for all its pages at
// once. Does nothing where the store is not a plain image in memory, or the
// system cannot do it. True when the pages were asked for.
bool PrepareFirstPaintBackingStore(QWidget* AWindow);

}  // namespace zel
