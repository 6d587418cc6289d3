/*
 * Tests the exam file container at byte level: how the four-byte head gives a version or a
 * refusal, what each version carries, the trailer's size and CRC checks, header blobs, lab
 * records, saving by replacing a file on disk, and a read-buffered stream view. Most tests build
 * bytes in a TMemoryStream, run one reader or writer on them, then compare positions, bytes or the
 * type of exception raised. The save tests share a fixture that gives each test its own folder
 * with an existing exam.zel holding "old content". Every failure case then checks that the old
 * file, and nothing else, remains.
 */
#include "support/FileSizeLimit.h"
#include "support/ZelTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

#include "model/CRC32Fast.h"
#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELFileSave.h"
#include "model/ZELLabCollection.h"
#include "model/ZELStream.h"
#include "model/ZELStreamProcessor.h"

using namespace zel;
using zel::test::Bytes;

namespace {

// Seeks to the end of the copied body before writing, so the trailer goes behind the body instead
// of overwriting it from position 0.
QByteArray WithTrailer(const QByteArray& ABody) {
    TMemoryStream stream(ABody);
    stream.Seek(0, TSeekOrigin::soEnd);
    WriteExamFileTrailer(stream);
    return stream.Bytes();
}

// True only when the action throws E. An action that finishes returns false, and an exception of
// another type is not caught, so it fails the test as an error.
template <typename E>
bool Raises(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const E&) {
        return true;
    }
    return false;
}

}  // namespace

TEST(ExamFileVersion, SignatureAndVersionRule) {
    struct Case {
        QByteArray Head;
        int Version;  // 0: refused as damaged, -1: refused as too new
    };
    // Bytes 2 and 3 give the version as tens and units, so 6 and 3 read as 63. Changed signature
    // bytes, pairs such as 1 2 or 5 5, and a three-byte head are refused as damaged, while 6 4 and
    // 9 9 are refused as too new.
    const std::vector<Case> cases = {
        {Bytes({0x85, 0xA8, 6, 3}), 63},   {Bytes({0x85, 0xA8, 1, 1}), 11},  {Bytes({0x85, 0xA8, 2, 2}), 22},
        {Bytes({0x85, 0xA8, 3, 4}), 34},   {Bytes({0x85, 0xA8, 5, 0}), 50},  {Bytes({0x85, 0xA8, 6, 0}), 60},
        {Bytes({0x85, 0xA8, 4, 0}), 40},   {Bytes({0x85, 0xA8, 4, 5}), 45},  {Bytes({0x86, 0xA8, 6, 3}), 0},
        {Bytes({0x85, 0xA9, 6, 3}), 0},    {Bytes({0x85, 0xA8, 6, 4}), -1},  {Bytes({0x85, 0xA8, 9, 9}), -1},
        {Bytes({0x85, 0xA8, 1, 2}), 0},    {Bytes({0x85, 0xA8, 4, 1}), 0},   {Bytes({0x85, 0xA8, 5, 5}), 0},
        {Bytes({0x85, 0xA8, 0, 0}), 0},    {Bytes({0x85, 0xA8, 3, 5}), 0},   {Bytes({0x85, 0xA8, 6}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Head.toHex().toStdString());
        TMemoryStream stream(c.Head);
        if (c.Version > 0) {
            EXPECT_EQ(ReadExamFileVersion(stream), c.Version);
            // A good head leaves the stream just past its four bytes, where the next part starts.
            EXPECT_EQ(stream.Position(), 4);
        } else if (c.Version == 0) {
            EXPECT_TRUE(Raises<EZELIncorrectFileFormat>([&] { ReadExamFileVersion(stream); }));
        } else {
            EXPECT_TRUE(Raises<EZELFileFormatNextVersion>([&] { ReadExamFileVersion(stream); }));
        }
    }
}

TEST(ExamFileVersion, WhatEachVersionCarries) {
    // Each feature starts at one version: the key block at 40 but not 34, the key version at 50
    // but not 45, labs at 51 but not 50. Version 22 gets -1 rather than a scramble mode.
    EXPECT_FALSE(FileVersionHasKeyBlock(34));
    EXPECT_TRUE(FileVersionHasKeyBlock(40));
    EXPECT_FALSE(FileVersionHasKeyVersion(45));
    EXPECT_TRUE(FileVersionHasKeyVersion(50));
    EXPECT_FALSE(FileVersionHasLabs(50));
    EXPECT_TRUE(FileVersionHasLabs(51));
    EXPECT_TRUE(FileVersionHasLabs(63));
    EXPECT_EQ(ReadScrambleModeOfVersion(31), 0);
    EXPECT_EQ(ReadScrambleModeOfVersion(34), 3);
    EXPECT_EQ(ReadScrambleModeOfVersion(52), 4);
    EXPECT_EQ(ReadScrambleModeOfVersion(22), -1);
}

TEST(ExamFileTrailer, WholeFileCrcEqualsLastFourBytes) {
    const QByteArray file = WithTrailer(Bytes({0x85, 0xA8, 6, 3, 1, 2, 3, 4, 5}));
    // The trailer adds 12 bytes to the 9-byte body.
    ASSERT_EQ(file.size(), 9 + 12);
    TMemoryStream stream(file);
    // Running the CRC over the whole file, trailer included, gives the value stored in its own
    // last four bytes.
    EXPECT_EQ(CRC32OfStream(stream, 0), qFromLittleEndian<quint32>(file.constData() + file.size() - 4));
    // Right behind the body, at offset 9, the trailer stores the total file size, 21, as a
    // little-endian integer.
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 9), file.size());
    // Checking starts just past the head and must put the position back at 4, so reading can go on
    // from there.
    stream.SetPosition(4);
    EXPECT_NO_THROW(CheckExamFileTrailer(stream, 63));
    EXPECT_EQ(stream.Position(), 4);

    // Any changed byte, the patch word included, and one byte more or less.
    for (int i = 0; i < file.size(); ++i) {
        QByteArray damaged = file;
        // Flipping bit 4 of each byte in turn, trailer bytes included, must be caught as damage.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x10);
        TMemoryStream s(damaged);
        EXPECT_TRUE(Raises<EZELIncorrectFileFormat>([&] { CheckExamFileTrailer(s, 63); })) << i;
    }
    // A file one zero byte longer or one byte shorter no longer matches the size stored in it.
    for (const QByteArray& damaged : {file + QByteArray(1, '\0'), file.left(file.size() - 1)}) {
        TMemoryStream s(damaged);
        EXPECT_TRUE(Raises<EZELIncorrectFileFormat>([&] { CheckExamFileTrailer(s, 63); }));
    }
}

