#include "support/ZelTest.h"

#include "ServicesTestSupport.h"
#include "model/ZELStreamProcessor.h"
#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/base/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"
#include "services/ProxyFormUnit.h"
#include "services/RegistryManager.h"
#include "services/UpdateChecker.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace zel;
using zel::test::AnsweredBoxes;

namespace {
using zel::test::L;
}  // namespace

TEST(Startup, FirstStartOnAnEmptyDataFolder) {
    zel::test::TFreshFolders folders;
    ASSERT_FALSE(QFileInfo::exists(folders.DataDir()));
    {
        TApplicationServices services(TProgramKind::pkDesigner);
        ASSERT_TRUE(services.Ready()) << services.StartupError().toStdString();
        EXPECT_EQ(CommonDataFolder, folders.DataDir() + L("/"));
        EXPECT_EQ(RidezedidDataFolder, folders.DataDir() + L("/ZEL Rida Zizerediz/"));
        EXPECT_EQ(DatabaseFileName, RidezedidDataFolder + L("zelridezedid.db"));
        EXPECT_TRUE(QDir(RidezedidDataFolder).exists());
        const QFileInfo db(DatabaseFileName);
        ASSERT_TRUE(db.exists());
        EXPECT_EQ(db.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                      QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        ASSERT_NE(SharedDatabase, nullptr);
        EXPECT_TRUE(SharedDatabase->TableExists(L("custom_language")));
        EXPECT_TRUE(SharedDatabase->TableExists(L("conv_lang_flag")));

        ASSERT_NE(AppRegistryManager, nullptr);
        EXPECT_EQ(AppRegistryManager->RootKey(), HKEY_CURRENT_USER);
        EXPECT_EQ(AppRegistryManager->ApplicationKey(), L("Software\\ZEL Rida Zizerediz\\Designer"));
        EXPECT_EQ(AppRegistryManager->LayoutKey(), L("Software\\ZEL Rida Zizerediz\\Designer\\Layout"));
        EXPECT_EQ(AppRegistryManager->DefaultLayoutKey(), L("Software\\ZEL Rida Zizerediz\\Designer\\DefaultLayout"));
        EXPECT_EQ(AppRegistryManager->ManagerExamListKey(), L("Software\\ZEL Rida Zizerediz\\Designer\\ExamList"));
        // Nothing goes to the settings file while the program starts.
        EXPECT_FALSE(QFileInfo::exists(RegistryFileName()));
        EXPECT_FALSE(TRegistry().KeyExists(L("Software\\ZEL Rida Zizerediz\\Designer")));

        // The store answers the lower layers' texts.
        EXPECT_EQ(DesignerLocalization, services.Store());
        EXPECT_EQ(GlobalLocalizationStore(), services.Store());
        EXPECT_EQ(LocalizedText(L("INVALID_FILE_FORMAT")), L("Invalid file format or corrupted file."));

        AppRegistryManager->WriteValue(L("shared_value"), L("42"));
        EXPECT_EQ(AppRegistryManager->ReadValue(L("shared_value")), L("42"));
        EXPECT_EQ(AppRegistryManager->ReadValue(L("missing")), QString());
    }
    // Shut-down frees everything, saves the language and gives texts back to the keys.
    EXPECT_EQ(SharedDatabase, nullptr);
    EXPECT_EQ(AppRegistryManager, nullptr);
    EXPECT_EQ(DesignerLocalization, nullptr);
    EXPECT_TRUE(DatabaseFileName.isEmpty());
    EXPECT_EQ(LocalizedText(L("INVALID_FILE_FORMAT")), L("INVALID_FILE_FORMAT"));
    // ... and makes the program's key.
    TRegistry registry;
    EXPECT_TRUE(registry.KeyExists(L("Software\\ZEL Rida Zizerediz\\Designer")));
    ASSERT_TRUE(registry.OpenKeyReadOnly(L("Software\\ZEL Rida Zizerediz")));
    EXPECT_EQ(registry.ReadString(L("app_language")), L("Auto"));
    EXPECT_TRUE(AnsweredBoxes().Requests.empty());

    // The player's start on the same folder keeps its own key.
    {
        TApplicationServices player(TProgramKind::pkPlayer);
        ASSERT_TRUE(player.Ready());
        EXPECT_EQ(ManagerLocalization, player.Store());
        EXPECT_EQ(AppRegistryManager->ApplicationKey(), L("Software\\ZEL Rida Zizerediz\\Manager"));
    }
    EXPECT_TRUE(TRegistry().KeyExists(L("Software\\ZEL Rida Zizerediz\\Manager")));
    EXPECT_TRUE(TRegistry().KeyExists(L("Software\\ZEL Rida Zizerediz\\Designer")));
}

// Both programs alike: one clear message with the file's path and what to
// do, then the program runs without the database; a command that needs it
// says so clearly instead of failing with the database's own text.
TEST(Startup, DatabaseThatCannotBeOpenedIsReportedOnceAndTheProgramGoesOn) {
    enum class TDamage { FolderInItsPlace, NotADatabase, Truncated };
    for (const TDamage damage : {TDamage::FolderInItsPlace, TDamage::NotADatabase, TDamage::Truncated}) {
        for (const TProgramKind kind : {TProgramKind::pkPlayer, TProgramKind::pkDesigner}) {
            const std::string name = std::string(damage == TDamage::FolderInItsPlace ? "folder"
                                                 : damage == TDamage::NotADatabase  ? "garbage"
                                                                                     : "truncated") +
                                     (kind == TProgramKind::pkPlayer ? " / player" : " / designer");
            zel::test::TFreshFolders folders;
            const QString file = folders.DataDir() + L("/ZEL Rida Zizerediz/zelridezedid.db");
            if (damage == TDamage::FolderInItsPlace) {
                QDir().mkpath(file);
            } else if (damage == TDamage::Truncated) {
                // A database a start made whole, then cut after its first
                // page: the list of tables is there, the tables are not.
                { TApplicationServices whole(kind); }
                {
                    TSQLiteDatabase database(file);
                    database.ExecSQL(L("CREATE TABLE filler (data BLOB)"));
                    for (int i = 0; i < 8; ++i)
                        database.ExecSQL(L("INSERT INTO filler VALUES (?)"), {QByteArray(4096, 'f')});
                }
                ASSERT_TRUE(QFile::resize(file, 4096)) << name;
            } else {
                QDir().mkpath(QFileInfo(file).path());
                QFile garbage(file);
                ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
                garbage.write(QByteArray(4096, 'x'));
            }
            AnsweredBoxes() = zel::test::TAnsweredBoxes();
            int ran = 0;
            const int result = RunProgramMain(kind, [&](TApplicationServices& AServices) {
                ++ran;
                EXPECT_FALSE(AServices.Ready()) << name;
                EXPECT_EQ(AServices.Database(), nullptr) << name;
                EXPECT_EQ(SharedDatabase, nullptr) << name;
                EXPECT_NE(AppRegistryManager, nullptr) << name;
                EXPECT_NE(AServices.Store(), nullptr) << name;
                // The message came before the program's own start.
                [&] {
                    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u) << name;
                    const TMessageBoxRequest& box = AnsweredBoxes().Requests[0];
                    // The text is the program's, so is the caption.
                    EXPECT_EQ(box.Caption, kind == TProgramKind::pkPlayer ? L("ZEL Player") : L("ZEL Designer")) << name;
                    EXPECT_TRUE(box.Text.startsWith(L("The program's database could not be opened:\r\n") + file +
                                                    L("\r\n")))
                        << name << ": " << box.Text.toStdString();
                    EXPECT_TRUE(box.Text.endsWith(L("if the file is damaged, move it away and start the program again.")))
                        << name;
                }();
                // A command that needs the database says so in the same words.
                AnsweredBoxes().Requests.clear();
                EXPECT_FALSE(SharedDatabaseAvailable(nullptr)) << name;
                EXPECT_FALSE(ProxySettingsCommand(nullptr)) << name;
                EXPECT_EQ(AnsweredBoxes().Requests.size(), 2u) << name;
                for (const TMessageBoxRequest& box : AnsweredBoxes().Requests) {
                    EXPECT_TRUE(box.Text.startsWith(L("This needs the program's database, which could not be opened:\r\n") +
                                                    file))
                        << name << ": " << box.Text.toStdString();
                }
                return 7;
            });
            EXPECT_EQ(ran, 1) << name;
            EXPECT_EQ(result, 7) << name;
            // Nothing of the file was touched.
            if (damage != TDamage::FolderInItsPlace) {
                EXPECT_EQ(QFileInfo(file).size(), 4096) << name;
            }
        }
    }
}

