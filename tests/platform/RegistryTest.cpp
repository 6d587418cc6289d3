/*
 * Tests TRegistry, a registry-style key and value store kept in registry.ini under the folder
 * named by ZEL_CONFIG_DIR, and the TRegistryIniFile section view built on it. The fixture points
 * that variable at a fresh temporary folder for each test and restores the old value afterwards,
 * so every test starts with no file. Keys are opened by backslash paths, either absolute with a
 * leading backslash or relative to the open key. The tests check typed round trips, what reaches
 * the file and when, name matching without case, and which calls return false or throw
 * ERegistryException.
 */
#include "support/ZelTest.h"

#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace zel;

namespace registry_test {

// Shared product key path; absolute opens below put a backslash in front of it.
const QString kProductKey = QStringLiteral("Software\\ZEL Rida Zizerediz");

// Points the settings file into a fresh folder for each test.
class RegistryTest : public ::testing::Test {
protected:
    // QTemporaryDir replaces XXXXXX with random characters, giving each test its own folder under
    // RunTempDir. FSavedConfigDir is declared after FDir, so it is filled before UseConfigDir
    // overwrites the variable in the body.
    RegistryTest()
        : FDir(zel::test::RunTempDir() + QStringLiteral("/registry-XXXXXX")),
          FSavedConfigDir(qgetenv("ZEL_CONFIG_DIR")) {
        UseConfigDir(FDir.filePath(QStringLiteral("config")));
    }
    // Restores the variable first; FDir is destroyed after this body and, as a QTemporaryDir,
    // removes the folder.
    ~RegistryTest() override { qputenv("ZEL_CONFIG_DIR", FSavedConfigDir); }

    // Called again mid-test, before making the next TRegistry, to switch to a copied file or to an
    // unusable path.
    static void UseConfigDir(const QString& APath) { qputenv("ZEL_CONFIG_DIR", QFile::encodeName(APath)); }

    QTemporaryDir FDir;
    QByteArray FSavedConfigDir;
};

}  // namespace registry_test
using namespace registry_test;

// A false create flag neither makes nor opens the key. A true one makes the whole path, and after
// CloseKey a second instance sees it.
TEST_F(RegistryTest, KeysAreCreatedOnlyWhenAskedWithTheirParents) {
    TRegistry registry;
    EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
    EXPECT_FALSE(registry.KeyExists(kProductKey));
    EXPECT_FALSE(registry.OpenKey(kProductKey + QStringLiteral("\\Designer"), false));
    EXPECT_FALSE(registry.HasOpenKey());

    ASSERT_TRUE(registry.OpenKey(kProductKey + QStringLiteral("\\Designer"), true));
    EXPECT_EQ(registry.CurrentPath(), kProductKey + QStringLiteral("\\Designer"));
    EXPECT_TRUE(registry.GetValueNames().isEmpty());
    registry.CloseKey();
    // RegistryFileName follows ZEL_CONFIG_DIR: here config/registry.ini inside the test's folder.
    EXPECT_EQ(RegistryFileName(), FDir.filePath(QStringLiteral("config/registry.ini")));
    EXPECT_TRUE(QFile::exists(RegistryFileName()));

    // An empty key survives on its own, and so does its parent once the
    // child is gone.
    TRegistry other;
    EXPECT_TRUE(other.KeyExists(kProductKey + QStringLiteral("\\Designer")));
    EXPECT_TRUE(other.DeleteKey(kProductKey + QStringLiteral("\\Designer")));
    EXPECT_FALSE(other.KeyExists(kProductKey + QStringLiteral("\\Designer")));
    EXPECT_TRUE(other.KeyExists(kProductKey));
    // Deleting the same key twice returns false the second time.
    EXPECT_FALSE(other.DeleteKey(kProductKey + QStringLiteral("\\Designer")));
}