TEST(ExamFileTrailer, VersionElevenEndsInSizeMinusFour) {
    // In version 11 the last integer holds the file size minus four. Six body bytes plus a
    // four-byte integer make ten bytes, and the integer stores 6.
    TMemoryStream stream(Bytes({0x85, 0xA8, 1, 1, 9, 9}));
    stream.Seek(0, TSeekOrigin::soEnd);
    WriteStreamInteger(6, stream);
    EXPECT_NO_THROW(CheckExamFileTrailer(stream, 11));
    stream.SetPosition(6);
    // Position 6, where the trailer integer starts, is accepted, while 5, one byte short, is
    // refused.
    EXPECT_NO_THROW(CheckExamFileTrailerPosition(stream, 11));
    stream.SetPosition(5);
    EXPECT_TRUE(Raises<EZELIncorrectFileFormat>([&] { CheckExamFileTrailerPosition(stream, 11); }));
    // Appending a zero integer makes the file 14 bytes long with a last integer of 0 instead of
    // 10, so the check fails.
    WriteStreamInteger(0, stream);
    EXPECT_TRUE(Raises<EZELIncorrectFileFormat>([&] { CheckExamFileTrailer(stream, 11); }));
}

TEST(ExamFileBlocks, DescriptionFlaggedEmptyIsSkipped) {
    MakeKeyBlock(CurrentKeyBlock());
    TMemoryStream content(QByteArrayLiteral("description"));
    TMemoryStream file;
    WriteAesBlob(content, file);
    // Start of the second blob, used below to find its flag byte.
    const qint64 second = file.Position();
    WriteAesBlob(content, file);
    // Set bit 7 of the second item's flag byte (behind its 5-byte length).
    QByteArray bytes = file.Bytes();
    bytes[second + 5] = static_cast<char>(bytes[second + 5] | 0x80);
    TMemoryStream stream(bytes);
    TZELHeaderPartsReader parts(stream, 63);
    TMemoryStream out;
    // The first blob reads back exactly as written.
    parts.ReadDescription(&out);
    EXPECT_EQ(out.Bytes(), QByteArrayLiteral("description"));
    // The flagged blob yields an empty description, yet it is still read past.
    parts.ReadDescription(&out);
    EXPECT_TRUE(out.Bytes().isEmpty());
    // Even the skipped item is consumed, leaving the stream at its end.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(ExamFileBlocks, KeyBlockAndCopy) {
    TMemoryStream key;
    MakeKeyBlock(key);
    TMemoryStream copy;
    EncryptKeyBlock(key, copy);
    TMemoryStream file;
    // Layout read back below: key version 4, the key blob, its encrypted copy, then a marker byte.
    WriteStreamInteger(4, file);
    WriteScrambledBlob40(key, file);
    WriteScrambledBlob40(copy, file);
    WriteStreamByte(0x5A, file);
    file.SetPosition(0);
    TMemoryStream read;
    EXPECT_EQ(TZELHeaderPartsReader(file, 63).ReadKeyBlock(read), 4);
    EXPECT_EQ(read.Bytes(), key.Bytes());
    // The marker shows the reader stopped right after the copy, having consumed both blobs.
    EXPECT_EQ(ReadStreamByte(file), 0x5A);
}

