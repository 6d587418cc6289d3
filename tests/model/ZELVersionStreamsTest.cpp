#include "support/ZelTest.h"
#include "support/model/FreshKeyBlockTest.h"

#include "model/ExamEncryption.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

using namespace zel;

namespace zel_version_streams_test {

class VersionCodecs : public zel::test::TFreshKeyBlockTest {};

}  // namespace zel_version_streams_test
using namespace zel_version_streams_test;

// Every codec reads back what it writes, sizes what it stores, skips exactly
// one item and stores an empty item in its smallest size.
TEST_F(VersionCodecs, EveryCodecReadsSkipsAndSizesWhatItWrites) {
    struct Case {
        const char* Name;
        const TZELCodec* Codec;
    };
    const Case cases[] = {
        {"plain", &PlainCodec()},      {"scrambled 0", &ScrambledCodec(0)}, {"scrambled 4", &ScrambledCodec(4)},
        {"modes", &ModeScrambledCodec()}, {"ZEL2", &ZEL2Codec()},          {"ZEL30", &ZEL30Codec()},
        {"ZEL40 of 63", &ZEL40Codec(63)},
    };
    const QString text = QStringLiteral("Gr\u00fc\u00dfe, exam");
    const QByteArray content(37, '\x5a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TZELCodec& codec = *c.Codec;
        TMemoryStream stream;
        TMemoryStream blob(content);
        TMemoryStream empty;
        codec.WriteString(text, stream);
        EXPECT_EQ(stream.Size(), codec.StringSize(text));
        codec.WriteBlob(blob, stream);
        EXPECT_EQ(stream.Size(), codec.StringSize(text) + codec.BlobSize(blob));
        const qint64 beforeEmpty = stream.Size();
        codec.WriteBlob(empty, stream);
        codec.WriteString(QString(), stream);
        if (&codec != &ZEL40Codec(63)) {
            // Only the encrypted items store something even for nothing.
            EXPECT_EQ(stream.Size() - beforeEmpty, 2 * codec.MinItemSize());
        }

        stream.SetPosition(0);
        EXPECT_EQ(codec.ReadString(stream), text);
        TMemoryStream read(QByteArrayLiteral("kept "));
        codec.ReadBlob(stream, read);
        EXPECT_EQ(read.Bytes(), QByteArrayLiteral("kept ") + content);  // readers append
        EXPECT_EQ(read.Position(), 0);
        TMemoryStream nothing;
        codec.ReadBlob(stream, nothing);
        EXPECT_EQ(nothing.Size(), 0);
        EXPECT_TRUE(codec.ReadString(stream).isEmpty());
        EXPECT_EQ(stream.Remaining(), 0);

        stream.SetPosition(0);
        codec.SkipString(stream);
        EXPECT_EQ(stream.Position(), codec.StringSize(text));
        codec.SkipBlob(stream);
        codec.SkipBlob(stream);
        codec.SkipString(stream);
        EXPECT_EQ(stream.Remaining(), 0);
    }
}

// A codec with a pair of its own reads in that pair whatever the modes say;
// the mode codecs follow the modes.
TEST_F(VersionCodecs, ScrambledDataReadInTheirOwnPair) {
    TMemoryStream stream;
    ScrambledCodec(2).WriteString(QStringLiteral("pair two"), stream);
    for (int mode : {0, 2, 4}) {
        SetReadScrambleMode(mode);
        stream.SetPosition(0);
        EXPECT_EQ(ScrambledCodec(2).ReadString(stream), QStringLiteral("pair two")) << mode;
    }
    SetReadScrambleMode(2);
    stream.SetPosition(0);
    EXPECT_EQ(ModeScrambledCodec().ReadString(stream), QStringLiteral("pair two"));
    SetReadScrambleMode(4);

    // The in-memory form of a version: plain, the fixed pair, or the pair
    // recorded (the modes while none is).
    EXPECT_EQ(&InMemoryCodec(22, 3), &PlainCodec());
    EXPECT_EQ(&InMemoryCodec(63, 3), &ScrambledCodec(4));
    EXPECT_EQ(&InMemoryCodec(33, 2), &ScrambledCodec(2));
    EXPECT_EQ(&InMemoryCodec(33, -1), &ModeScrambledCodec());
    EXPECT_EQ(&CodecOfVersion(21), &ZEL2Codec());
    EXPECT_EQ(&CodecOfVersion(34), &ZEL30Codec());
    EXPECT_EQ(&CodecOfVersion(61), &ZEL40Codec(63));
    EXPECT_NE(&CodecOfVersion(60), &CodecOfVersion(61));
    EXPECT_NE(&CodecOfVersion(52), &CodecOfVersion(60));
}