// Another program holds the database locked past the wait: the message
// says it is in use, and gives no advice to move a damaged file away.
TEST(Startup, ADatabaseHeldByAnotherProgramIsCalledBusyNotDamaged) {
    zel::test::TFreshFolders folders;
    const QString file = folders.DataDir() + L("/ZEL Rida Zizerediz/zelridezedid.db");
    QDir().mkpath(QFileInfo(file).path());
    TSQLiteDatabase other(file);
    other.ExecSQL(L("CREATE TABLE held (id INTEGER)"));
    other.ExecSQL(L("BEGIN EXCLUSIVE"));
    AnsweredBoxes() = zel::test::TAnsweredBoxes();
    RunProgramMain(TProgramKind::pkPlayer, [&](TApplicationServices& AServices) {
        EXPECT_FALSE(AServices.Ready());
        // The wait showed as the wait cursor, which goes once the program
        // takes input again.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        EXPECT_TRUE(cursor && cursor->shape() == Qt::WaitCursor);
        QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        return 0;
    });
    other.ExecSQL(L("COMMIT"));
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Caption, L("ZEL Player")) << "the text is the program's, so is the caption";
    const QString text = AnsweredBoxes().Requests[0].Text;
    EXPECT_TRUE(text.startsWith(L("The program's database is in use by another program and could not be opened:\r\n") +
                                file))
        << text.toStdString();
    EXPECT_FALSE(text.contains(L("damaged"))) << text.toStdString();
}

