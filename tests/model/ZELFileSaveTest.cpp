#include "support/ZelTest.h"

#include "model/ZELFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <random>

#include "model/CRC32Fast.h"
#include "platform/Texts.h"

using namespace zel;

namespace {

using zel::test::L;

void WriteFile(const QString& APath, const QByteArray& AData) {
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

}  // namespace

// A save killed between writing its temporary and the rename leaves the
// temporary behind; the next save of the same file removes it, but never
// one a save in progress holds, nor anything else in the folder.
TEST(ZELFileSave, StaleTemporariesGoAtTheNextSave) {
    const QString folder = zel::test::RunTempDir() + L("/stale-temporaries");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + L("/exam.zel");
    WriteFile(file, "old content");

    const struct {
        const char* Name;
        bool Removed;
    } entries[] = {
        {".exam.zel.0123abcd.tmp", true},   // left by a killed save
        {".exam.zel.ffffffff.tmp", true},
        {".exam.zel.89abcdef.tmp", false},  // a save in progress holds it
        {".exam.zel.76543210.tmp", false},  // a reader holds it
        {".exam.zel.0123abcg.tmp", false},  // not our pattern
        {".exam.zel.0123ABCD.tmp", false},
        {".exam.zel.012345.tmp", false},
        {".exam.zel.tmp", false},
        {"exam.zel.0123abcd.tmp", false},
        {".other.zel.0123abcd.tmp", false},  // another file's
    };
    for (const auto& e : entries)
        WriteFile(folder + L("/") + L(e.Name), "left over");
    TFileStream saving(folder + L("/.exam.zel.89abcdef.tmp"), fmOpenReadWrite | fmShareExclusive);
    TFileStream reading(folder + L("/.exam.zel.76543210.tmp"), fmOpenRead | fmShareDenyWrite);
    // A link of our pattern is no temporary of ours; neither is its target.
    WriteFile(folder + L("/target"), "keep");
    ASSERT_TRUE(QFile::link(folder + L("/target"), folder + L("/.exam.zel.11111111.tmp")));

    SaveFileReplacing(file, [](TStream& ADest) { ADest.WriteBuffer("new content", 11); });

    for (const auto& e : entries)
        EXPECT_EQ(QFileInfo::exists(folder + L("/") + L(e.Name)), !e.Removed) << e.Name;
    EXPECT_TRUE(QFileInfo(folder + L("/.exam.zel.11111111.tmp")).isSymLink());
    QFile target(folder + L("/target"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("keep"));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("new content"));
    // The save left no temporary of its own.
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(all.size(), 11) << all.join(L(", ")).toStdString();
}

// A file saved for the first time cleans up after a first save that was
// killed too.
TEST(ZELFileSave, StaleTemporaryOfANewFileGoesAtItsFirstSave) {
    const QString folder = zel::test::RunTempDir() + L("/stale-new-file");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFile(folder + L("/.fresh.zel.00c0ffee.tmp"), "half a save");
    SaveFileReplacing(folder + L("/fresh.zel"), [](TStream& ADest) { ADest.WriteBuffer("whole", 5); });
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{L("fresh.zel")});
}

// A save that fails names the file the user saves, never the hidden
// temporary, and a full disk says so and that the file on disk is
// unchanged.
TEST(ZELFileSave, FailuresNameTheSavedFileAndAFullDiskSaysSo) {
    const auto writer = [](TStream& ADest) { ADest.WriteBuffer("content", 7); };
    // Folders that take no new file: one the system keeps (refused even to
    // root) and, for other users, one without write permission.
    QStringList folders = {L("/sys")};
    const QString readOnly = zel::test::RunTempDir() + L("/read-only-folder");
    QDir(readOnly).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(readOnly));
    if (::geteuid() != 0) {
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        folders << readOnly;
    }
    for (const QString& folder : folders) {
        const QString target = folder + L("/exam.zel");
        try {
            SaveFileReplacing(target, writer);
            ADD_FAILURE() << folder.toStdString() << ": saved";
        } catch (const EFCreateError& error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.contains(L("\"") + target + L("\""))) << text.toStdString();
            EXPECT_FALSE(text.contains(L(".tmp"))) << text.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    SetTextProvider([](const QString& AKey) {
        return AKey == L("SAVE_DISK_FULL") ? L("The disk is full: \"%s\" is unchanged.") : AKey;
    });
    // Whether the disk refuses a piece that passes the buffer, the buffer
    // when it fills, or what is left in it at the end.
    const QByteArray content(100000, 'x');
    for (qint64 bufferSize : {qint64(4096), qint64(50000), qint64(1) << 20}) {
        TFileStream full(L("/dev/full"), fmOpenWrite | fmShareDenyNone);
        try {
            TSaveStream save(full, L("/home/user/exam.zel"), bufferSize);
            save.WriteBuffer(content.constData(), content.size());
            save.Finish();
            ADD_FAILURE() << "written with a buffer of " << bufferSize;
        } catch (const EWriteError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), L("The disk is full: \"/home/user/exam.zel\" is unchanged."))
                << bufferSize;
        }
    }
    SetTextProvider({});
}

