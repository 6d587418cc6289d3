#pragma once

#include "platform/ZELException.h"
#include "services/base/Hashes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace zel {

class TRegistry;

class TSQLiteDatabase;
class TLocalizationStore;

// A refused language text (no title, a title that exists already).
class ELocalizationError : public EZELException {
public:
    using EZELException::EZELException;
};

// One language: its key-to-text table, filled from its source lines.
class TLanguage {
public:
    TLanguage();
    virtual ~TLanguage();
    TLanguage(const TLanguage&) = delete;
    TLanguage& operator=(const TLanguage&) = delete;

    virtual QString GetTitle() const;
    // The language's source lines, as stored.
    virtual void GetLanguageStrings(QStringList& AStrings) = 0;

    QString Title() const { return GetTitle(); }
    QString Info() const;
    QString Version() const;

    QString GetString(const QString& AStringID) const;
    bool HasString(const QString& AStringID) const;
    // The text under the key, none when the language has no such key: one
    // look-up where HasString and GetString would take two.
    std::optional<QString> FindString(const QString& AStringID) const;

    // Replaces the whole table by the entries parsed from the lines; on a
    // refused line the table stays as it was.
    void ParseStrings(const QStringList& ALines);
    TCstStringHash& CstStringHash() { return Table(); }
    const TCstStringHash& CstStringHash() const { return Table(); }

protected:
    // Fills the table the first time it is read, for a language that
    // cleared FTableLoaded (one whose texts are read when first needed).
    virtual void LoadTable() const {}
    TCstStringHash& Table() const;
    // A text found before the table is made, where the language can: found,
    // known to be absent, or left to the table.
    enum class TQuickFind { qfAskTable, qfFound, qfAbsent };
    virtual TQuickFind QuickFind(const QString& /*AStringID*/, QString* /*AValue*/) const {
        return TQuickFind::qfAskTable;
    }

    mutable std::unique_ptr<TCstStringHash> FCstStringHash;
    mutable bool FTableLoaded = true;
};

// A language built into the program: packs compiled in as resources, named
// by a ";"-separated list (common pack first, the program's own second).
// The packs are parsed when a text is first asked for: a start reads the
// texts of one language, and only the titles of the others.
class TStandartLanguage : public TLanguage {
public:
    // A missing pack raises.
    explicit TStandartLanguage(const QString& AResourceIDList);

    QString GetTitle() const override;
    void GetLanguageStrings(QStringList& AStrings) override;
    const QString& ResourceIDList() const { return FResourceIDList; }

protected:
    void LoadTable() const override;
    // Texts asked for before anything needs the whole table are read from
    // the packs' UTF-8 bytes through an index of their keys.
    TQuickFind QuickFind(const QString& AStringID, QString* AValue) const override;

private:
    // The packs' bytes as the resources hold them (no copy when stored
    // uncompressed).
    QList<QByteArray> PackBytes() const;
    // The decoded text of each pack.
    QStringList PackTexts() const;
    // The title as the table would hold it.
    QString PackTitle() const;

    QString FResourceIDList;
    mutable std::optional<QString> FTitle;  // read from the packs before they are parsed
    mutable QStringList FTexts;             // decoded for the title (packs not in UTF-8), until the table is made
    // The quick path: made at the first text asked for; off for packs not in
    // UTF-8 (or with a line the table would refuse).
    struct TPackIndex {
        QList<QByteArray> Packs;
        QList<QByteArrayView> Lines;
        TUtf8Index Keys;
        bool Usable = false;
    };
    mutable std::unique_ptr<TPackIndex> FIndex;
};

// A language an author added from a text file; it lives in the
// custom_language table of the shared database.
class TCustomLanguage : public TLanguage {
public:
    TCustomLanguage(int AID, TSQLiteDatabase* ASQLiteDatabaseLink);

    void GetLanguageStrings(QStringList& AStrings) override;
    int ID() const { return FID; }
    void SetID(int AID) { FID = AID; }

    // Takes over the entries with the format specifiers repaired ("% s"
    // becomes "%s"); the stored text keeps its blanks.
    void FillStringHashTable(TCstStringHash& ACstStringHash);

private:
    int FID;
    TSQLiteDatabase* FSQLiteDatabaseLink;
};

// A component kind of a higher layer that takes a localized text its own
// way (the player's skinned buttons, labels, grids and combo boxes).
class TLocalizableComponent {
public:
    virtual ~TLocalizableComponent() = default;
    virtual void ProcessLocalizedText(const QString& AText) = 0;
};

// A control whose items are keys themselves (the player's flat tab control);
// a form's localization replaces every item text that is a key.
class TLocalizableItems {
public:
    virtual ~TLocalizableItems() = default;
    virtual void LocalizeItems(const TLocalizationStore& AStore) = 0;
};

struct TLanguageListEntry {
    QString Title;
    TLanguage* Language = nullptr;  // none for the Auto entry
};

// Every user-visible text by key in the current language. Each program
// derives its own store (the list of standard languages, extra component
// kinds); the concrete store calls Initialize at the end of its
// constructor.
class TLocalizationStore {
public:
    explicit TLocalizationStore(TSQLiteDatabase* ASQLiteDatabaseLink);
    virtual ~TLocalizationStore();
    TLocalizationStore(const TLocalizationStore&) = delete;
    TLocalizationStore& operator=(const TLocalizationStore&) = delete;