// A new key costs no write of its own: it goes to the file with the first
// value written into it, or when it is closed without one.
TEST_F(RegistryTest, ANewKeyGoesToTheFileWithItsFirstValue) {
    // The "(none)" value tells a missing file apart from an empty one.
    const auto stored = [] {
        QFile file(RegistryFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kProductKey + QStringLiteral("\\Manager"), true));
        EXPECT_TRUE(registry.KeyExists(QStringLiteral("\\") + kProductKey + QStringLiteral("\\Manager")));
        // Empty bytes rather than "(none)": the file exists but holds nothing yet.
        EXPECT_EQ(stored(), QByteArray()) << "made, owner-only, but not written yet";
        // Opening another key with a leading backslash switches to it directly, and the file still
        // holds nothing.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\") + kProductKey, true));
        EXPECT_EQ(stored(), QByteArray());
        // This first value writes the pending Manager key along with it, so the file names both.
        registry.WriteString(QStringLiteral("app_language"), QStringLiteral("Auto"));
        const QByteArray written = stored();
        EXPECT_TRUE(written.contains("Manager")) << written.constData();
        EXPECT_TRUE(written.contains("app_language=Auto")) << written.constData();
    }
    TRegistry reader;
    EXPECT_TRUE(reader.KeyExists(kProductKey + QStringLiteral("\\Manager")));
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kProductKey + QStringLiteral("\\Designer"), true));
        // The key is open but still unwritten inside the block; leaving the block destroys the
        // registry, which closes the key.
        EXPECT_FALSE(stored().contains("Designer"));
    }
    EXPECT_TRUE(stored().contains("Designer")) << "closing writes a key left without values";
    EXPECT_TRUE(reader.KeyExists(kProductKey + QStringLiteral("\\Designer")));
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile) {
    // Quotes, separators, brackets, an @ByteArray look-alike, backslashes, %20 and # are
    // characters an ini file treats specially, and non-Latin letters are included too; all must
    // come back unchanged.
    const QString text = QStringLiteral("Русский, \"quoted\"; a=b [x] @ByteArray(no) \\ / %20 #not comment");
    // The explicit length 13 keeps the leading zero byte, where a plain char* constructor would
    // stop, and takes the literal's terminating zero as the last byte: 12 written characters plus
    // 1.
    const QByteArray layout("\x00\x01\xFE\xFF layout\n", 13);
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kProductKey, true));
        registry.WriteString(QStringLiteral("app_language"), text);
        // An empty string is still a stored value and ValueExists reports it.
        registry.WriteString(QStringLiteral("empty"), QString());
        registry.WriteInteger(QStringLiteral("designer_startup_x"), -120);
        registry.WriteBool(QStringLiteral("spell_check_enabled"), true);
        registry.WriteBinaryData(QStringLiteral("State"), layout);
        // A value name holding a slash, a backslash and a percent sign must be stored and found
        // under exactly that name.
        registry.WriteString(QStringLiteral("odd/name\\with%"), QStringLiteral("v"));
    }
    // A copy of the file in another folder is read from disk, not from any
    // cache of the first one.
    const QString copyDir = FDir.filePath(QStringLiteral("copy"));
    QDir().mkpath(copyDir);
    ASSERT_TRUE(QFile::copy(RegistryFileName(), copyDir + QStringLiteral("/registry.ini")));
    // The writing registry is already gone; only new instances see the copied folder.
    UseConfigDir(copyDir);

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(kProductKey));
    EXPECT_EQ(registry.ReadString(QStringLiteral("app_language")), text);
    EXPECT_TRUE(registry.ValueExists(QStringLiteral("empty")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("empty")), QString());
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("designer_startup_x")), -120);
    EXPECT_TRUE(registry.ReadBool(QStringLiteral("spell_check_enabled")));
    // A bool written as true reads back as integer 1.
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("spell_check_enabled")), 1);
    EXPECT_EQ(registry.ReadBinaryData(QStringLiteral("State")), layout);
    EXPECT_EQ(registry.ReadString(QStringLiteral("odd/name\\with%")), QStringLiteral("v"));
    QStringList names = registry.GetValueNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("State"), QStringLiteral("app_language"),
                                  QStringLiteral("designer_startup_x"), QStringLiteral("empty"),
                                  QStringLiteral("odd/name\\with%"), QStringLiteral("spell_check_enabled")}));
}

