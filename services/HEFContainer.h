#pragma once

// The compressed container in which every file of an update is published:
// a 20-byte header, a table of 256 byte counts and a static Huffman code.
//
// Layout (little-endian):
//   0  8  "HEF" as UTF-16LE followed by one zero unit
//   8  1  header extension length, must be 0
//  12  4  decoded length in bytes
//  16  1  count table format: 0 (8-bit counts), 1 (16-bit), 2 (32-bit)
//  20     256 counts, one per byte value, then the code bits, each byte's
//         bits taken from bit 0 upwards (0 = left child, 1 = right child).
//
// The content is outside input: the decoded length is checked against the
// caller's limit and against what the code bits can hold before anything is
// allocated, and a stream that ends before the decoded length is refused.

#include "platform/Streams.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zel {

enum class THEFError {
    heNone,
    heShortHeader,     // fewer bytes than the header and its table
    heBadMagic,        // not "HEF", or a non-zero extension length
    heBadTableFormat,  // table format other than 0, 1, 2
    heTooLong,         // decoded length above the caller's limit
    heNoCode,          // a length to decode but no byte has a count
    heShortStream,     // the code bits end before the decoded length
};

constexpr int HEFHeaderSize = 20;

// One node of the code tree; -1 for no child or no parent.
struct THEFNode {
    int Value = 0;
    uint32_t Weight = 0;
    int Left = -1;
    int Right = -1;
    int Parent = -1;
};

// The code tree of a count table: leaves for the byte values with a count,
// in ascending order, then repeatedly the two lightest entries (the lower
// position first among equal weights) joined under a parent that takes the
// second one's place. Weights add modulo 2^32, as the container's writer
// does. Returns the nodes with the root's index in ARoot (-1 without any
// count).
std::vector<THEFNode> BuildHEFTree(const std::array<uint32_t, 256>& ACounts, int& ARoot);

// Decodes a whole container (read from the start of ASource) and appends
// the decoded bytes to ADest. On failure nothing is written and AError
// (when given) says why. AMaxLength < 0 means no limit.
bool DecodeHEF(TStream& ASource, TStream& ADest, int64_t AMaxLength = -1, THEFError* AError = nullptr);

}  // namespace zel