    // Texts.
    QString GetString(const QString& AStringID) const;
    bool HasString(const QString& AStringID) const;
    static QString MakeHintText(const QString& AText);

    // Languages.
    QList<TLanguageListEntry> GetLanguageList() const;
    TLanguage* GetLanguage(int AIndex) const;
    int SupportedLanguageCount() const { return static_cast<int>(FLanguage.size()); }
    bool LanguageTitleExists(const QString& ATitle) const;
    void SetCurrentLanguage(const QString& ALanguageTitle);
    TLanguage* CurrentLanguage() const { return FCurrentLanguage; }
    QString CurrentLanguageTitle() const;
    int GetCurrentLanguageIndexWithOutAuto() const;
    int CurLang() const;
    bool Auto() const { return FAuto; }
    static QString GetAutoLanguageTitle();

    // User languages; all do nothing without a database connection.
    TCustomLanguage* AddCustomLanguage(const QStringList& AStringList);
    void ChangeCustomLanguage(TCustomLanguage* ALanguage, const QStringList& AStringList);
    void DeleteCustomLanguage(TCustomLanguage* ALanguage);
    void ExportLanguage(TLanguage* ALanguage, const QString& AFileName);

    // Settings (the shared app_language value). Reading creates nothing;
    // the second SaveSettings writes through ARegistry (of the user's root),
    // together with whatever else it holds for the file.
    void LoadSettings();
    void SaveSettings();
    void SaveSettings(TRegistry& ARegistry);
    // The user's choice of language: stored first, then taken. A settings
    // file that refuses it raises, and the language in use stays, so that
    // the error and everything after it speak as the windows do.
    void StoreLanguageChoice(const QString& ALanguageTitle);
    bool SaveSettingsOnDestroy() const { return FSaveSettingsOnDestroy; }
    void SetSaveSettingsOnDestroy(bool AValue) { FSaveSettingsOnDestroy = AValue; }

    // Localizing components by object name.
    void LocalizeForm(QWidget* AForm) const;
    void LocalizeFrame(QWidget* AFrame) const;
    void LocalizeComponent(QObject* AComponent) const;
    virtual void ProcessComponent(QObject* AComponent, const QString& ALocalizedString) const;

protected:
    virtual QString GetProductKeyName() const;
    // One ";"-separated resource list per standard language.
    virtual void FillResourceIDLists(QStringList& AList) const = 0;

    // Makes one standard language from its resource list.
    virtual std::unique_ptr<TLanguage> CreateStandardLanguage(const QString& AResourceIDList) const;

    // The one-time conversion, the languages and the saved choice; the
    // concrete store calls it once its own overrides are in place.
    void Initialize();

private:
    void ConvertCustomLanguages();
    void LoadLanguages();
    void LoadStandardLanguages();
    void LoadCustomLanguages();
    QString ProductKey() const;

    bool FAuto = false;
    std::vector<std::unique_ptr<TLanguage>> FLanguage;
    TLanguage* FCurrentLanguage = nullptr;
    bool FSaveSettingsOnDestroy = true;
    TSQLiteDatabase* FSQLiteDatabaseLink;
    QString FProductKeyName;
};

// Limits of a user language. The key table keeps a fixed set of buckets, so
// a pack whose keys all land in one bucket costs time in the square of its
// key count; these bounds keep the worst case near a second on every start.
// A text over them is refused with LANGUAGE_TOO_LARGE when it is added or
// changed (and a file when it is read), counted before anything is parsed;
// one stored by an older build is passed over at start-up.
constexpr int MaxLanguageKeyCount = 10000;             // lines holding "="
constexpr qint64 MaxLanguageTextLength = 2 * 1024 * 1024;  // characters

// Text helpers of the pack format, shared by the stores and their tests.

// Decodes pack bytes by their byte-order mark: UTF-16LE (FF FE), UTF-8
// (EF BB BF), else the system's 8-bit encoding.
QString DecodeLanguageText(const QByteArray& AData);
// Splits text into lines at CR LF, CR or LF.
QStringList SplitLanguageLines(const QString& AText);
// The same lines as views into AText.
TLineViews SplitLanguageLineViews(QStringView AText);
// UTF-16LE with the byte-order mark FF FE, lines joined by CR LF.
QByteArray EncodeLanguageLines(const QStringList& ALines);
// Lines as stored for a user language: trimmed, blank and comment lines
// dropped, continuation lines of a multi-line value kept as they are.
QStringList NormalizeLanguageLines(const QStringList& ASource);
// Drops the lines the parser would read as a key line with an empty key,
// so one bad stored line cannot stop the program from starting.
QStringList DropEmptyKeyLines(const QStringList& ALines);
// Blanks removed inside "%s"/"%d"-like specifiers ("% s" becomes "%s").
QString RepairFormatSpecifiers(const QString& AValue);

// Reads a language file the user chose: UTF-16LE (a leading FF FE is
// skipped), or with ADetect the encoding its byte-order mark names. A file
// too large for a language is refused before it is read (see above).
QStringList ReadLanguageFile(const QString& AFileName, bool ADetect = false);

// The running program's store, or none before start-up. Setting it also
// routes LocalizedText of the lower layers through it.
TLocalizationStore* GlobalLocalizationStore();
void SetGlobalLocalizationStore(TLocalizationStore* AStore);

}  // namespace zel
