/*
 * Encodes bytes into the HEF container form. The output is a header holding the content length and
 * count width, then a table of 256 byte-value counts, then the content packed as tree codes from
 * BuildHEFTree. MakeUpdateContainer joins a name and a file's bytes and passes them through the
 * same encoder.
 */
#include "support/services/HEFEncoder.h"

#include "model/ZELStream.h"
#include "services/HEFContainer.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zel::test {

QByteArray EncodeHEF(const QByteArray& AContent, int AFormat) {
    std::array<uint32_t, 256> counts{};
    for (char c : AContent)
        ++counts[static_cast<unsigned char>(c)];
    const uint32_t largest = *std::max_element(counts.begin(), counts.end());
    // For example, a largest count of 300 exceeds 0xFF, so format 1 with two-byte counts is
    // chosen.
    if (AFormat < 0)
        AFormat = largest <= 0xFF ? 0 : largest <= 0xFFFF ? 1 : 2;
    const int width = 1 << AFormat;
    // A 4-byte width always holds a uint32_t count, so only widths 1 and 2 are checked, and for
    // them 8 * width stays below 32.
    if (width != 4 && largest >= (1u << (8 * width)))
        return QByteArray();

    QByteArray out;
    // The header is 8 magic bytes, 4 zero bytes, the length least-significant byte first, the
    // format byte and 3 zero pads: 20 bytes before the table.
    const char magic[8] = {'H', 0, 'E', 0, 'F', 0, 0, 0};
    out.append(magic, 8);
    out.append(4, '\0');
    const uint32_t length = uint32_t(AContent.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((length >> (8 * i)) & 0xFF));
    out.append(char(AFormat));
    out.append(3, '\0');
    for (uint32_t count : counts)
        for (int i = 0; i < width; ++i)
            out.append(char((count >> (8 * i)) & 0xFF));

    int root = -1;
    const std::vector<THEFNode> nodes = BuildHEFTree(counts, root);
    // Each byte value's path from the root: 0 for a left, 1 for a right step.
    std::array<std::vector<bool>, 256> codes;
    for (int i = 0; i < int(nodes.size()); ++i) {
        if (nodes[i].Left >= 0 || nodes[i].Right >= 0)
            continue;
        std::vector<bool> code;
        // Walks from the leaf up to the root, noting whether each node is its parent's right
        // child, then reverses the path to get root-to-leaf order.
        for (int node = i; nodes[node].Parent >= 0; node = nodes[node].Parent)
            code.push_back(nodes[nodes[node].Parent].Right == node);
        std::reverse(code.begin(), code.end());
        // A lone leaf is the root: any one bit yields it.
        if (code.empty())
            code.push_back(false);
        codes[nodes[i].Value] = code;
    }
    // Bits fill each byte from the least significant bit up. A final partial byte is written with
    // its unused high bits zero.
    unsigned char current = 0;
    int used = 0;
    for (char c : AContent) {
        for (bool bit : codes[static_cast<unsigned char>(c)]) {
            if (bit)
                current |= static_cast<unsigned char>(1u << used);
            if (++used == 8) {
                out.append(char(current));
                current = 0;
                used = 0;
            }
        }
    }
    if (used > 0)
        out.append(char(current));
    return out;
}

QByteArray MakeUpdateContainer(const QString& AName, const QByteArray& AFile, int AFormat) {
    TMemoryStream content;
    WriteStreamString(AName, content);
    content.WriteBuffer(AFile.constData(), AFile.size());
    return EncodeHEF(content.Bytes(), AFormat);
}

}  // namespace zel::test