// A missing string or binary value reads as empty, while a missing integer or bool throws unless a
// default is given. Reading a value as the wrong kind throws, and " 12 " parses as 12.
TEST_F(RegistryTest, MissingAndMistypedValues) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kProductKey, true));
    registry.WriteString(QStringLiteral("word"), QStringLiteral("twelve"));
    registry.WriteString(QStringLiteral("number"), QStringLiteral(" 12 "));
    registry.WriteBinaryData(QStringLiteral("blob"), QByteArray("ab"));

    EXPECT_FALSE(registry.ValueExists(QStringLiteral("absent")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("absent")), QString());
    EXPECT_TRUE(registry.ReadBinaryData(QStringLiteral("absent")).isEmpty());
    EXPECT_THROW(registry.ReadInteger(QStringLiteral("absent")), ERegistryException);
    EXPECT_THROW(registry.ReadBool(QStringLiteral("absent")), ERegistryException);
    EXPECT_THROW(registry.ReadInteger(QStringLiteral("word")), ERegistryException);
    EXPECT_THROW(registry.ReadString(QStringLiteral("blob")), ERegistryException);
    EXPECT_THROW(registry.ReadBinaryData(QStringLiteral("word")), ERegistryException);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("number")), 12);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("absent"), 7), 7);
    // The default also covers a string that does not parse, so "twelve" reads as 7.
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("word"), 7), 7);
    EXPECT_FALSE(registry.ReadBool(QStringLiteral("absent"), false));

    EXPECT_TRUE(registry.DeleteValue(QStringLiteral("word")));
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("word")));
    EXPECT_FALSE(registry.DeleteValue(QStringLiteral("word")));
}

// Key and value names match without case, but the first spelling stored is kept: CurrentPath and
// GetValueNames show it, and a write under another case replaces the value without adding a name.
TEST_F(RegistryTest, NamesCompareWithoutCase) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kProductKey, true));
    registry.WriteString(QStringLiteral("App_Language"), QStringLiteral("English"));
    registry.CloseKey();

    ASSERT_TRUE(registry.OpenKey(QStringLiteral("SOFTWARE\\zel rida zizerediz"), false));
    EXPECT_EQ(registry.CurrentPath(), kProductKey);  // the stored spelling
    EXPECT_EQ(registry.ReadString(QStringLiteral("app_language")), QStringLiteral("English"));
    registry.WriteString(QStringLiteral("APP_LANGUAGE"), QStringLiteral("Auto"));
    EXPECT_EQ(registry.GetValueNames(), QStringList{QStringLiteral("App_Language")});
    EXPECT_EQ(registry.ReadString(QStringLiteral("app_language")), QStringLiteral("Auto"));
    // "software" finds the stored "Software" key.
    EXPECT_EQ(TRegistry().KeyExists(QStringLiteral("software")), true);
}

// Key names that hold the characters the file escapes come back as written
// and still match without case; names that only look like an escape stay
// as they are.
TEST_F(RegistryTest, KeyNamesWithEscapedCharactersKeepTheirSpelling) {
    // a/b and 50% hold characters the file escapes; x%2Fy and % only look like escapes and must
    // not be decoded.
    const QStringList names{QStringLiteral("a/b"), QStringLiteral("50%"), QStringLiteral("x%2Fy"),
                            QStringLiteral("%"), QStringLiteral("Plain")};
    {
        TRegistry registry;
        for (const QString& name : names) {
            ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\") + kProductKey + QStringLiteral("\\") + name, true))
                << name.toStdString();
            registry.WriteString(name, name);
        }
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kProductKey, false));
    QStringList keys = registry.GetKeyNames();
    keys.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(keys, expected);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // An upper-cased path still opens the key, CurrentPath returns the written spelling, and
        // the value is read back by its lower-cased name.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\") + kProductKey + QStringLiteral("\\") + name.toUpper(), false));
        EXPECT_EQ(registry.CurrentPath(), kProductKey + QStringLiteral("\\") + name);
        EXPECT_EQ(registry.GetValueNames(), QStringList{name});
        EXPECT_EQ(registry.ReadString(name.toLower()), name);
    }
    // x%2Fy was kept as written, so no key named x/y came into being.
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("\\") + kProductKey + QStringLiteral("\\x/y")));
}