TEST(ZELLabs, RecordsRoundTripByteForByte) {
    TZELLabCollection labs;
    // Two labs with differing values, a non-ASCII title and over 3000 bytes of content each, so a
    // field read from the wrong lab or cut short shows up.
    for (int i = 0; i < 2; ++i) {
        auto lab = std::make_unique<TZELLab>();
        lab->Param1 = QString::number(12345 + i);
        lab->LabName = QStringLiteral("Lab_0%1-A.swf").arg(i);
        lab->LabTitle = QStringLiteral("Übung %1").arg(i);
        lab->LabHtmlContent.SetBytes(QByteArrayLiteral("<html>12345</INITEXTERNALDISPLAY></html>"));
        lab->LabFlashContent.SetBytes(QByteArray(3000 + i, static_cast<char>(0xF0 + i)));
        labs.AddLab(std::move(lab));
    }
    TMemoryStream payload;
    labs.WriteToStreamZEL40Format(payload);

    TZELLabCollection read;
    read.ReadFromStreamZEL40Format(payload);
    ASSERT_EQ(read.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.GetLab(i)->Param1, labs.GetLab(i)->Param1);
        EXPECT_EQ(read.GetLab(i)->LabName, labs.GetLab(i)->LabName);
        EXPECT_EQ(read.GetLab(i)->LabTitle, labs.GetLab(i)->LabTitle);
        EXPECT_EQ(read.GetLab(i)->LabHtmlContent.Bytes(), labs.GetLab(i)->LabHtmlContent.Bytes());
        EXPECT_EQ(read.GetLab(i)->LabFlashContent.Bytes(), labs.GetLab(i)->LabFlashContent.Bytes());
    }

    TZELLabCollection none;
    TMemoryStream empty;
    none.WriteToStreamZEL40Format(empty);
    // A collection with no labs writes only a four-byte zero count.
    EXPECT_EQ(empty.Bytes(), Bytes({0, 0, 0, 0}));
}

TEST(ZELLabs, DamagedPayloadRaisesAndKeepsWhatWasRead) {
    TZELLabCollection labs;
    labs.AddLab(std::make_unique<TZELLab>())->LabName = QStringLiteral("a.swf");
    labs.AddLab(std::make_unique<TZELLab>())->LabName = QStringLiteral("b.swf");
    TMemoryStream payload;
    labs.WriteToStreamZEL40Format(payload);

    // Cutting three bytes leaves the second lab incomplete.
    TMemoryStream truncated(payload.Bytes().left(payload.Size() - 3));
    TZELLabCollection read;
    EXPECT_THROW(read.ReadFromStreamZEL40Format(truncated), EReadError);
    // The first lab, read in full, stays in the collection after the error.
    EXPECT_EQ(read.Count(), 1);

    // A count far beyond what the bytes can hold is refused before anything
    // is allocated.
    TMemoryStream huge;
    WriteStreamInteger(0x7FFFFFFF, huge);
    EXPECT_THROW(read.ReadFromStreamZEL40Format(huge), EReadError);
}

// ---- saving through a replaced file ----

class SaveFileReplacingTest : public ::testing::Test {
protected:
    // Each test gets a folder named after itself, so files left by one test never meet another,
    // and starts with an exam.zel holding "old content".
    void SetUp() override {
        FFolder = zel::test::RunTempDir() + QStringLiteral("/save-") +
                  QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(FFolder);
        FFile = FFolder + QStringLiteral("/exam.zel");
        TMemoryStream(QByteArrayLiteral("old content")).SaveToFile(FFile);
    }

