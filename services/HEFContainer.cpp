/*
 * Decodes the published container. DecodeHEF reads the whole source, checks the header and the
 * count table, rebuilds the code tree from the counts through BuildHEFTree, then walks the tree
 * one bit at a time. Fail records the reason, when asked for, and returns false.
 */
#include "services/HEFContainer.h"

#include <QByteArray>

#include <algorithm>

namespace zel {

namespace {

// Little-endian: the last byte is read first and shifted up. For example, the bytes 0x34, 0x12
// with ABytes 2 give 0x1234.
uint32_t ReadLE(const unsigned char* AData, int ABytes) {
    uint32_t value = 0;
    for (int i = ABytes - 1; i >= 0; --i)
        value = (value << 8) | AData[i];
    return value;
}

// Index of the first entry with the strictly smallest weight, -1 when the
// list is empty.
int TakeLightest(std::vector<int>& AList, const std::vector<THEFNode>& ANodes, int& APosition) {
    // Taken entries are set to -1 instead of being erased. Positions therefore stay fixed, so a
    // parent can take the second child's slot. The strict < keeps the lower position when weights
    // are equal.
    APosition = -1;
    for (int i = 0; i < int(AList.size()); ++i)
        if (AList[i] >= 0 && (APosition < 0 || ANodes[AList[i]].Weight < ANodes[AList[APosition]].Weight))
            APosition = i;
    if (APosition < 0)
        return -1;
    const int node = AList[APosition];
    AList[APosition] = -1;
    return node;
}

bool Fail(THEFError* AError, THEFError AWhy) {
    if (AError)
        *AError = AWhy;
    return false;
}

}  // namespace

std::vector<THEFNode> BuildHEFTree(const std::array<uint32_t, 256>& ACounts, int& ARoot) {
    std::vector<THEFNode> nodes;
    // 256 leaves at most, plus at most 255 parents.
    nodes.reserve(511);
    std::vector<int> list;
    for (int value = 0; value < 256; ++value) {
        if (ACounts[value] == 0)
            continue;
        THEFNode leaf;
        leaf.Value = value;
        leaf.Weight = ACounts[value];
        nodes.push_back(leaf);
        list.push_back(int(nodes.size()) - 1);
    }
    ARoot = -1;
    for (;;) {
        int firstPosition = 0;
        int secondPosition = 0;
        const int first = TakeLightest(list, nodes, firstPosition);
        if (first < 0)
            break;
        // Only one entry left: it is the root. An empty list on the first take leaves ARoot at -1.
        const int second = TakeLightest(list, nodes, secondPosition);
        if (second < 0) {
            ARoot = first;
            break;
        }
        THEFNode parent;
        parent.Weight = nodes[first].Weight + nodes[second].Weight;
        parent.Left = first;
        parent.Right = second;
        nodes.push_back(parent);
        const int index = int(nodes.size()) - 1;
        nodes[first].Parent = index;
        nodes[second].Parent = index;
        // Example: counts A=1, B=1, C=2 sit at positions 0, 1, 2. A and B are joined under a
        // parent of weight 2 at position 1. Next, that parent comes before C, because its position
        // is lower.
        list[secondPosition] = index;
    }
    return nodes;
}

bool DecodeHEF(TStream& ASource, TStream& ADest, int64_t AMaxLength, THEFError* AError) {
    if (AError)
        *AError = THEFError::heNone;
    // The whole stream is read from its start, whatever position it had.
    ASource.SetPosition(0);
    QByteArray data;
    data.resize(ASource.Size());
    if (ASource.Read(data.data(), data.size()) != data.size())
        return Fail(AError, THEFError::heShortHeader);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const int64_t size = data.size();
    if (size < HEFHeaderSize)
        return Fail(AError, THEFError::heShortHeader);

    // The magic is read as UTF-16 up to its first zero unit.
    static const unsigned char kMagic[8] = {'H', 0, 'E', 0, 'F', 0, 0, 0};
    // bytes[8] is the header extension length, which must be zero.
    if (!std::equal(kMagic, kMagic + 8, bytes) || bytes[8] != 0)
        return Fail(AError, THEFError::heBadMagic);
    const uint32_t length = ReadLE(bytes + 12, 4);
    const int format = bytes[16];
    if (format > 2)
        return Fail(AError, THEFError::heBadTableFormat);
    // Entries take 1, 2 or 4 bytes, so the code bits start at 276, 532 or 1044.
    const int width = 1 << format;
    const int64_t codeStart = HEFHeaderSize + 256 * width;
    if (size < codeStart)
        return Fail(AError, THEFError::heShortHeader);
    // The limit is checked before reserve allocates anything.
    if (AMaxLength >= 0 && int64_t(length) > AMaxLength)
        return Fail(AError, THEFError::heTooLong);

    std::array<uint32_t, 256> counts{};
    for (int i = 0; i < 256; ++i)
        counts[i] = ReadLE(bytes + HEFHeaderSize + i * width, width);
    int root = -1;
    const std::vector<THEFNode> nodes = BuildHEFTree(counts, root);
    // A zero length succeeds without writing anything, even with no counts.
    if (length == 0)
        return true;
    if (root < 0)
        return Fail(AError, THEFError::heNoCode);
    // Every bit yields at most one byte.
    if (int64_t(length) > (size - codeStart) * 8)
        return Fail(AError, THEFError::heShortStream);

    QByteArray decoded;
    decoded.reserve(qsizetype(length));
    int node = root;
    for (int64_t i = codeStart; i < size && decoded.size() < qsizetype(length); ++i) {
        const unsigned char byte = bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // With only one byte value the root is itself a leaf with no children. The node then
            // stays put, and each bit yields that one byte.
            const int child = (byte >> bit) & 1 ? nodes[node].Right : nodes[node].Left;
            if (child >= 0)
                node = child;
            if (nodes[node].Left < 0 && nodes[node].Right < 0) {
                decoded.append(char(nodes[node].Value));
                if (decoded.size() == qsizetype(length))
                    break;
                node = root;
            }
        }
    }
    // The bits ran out before the decoded length was reached.
    if (decoded.size() != qsizetype(length))
        return Fail(AError, THEFError::heShortStream);
    // Nothing is written until the whole length has decoded, so a failure leaves ADest as it was.
    ADest.WriteBuffer(decoded.constData(), decoded.size());
    return true;
}

}  // namespace zel
