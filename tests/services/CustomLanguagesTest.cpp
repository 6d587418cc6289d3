#include "support/ZelTest.h"

#include "LocalizationTestStore.h"
#include "ServicesTestSupport.h"
#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "services/base/LocalizationStore.h"
#include "services/base/ProgramGlobals.h"
#include "services/ProgramLocalizationStores.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zel;

namespace custom_languages_test {

using zel::test::L;

QString StoredLanguageChoice() {
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(L("Software\\ZEL Rida Zizerediz")))
        return L("<no key>");
    return registry.ValueExists(L("app_language")) ? registry.ReadString(L("app_language")) : L("<no value>");
}

void StoreLanguageChoice(const QString& AValue) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(L("Software\\ZEL Rida Zizerediz"), true));
    registry.WriteString(L("app_language"), AValue);
}

bool HasTitle(const TLocalizationStore& AStore, const QString& ATitle) {
    for (const TLanguageListEntry& entry : AStore.GetLanguageList())
        if (entry.Title == ATitle && entry.Language)
            return true;
    return false;
}

class CustomLanguages : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramKind(TProgramKind::pkDesigner);
        FDatabase = std::make_unique<TSQLiteDatabase>(FFolders.Path() + L("/zelridezedid.db"));
    }
    void TearDown() override { SetProgramKind(TProgramKind::pkDesigner); }

    void WriteFile(const QString& APath, const QByteArray& AData) {
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
    }

    zel::test::TFreshFolders FFolders;
    std::unique_ptr<TSQLiteDatabase> FDatabase;
};

}  // namespace custom_languages_test
using namespace custom_languages_test;

TEST_F(CustomLanguages, NoStoredChoiceMeansAutoAndAutoIsWrittenAtShutDown) {
    ASSERT_EQ(StoredLanguageChoice(), L("<no key>"));
    {
        TDesignerLocalizationStore store(FDatabase.get());
        EXPECT_TRUE(store.Auto());
        ASSERT_NE(store.CurrentLanguage(), nullptr);
        EXPECT_EQ(store.CurrentLanguage()->Title(), L("English"));  // the tests run on an English system
        EXPECT_EQ(store.CurrentLanguageTitle(), L("Auto"));
        EXPECT_EQ(store.CurLang(), 0);
    }
    EXPECT_EQ(StoredLanguageChoice(), L("Auto"));
    // The choice made last is the one written.
    {
        TDesignerLocalizationStore store(FDatabase.get());
        store.SetCurrentLanguage(L("Русский"));
    }
    EXPECT_EQ(StoredLanguageChoice(), L("Русский"));
    {
        TManagerLocalizationStore store(FDatabase.get());
        EXPECT_FALSE(store.Auto());
        EXPECT_EQ(store.GetString(L("INCORRECT_PASSWORD_MESSAGE")),
                  L("Неверный пароль. Введите пароль ещё раз. Буквы в пароле нужно вводить с учётом регистра."));
        store.SetSaveSettingsOnDestroy(false);
        store.SetCurrentLanguage(L("Auto"));
    }
    EXPECT_EQ(StoredLanguageChoice(), L("Русский"));
    // A stored title that no language has falls back to Auto.
    StoreLanguageChoice(L("Klingon"));
    TDesignerLocalizationStore store(FDatabase.get());
    EXPECT_TRUE(store.Auto());
}

TEST_F(CustomLanguages, AddedFromAUtf16FileItSurvivesARestart) {
    const QString file = FFolders.Path() + L("/deutsch.txt");
    WriteFile(file, EncodeLanguageLines({L("LANGUAGE_TITLE=Deutsch"), L("DEFAULT_LANGUAGE=Automatisch"),
                                         L("CancelButton=Abbrechen"), L("FORMAT=Datei % s, % d Fragen"),
                                         L("IncompleteTextLabel== Unvollständig")}));
    {
        TDesignerLocalizationStore store(FDatabase.get());
        TCustomLanguage* added = store.AddCustomLanguage(ReadLanguageFile(file));
        ASSERT_NE(added, nullptr);
        EXPECT_GT(added->ID(), 0);
        EXPECT_TRUE(HasTitle(store, L("Deutsch")));
        EXPECT_EQ(store.GetLanguage(store.SupportedLanguageCount() - 1), added);
        store.SetCurrentLanguage(L("Deutsch"));
        EXPECT_EQ(store.GetCurrentLanguageIndexWithOutAuto(), 1);
        // Specifiers repaired in memory, the value after the first "=" kept whole.
        EXPECT_EQ(store.GetString(L("FORMAT")), L("Datei %s, %d Fragen"));
        EXPECT_EQ(store.GetString(L("IncompleteTextLabel")), L("= Unvollständig"));
    }
    EXPECT_EQ(StoredLanguageChoice(), L("Deutsch"));

    TDesignerLocalizationStore store(FDatabase.get());
    ASSERT_TRUE(HasTitle(store, L("Deutsch")));
    EXPECT_FALSE(store.Auto());
    EXPECT_EQ(store.CurrentLanguageTitle(), L("Deutsch"));
    EXPECT_EQ(store.GetString(L("CancelButton")), L("Abbrechen"));
    // The stored text keeps its blanks; only the freshly added copy was repaired.
    EXPECT_EQ(store.GetString(L("FORMAT")), L("Datei % s, % d Fragen"));
    EXPECT_EQ(store.GetString(L("IncompleteTextLabel")), L("= Unvollständig"));

    // The row is the designer's: the player does not list it.
    SetProgramKind(TProgramKind::pkPlayer);
    TManagerLocalizationStore player(FDatabase.get());
    player.SetSaveSettingsOnDestroy(false);
    EXPECT_FALSE(HasTitle(player, L("Deutsch")));
    EXPECT_EQ(player.SupportedLanguageCount(), 2);
}