// Relative OpenKey calls resolve against the open key: Designer below the product key, then Layout
// below Designer.
TEST_F(RegistryTest, RelativeAndAbsolutePathsAndSubkeyLists) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kProductKey, true));
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Designer"), true));
    EXPECT_EQ(registry.CurrentPath(), kProductKey + QStringLiteral("\\Designer"));
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Layout"), true));
    // An absolute path jumps straight to Designer\MRU, creating it.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\") + kProductKey + QStringLiteral("\\Designer\\MRU"), true));
    registry.WriteString(QStringLiteral("MRU1"), QStringLiteral("/tmp/a.zel"));

    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\") + kProductKey + QStringLiteral("\\Designer"), false));
    QStringList keys = registry.GetKeyNames();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Layout"), QStringLiteral("MRU")}));
    EXPECT_TRUE(registry.HasSubKeys());
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("MRU")));  // relative to the open key

    // Deleting a key takes everything below it and nothing beside it.
    EXPECT_TRUE(registry.DeleteKey(QStringLiteral("MRU")));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("MRU")));
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("Layout")));
    registry.CloseKey();
    // After CloseKey, paths resolve from the root, and the deleted subkey is gone there too.
    EXPECT_FALSE(registry.KeyExists(kProductKey + QStringLiteral("\\Designer\\MRU")));
}

TEST_F(RegistryTest, ReadOnlyKeysAndTheMachineRootRefuseWrites) {
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(kProductKey, true));
        registry.WriteInteger(QStringLiteral("x"), 1);
    }
    TRegistry registry;
    // OpenKeyReadOnly never creates, so a missing key returns false.
    EXPECT_FALSE(registry.OpenKeyReadOnly(kProductKey + QStringLiteral("\\Nowhere")));
    ASSERT_TRUE(registry.OpenKeyReadOnly(kProductKey));
    // Writes and deletes through a read-only key throw, and the stored 1 is left unchanged.
    EXPECT_THROW(registry.WriteInteger(QStringLiteral("x"), 2), ERegistryException);
    EXPECT_THROW(registry.DeleteValue(QStringLiteral("x")), ERegistryException);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("x")), 1);

    // The machine root never opens, so a full-access probe of it fails and
    // the caller stays with the user's root.
    TRegistry machine(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.OpenKey(QStringLiteral("Software"), false));
    EXPECT_FALSE(machine.OpenKey(kProductKey, true));
    EXPECT_FALSE(machine.KeyExists(kProductKey));
    EXPECT_FALSE(machine.ValueExists(QStringLiteral("x")));
    EXPECT_THROW(machine.WriteString(QStringLiteral("x"), QStringLiteral("y")), ERegistryException);
    // SetRootKey switches the same instance to the user's root, where the key written above is
    // found.
    machine.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_TRUE(machine.KeyExists(kProductKey));
}

// The writer opens an existing key without create, and the reader sees its value without
// reopening.
TEST_F(RegistryTest, WritesAreSeenByOtherInstancesAtOnce) {
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(kProductKey, true));
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(kProductKey, false));
    writer.WriteInteger(QStringLiteral("player_startup_width"), 800);
    EXPECT_EQ(reader.ReadInteger(QStringLiteral("player_startup_width")), 800);
}

// Writing the value already stored, even under another case of name, leaves the file's inode
// unchanged, so the file was not replaced.
TEST_F(RegistryTest, AValueAlreadyStoredLeavesTheFileAlone) {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(kProductKey, true));
    writer.WriteString(QStringLiteral("app_language"), QStringLiteral("English"));
    const QString file = FDir.filePath(QStringLiteral("config"));
    const auto stamp = [&] {
        // A write replaces the file by a new one, made while the old one
        // still exists: a file rewritten has another inode.
        QDir dir(file);
        // Expects exactly one file in the config folder, which is then taken as the registry file.
        const QStringList files = dir.entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1);
        return files.isEmpty() ? QString() : dir.filePath(files.first());
    };
    const QString path = stamp();
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    writer.WriteString(QStringLiteral("APP_LANGUAGE"), QStringLiteral("English"));
    struct stat same {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino);
    // Another program changed it meanwhile: the write still lands.
    {
        TRegistry other;
        ASSERT_TRUE(other.OpenKey(kProductKey, true));
        // QSettings edits the file directly, using the stored form of the key: slashes for
        // backslashes and %20 for spaces.
        QSettings raw(path, QSettings::IniFormat);
        raw.setValue(QStringLiteral("Software/ZEL%20Rida%20Zizerediz/app_language"), QStringLiteral("Russian"));
    }
    // writer last wrote English, but the file now holds Russian, so this write must reach the
    // file; the reader below confirms it did.
    writer.WriteString(QStringLiteral("app_language"), QStringLiteral("English"));
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(kProductKey, false));
    EXPECT_EQ(reader.ReadString(QStringLiteral("app_language")), QStringLiteral("English"));
    // A different value is written.
    writer.WriteString(QStringLiteral("app_language"), QStringLiteral("Auto"));
    EXPECT_EQ(reader.ReadString(QStringLiteral("app_language")), QStringLiteral("Auto"));
}

