/*
 * Checks the decoder of the HEF container, a prefix-code (Huffman-style) format made of a fixed
 * header, a table of per-byte counts and a bit stream. The tree builder is pinned on small inputs
 * to fix which child gets bit 0, and the decoder is run on hand-made containers, on encoder output
 * in each table format, and on damaged copies. Decode wraps both byte arrays in memory streams so
 * a failed decode can be seen to leave the destination's bytes as they were.
 */
#include "support/ZelTest.h"
#include "support/services/HEFEncoder.h"

#include "model/ZELStream.h"
#include "services/HEFContainer.h"

#include <QRandomGenerator>

using namespace zel;
using zel::test::Bytes;
using zel::test::EncodeHEF;

namespace {

// Header and 8-bit table of a container with the given counts.
QByteArray Container(uint32_t ALength, const std::map<int, int>& ACounts, const QByteArray& ACode) {
    // Twenty header bytes: the magic as three 16-bit units plus a zero unit, four zero bytes that
    // must stay zero, the 32-bit output length stored little-endian, then four bytes whose first,
    // at offset 16, is the table format (0 here, 8-bit counts).
    QByteArray out = Bytes({'H', 0, 'E', 0, 'F', 0, 0, 0, 0, 0, 0, 0});
    for (int i = 0; i < 4; ++i)
        out.append(char((ALength >> (8 * i)) & 0xFF));
    out.append(Bytes({0, 0, 0, 0}));
    // Format 0 keeps one count byte per byte value, 256 in all; byte values missing from ACounts
    // get 0.
    QByteArray table(256, '\0');
    for (const auto& [value, count] : ACounts)
        table[value] = char(count);
    return out + table + ACode;
}

// Positions the destination at its end before decoding, so output is appended to AOut's current
// bytes; AOut is overwritten with the stream's contents whether or not decoding succeeds.
bool Decode(const QByteArray& AContainer, QByteArray& AOut, int64_t AMaxLength = -1, THEFError* AError = nullptr) {
    TMemoryStream source(AContainer);
    TMemoryStream dest(AOut);
    dest.Seek(0, TSeekOrigin::soEnd);
    const bool ok = DecodeHEF(source, dest, AMaxLength, AError);
    AOut = dest.Bytes();
    return ok;
}

// Seeded, so every run sees the same bytes; a small AAlphabet lifts each value's count, which is
// what pushes the encoder to wider table formats.
QByteArray RandomBytes(int ASize, int AAlphabet, quint32 ASeed) {
    QRandomGenerator random(ASeed);
    QByteArray bytes(ASize, '\0');
    for (char& c : bytes)
        c = char(random.bounded(AAlphabet));
    return bytes;
}

}  // namespace

// Bit 0 always takes the left child, so these shapes fix how each bit pattern decodes.
TEST(HEFTree, PinnedShapes) {
    // 65 twice, 66 once: the lighter 66 is the left child (bit 0).
    std::array<uint32_t, 256> counts{};
    counts[65] = 2;
    counts[66] = 1;
    int root = -1;
    std::vector<THEFNode> nodes = BuildHEFTree(counts, root);
    ASSERT_GE(root, 0);
    EXPECT_EQ(nodes[nodes[root].Left].Value, 66);
    EXPECT_EQ(nodes[nodes[root].Right].Value, 65);
    EXPECT_EQ(nodes[root].Weight, 3u);

    // Equal counts: the lower byte value goes left.
    counts = {};
    counts[200] = 4;
    counts[7] = 4;
    nodes = BuildHEFTree(counts, root);
    EXPECT_EQ(nodes[nodes[root].Left].Value, 7);
    EXPECT_EQ(nodes[nodes[root].Right].Value, 200);

    // The parent takes the second entry's place: with counts 1, 1, 1 for
    // 1, 2, 3 the first pair (1, 2) stands where 2 stood, so 3 (weight 1,
    // position 2) is taken before it and becomes the left child.
    counts = {};
    // Three weights of 1 for values 1, 2 and 3: 1 and 2 pair first into a node of weight 2, then 3
    // (weight 1) is lighter than that node and goes left.
    counts[1] = counts[2] = counts[3] = 1;
    nodes = BuildHEFTree(counts, root);
    EXPECT_EQ(nodes[nodes[root].Left].Value, 3);
    const THEFNode& pair = nodes[nodes[root].Right];
    EXPECT_EQ(nodes[pair.Left].Value, 1);
    EXPECT_EQ(nodes[pair.Right].Value, 2);

    // With every count zero there is no tree and root comes back as -1.
    counts = {};
    nodes = BuildHEFTree(counts, root);
    EXPECT_EQ(root, -1);
}