TEST_F(CustomLanguages, RefusedTexts) {
    TDesignerLocalizationStore store(FDatabase.get());
    store.SetSaveSettingsOnDestroy(false);
    store.SetCurrentLanguage(L("English"));
    const struct {
        QStringList Lines;
        const char* Message;
    } cases[] = {
        {{L("CancelButton=Abbrechen")}, "Language title not found."},
        {{L("LANGUAGE_TITLE=Русский")}, "This language is already exist."},
        // The Auto entry's text counts as a title too.
        {{L("LANGUAGE_TITLE=Auto")}, "This language is already exist."},
    };
    for (const auto& c : cases) {
        try {
            store.AddCustomLanguage(c.Lines);
            ADD_FAILURE() << c.Message;
        } catch (const ELocalizationError& E) {
            EXPECT_EQ(E.Message(), L(c.Message));
        }
    }
    EXPECT_THROW(store.AddCustomLanguage({L("LANGUAGE_TITLE=X"), L("=no key")}), EHashInvalidKeyError);
    EXPECT_EQ(store.SupportedLanguageCount(), 2);
    EXPECT_EQ(FDatabase->GetTable(L("SELECT COUNT(*) FROM custom_language")).FieldAsInteger(0), 0);
}

TEST_F(CustomLanguages, ChangeDeleteAndExport) {
    TDesignerLocalizationStore store(FDatabase.get());
    TCustomLanguage* language = store.AddCustomLanguage({L("LANGUAGE_TITLE=Mine"), L("A=1")});
    ASSERT_NE(language, nullptr);
    const int id = language->ID();
    store.ChangeCustomLanguage(language, {L("LANGUAGE_TITLE=Mine"), L("A=2"), L("B=% d")});
    EXPECT_EQ(language->GetString(L("A")), L("2"));
    EXPECT_EQ(language->GetString(L("B")), L("%d"));
    EXPECT_THROW(store.ChangeCustomLanguage(language, {L("A=3")}), ELocalizationError);
    EXPECT_EQ(language->GetString(L("A")), L("2"));

    // Export writes what the add command reads back.
    const QString exported = FFolders.Path() + L("/mine.txt");
    store.ExportLanguage(language, exported);
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xFF\xFE"));
    EXPECT_EQ(ReadLanguageFile(exported), (QStringList{L("LANGUAGE_TITLE=Mine"), L("A=2"), L("B=% d")}));

    store.SetCurrentLanguage(L("Mine"));
    store.DeleteCustomLanguage(language);
    EXPECT_EQ(store.SupportedLanguageCount(), 2);
    EXPECT_EQ(store.CurrentLanguage(), store.GetLanguage(0));
    EXPECT_FALSE(store.Auto());
    EXPECT_EQ(FDatabase->GetTable(L("SELECT COUNT(*) FROM custom_language WHERE id = ?"), {id}).FieldAsInteger(0), 0);
}

TEST_F(CustomLanguages, ExportedStandardLanguageAddsBackWhole) {
    TManagerLocalizationStore store(FDatabase.get());
    store.SetSaveSettingsOnDestroy(false);
    const QString exported = FFolders.Path() + L("/english.txt");
    store.ExportLanguage(store.GetLanguage(0), exported);
    QStringList lines = ReadLanguageFile(exported);
    // Rename it so the title is new, then add it back.
    for (QString& line : lines)
        if (line.startsWith(L("LANGUAGE_TITLE=")))
            line = L("LANGUAGE_TITLE=English (copy)");
    TCustomLanguage* copy = store.AddCustomLanguage(lines);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetString(L("IncompleteTextLabel")), L("= Incomplete Items"));
    EXPECT_EQ(copy->GetString(L("CancelButton")), L("&Cancel"));
}