    // Hidden files are listed too, so a temporary file left beside exam.zel would show up.
    QStringList FolderEntries() const { return QDir(FFolder).entryList(QDir::Files | QDir::Hidden); }
    QByteArray Content() const {
        QFile f(FFile);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QString FFolder;
    QString FFile;
};

TEST_F(SaveFileReplacingTest, ReplacesTheFileAndKeepsItLocked) {
    // An exclusive handle on the old file, passed below as the held stream of the file being
    // replaced.
    auto held = std::make_unique<TFileStream>(FFile, fmOpenReadWrite | fmShareExclusive);
    auto saved = SaveFileReplacing(
        FFile, [](TStream& ADest) { ADest.WriteBuffer("new content", 11); }, held.get());
    held.reset();  // the old file's lock goes only once the new one is held
    EXPECT_EQ(Content(), QByteArrayLiteral("new content"));
    // Only exam.zel remains: no temporary or backup file is left beside it.
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("exam.zel")});
    // The new file is ours alone until the returned stream goes.
    EXPECT_TRUE(FileIsLocked(FFile, fmShareExclusive));
    // Another open, even one for reading, fails while the returned stream holds the file.
    EXPECT_THROW(TFileStream(FFile, fmOpenRead | fmShareDenyWrite), EFOpenError);
    char buffer[3] = {};
    // The returned stream reads the new content from its start.
    saved->ReadBuffer(buffer, 3);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArrayLiteral("new"));
    saved.reset();
    // Releasing the returned stream is what frees the file.
    EXPECT_FALSE(FileIsLocked(FFile, fmShareExclusive));
}

TEST_F(SaveFileReplacingTest, FailingWriterLeavesTheOldFile) {
    // The writer fails after writing four bytes, and the exception reaches the caller with its
    // type unchanged.
    EXPECT_THROW(SaveFileReplacing(FFile,
                                   [](TStream& ADest) {
                                       ADest.WriteBuffer("half", 4);
                                       throw EWriteError(QStringLiteral("Stream write error"));
                                   }),
                 EWriteError);
    EXPECT_EQ(Content(), QByteArrayLiteral("old content"));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("exam.zel")});
}


TEST_F(SaveFileReplacingTest, DiskFailingHalfWayLeavesTheOldFile) {
    // A file-size limit makes the disk refuse the write part of the way
    // through, as a full disk would.
    const QByteArray big(20000, 'x');
    bool raised = false;
    {
        // The limit lasts only for this block, so it is lifted before the checks below. Saved and
        // Active must both hold, because without the limit the write would succeed.
        zel::test::TFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Saved());
        ASSERT_TRUE(limit.Active());
        try {
            SaveFileReplacing(FFile, [&](TStream& ADest) { ADest.WriteBuffer(big.constData(), big.size()); });
        } catch (const EWriteError&) {
            raised = true;
        }
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(Content(), QByteArrayLiteral("old content"));
    EXPECT_EQ(FolderEntries(), QStringList{QStringLiteral("exam.zel")});
}

