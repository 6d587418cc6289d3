#include "support/ZelTest.h"

#include "model/CRC32Fast.h"
#include "model/ZELStreamProcessor.h"

#include <QDir>
#include <QRandomGenerator>

#include <zlib.h>

using namespace zel;

namespace {

QByteArray RandomBytes(qsizetype ACount, quint32 ASeed) {
    QRandomGenerator generator(ASeed);
    QByteArray bytes(ACount, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

quint32 ZlibCrc(const char* AData, qsizetype ACount) {
    return static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(AData), static_cast<uInt>(ACount)));
}

quint32 Crc(const QByteArray& AData) {
    return ~CRC32Update(0xFFFFFFFFu, AData.constData(), AData.size());
}

void AppendLE(QByteArray& AData, quint32 AValue) {
    for (int i = 0; i < 4; ++i)
        AData.append(static_cast<char>(AValue >> (8 * i)));
}

}  // namespace

TEST(CRC32, CheckValueAndEmpty) {
    EXPECT_EQ(Crc(QByteArray("123456789")), 0xCBF43926u);
    TMemoryStream empty;
    EXPECT_EQ(CRC32OfStream(empty, 0), 0u);
    TMemoryStream digits(QByteArray("123456789"));
    EXPECT_EQ(CRC32OfStream(digits, 0), 0xCBF43926u);
}

// Every length, alignment and split agrees with zlib, whichever inner loop
// (bytes, slices, each folding this processor runs) handles it.
TEST(CRC32, AgreesWithZlib) {
    const QByteArray data = RandomBytes(70000, 1);
    auto variants = CRC32UpdateVariants();
    variants.emplace_back("chosen", &CRC32Update);
    ASSERT_GE(variants.size(), 2u);
    for (const auto& [name, update] : variants) {
        SCOPED_TRACE(name);
        const auto crc = [update](const char* AData, qsizetype ALength) {
            return ~update(0xFFFFFFFFu, AData, ALength);
        };
        for (qsizetype length = 0; length <= 600; ++length)
            for (qsizetype start : {0, 1, 3, 8}) {
                ASSERT_EQ(crc(data.constData() + start, length), ZlibCrc(data.constData() + start, length))
                    << "length " << length << " start " << start;
            }
        for (qsizetype length : {1023, 4096, 65535, 69990}) {
            EXPECT_EQ(crc(data.constData(), length), ZlibCrc(data.constData(), length)) << length;
            // Split into two updates anywhere.
            for (qsizetype split : {qsizetype(1), qsizetype(100), length / 2, length - 5}) {
                quint32 value = update(0xFFFFFFFFu, data.constData(), split);
                value = update(value, data.constData() + split, length - split);
                EXPECT_EQ(~value, ZlibCrc(data.constData(), length)) << length << "/" << split;
            }
        }
    }
}

TEST(CRC32, PatchWordMakesTheWholeSelfChecking) {
    for (qsizetype length : {0, 1, 7, 100, 5000}) {
        QByteArray data = RandomBytes(length, static_cast<quint32>(length) + 5);
        const quint32 c = Crc(data);
        AppendLE(data, CRC32PatchWord(c));
        AppendLE(data, c);
        EXPECT_EQ(Crc(data), c) << length;
    }
}

// Carrying a register over zero bytes in logarithmic time agrees with
// summing the zeros, and with zlib's combination of two sums (a sum of
// zero bytes is the carried register of the first part alone).
TEST(CRC32, ShiftOverZeroBytesAgreesWithSummingThem) {
    const QByteArray zeros(300000, '\0');
    for (quint32 crc : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x1234ABCDu})
        for (qint64 count : {qint64(0), qint64(1), qint64(3), qint64(4), qint64(5), qint64(17), qint64(4096),
                             qint64(65537), qint64(299999)})
            EXPECT_EQ(CRC32Shift(crc, count), CRC32Update(crc, zeros.constData(), count)) << crc << " " << count;
    // Beyond what a test sums: zlib's combination of two sums carries the
    // first over the second's length and adds the second.
    static_assert(sizeof(z_off_t) >= 8);
    for (quint32 crc : {1u, 0xFFFFFFFFu, 0x1234ABCDu})
        for (qint64 count : {qint64(1) << 31, (qint64(1) << 40) + 12345, (qint64(1) << 62) - 1})
            EXPECT_EQ(CRC32Shift(crc, count), static_cast<quint32>(crc32_combine(crc, 0, static_cast<z_off_t>(count))))
                << crc << " " << count;
}

TEST(CRC32, StreamRangesAndShortStreams) {
    const QByteArray data = RandomBytes(50000, 9);
    TMemoryStream memory(data);
    memory.SetPosition(1234);
    EXPECT_EQ(CRC32OfStream(memory, 0), ZlibCrc(data.constData(), data.size()));  // position ignored
    memory.SetPosition(100);
    EXPECT_EQ(CRC32OfStream(memory, 40000), ZlibCrc(data.constData() + 100, 40000));
    EXPECT_EQ(memory.Position(), 40100);
    EXPECT_THROW(CRC32OfStream(memory, 10000), EReadError);

    const QString path = QDir(zel::test::RunTempDir()).filePath(QStringLiteral("crc.bin"));
    TFileStream file(path, fmCreate);
    file.WriteBuffer(data.constData(), data.size());
    EXPECT_EQ(CRC32OfStream(file, 0), ZlibCrc(data.constData(), data.size()));  // pieces of our own
    file.SetPosition(7);
    EXPECT_EQ(CRC32OfStream(file, 33000), ZlibCrc(data.constData() + 7, 33000));
    file.SetPosition(49000);
    EXPECT_THROW(CRC32OfStream(file, 1001), EReadError);

    // A buffered view shows its pieces in place: sums across refills, with
    // the position where it was left.
    for (qint64 bufferSize : {256, 4096, 65536, 100000}) {
        TReadBufferedStream view(file, bufferSize);
        EXPECT_EQ(CRC32OfStream(view, 0), ZlibCrc(data.constData(), data.size())) << bufferSize;
        view.SetPosition(5);
        view.ReadBuffer(QByteArray(10, '\0').data(), 10);
        EXPECT_EQ(CRC32OfStream(view, 33000), ZlibCrc(data.constData() + 15, 33000)) << bufferSize;
        EXPECT_EQ(view.Position(), 33015) << bufferSize;
        view.SetPosition(49000);
        EXPECT_THROW(CRC32OfStream(view, 1001), EReadError) << bufferSize;
    }
}