namespace {

// A language whose keys all end in the same two characters, so they share
// one bucket of the key table: the worst case for parsing.
QStringList OneBucketLanguage(const QString& ATitle, int AKeyCount) {
    QStringList lines{L("LANGUAGE_TITLE=") + ATitle};
    for (int i = 1; i < AKeyCount; ++i)
        lines << L("KEY%1ZZ=text %1").arg(i);
    return lines;
}

}  // namespace

// Packs beyond the limits are refused before they are parsed, with a
// message that names the limits, and leave nothing behind.
TEST_F(CustomLanguages, LanguagesOverTheLimitsAreRefused) {
    TDesignerLocalizationStore store(FDatabase.get());
    store.SetSaveSettingsOnDestroy(false);
    store.SetCurrentLanguage(L("English"));
    const QString message =
        L("This language is too large. A language may hold at most 10000 texts and 2097152 characters.");
    const struct {
        const char* Name;
        QStringList Lines;
    } refused[] = {
        {"one key too many", OneBucketLanguage(L("Big"), MaxLanguageKeyCount + 1)},
        {"one text too long", {L("LANGUAGE_TITLE=Long"), L("A=") + QString(MaxLanguageTextLength, QLatin1Char('x'))}},
    };
    TCustomLanguage* small = store.AddCustomLanguage({L("LANGUAGE_TITLE=Small"), L("A=1")});
    for (const auto& c : refused) {
        try {
            store.AddCustomLanguage(c.Lines);
            ADD_FAILURE() << c.Name;
        } catch (const ELocalizationError& E) {
            EXPECT_EQ(E.Message(), message) << c.Name;
        }
        EXPECT_THROW(store.ChangeCustomLanguage(small, c.Lines), ELocalizationError) << c.Name;
    }
    EXPECT_EQ(small->GetString(L("A")), L("1"));
    EXPECT_EQ(store.SupportedLanguageCount(), 3);
    EXPECT_EQ(FDatabase->GetTable(L("SELECT COUNT(*) FROM custom_language")).FieldAsInteger(0), 1);

    // At the limit a language still goes in, even one of a single bucket.
    TCustomLanguage* full = store.AddCustomLanguage(OneBucketLanguage(L("Full"), MaxLanguageKeyCount));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetString(L("KEY9999ZZ")), L("text 9999"));

    // A file too large to be a language is not even read.
    const QString file = FFolders.Path() + L("/huge.txt");
    WriteFile(file, QByteArray(2 * MaxLanguageTextLength + 4, 'x'));
    EXPECT_THROW(ReadLanguageFile(file), ELocalizationError);
}

// A language stored before the limits existed is passed over at start-up
// and kept in the table as it is.
TEST_F(CustomLanguages, StoredLanguageOverTheLimitsIsPassedOverAtStart) {
    {
        TDesignerLocalizationStore store(FDatabase.get());
        store.SetSaveSettingsOnDestroy(false);
    }
    const QByteArray big = EncodeLanguageLines(OneBucketLanguage(L("Big"), MaxLanguageKeyCount + 1));
    TMemoryStream blob(big);
    FDatabase->UpdateBlob(L("INSERT INTO custom_language (data, app_name) VALUES (?, 'DESIGNER')"), blob);
    TMemoryStream fine(EncodeLanguageLines({L("LANGUAGE_TITLE=Fine"), L("A=1")}));
    FDatabase->UpdateBlob(L("INSERT INTO custom_language (data, app_name) VALUES (?, 'DESIGNER')"), fine);

    TDesignerLocalizationStore store(FDatabase.get());
    store.SetSaveSettingsOnDestroy(false);
    EXPECT_FALSE(HasTitle(store, L("Big")));
    EXPECT_TRUE(HasTitle(store, L("Fine")));
    EXPECT_EQ(FDatabase->GetTable(L("SELECT data FROM custom_language WHERE id = 1")).FieldAsBytes(0), big);
}