TEST_F(SaveFileReplacingTest, FileHeldByAnotherProgramIsRefused) {
    // Another handle that denies writing makes the save fail to open, and the old file stays.
    TFileStream player(FFile, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(SaveFileReplacing(FFile, [](TStream& ADest) { ADest.WriteBuffer("x", 1); }), EFOpenError);
    EXPECT_EQ(Content(), QByteArrayLiteral("old content"));
}

TEST_F(SaveFileReplacingTest, KeepsPermissionsFollowsLinksAndCreatesNewFiles) {
    // Owner read and write only, mode 0600, which the saved file must still have afterwards.
    QFile::setPermissions(FFile, QFile::ReadOwner | QFile::WriteOwner);
    const QString link = FFolder + QStringLiteral("/link.zel");
    ASSERT_TRUE(QFile::link(FFile, link));
    // Saving through the symlink writes the file it points to and leaves the link itself a link.
    SaveFileReplacing(link, [](TStream& ADest) { ADest.WriteBuffer("via link", 8); });
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Content(), QByteArrayLiteral("via link"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(FFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const QString fresh = FFolder + QStringLiteral("/new.zel");
    // A path with no file yet is created rather than refused.
    SaveFileReplacing(fresh, [](TStream& ADest) { ADest.WriteBuffer("fresh", 5); });
    EXPECT_TRUE(QFile::exists(fresh));
}

TEST_F(SaveFileReplacingTest, ReadOnlyFileIsNotReplaced) {
    QFile::setPermissions(FFile, QFile::ReadOwner);
    // When write access is granted despite the read-only mode, the refusal can't be tested.
    if (::access(QFile::encodeName(FFile).constData(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore file permissions";
    // The read-only file is refused with a create error rather than replaced.
    EXPECT_THROW(SaveFileReplacing(FFile, [](TStream& ADest) { ADest.WriteBuffer("x", 1); }), EFCreateError);
    QFile::setPermissions(FFile, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(Content(), QByteArrayLiteral("old content"));
}

namespace {

// Bytes that differ from their neighbours and repeat only after long runs.
QByteArray PatternBytes(int ACount) {
    QByteArray data(ACount, Qt::Uninitialized);
    // Each byte is i*7 plus i/256. Position 256 gives 1793, low byte 1, while position 0 gives 0,
    // so a read off by one whole 256-byte buffer shows up.
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 256);
    return data;
}

}  // namespace

TEST(ReadBufferedStream, ReadsLikeItsSourceWhateverTheReadSizes) {
    const QByteArray data = PatternBytes(10000);
    TMemoryStream source(data);
    // A view over the source with a 256-byte buffer.
    TReadBufferedStream view(source, 256);
    EXPECT_EQ(view.Size(), data.size());
    QByteArray collected;
    // Small reads across buffer ends, a large one past the buffer, seeks
    // back and forth.
    const int sizes[] = {1, 3, 250, 7, 600, 1, 255, 256, 257, 4000};
    for (int n : sizes) {
        QByteArray piece(n, Qt::Uninitialized);
        view.ReadBuffer(piece.data(), n);
        collected += piece;
    }
    EXPECT_EQ(collected, data.left(collected.size()));
    // From 5630, stepping back 100 lands on byte 5530, a part already passed.
    view.Seek(-100, TSeekOrigin::soCurrent);
    char byte = 0;
    view.ReadBuffer(&byte, 1);
    EXPECT_EQ(byte, data[collected.size() - 100]);
    view.SetPosition(9990);
    char tail[20];
    // Only 10 of the 20 bytes remain after 9990. Read returns the count it got, while ReadBuffer
    // at the end throws.
    EXPECT_EQ(view.Read(tail, 20), 10);
    EXPECT_EQ(QByteArray(tail, 10), data.right(10));
    EXPECT_THROW(view.ReadBuffer(tail, 1), EReadError);
    view.Seek(-1, TSeekOrigin::soEnd);
    EXPECT_EQ(view.Remaining(), 1);
    // The view can only be read; writing throws.
    EXPECT_THROW(view.WriteBuffer("x", 1), EWriteError);
}

// Views show the bytes at the position in place, refilling the buffer from
// there when they reach past it; none reach beyond the buffer or the end,
// and none move the position.
TEST(ReadBufferedStream, ViewsInPlace) {
    const QByteArray data = PatternBytes(1000);
    TMemoryStream source(data);
    TReadBufferedStream view(source, 256);
    struct TCase {
        qint64 Position;
        qint64 Count;
        bool Shown;
    };
    const TCase cases[] = {
        {0, 10, true},    {5, 251, true},  // inside the first fill
        {200, 100, true},                  // past its end: refilled from 200
        {210, 246, true},  {0, 256, true},  {0, 257, false},  // longer than the buffer
        {900, 100, true},  {900, 101, false},                 // past the end of the source
        {1000, 0, true},   {999, 1, true},
    };
    for (const TCase& c : cases) {
        view.SetPosition(c.Position);
        // A view must leave the position where it was set, whether shown or not.
        const char* shown = view.ViewAt(c.Count);
        EXPECT_EQ(shown != nullptr, c.Shown) << c.Position << "+" << c.Count;
        if (shown) {
            EXPECT_EQ(QByteArray(shown, c.Count), data.mid(c.Position, c.Count)) << c.Position << "+" << c.Count;
        }
        EXPECT_EQ(view.Position(), c.Position);
    }
    // Reads after a view go on from the position with the refilled buffer.
    view.SetPosition(300);
    // This view refills the buffer from 300, covering bytes 300 to 555.
    ASSERT_NE(view.ViewAt(200), nullptr);
    view.Seek(150, TSeekOrigin::soCurrent);
    char bytes[120];
    // The read runs from 450 to 569, past 555, so it must go on from the source beyond the
    // refilled buffer.
    view.ReadBuffer(bytes, sizeof bytes);
    EXPECT_EQ(QByteArray(bytes, sizeof bytes), data.mid(450, sizeof bytes));

    TMemoryStream memory(data);
    memory.SetPosition(990);
    // A memory stream views straight into its own data, up to its end but not past it.
    EXPECT_EQ(memory.ViewAt(10), data.constData() + 990);
    EXPECT_EQ(memory.ViewAt(11), nullptr);
}