// With ZEL_CONFIG_DIR below a plain file, OpenKey and KeyExists return false, the ini view throws
// on write, and it returns the given default on read.
TEST_F(RegistryTest, UnwritableConfigFolderFailsCleanly) {
    // A folder below a plain file can never be created.
    QFile blocker(FDir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UseConfigDir(FDir.filePath(QStringLiteral("blocker/config")));

    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey(kProductKey, true));
    EXPECT_FALSE(registry.KeyExists(kProductKey));
    EXPECT_FALSE(registry.HasOpenKey());
    TRegistryIniFile ini(kProductKey);
    EXPECT_THROW(ini.WriteString(QStringLiteral("ImportWizard"), QStringLiteral("a"), QStringLiteral("b")),
                 ERegistryException);
    EXPECT_EQ(ini.ReadString(QStringLiteral("ImportWizard"), QStringLiteral("a"), QStringLiteral("d")),
              QStringLiteral("d"));
}

// TRegistryIniFile maps a section to a subkey of its base key and an ident to a value in that
// subkey. Reading missing values returns the default without creating the section.
TEST_F(RegistryTest, IniViewReadsDefaultsAndWritesSections) {
    TRegistryIniFile ini(kProductKey + QStringLiteral("\\Designer"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("ImportWizard"), QStringLiteral("ImportType"), 3), 3);
    EXPECT_EQ(ini.ReadString(QStringLiteral("ImportWizard"), QStringLiteral("TXTSourceFileName"), QStringLiteral("-")),
              QStringLiteral("-"));
    EXPECT_FALSE(TRegistry().KeyExists(kProductKey + QStringLiteral("\\Designer\\ImportWizard")));

    ini.WriteInteger(QStringLiteral("ImportWizard"), QStringLiteral("ImportType"), 7);
    ini.WriteString(QStringLiteral("ImportWizard"), QStringLiteral("TXTSourceFileName"), QStringLiteral("/d/q.txt"));
    ini.WriteBool(QStringLiteral("ImportWizard"), QStringLiteral("ImportDescription"), false);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("ImportWizard"), QStringLiteral("ImportType"), 3), 7);
    EXPECT_EQ(ini.ReadString(QStringLiteral("ImportWizard"), QStringLiteral("TXTSourceFileName"), QString()),
              QStringLiteral("/d/q.txt"));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("ImportWizard"), QStringLiteral("ImportDescription"), true));
    // A string read as an integer gives the default here instead of throwing.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("ImportWizard"), QStringLiteral("TXTSourceFileName"), 5), 5);

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kProductKey + QStringLiteral("\\Designer\\ImportWizard"), false));
    // The value written through the view is an ordinary integer in the Designer\ImportWizard key.
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("ImportType")), 7);

    // DeleteKey on the view removes one value, while EraseSection removes the whole subkey and
    // leaves the base key in place.
    ini.DeleteKey(QStringLiteral("ImportWizard"), QStringLiteral("ImportType"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("ImportWizard"), QStringLiteral("ImportType")));
    ini.EraseSection(QStringLiteral("ImportWizard"));
    EXPECT_FALSE(TRegistry().KeyExists(kProductKey + QStringLiteral("\\Designer\\ImportWizard")));
    EXPECT_TRUE(TRegistry().KeyExists(kProductKey + QStringLiteral("\\Designer")));
}