// The stream a save writes through ends up holding what a stream in memory
// holds after the same writes, seeks, reads and cuts, whatever its buffer,
// and its running CRC-32 is that of those bytes: a size field filled in
// long after it was written (behind the buffer), a write across the
// buffer's start, pieces larger than the buffer, a gap behind the end, a
// cut into what is on disk.
TEST(ZELFileSave, SaveStreamHoldsAndSumsWhatAMemoryStreamHolds) {
    const QString path = zel::test::RunTempDir() + L("/save-stream.bin");
    for (qint64 bufferSize : {qint64(16), qint64(700), qint64(4096), qint64(65536)}) {
        SCOPED_TRACE(bufferSize);
        std::mt19937 generator(static_cast<unsigned>(bufferSize));
        const auto randomBytes = [&](qint64 ACount) {
            QByteArray bytes(ACount, Qt::Uninitialized);
            for (char& b : bytes)
                b = static_cast<char>(generator());
            return bytes;
        };
        const auto below = [&](qint64 ALimit) { return ALimit <= 0 ? 0 : qint64(generator() % quint64(ALimit)); };
        TFileStream file(path, fmCreate);
        TSaveStream save(file, path, bufferSize);
        TMemoryStream memory;
        save.SetSize(0);  // as the writer starts
        memory.SetSize(0);
        const auto both = [&](auto AAction) {
            AAction(static_cast<TStream&>(save));
            AAction(static_cast<TStream&>(memory));
            ASSERT_EQ(save.Size(), memory.Size());
            ASSERT_EQ(save.Position(), memory.Position());
        };
        for (int step = 0; step < 400; ++step) {
            const unsigned kind = generator() % 20;
            if (kind < 9) {  // append, now and then more than a buffer
                const QByteArray bytes = randomBytes(kind == 0 ? 3 * bufferSize + below(100) : 1 + below(300));
                both([&](TStream& AStream) { AStream.WriteBuffer(bytes.constData(), bytes.size()); });
            } else if (kind < 15) {  // a field behind the end filled in, back to the end
                const QByteArray bytes = randomBytes(1 + below(40));
                const qint64 at = below(memory.Size() - bytes.size() + 1);
                both([&](TStream& AStream) {
                    const qint64 end = AStream.Size();
                    AStream.SetPosition(at);
                    AStream.WriteBuffer(bytes.constData(), bytes.size());
                    AStream.SetPosition(std::max(end, AStream.Position()));
                });
            } else if (kind < 17) {  // read back anywhere
                const qint64 at = below(memory.Size());
                const qint64 count = 1 + below(2 * bufferSize);
                QByteArray fromSave(count, '\0');
                QByteArray fromMemory(count, '\0');
                qint64 gotSave = 0;
                qint64 gotMemory = 0;
                both([&](TStream& AStream) {
                    AStream.SetPosition(at);
                    if (&AStream == &save)
                        gotSave = AStream.Read(fromSave.data(), count);
                    else
                        gotMemory = AStream.Read(fromMemory.data(), count);
                    AStream.Seek(0, TSeekOrigin::soEnd);
                });
                ASSERT_EQ(gotSave, gotMemory);
                ASSERT_EQ(fromSave, fromMemory) << "step " << step;
            } else if (kind == 17) {  // a gap behind the end
                const QByteArray bytes = randomBytes(1 + below(20));
                const qint64 gap = 1 + below(50);
                both([&](TStream& AStream) {
                    AStream.Seek(gap, TSeekOrigin::soEnd);
                    AStream.WriteBuffer(bytes.constData(), bytes.size());
                });
            } else if (kind == 18) {  // a cut, into the buffer or the file
                const qint64 size = memory.Size() - below(std::min<qint64>(memory.Size(), 3 * bufferSize));
                both([&](TStream& AStream) {
                    AStream.SetSize(size);
                    AStream.Seek(0, TSeekOrigin::soEnd);
                });
            } else {
                ASSERT_EQ(save.WholeCRC32(), CRC32OfStream(memory, 0)) << "step " << step;
                memory.Seek(0, TSeekOrigin::soEnd);
            }
        }
        ASSERT_GT(memory.Size(), 4 * std::min<qint64>(bufferSize, 4096));
        EXPECT_EQ(save.WholeCRC32(), CRC32OfStream(memory, 0));
        save.Finish();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll() == memory.Bytes());
    }
}
