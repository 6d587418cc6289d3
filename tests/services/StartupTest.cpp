#include "support/ZelTest.h"

#include "ServicesTestSupport.h"
#include "model/ZELStreamProcessor.h"
#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/ApplicationServices.h"
#include "services/LocalizationStore.h"
#include "services/ProgramLocalizationStores.h"
#include "services/RegistryManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace zel;
using zel::test::AnsweredBoxes;

namespace {
QString L(const char* AText) { return QString::fromUtf8(AText); }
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
        TRegistry registry;
        EXPECT_TRUE(registry.KeyExists(L("Software\\ZEL Rida Zizerediz\\Designer")));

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
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(L("Software\\ZEL Rida Zizerediz")));
    EXPECT_EQ(registry.ReadString(L("app_language")), L("Auto"));
    EXPECT_TRUE(AnsweredBoxes().Requests.empty());

    // The player's start on the same folder keeps its own key.
    TApplicationServices player(TProgramKind::pkPlayer);
    ASSERT_TRUE(player.Ready());
    EXPECT_EQ(ManagerLocalization, player.Store());
    EXPECT_EQ(AppRegistryManager->ApplicationKey(), L("Software\\ZEL Rida Zizerediz\\Manager"));
    EXPECT_TRUE(TRegistry().KeyExists(L("Software\\ZEL Rida Zizerediz\\Manager")));
}

TEST(Startup, DatabaseThatCannotBeOpenedGivesALocalizedMessage) {
    zel::test::TFreshFolders folders;
    // A folder where the database file should be.
    QDir().mkpath(folders.DataDir() + L("/ZEL Rida Zizerediz/zelridezedid.db"));
    TApplicationServices services(TProgramKind::pkPlayer);
    EXPECT_FALSE(services.Ready());
    EXPECT_TRUE(services.StartupError().startsWith(L("The shared database could not be opened:\r\n")))
        << services.StartupError().toStdString();
    EXPECT_EQ(SharedDatabase, nullptr);
    EXPECT_EQ(AppRegistryManager, nullptr);
    EXPECT_TRUE(AnsweredBoxes().Requests.empty());
}

TEST(Startup, DamagedDatabaseIsReportedAndTheProgramGoesOn) {
    zel::test::TFreshFolders folders;
    QDir().mkpath(folders.DataDir() + L("/ZEL Rida Zizerediz"));
    QFile garbage(folders.DataDir() + L("/ZEL Rida Zizerediz/zelridezedid.db"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    TApplicationServices services(TProgramKind::pkDesigner);
    ASSERT_TRUE(services.Ready());
    ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u);
    EXPECT_EQ(AnsweredBoxes().Requests[0].Caption, L("SQLite Exception"));
    EXPECT_EQ(AnsweredBoxes().Requests[0].Type, MB_ICONERROR);
    // Built-in languages work; user languages are out of reach.
    ASSERT_NE(services.Store(), nullptr);
    EXPECT_EQ(services.Store()->SupportedLanguageCount(), 2);
    EXPECT_EQ(services.Store()->AddCustomLanguage({L("LANGUAGE_TITLE=X")}), nullptr);
    EXPECT_EQ(garbage.size(), 4096);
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
