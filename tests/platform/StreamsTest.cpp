#include "support/ZelTest.h"

#include "platform/Streams.h"
#include "support/CountingStream.h"

#include <QDir>
#include <QFile>

using namespace zel;

TEST(MemoryStream, ReadWriteSeekAndShortRead) {
    TMemoryStream s;
    const char data[] = "abcdef";
    EXPECT_EQ(s.Write(data, 6), 6);
    EXPECT_EQ(s.Position(), 6);
    s.SetPosition(2);
    char out[4] = {};
    s.ReadBuffer(out, 3);
    EXPECT_EQ(QByteArray(out, 3), QByteArray("cde"));
    EXPECT_EQ(s.Remaining(), 1);
    // Asking for more than is left raises instead of returning stale bytes.
    EXPECT_THROW(s.ReadBuffer(out, 2), EReadError);
    s.Seek(-1, TSeekOrigin::soEnd);
    EXPECT_EQ(s.Read(out, 4), 1);
    EXPECT_EQ(out[0], 'f');
}

TEST(MemoryStream, WritePastEndGrowsAndSetSizeZeroFills) {
    TMemoryStream s;
    s.SetSize(3);
    EXPECT_EQ(s.Bytes(), QByteArray(3, '\0'));
    s.SetPosition(5);
    s.WriteBuffer("x", 1);
    EXPECT_EQ(s.Size(), 6);
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);

    // The gap between the old end and a write past it is zeros, even where
    // the buffer held other bytes before it shrank.
    TMemoryStream shrunk(QByteArray(8, 'q'));
    shrunk.SetSize(2);
    shrunk.SetPosition(5);
    shrunk.WriteBuffer("x", 1);
    EXPECT_EQ(shrunk.Bytes(), QByteArray("qq\0\0\0x", 6));
}

TEST(MemoryStream, CopyFromWholeSourceAndLoadFromStream) {
    TMemoryStream src(QByteArray(200000, 'q'));
    src.SetPosition(7);
    TMemoryStream dst;
    EXPECT_EQ(dst.CopyFrom(src, 0), 200000);  // 0 copies all from the start
    EXPECT_EQ(dst.Bytes(), src.Bytes());
    TMemoryStream loaded;
    loaded.LoadFromStream(src);
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_EQ(loaded.Size(), 200000);
    src.SetPosition(199990);
    EXPECT_THROW(dst.CopyFrom(src, 11), EReadError);
}

class FileStreamTest : public ::testing::Test {
protected:
    QString Path(const QString& AName) {
        QDir().mkpath(zel::test::RunTempDir() + QStringLiteral("/files"));
        return zel::test::RunTempDir() + QStringLiteral("/files/") + AName;
    }
};

TEST_F(FileStreamTest, CreateWriteReopenRead) {
    const QString path = Path(QStringLiteral("a.bin"));
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("hello", 5);
        f.Flush();
    }
    TFileStream f(path, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(f.Size(), 5);
    char buf[5];
    f.ReadBuffer(buf, 5);
    EXPECT_EQ(QByteArray(buf, 5), QByteArray("hello"));
    EXPECT_THROW(f.ReadBuffer(buf, 1), EReadError);
}

TEST_F(FileStreamTest, MissingFileRaisesOpenError) {
    EXPECT_THROW(TFileStream(Path(QStringLiteral("missing.bin")), fmOpenRead), EFOpenError);
}

// The designer holds its file exclusively; the player reads with writers
// denied. Each must refuse the other while the file is held.
TEST_F(FileStreamTest, ShareModesExcludeEachOther) {
    const QString path = Path(QStringLiteral("locked.zel"));
    { TFileStream(path, fmCreate).WriteBuffer("data", 4); }

    {
        TFileStream designer(path, fmOpenReadWrite | fmShareExclusive);
        EXPECT_THROW(TFileStream(path, fmOpenRead | fmShareDenyWrite), EFOpenError);
        EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareExclusive), EFOpenError);
        EXPECT_THROW(TFileStream(path, fmCreate), EFOpenError);
        EXPECT_TRUE(FileIsLocked(path, fmShareDenyWrite));
        // The failed create must not have emptied the held file.
        EXPECT_EQ(designer.Size(), 4);
    }
    {
        TFileStream player(path, fmOpenRead | fmShareDenyWrite);
        TFileStream secondPlayer(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_THROW(TFileStream(path, fmOpenReadWrite | fmShareExclusive), EFOpenError);
        EXPECT_TRUE(FileIsLocked(path, fmShareExclusive));
        EXPECT_FALSE(FileIsLocked(path, fmShareDenyWrite));
    }
    TFileStream again(path, fmOpenReadWrite | fmShareExclusive);
    EXPECT_EQ(again.Size(), 4);
}

// Reads of every length at every place across block borders give the
// source's bytes, as reading the source itself does.
TEST(BufferedReadStream, GivesTheSourcesBytesAcrossBlockBorders) {
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes.append(static_cast<char>(i * 7 + 3));
    TMemoryStream source(bytes);
    TBufferedReadStream view(source, 16);
    EXPECT_EQ(view.Size(), 100);
    for (const qint64 count : {1, 5, 16, 17, 40}) {
        for (qint64 at = 0; at < 104; at += 3) {
            view.SetPosition(at);
            QByteArray out(static_cast<int>(count), '\0');
            const qint64 n = view.Read(out.data(), count);
            const qint64 expected = std::max<qint64>(0, std::min<qint64>(count, 100 - at));
            ASSERT_EQ(n, expected) << at << "+" << count;
            EXPECT_EQ(out.left(static_cast<int>(n)), bytes.mid(static_cast<int>(at), static_cast<int>(n)))
                << at << "+" << count;
            EXPECT_EQ(view.Position(), at + n);
        }
    }
    view.SetPosition(98);
    char tail[4];
    EXPECT_THROW(view.ReadBuffer(tail, 4), EReadError) << "a short read is still refused";
    view.SetPosition(10);
    const char* seen = view.ViewAt(4);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(QByteArray(seen, 4), bytes.mid(10, 4));
    EXPECT_EQ(view.Position(), 10);
    EXPECT_EQ(view.ViewAt(91), nullptr) << "more than is left";
    EXPECT_THROW(view.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(view.SetSize(1), EWriteError);
    EXPECT_EQ(source.Bytes(), bytes);
}

// Small reads close to each other cost the source one read per block and
// one size query in all.
TEST(BufferedReadStream, SmallNearbyReadsShareOneSourceRead) {
    zel::test::TCountingStream source(QByteArray(10000, 'z'));
    TBufferedReadStream view(source, 4096);
    const int queriesAtStart = source.SizeQueries;
    char out[8];
    for (qint64 at = 0; at < 4000; at += 40) {
        view.SetPosition(at);
        view.ReadBuffer(out, 5);
        view.Seek(20, TSeekOrigin::soCurrent);
        view.ReadBuffer(out, 8);
        ASSERT_GE(view.Remaining(), 0);
    }
    EXPECT_EQ(source.Reads, 1);
    EXPECT_EQ(source.SizeQueries, queriesAtStart);
}
