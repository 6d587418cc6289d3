/*
 * Checks the MD5 helpers against fixed known digests and against OpenSSL's one-shot EVP digest on
 * seeded random data. Input is fed whole, in equal chunks of every size and in random chunk sizes,
 * so the buffering across 64-byte blocks and the padding edges is exercised. It also checks that
 * finishing wipes the context, and that hashing a stream covers it from its start and restores the
 * position, even when a read throws. The last checks cover which bytes of a text are hashed and
 * the upper-case hex format.
 */
#include "support/ZelTest.h"

#include "platform/Streams.h"
#include "services/md5.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

using namespace zel;

namespace {

// One-call hash of the whole buffer, as hex; the value the piecewise results are compared with.
QString Hex(const QByteArray& AData) { return MD5DigestToHex(MD5OfBuffer(AData)); }

// Independent digest from OpenSSL, upper-cased so it matches MD5DigestToHex's format as checked in
// HexIsUpperCaseFirstByteFirst.
QString ReferenceHex(const QByteArray& AData) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(AData.constData(), size_t(AData.size()), out, &length, EVP_md5(), nullptr);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(out), int(length)).toHex().toUpper());
}

// Seeded, so the same size and seed always give the same bytes; bounded(256) yields each byte
// value 0..255.
QByteArray RandomBytes(int ASize, quint32 ASeed) {
    QRandomGenerator generator(ASeed);
    QByteArray data(ASize, Qt::Uninitialized);
    for (char& c : data)
        c = char(generator.bounded(256));
    return data;
}

// Memory stream that fails once a given number of bytes has been read.
class TFailingStream : public TMemoryStream {
public:
    TFailingStream(QByteArray AData, qint64 AFailAfter) : TMemoryStream(std::move(AData)), FFailAfter(AFailAfter) {}
    qint64 Read(void* ABuffer, qint64 ACount) override {
        // Fails as soon as a read would end past FFailAfter bytes from the start, so reads lying
        // wholly before that limit still succeed.
        if (Position() + ACount > FFailAfter)
            throw EReadError(QStringLiteral("device gone"));
        return TMemoryStream::Read(ABuffer, ACount);
    }

private:
    qint64 FFailAfter;
};

// Pairs of input text and its expected digest in upper-case hex.
const std::pair<const char*, const char*> kRfcVectors[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E"},
    {"a", "0CC175B9C0F1B6A831C399E269772661"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A"},
};

}  // namespace

// For "abc" with piece 2 the updates are "ab" then "c"; the empty text has no piece loop and is
// checked only whole.
TEST(Md5, RfcVectorsWholeAndInPiecesOfEverySize) {
    for (const auto& [text, expected] : kRfcVectors) {
        const QByteArray data(text);
        EXPECT_EQ(Hex(data), QLatin1String(expected)) << text;
        for (int piece = 1; piece <= data.size(); ++piece) {
            TMD5Context context;
            MD5Init(context);
            for (int at = 0; at < data.size(); at += piece)
                MD5Update(context, data.constData() + at, size_t(std::min<int>(piece, data.size() - at)));
            TMD5Digest digest;
            MD5Final(context, digest);
            EXPECT_EQ(MD5DigestToHex(digest), QLatin1String(expected)) << text << " in pieces of " << piece;
        }
    }
}

TEST(Md5, AgreesWithOpenSslAcrossBlockBoundariesAndRandomSplits) {
    // Fixed seed so the random split points repeat between runs; bounded(200) can give 0, so
    // zero-length updates are fed too.
    QRandomGenerator splits(7);
    // Lengths around the padding edges (55, 56, 63, 64, 119, 120) and beyond.
    for (int size : {55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4096, 70001}) {
        const QByteArray data = RandomBytes(size, quint32(size));
        EXPECT_EQ(Hex(data), ReferenceHex(data)) << size;
        TMD5Context context;
        MD5Init(context);
        for (int at = 0; at < size;) {
            const int n = std::min<int>(int(splits.bounded(200)), size - at);
            MD5Update(context, data.constData() + at, size_t(n));
            at += n;
        }
        TMD5Digest digest;
        MD5Final(context, digest);
        EXPECT_EQ(MD5DigestToHex(digest), ReferenceHex(data)) << size;
    }
}

// After MD5Final every byte of the context must be zero, so nothing of the hashed text stays in
// it.
TEST(Md5, FinalWipesTheContext) {
    TMD5Context context;
    MD5Init(context);
    MD5Update(context, "secret", 6);
    TMD5Digest digest;
    MD5Final(context, digest);
    const QByteArray raw(reinterpret_cast<const char*>(&context), sizeof(context));
    EXPECT_EQ(raw, QByteArray(sizeof(context), '\0'));
}

// Starts from the middle of the stream, yet the digest must be that of all the data and the
// position must come back unchanged; zero and sizes near multiples of 4096 are covered.
TEST(Md5, StreamHashesFromStartAndKeepsPosition) {
    for (int size : {0, 1, 4095, 4096, 8192, 10000}) {
        const QByteArray data = RandomBytes(size, 99);
        TMemoryStream stream(data);
        stream.SetPosition(size / 2);
        EXPECT_EQ(MD5DigestToHex(MD5OfStream(stream)), ReferenceHex(data)) << size;
        EXPECT_EQ(stream.Position(), size / 2);
    }
}

// The read fails once it would pass 5000 bytes; the error must reach the caller with the position
// back at 123.
TEST(Md5, StreamReadFailureRaisesAndRestoresPosition) {
    TFailingStream stream(RandomBytes(10000, 3), 5000);
    stream.SetPosition(123);
    EXPECT_THROW(MD5OfStream(stream), EReadError);
    EXPECT_EQ(stream.Position(), 123);
}

TEST(Md5, TextHashesFirstHalfOfItsUtf16LeBytes) {
    // "ab" is 61 00 62 00 in UTF-16LE; two characters hash two bytes.
    EXPECT_EQ(MD5DigestToHex(MD5OfText(QStringLiteral("ab"))), Hex(QByteArray("a\0", 2)));
    // The empty text hashes no bytes at all, giving the same digest as the empty vector above.
    EXPECT_EQ(MD5DigestToHex(MD5OfText(QString())), QLatin1String("D41D8CD98F00B204E9800998ECF8427E"));
    // A non-Latin character contributes both of its bytes, low byte first.
    EXPECT_EQ(MD5DigestToHex(MD5OfText(QStringLiteral("\u0416x"))), Hex(QByteArray("\x16\x04", 2)));
}

// Byte 0 gives the first two hex digits, and 0x0C keeps its leading zero as "0C".
TEST(Md5, HexIsUpperCaseFirstByteFirst) {
    TMD5Digest digest{};
    digest[0] = 0xAB;
    digest[15] = 0x0C;
    EXPECT_EQ(MD5DigestToHex(digest), QLatin1String("AB00000000000000000000000000000C"));
}