// A file of a withdrawn format version is refused with a warning in the
// program's own box, localized.
TEST(Startup, OlderFormatWarningReachesTheMessageBox) {
    zel::test::TFreshFolders folders;
    TApplicationServices services(TProgramKind::pkDesigner);
    ASSERT_TRUE(services.Ready());
    AnsweredBoxes().Requests.clear();
    ShowFileFormatPrevVersionWarning();
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    const TMessageBoxRequest& box = AnsweredBoxes().Requests.front();
    EXPECT_EQ(box.Text, LocalizedText(L("FILE_FORMAT_PREV_VERSION")));
    EXPECT_NE(box.Text, L("FILE_FORMAT_PREV_VERSION"));
    EXPECT_EQ(box.Caption, L("ZEL Designer"));
}

// A settings value of the wrong kind (written by hand, by an older build or
// by another program) must not stop either program from starting: the
// language falls back to Auto.
TEST(Startup, LanguageSettingThatIsNoTextFallsBackToAuto) {
    const struct {
        const char* Name;
        std::function<void(TRegistry&)> Write;
    } cases[] = {
        {"binary", [](TRegistry& R) { R.WriteBinaryData(L("app_language"), QByteArray("English")); }},
        {"number", [](TRegistry& R) { R.WriteInteger(L("app_language"), 7); }},
    };
    for (const auto& c : cases) {
        for (TProgramKind kind : {TProgramKind::pkDesigner, TProgramKind::pkPlayer}) {
            zel::test::TFreshFolders folders;
            {
                TRegistry registry;
                ASSERT_TRUE(registry.OpenKey(L("Software\\ZEL Rida Zizerediz"), true));
                c.Write(registry);
            }
            std::unique_ptr<TApplicationServices> services;
            ASSERT_NO_THROW(services = std::make_unique<TApplicationServices>(kind)) << c.Name;
            ASSERT_TRUE(services->Ready()) << c.Name;
            EXPECT_TRUE(services->Store()->Auto()) << c.Name;
            EXPECT_EQ(services->Store()->GetString(L("INVALID_FILE_FORMAT")), L("Invalid file format or corrupted file."));
            EXPECT_TRUE(AnsweredBoxes().Requests.empty()) << c.Name;
            // The choice is written back as a text at shut-down.
            services.reset();
            TRegistry registry;
            ASSERT_TRUE(registry.OpenKeyReadOnly(L("Software\\ZEL Rida Zizerediz")));
            EXPECT_EQ(registry.ReadString(L("app_language")), L("Auto")) << c.Name;
        }
    }
}

// The settings file is its user's alone from its first write, under a
// umask that lets everybody in, also in a folder that was there before.
TEST(Startup, SettingsFileIsOwnerOnly) {
    for (const bool folderExists : {false, true}) {
        zel::test::TFreshFolders folders;
        const QString config = folders.Path() + L("/config");
        if (folderExists) {
            ASSERT_TRUE(QDir().mkpath(config));
        }
        const mode_t oldMask = ::umask(0);
        {
            TRegistry registry;
            EXPECT_TRUE(registry.OpenKey(L("Software\\ZEL Rida Zizerediz"), true));
            registry.WriteString(L("some_value"), L("x"));
        }
        ::umask(oldMask);
        const QFileInfo info(config + L("/registry.ini"));
        ASSERT_TRUE(info.isFile()) << folderExists;
        EXPECT_EQ(info.permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                          QFileDevice::WriteUser)
            << "folder existed: " << folderExists;
    }
}