TEST_F(CustomLanguages, OldTableIsConvertedAndGainsAppName) {
    FDatabase->ExecSQL(L("CREATE TABLE custom_language (id INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB)"));
    // An old row: UTF-8 with its mark, comments, blanks, a value holding "=",
    // and a line with an empty key.
    const QByteArray old = QByteArray("\xEF\xBB\xBF") +
                           L("# old pack\r\n  LANGUAGE_TITLE = Alt \r\n\r\nIncompleteTextLabel== Alt Items\r\n"
                             "=broken\r\nK=v\r\n")
                               .toUtf8();
    TMemoryStream blob(old);
    FDatabase->UpdateBlob(L("INSERT INTO custom_language (data) VALUES (?)"), blob);
    // A row without a title must not stop the start either.
    TMemoryStream second(EncodeLanguageLines({L("=x"), L("K=w")}));
    FDatabase->UpdateBlob(L("INSERT INTO custom_language (data) VALUES (?)"), second);

    SetProgramKind(TProgramKind::pkPlayer);
    TManagerLocalizationStore store(FDatabase.get());
    store.SetSaveSettingsOnDestroy(false);
    EXPECT_TRUE(FDatabase->TableExists(L("conv_lang_flag")));
    TSQLiteTable rows = FDatabase->GetTable(L("SELECT data, app_name FROM custom_language ORDER BY id"));
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.FieldAsString(1), L("MANAGER"));
    const QByteArray converted = rows.FieldAsBytes(0);
    EXPECT_TRUE(converted.startsWith("\xFF\xFE"));
    EXPECT_EQ(SplitLanguageLines(DecodeLanguageText(converted)),
              (QStringList{L("LANGUAGE_TITLE = Alt"), L("IncompleteTextLabel== Alt Items"), L("=broken"), L("K=v")}));

    ASSERT_TRUE(HasTitle(store, L("Alt")));
    TLanguage* alt = store.GetLanguage(2);
    EXPECT_EQ(alt->GetString(L("IncompleteTextLabel")), L("= Alt Items"));
    EXPECT_EQ(alt->GetString(L("K")), L("v"));
    EXPECT_EQ(store.GetLanguage(3)->GetString(L("K")), L("w"));

    // The conversion runs once: a second start leaves the rows alone.
    FDatabase->ExecSQL(L("UPDATE custom_language SET data = ? WHERE id = 2"), {QByteArray("\xFF\xFE" "K\0=\0z\0", 8)});
    TManagerLocalizationStore again(FDatabase.get());
    again.SetSaveSettingsOnDestroy(false);
    EXPECT_EQ(again.GetLanguage(3)->GetString(L("K")), L("z"));
}

// Both programs (and a second copy of either) may start at the same moment
// on a database nobody has set up yet, or on one from before the app_name
// column: every store must come up with its database behind it, and the
// tables and the column are made once.
TEST_F(CustomLanguages, StoresStartingTogetherShareOneNewDatabase) {
    const struct {
        const char* Name;
        std::function<void(TSQLiteDatabase&)> Prepare;
    } cases[] = {
        {"new database", [](TSQLiteDatabase&) {}},
        {"table without app_name",
         [](TSQLiteDatabase& ADatabase) {
             ADatabase.ExecSQL(L("CREATE TABLE custom_language (id INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB)"));
         }},
    };
    // The language key exists up front: the stores read it, nobody writes it.
    StoreLanguageChoice(L("English"));
    constexpr int kStores = 8;
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString fileName = folder.filePath(L("zelridezedid.db"));
        {
            TSQLiteDatabase database(fileName);
            c.Prepare(database);
        }
        std::latch start(kStores);
        std::vector<std::string> errors(kStores);
        std::vector<int> languageCounts(kStores, 0);
        std::vector<std::thread> threads;
        for (int i = 0; i < kStores; ++i) {
            threads.emplace_back([&, i] {
                try {
                    TSQLiteDatabase database(fileName);
                    start.arrive_and_wait();
                    std::unique_ptr<TLocalizationStore> store;
                    if (i % 2)
                        store = std::make_unique<TManagerLocalizationStore>(&database);
                    else
                        store = std::make_unique<TDesignerLocalizationStore>(&database);
                    store->SetSaveSettingsOnDestroy(false);
                    // A store that can add a language has its database.
                    languageCounts[i] = store->SupportedLanguageCount();
                } catch (const std::exception& E) {
                    errors[i] = E.what();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < kStores; ++i) {
            EXPECT_EQ(errors[i], std::string()) << c.Name << ", store " << i;
            EXPECT_EQ(languageCounts[i], 2) << c.Name << ", store " << i;
        }
        TSQLiteDatabase database(fileName);
        EXPECT_TRUE(database.TableExists(L("conv_lang_flag"))) << c.Name;
        TSQLiteTable columns = database.GetTable(L("PRAGMA table_info(custom_language)"));
        QStringList names;
        for (; !columns.Eof(); columns.Next())
            names << columns.FieldAsString(L("name"));
        EXPECT_EQ(names, (QStringList{L("id"), L("data"), L("app_name")})) << c.Name;
    }
}
