#pragma once

// A program's code and constants (its resources too) come into its address
// space one fault at a time as they are first used: a few hundred at start,
// each dear on a virtual machine. Mapped in one call per segment at start,
// the pages (already in the system's file cache after the first run) cost a
// fraction of that. Nothing is read that the program does not already map.

#include <cstddef>

namespace zel {

// Maps every page of the running program's read-only segments (code,
// constants) now. Does nothing where the system cannot do so. Returns the
// bytes asked for.
std::size_t PrefaultProgramImage();

}  // namespace zel