// A file named on the command line that cannot be found or read is
// reported instead of being ignored.
TEST(Startup, CommandLineFileThatCannotBeOpenedGetsAMessage) {
    zel::test::TFreshFolders folders;
    TApplicationServices services(TProgramKind::pkPlayer);
    const QString exam = folders.Path() + L("/my exam.zel");
    {
        QFile file(exam);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ZEL");
    }
    const QString missing = folders.Path() + L("/missing.zel");
    const QString missingSource = folders.Path() + L("/questions.txt");
    const struct {
        const char* Name;
        TProgramKind Kind;
        QStringList Arguments;
        QString FileName;
        bool Reported;
    } cases[] = {
        {"player, no file", TProgramKind::pkPlayer, {}, QString(), false},
        {"player, after an update", TProgramKind::pkPlayer, {L("update_success")}, QString(), false},
        {"player, path split at a blank, then switches", TProgramKind::pkPlayer,
         {folders.Path() + L("/my"), L("exam.zel"), L("\\EXAM"), L("1")}, exam, false},
        {"player, missing file", TProgramKind::pkPlayer, {missing, L("\\T"), L("30")}, missing, true},
        {"designer, exam file", TProgramKind::pkDesigner, {exam}, exam, false},
        {"designer, missing exam file", TProgramKind::pkDesigner, {missing}, missing, true},
        {"designer, missing import source", TProgramKind::pkDesigner, {L("/i:") + missingSource, L("/id")},
         missingSource, true},
        {"designer, switches only", TProgramKind::pkDesigner, {L("/ws")}, QString(), false},
    };
    for (const auto& c : cases) {
        SetProgramKind(c.Kind);
        AnsweredBoxes() = zel::test::TAnsweredBoxes();
        EXPECT_EQ(CommandLineFileName(c.Arguments), c.FileName) << c.Name;
        EXPECT_EQ(ReportUnreadableCommandLineFile(nullptr, c.Arguments), c.Reported) << c.Name;
        ASSERT_EQ(AnsweredBoxes().Requests.size(), c.Reported ? 1u : 0u) << c.Name;
        if (c.Reported) {
            EXPECT_EQ(AnsweredBoxes().Requests[0].Text,
                      L("Cannot find the file \"") + c.FileName + L("\".\r\n\r\nMake sure the path and filename are correct."))
                << c.Name;
        }
    }
    // A file that is there but may not be read (not testable as root, who
    // reads everything).
    if (::geteuid() != 0) {
        SetProgramKind(TProgramKind::pkDesigner);
        QFile::setPermissions(exam, QFileDevice::WriteOwner);
        AnsweredBoxes() = zel::test::TAnsweredBoxes();
        EXPECT_TRUE(ReportUnreadableCommandLineFile(nullptr, {exam}));
        ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
        EXPECT_TRUE(AnsweredBoxes().Requests[0].Text.startsWith(L("The file \"") + exam + L("\" could not be opened (")));
    }
    SetProgramKind(TProgramKind::pkPlayer);
}

// Folders the programs create for their data and settings are their
// user's alone, even under a umask that lets everybody in.
TEST(Startup, DataAndConfigFoldersAreOwnerOnly) {
    zel::test::TFreshFolders folders;
    const mode_t oldMask = ::umask(0);
    {
        TApplicationServices services(TProgramKind::pkPlayer);
        ASSERT_TRUE(services.Ready());
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(L("Software\\ZEL Rida Zizerediz"), true));
        registry.WriteString(L("some_value"), L("x"));
    }
    ::umask(oldMask);
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
        QFileDevice::WriteUser | QFileDevice::ExeUser;
    for (const QString& folder :
         {folders.DataDir(), folders.DataDir() + L("/ZEL Rida Zizerediz"), folders.Path() + L("/config")}) {
        const QFileInfo info(folder);
        ASSERT_TRUE(info.isDir()) << folder.toStdString();
        EXPECT_EQ(info.permissions(), ownerOnly) << folder.toStdString();
    }
}
