#include "support/ZelTest.h"

#include "model/ZELFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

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
    TFileStream full(L("/dev/full"), fmOpenWrite | fmShareDenyNone);
    TMemoryStream content(QByteArray(100000, 'x'));
    try {
        WriteSavedContent(full, content, L("/home/user/exam.zel"));
        ADD_FAILURE() << "written";
    } catch (const EWriteError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), L("The disk is full: \"/home/user/exam.zel\" is unchanged."));
    }
    SetTextProvider({});
}