// Bits are read from the lowest bit of each code byte up: byte 2 is 0b10, so the first bit 0 gives
// 66 and the second bit 1 gives 65.
TEST(HEFDecoder, PinnedStreams) {
    QByteArray out;
    // Bit 0 clear (left: 66), bit 1 set (right: 65).
    EXPECT_TRUE(Decode(Container(2, {{65, 2}, {66, 1}}, Bytes({2})), out));
    EXPECT_EQ(out, QByteArray("BA"));
    // A single byte value with a count: every bit yields it.
    out.clear();
    // One byte value makes a tree of a single leaf, so output stops after the 5 bytes the header
    // asks for and the rest of 0xFF is not used.
    EXPECT_TRUE(Decode(Container(5, {{'x', 9}}, Bytes({0xFF})), out));
    EXPECT_EQ(out, QByteArray("xxxxx"));
    // Decoding appends to what the destination holds.
    out = "head:";
    // With equal counts 65 is the left child: 0b101 read from bit 0 gives 1, 0, 1, that is B, A,
    // B, after the existing "head:".
    EXPECT_TRUE(Decode(Container(3, {{65, 1}, {66, 1}}, Bytes({0b101})), out));
    EXPECT_EQ(out, QByteArray("head:BAB"));
    // Nothing to decode needs no code at all.
    out.clear();
    // A zero length with an empty table succeeds without reading any code.
    EXPECT_TRUE(Decode(Container(0, {}, QByteArray()), out));
    EXPECT_TRUE(out.isEmpty());
}

// The alphabet sizes are chosen so counts overflow a byte (600 over 256 values is still small,
// 60000 over 40 is around 1500) or 16 bits (300000 over 3 is around 100000), so each table width
// is used.
TEST(HEFDecoder, EncodedContainersRoundTripInEveryTableFormat) {
    const struct {
        const char* Name;
        QByteArray Content;
        int Format;
    } cases[] = {
        {"8-bit counts", RandomBytes(600, 256, 1), 0},
        {"16-bit counts", RandomBytes(60000, 40, 2), 1},
        {"32-bit counts", RandomBytes(300000, 3, 3), 2},
        {"32-bit table, small counts", QByteArray("hello, update"), 2},
        {"one byte value", QByteArray(1000, 'z'), 1},
        {"every byte value", RandomBytes(4096, 256, 4), -1},
    };
    for (const auto& c : cases) {
        const QByteArray container = EncodeHEF(c.Content, c.Format);
        // Byte 16 of the header holds the table format; format -1 is left unchecked.
        if (c.Format >= 0) {
            EXPECT_EQ(int(container[16]), c.Format) << c.Name;
        }
        QByteArray out;
        // Starting from a failure value proves that a successful decode writes heNone.
        THEFError error = THEFError::heShortHeader;
        EXPECT_TRUE(Decode(container, out, c.Content.size(), &error)) << c.Name;
        EXPECT_EQ(error, THEFError::heNone) << c.Name;
        EXPECT_EQ(out, c.Content) << c.Name;
    }
}

// The good container uses format 1, 16-bit counts, so its table is 512 bytes after the 20-byte
// header; the truncation offsets below are counted from that.
TEST(HEFDecoder, BrokenContainersFailWithoutOutput) {
    const QByteArray good = EncodeHEF(RandomBytes(5000, 30, 5), 1);
    const auto with = [&good](int AOffset, char AValue) {
        QByteArray bytes = good;
        bytes[AOffset] = AValue;
        return bytes;
    };
    // Bytes 12 to 14 are the low three bytes of the length; they become 0x011389, so the header
    // asks for at least 70537 bytes while the code bits only cover 5000.
    QByteArray withLength = good;
    withLength[12] = char(0x89);  // the length grows past what the code bits hold
    withLength[13] = char(0x13);
    withLength[14] = char(0x01);
    const struct {
        const char* Name;
        QByteArray Container;
        int64_t MaxLength;
        THEFError Expected;
    } cases[] = {
        {"empty", QByteArray(), -1, THEFError::heShortHeader},
        {"header only", good.left(20), -1, THEFError::heShortHeader},
        {"table cut", good.left(20 + 300), -1, THEFError::heShortHeader},
        {"fourth magic unit", with(6, 'X'), -1, THEFError::heBadMagic},
        {"wrong letter", with(2, 'X'), -1, THEFError::heBadMagic},
        {"extension length", with(8, 4), -1, THEFError::heBadMagic},
        {"table format 3", with(16, 3), -1, THEFError::heBadTableFormat},
        {"longer than allowed", good, 4999, THEFError::heTooLong},
        {"code cut short", good.left(good.size() - 10), -1, THEFError::heShortStream},
        {"no code bits", good.left(20 + 512), -1, THEFError::heShortStream},
        {"length past the code", withLength, -1, THEFError::heShortStream},
        {"counts all zero", Container(3, {}, Bytes({0xFF})), -1, THEFError::heNoCode},
    };
    // Every failure must leave the destination holding exactly the "kept" it started with.
    for (const auto& c : cases) {
        QByteArray out = "kept";
        THEFError error = THEFError::heNone;
        EXPECT_FALSE(Decode(c.Container, out, c.MaxLength, &error)) << c.Name;
        EXPECT_EQ(error, c.Expected) << c.Name;
        EXPECT_EQ(out, QByteArray("kept")) << c.Name;
    }
    // The same container decodes when the limit equals its length of 5000, so the heTooLong case
    // above comes from the limit and not from a damaged container.
    QByteArray out;
    EXPECT_TRUE(Decode(good, out, 5000));
}
