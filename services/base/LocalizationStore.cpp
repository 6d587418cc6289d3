#include "services/base/LocalizationStore.h"

#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "services/base/ProgramGlobals.h"
#include "services/base/TextFormat.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QResource>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace zel {

namespace {

const QString kLanguageTitle = QStringLiteral("LANGUAGE_TITLE");
const QString kLanguageInfo = QStringLiteral("LANGUAGE_INFO");
const QString kLanguageVersion = QStringLiteral("LANGUAGE_VERSION");
const QString kDefaultLanguage = QStringLiteral("DEFAULT_LANGUAGE");
const QString kAuto = QStringLiteral("Auto");
const QString kRussian = QStringLiteral("Русский");
const QString kEnglish = QStringLiteral("English");

TLocalizationStore* gGlobalStore = nullptr;

bool IsCommentLine(const QString& ALine) { return TrimLeftBlanks(ALine).startsWith(QLatin1Char('#')); }

bool EndsWithBackslash(const QString& ALine) { return TrimRightBlanks(ALine).endsWith(QLatin1Char('\\')); }

}  // namespace

// ---- text helpers ----

namespace {
// UTF-16LE text, a leading FF FE skipped.
QString DecodeUtf16LE(const QByteArray& AData) {
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    return decoder(AData.startsWith("\xFF\xFE") ? AData.mid(2) : AData);
}
}  // namespace

QString DecodeLanguageText(const QByteArray& AData) {
    if (AData.startsWith("\xFF\xFE"))
        return DecodeUtf16LE(AData);
    if (AData.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(AData.mid(3));
    return QString::fromLocal8Bit(AData);
}

namespace {
// Lines of text or of UTF-8 bytes (line breaks are ASCII in both): split at
// line feeds alone, or at any of CR, LF and CR LF when the text has a CR.
template <class TView, class TUnit>
QList<TView> SplitLinesOf(TView AText, TUnit ACr, TUnit ALf) {
    QList<TView> lines;
    qsizetype start = 0;
    const qsizetype n = AText.size();
    if (!AText.contains(ACr)) {
        // Line feeds alone (the packs we ship): found by the fast search.
        for (qsizetype end = AText.indexOf(ALf); end >= 0; start = end + 1, end = AText.indexOf(ALf, start))
            lines.append(AText.sliced(start, end - start));
        if (start < n)
            lines.append(AText.sliced(start));
        return lines;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = AText[i];
        if (c != ACr && c != ALf)
            continue;
        lines.append(AText.sliced(start, i - start));
        if (c == ACr && i + 1 < n && AText[i + 1] == ALf)
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(AText.sliced(start));
    return lines;
}
}  // namespace

TLineViews SplitLanguageLineViews(QStringView AText) {
    return SplitLinesOf(AText, QLatin1Char('\r'), QLatin1Char('\n'));
}

QStringList SplitLanguageLines(const QString& AText) {
    QStringList lines;
    for (const QStringView line : SplitLanguageLineViews(AText))
        lines.append(line.toString());
    return lines;
}

QByteArray EncodeLanguageLines(const QStringList& ALines) {
    QString text;
    for (const QString& line : ALines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    return bytes;
}

QStringList NormalizeLanguageLines(const QStringList& ASource) {
    QStringList dest;
    bool continuation = false;
    for (const QString& line : ASource) {
        // A continuation line belongs to the value above it: its leading
        // blanks and a leading "#" are text, an empty one is an empty line.
        if (continuation) {
            dest.append(line);
            continuation = EndsWithBackslash(line);
            continue;
        }
        const QString trimmed = TrimBlanks(line);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // The whole line is kept: a value may itself hold "=".
        dest.append(trimmed);
        continuation = trimmed.contains(QLatin1Char('=')) && EndsWithBackslash(trimmed);
    }
    return dest;
}

QString RepairFormatSpecifiers(const QString& AValue) {
    static const QRegularExpression pattern(QStringLiteral("%\\s*[s, d]"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(AValue);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += AValue.mid(last, m.capturedStart() - last);
        QString piece = m.captured();
        piece.remove(QLatin1Char(' '));
        result += piece;
        last = m.capturedEnd();
    }
    result += AValue.mid(last);
    return result;
}

QStringList DropEmptyKeyLines(const QStringList& ALines) {
    // Walks the lines exactly as the parser does, so continuation lines are
    // never mistaken for key lines.
    QStringList kept;
    qsizetype i = 0;
    const qsizetype n = ALines.size();
    while (i < n) {
        const QString& line = ALines[i++];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (IsCommentLine(line) || eq < 0) {
            kept.append(line);
            continue;
        }
        const bool keep = !TrimBlanks(line.left(eq)).isEmpty();
        if (keep)
            kept.append(line);
        QString lastLine = TrimBlanks(line.mid(eq + 1));
        while (lastLine.endsWith(QLatin1Char('\\')) && i < n) {
            lastLine = TrimRightBlanks(ALines[i]);
            if (keep)
                kept.append(ALines[i]);
            ++i;
        }
    }
    return kept;
}

namespace {

struct TLanguageSize {
    qint64 KeyLines = 0;
    qint64 Characters = 0;
};

TLanguageSize MeasureLanguage(const QStringList& ALines) {
    TLanguageSize size;
    for (const QString& line : ALines) {
        size.Characters += line.size();
        if (line.contains(QLatin1Char('=')) && !IsCommentLine(line))
            ++size.KeyLines;
    }
    return size;
}

bool WithinLimits(const TLanguageSize& ASize) {
    return ASize.KeyLines <= MaxLanguageKeyCount && ASize.Characters <= MaxLanguageTextLength;
}

const QString kLanguageTooLarge = QStringLiteral("LANGUAGE_TOO_LARGE");

// ATemplate: the text of LANGUAGE_TOO_LARGE in the language to report in.
[[noreturn]] void RaiseLanguageTooLarge(const QString& ATemplate) {
    throw ELocalizationError(
        FormatText(ATemplate, {QString::number(MaxLanguageKeyCount), QString::number(MaxLanguageTextLength)}));
}

void CheckLanguageSize(const QStringList& ALines, const QString& ATemplate) {
    if (!WithinLimits(MeasureLanguage(ALines)))
        RaiseLanguageTooLarge(ATemplate);
}

}  // namespace

QStringList ReadLanguageFile(const QString& AFileName, bool ADetect) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZELException(file.errorString());
    // UTF-16 takes two bytes a character, plus the byte-order mark; a file
    // within this still has its lines counted when it is added.
    if (file.size() > 2 * MaxLanguageTextLength + 2)
        RaiseLanguageTooLarge(LocalizedText(kLanguageTooLarge));
    const QByteArray data = file.readAll();
    if (ADetect)
        return SplitLanguageLines(DecodeLanguageText(data));
    return SplitLanguageLines(DecodeUtf16LE(data));
}

// ---- TLanguage ----

TLanguage::TLanguage() : FCstStringHash(std::make_unique<TCstStringHash>()) {}
TLanguage::~TLanguage() = default;

namespace {
QString ValueOf(const TCstStringHash& ATable, const QString& AKey) {
    return ATable.Exists(AKey) ? ATable.FGetItem(AKey) : QString();
}
}  // namespace

TCstStringHash& TLanguage::Table() const {
    if (!FTableLoaded) {
        FTableLoaded = true;
        LoadTable();
    }
    return *FCstStringHash;
}

QString TLanguage::GetTitle() const { return ValueOf(Table(), kLanguageTitle); }
QString TLanguage::Info() const { return ValueOf(Table(), kLanguageInfo); }
QString TLanguage::Version() const { return ValueOf(Table(), kLanguageVersion); }

QString TLanguage::GetString(const QString& AStringID) const { return FindString(AStringID).value_or(AStringID); }

bool TLanguage::HasString(const QString& AStringID) const {
    if (AStringID.isEmpty())
        return false;
    if (!FTableLoaded) {
        const TQuickFind found = QuickFind(AStringID, nullptr);
        if (found != TQuickFind::qfAskTable)
            return found == TQuickFind::qfFound;
    }
    return Table().Exists(AStringID);
}

std::optional<QString> TLanguage::FindString(const QString& AStringID) const {
    if (AStringID.isEmpty())
        return std::nullopt;
    if (!FTableLoaded) {
        QString value;
        switch (QuickFind(AStringID, &value)) {
        case TQuickFind::qfFound:
            return value;
        case TQuickFind::qfAbsent:
            return std::nullopt;
        case TQuickFind::qfAskTable:
            break;
        }
    }
    const TCstStringHash& table = Table();
    if (!table.Exists(AStringID))
        return std::nullopt;
    return table.FGetItem(AStringID);
}

void TLanguage::ParseStrings(const QStringList& ALines) {
    auto table = std::make_unique<TCstStringHash>();
    ParseKeyValueLines(ALines, *table);
    FCstStringHash = std::move(table);
    FTableLoaded = true;
}

// ---- TStandartLanguage ----

namespace {
QString PackPath(const QString& AName) { return QStringLiteral(":/lang/") + AName; }
}  // namespace

TStandartLanguage::TStandartLanguage(const QString& AResourceIDList) : FResourceIDList(AResourceIDList) {
    for (const QString& name : FResourceIDList.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!QFile::exists(PackPath(name)))
            throw EZELException(QStringLiteral("Resource %1 not found").arg(name));
    FTableLoaded = false;
}

QList<QByteArray> TStandartLanguage::PackBytes() const {
    QList<QByteArray> packs;
    for (const QString& name : FResourceIDList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QResource stored(PackPath(name));
        if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression && stored.data()) {
            packs.append(QByteArray::fromRawData(reinterpret_cast<const char*>(stored.data()), stored.size()));
            continue;
        }
        QFile resource(PackPath(name));
        if (!resource.open(QIODevice::ReadOnly))
            throw EZELException(QStringLiteral("Resource %1 not found").arg(name));
        packs.append(resource.readAll());
    }
    return packs;
}

QStringList TStandartLanguage::PackTexts() const {
    QStringList texts;
    for (const QByteArray& pack : PackBytes())
        texts.append(DecodeLanguageText(pack));
    return texts;
}

namespace {
// The packs we ship are UTF-8, with a byte-order mark or in ASCII without
// one (the system's 8-bit encoding, which Qt reads as UTF-8 everywhere but
// on Windows).
bool IsUtf8Pack(const QByteArray& APack) {
#ifdef Q_OS_WIN
    return APack.startsWith("\xEF\xBB\xBF");
#else
    return !APack.startsWith("\xFF\xFE");
#endif
}

bool IsAscii(QStringView AText) {
    for (const QChar c : AText)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

QList<QByteArrayView> Utf8LinesOf(const QList<QByteArray>& APacks) {
    QList<QByteArrayView> lines;
    for (const QByteArray& pack : APacks)
        lines += SplitLinesOf(QByteArrayView(pack).sliced(pack.startsWith("\xEF\xBB\xBF") ? 3 : 0), '\r', '\n');
    return lines;
}
}  // namespace

TLanguage::TQuickFind TStandartLanguage::QuickFind(const QString& AStringID, QString* AValue) const {
    if (!FIndex) {
        FIndex = std::make_unique<TPackIndex>();
        if (FTexts.isEmpty()) {
            FIndex->Packs = PackBytes();
            if (std::all_of(FIndex->Packs.cbegin(), FIndex->Packs.cend(), IsUtf8Pack)) {
                FIndex->Lines = Utf8LinesOf(FIndex->Packs);
                FIndex->Usable = IndexKeyValueUtf8Lines(FIndex->Lines, FIndex->Keys);
            }
        }
    }
    if (!FIndex->Usable)
        return TQuickFind::qfAskTable;
    // Keys are ASCII nearly always: narrowed on the stack, with no UTF-8
    // array made for each text asked for.
    QVarLengthArray<char, 128> ascii;
    QByteArray utf8;
    QByteArrayView key;
    if (IsAscii(AStringID)) {
        ascii.resize(AStringID.size());
        for (qsizetype i = 0; i < AStringID.size(); ++i)
            ascii[i] = char(AStringID[i].unicode());
        key = QByteArrayView(ascii.constData(), ascii.size());
    } else {
        utf8 = AStringID.toUtf8();
        key = utf8;
    }
    const auto found = FIndex->Keys.constFind(key);
    if (found == FIndex->Keys.cend())
        return TQuickFind::qfAbsent;
    if (AValue)
        *AValue = Utf8EntryValue(FIndex->Lines, found.value());
    return TQuickFind::qfFound;
}

namespace {
// The lines of the packs one after another, pointing into ATexts.
TLineViews LinesOf(const QStringList& ATexts) {
    TLineViews lines;
    for (const QString& text : ATexts)
        lines += SplitLanguageLineViews(text);
    return lines;
}
}  // namespace

void TStandartLanguage::GetLanguageStrings(QStringList& AStrings) {
    for (const QString& text : PackTexts())
        AStrings += SplitLanguageLines(text);
}

QString TStandartLanguage::GetTitle() const {
    if (FTableLoaded)
        return TLanguage::GetTitle();
    // The language list names every language at start; the title alone is
    // found without making the table.
    if (!FTitle)
        FTitle = PackTitle();
    return *FTitle;
}

QString TStandartLanguage::PackTitle() const {
    // The packs we ship are UTF-8, with a byte-order mark or in ASCII
    // without one (the system's 8-bit encoding, which Qt reads as UTF-8
    // everywhere but on Windows): their lines are walked as bytes and only
    // the title is decoded, so the packs of the languages not chosen are
    // never decoded at all. The title is one of the keys the texts are read
    // through, so the index is made here: the chosen language's packs are
    // read and split once.
    QString title;
    switch (QuickFind(kLanguageTitle, &title)) {
    case TQuickFind::qfFound:
        return title;
    case TQuickFind::qfAbsent:
        return QString();
    case TQuickFind::qfAskTable:
        break;
    }
    // No index: a line the table would refuse, or packs in another encoding.
    const QList<QByteArray> packs = FIndex->Packs;
    if (std::all_of(packs.cbegin(), packs.cend(), IsUtf8Pack))
        return ValueOfKeyInUtf8Lines(FIndex->Lines, QLatin1StringView("LANGUAGE_TITLE")).value_or(QString());
    // Any other encoding: decoded, and the texts kept for the table.
    FIndex->Packs.clear();
    for (const QByteArray& pack : packs)
        FTexts.append(DecodeLanguageText(pack));
    return ValueOfKeyInLines(LinesOf(FTexts), kLanguageTitle).value_or(QString());
}

void TStandartLanguage::LoadTable() const {
    // The whole table from here on; the index goes.
    FIndex.reset();
    const QStringList texts = FTexts.isEmpty() ? PackTexts() : std::exchange(FTexts, QStringList());
    auto table = std::make_unique<TCstStringHash>();
    ParseKeyValueLineViews(LinesOf(texts), *table);
    FCstStringHash = std::move(table);
}

// ---- TCustomLanguage ----

TCustomLanguage::TCustomLanguage(int AID, TSQLiteDatabase* ASQLiteDatabaseLink)
    : FID(AID), FSQLiteDatabaseLink(ASQLiteDatabaseLink) {}

void TCustomLanguage::GetLanguageStrings(QStringList& AStrings) {
    if (!FSQLiteDatabaseLink)
        return;
    TSQLiteTable table =
        FSQLiteDatabaseLink->GetTable(QStringLiteral("SELECT data FROM custom_language WHERE id = ?"), {FID});
    if (table.Eof() || table.FieldIsNull(0))
        return;
    AStrings += SplitLanguageLines(DecodeLanguageText(table.FieldAsBytes(0)));
}

void TCustomLanguage::FillStringHashTable(TCstStringHash& ACstStringHash) {
    FCstStringHash->Clear();
    ACstStringHash.Restart();
    while (ACstStringHash.Next()) {
        const QString key = ACstStringHash.CurrentKey();
        FCstStringHash->FSetItem(key, RepairFormatSpecifiers(ACstStringHash.FGetItem(key)));
    }
}

// ---- TLocalizationStore ----

TLocalizationStore::TLocalizationStore(TSQLiteDatabase* ASQLiteDatabaseLink)
    : FSQLiteDatabaseLink(ASQLiteDatabaseLink) {}

TLocalizationStore::~TLocalizationStore() {
    if (gGlobalStore == this)
        SetGlobalLocalizationStore(nullptr);
    if (FSaveSettingsOnDestroy) {
        try {
            SaveSettings();
        } catch (...) {
            // A settings write that fails at shut-down loses only the choice.
        }
    }
}

void TLocalizationStore::Initialize() {
    FProductKeyName = GetProductKeyName();
    ConvertCustomLanguages();
    LoadLanguages();
    LoadSettings();
}

QString TLocalizationStore::GetProductKeyName() const { return QStringLiteral("ZEL Rida Zizerediz"); }

QString TLocalizationStore::ProductKey() const {
    return FProductKeyName.isEmpty() ? QStringLiteral("ZEL Rida Zizerediz") : FProductKeyName;
}

QString TLocalizationStore::GetString(const QString& AStringID) const {
    return FCurrentLanguage ? FCurrentLanguage->GetString(AStringID) : QString();
}

bool TLocalizationStore::HasString(const QString& AStringID) const {
    return FCurrentLanguage && FCurrentLanguage->HasString(AStringID);
}

QString TLocalizationStore::MakeHintText(const QString& AText) {
    QString result = TrimBlanks(AText);
    result.remove(QLatin1Char('&'));
    result.remove(QLatin1Char('.'));
    return result;
}

QList<TLanguageListEntry> TLocalizationStore::GetLanguageList() const {
    QList<TLanguageListEntry> list;
    if (FCurrentLanguage)
        list.append({FCurrentLanguage->GetString(kDefaultLanguage), nullptr});
    for (const auto& language : FLanguage)
        list.append({language->Title(), language.get()});
    return list;
}

TLanguage* TLocalizationStore::GetLanguage(int AIndex) const {
    if (AIndex < 0 || AIndex >= SupportedLanguageCount())
        return nullptr;
    return FLanguage[static_cast<size_t>(AIndex)].get();
}

bool TLocalizationStore::LanguageTitleExists(const QString& ATitle) const {
    for (const TLanguageListEntry& entry : GetLanguageList())
        if (entry.Title == ATitle)
            return true;
    return false;
}

namespace {
// A title that names one of the store's languages; anything else (Auto, a
// language since removed) stands for the automatic choice.
bool NamesALanguage(const TLocalizationStore& AStore, const QString& ATitle) {
    return ATitle != kAuto && AStore.LanguageTitleExists(ATitle);
}
}  // namespace

void TLocalizationStore::SetCurrentLanguage(const QString& ALanguageTitle) {
    QString wanted;
    if (NamesALanguage(*this, ALanguageTitle)) {
        FAuto = false;
        wanted = ALanguageTitle;
    } else {
        FAuto = true;
        wanted = GetAutoLanguageTitle();
    }
    for (const auto& language : FLanguage) {
        if (language->Title() == wanted) {
            FCurrentLanguage = language.get();
            return;
        }
    }
}

QString TLocalizationStore::CurrentLanguageTitle() const {
    if (!FCurrentLanguage)
        return kEnglish;
    return FAuto ? FCurrentLanguage->GetString(kDefaultLanguage) : FCurrentLanguage->Title();
}

int TLocalizationStore::GetCurrentLanguageIndexWithOutAuto() const {
    if (!FCurrentLanguage)
        return 0;
    const QString title = FCurrentLanguage->Title();
    if (title == QLatin1String("Deutsch"))
        return 1;
    if (title == QLatin1String("Francais"))
        return 2;
    if (title == kRussian)
        return 3;
    return 0;
}

int TLocalizationStore::CurLang() const {
    if (FAuto)
        return GetAutoLanguageTitle() == kRussian ? 1 : 0;
    return FCurrentLanguage && FCurrentLanguage->Title() == kRussian ? 1 : 0;
}

QString TLocalizationStore::GetAutoLanguageTitle() {
    const QStringList ui = QLocale::system().uiLanguages();
    const QLocale locale = ui.isEmpty() ? QLocale::system() : QLocale(ui.first());
    return locale.language() == QLocale::Russian ? kRussian : kEnglish;
}

void TLocalizationStore::LoadLanguages() {
    LoadStandardLanguages();
    LoadCustomLanguages();
}

void TLocalizationStore::LoadStandardLanguages() {
    QStringList lists;
    FillResourceIDLists(lists);
    for (const QString& list : lists)
        FLanguage.push_back(CreateStandardLanguage(list));
}

std::unique_ptr<TLanguage> TLocalizationStore::CreateStandardLanguage(const QString& AResourceIDList) const {
    return std::make_unique<TStandartLanguage>(AResourceIDList);
}

namespace {

const QString kCustomLanguageTable = QStringLiteral("custom_language");
const QString kConversionFlagTable = QStringLiteral("conv_lang_flag");

void WriteLanguageData(TSQLiteDatabase& ADatabase, int AID, const QStringList& ALines) {
    TMemoryStream data(EncodeLanguageLines(ALines));
    ADatabase.UpdateBlob(QStringLiteral("UPDATE custom_language SET data = ? WHERE id = ?"), data, {AID});
}

QString TitleOf(TCstStringHash& ATable, const TLocalizationStore& AStore) {
    if (!ATable.Exists(kLanguageTitle))
        throw ELocalizationError(AStore.GetString(QStringLiteral("LANGUAGE_TITLE_NOT_FOUND")));
    return ATable.FGetItem(kLanguageTitle);
}

}  // namespace

void TLocalizationStore::ConvertCustomLanguages() {
    if (!FSQLiteDatabaseLink)
        return;
    TSQLiteDatabase& db = *FSQLiteDatabaseLink;
    // The flag and the rewritten rows land together, or the conversion runs
    // again at the next start; a program starting at the same moment finds
    // the flag made and converts nothing.
    db.CreateTableIfMissing(kConversionFlagTable,
                            QStringLiteral("CREATE TABLE conv_lang_flag (id INTEGER PRIMARY KEY AUTOINCREMENT)"), [&db] {
                                if (!db.TableExists(kCustomLanguageTable))
                                    return;
                                TSQLiteTable rows = db.GetTable(QStringLiteral("SELECT id, data FROM custom_language"));
                                for (; !rows.Eof(); rows.Next()) {
                                    if (rows.FieldIsNull(1))
                                        continue;
                                    const QStringList lines =
                                        SplitLanguageLines(DecodeLanguageText(rows.FieldAsBytes(1)));
                                    WriteLanguageData(db, static_cast<int>(rows.FieldAsInteger(0)),
                                                      NormalizeLanguageLines(lines));
                                }
                            });
}

namespace {

bool HasAppNameColumn(TSQLiteDatabase& ADatabase) {
    TSQLiteTable columns = ADatabase.GetTable(QStringLiteral("PRAGMA table_info(custom_language)"));
    for (; !columns.Eof(); columns.Next())
        if (columns.FieldAsString(QStringLiteral("name")).toUpper() == QLatin1String("APP_NAME"))
            return true;
    return false;
}

}  // namespace

void TLocalizationStore::LoadCustomLanguages() {
    if (!FSQLiteDatabaseLink)
        return;
    TSQLiteDatabase& db = *FSQLiteDatabaseLink;
    if (db.CreateTableIfMissing(kCustomLanguageTable,
                                QStringLiteral("CREATE TABLE custom_language (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "data BLOB, app_name TEXT)")))
        return;
    const QString appName = ProgramAppName();
    if (!HasAppNameColumn(db)) {
        // Rows from before the column existed become this program's rows.
        // The default is one of our two fixed names, never outside text. The
        // second look happens under the write lock, so two programs starting
        // together add the column once.
        TSQLiteTransaction transaction(db);
        if (!HasAppNameColumn(db))
            db.ExecSQL(
                QStringLiteral("ALTER TABLE custom_language ADD COLUMN app_name TEXT DEFAULT '%1'").arg(appName));
        transaction.Commit();
    }
    TSQLiteTable rows = db.GetTable(QStringLiteral("SELECT id, data, app_name FROM custom_language ORDER BY id"));
    for (; !rows.Eof(); rows.Next()) {
        if (rows.FieldAsString(2) != appName)
            continue;
        const QStringList lines = SplitLanguageLines(DecodeUtf16LE(rows.FieldAsBytes(1)));
        // A language stored before the limits existed would slow every
        // start; it stays in the table, unread.
        if (!WithinLimits(MeasureLanguage(lines)))
            continue;
        auto language = std::make_unique<TCustomLanguage>(static_cast<int>(rows.FieldAsInteger(0)), FSQLiteDatabaseLink);
        language->ParseStrings(DropEmptyKeyLines(lines));
        FLanguage.push_back(std::move(language));
    }
}

TCustomLanguage* TLocalizationStore::AddCustomLanguage(const QStringList& AStringList) {
    if (!FSQLiteDatabaseLink)
        return nullptr;
    TSQLiteDatabase& db = *FSQLiteDatabaseLink;
    CheckLanguageSize(AStringList, GetString(kLanguageTooLarge));
    const QStringList lines = NormalizeLanguageLines(AStringList);
    TCstStringHash table;
    ParseKeyValueLines(lines, table);
    if (LanguageTitleExists(TitleOf(table, *this)))
        throw ELocalizationError(GetString(QStringLiteral("LANGUAGE_TITLE_EXIST")));

    auto language = std::make_unique<TCustomLanguage>(0, FSQLiteDatabaseLink);
    TSQLiteTransaction transaction(db);
    db.ExecSQL(QStringLiteral("INSERT INTO custom_language (data, app_name) VALUES (NULL, ?)"), {ProgramAppName()});
    language->SetID(static_cast<int>(db.GetLastInsertRowID()));
    WriteLanguageData(db, language->ID(), lines);
    transaction.Commit();

    language->FillStringHashTable(table);
    FLanguage.push_back(std::move(language));
    return static_cast<TCustomLanguage*>(FLanguage.back().get());
}

void TLocalizationStore::ChangeCustomLanguage(TCustomLanguage* ALanguage, const QStringList& AStringList) {
    if (!FSQLiteDatabaseLink || !ALanguage)
        return;
    CheckLanguageSize(AStringList, GetString(kLanguageTooLarge));
    TCstStringHash table;
    ParseKeyValueLines(AStringList, table);
    TitleOf(table, *this);
    WriteLanguageData(*FSQLiteDatabaseLink, ALanguage->ID(), AStringList);
    ALanguage->FillStringHashTable(table);
}

void TLocalizationStore::DeleteCustomLanguage(TCustomLanguage* ALanguage) {
    if (!FSQLiteDatabaseLink || !ALanguage)
        return;
    FSQLiteDatabaseLink->ExecSQL(QStringLiteral("DELETE FROM custom_language WHERE id = ?"), {ALanguage->ID()});
    const auto it = std::find_if(FLanguage.begin(), FLanguage.end(),
                                 [ALanguage](const std::unique_ptr<TLanguage>& l) { return l.get() == ALanguage; });
    if (it == FLanguage.end())
        return;
    const bool wasCurrent = FCurrentLanguage == ALanguage;
    FLanguage.erase(it);
    if (wasCurrent)
        FCurrentLanguage = FLanguage.empty() ? nullptr : FLanguage.front().get();
}

void TLocalizationStore::ExportLanguage(TLanguage* ALanguage, const QString& AFileName) {
    if (!ALanguage)
        return;
    QStringList lines;
    ALanguage->GetLanguageStrings(lines);
    // Written as the add command reads it back: UTF-16LE with its mark, every
    // line as it is (a value keeps whatever follows its first "=").
    QFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EZELException(file.errorString());
    const QByteArray bytes = EncodeLanguageLines(lines);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw EZELException(file.errorString());
}

void TLocalizationStore::LoadSettings() {
    TRegistry registry(HKEY_CURRENT_USER);
    // A value that is no text (written by hand or by something else) counts
    // as missing: the program must start whatever the file holds. A first
    // start finds no key and writes none: the language is stored at exit.
    const bool open = registry.OpenKeyReadOnly(QStringLiteral("Software\\") + ProductKey());
    SetCurrentLanguage(open ? registry.ReadString(QStringLiteral("app_language"), kAuto) : kAuto);
}

void TLocalizationStore::SaveSettings() {
    TRegistry registry(HKEY_CURRENT_USER);
    SaveSettings(registry);
}

void TLocalizationStore::SaveSettings(TRegistry& ARegistry) {
    if (!FCurrentLanguage)
        return;
    if (!ARegistry.OpenKey(QStringLiteral("\\Software\\") + ProductKey(), true))
        return;
    ARegistry.WriteString(QStringLiteral("app_language"), FAuto ? kAuto : CurrentLanguageTitle());
}

void TLocalizationStore::StoreLanguageChoice(const QString& ALanguageTitle) {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(QStringLiteral("\\Software\\") + ProductKey(), true))
        throw SettingsWriteError(RegistryFileName());
    registry.WriteString(QStringLiteral("app_language"),
                         NamesALanguage(*this, ALanguageTitle) ? ALanguageTitle : kAuto);
    SetCurrentLanguage(ALanguageTitle);
}

// ---- localizing components ----

void TLocalizationStore::LocalizeForm(QWidget* AForm) const {
    if (!AForm)
        return;
    // Each name is looked up once, its text taken from that look.
    const auto find = [this](const QString& AName) {
        return FCurrentLanguage ? FCurrentLanguage->FindString(AName) : std::nullopt;
    };
    if (const std::optional<QString> title = find(AForm->objectName()))
        AForm->setWindowTitle(*title);
    for (QObject* child : AForm->findChildren<QObject*>()) {
        if (const std::optional<QString> text = find(child->objectName()))
            ProcessComponent(child, *text);
        if (auto* items = dynamic_cast<TLocalizableItems*>(child))
            items->LocalizeItems(*this);
    }
}

void TLocalizationStore::LocalizeFrame(QWidget* AFrame) const {
    if (!AFrame)
        return;
    for (QObject* child : AFrame->findChildren<QObject*>()) {
        // Qt's own helper objects carry no name or a "qt_" one; they are no
        // components of the frame.
        const QString name = child->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        ProcessComponent(child, GetString(name));
    }
}

void TLocalizationStore::LocalizeComponent(QObject* AComponent) const {
    if (AComponent && !AComponent->objectName().isEmpty())
        ProcessComponent(AComponent, GetString(AComponent->objectName()));
}

namespace {

void SetColumnCaptions(QObject* AView, const QStringList& APieces) {
    if (auto* tree = qobject_cast<QTreeWidget*>(AView)) {
        QTreeWidgetItem* header = tree->headerItem();
        for (int i = 0; i < tree->columnCount() && i < APieces.size(); ++i)
            header->setText(i, APieces[i]);
        return;
    }
    if (auto* table = qobject_cast<QTableWidget*>(AView)) {
        for (int i = 0; i < table->columnCount() && i < APieces.size(); ++i) {
            QTableWidgetItem* item = table->horizontalHeaderItem(i);
            if (!item) {
                item = new QTableWidgetItem;
                table->setHorizontalHeaderItem(i, item);
            }
            item->setText(APieces[i]);
        }
        return;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(AView)) {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        for (int i = 0; i < model->columnCount() && i < APieces.size(); ++i)
            model->setHeaderData(i, Qt::Horizontal, APieces[i]);
    }
}

// The tab page a widget stands for, when it is one.
void SetTabCaption(QObject* AComponent, const QString& AText) {
    auto* page = qobject_cast<QWidget*>(AComponent);
    if (!page)
        return;
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (!stack)
        return;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    if (!tabs)
        return;
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabText(index, AText);
}

}  // namespace

void TLocalizationStore::ProcessComponent(QObject* AComponent, const QString& ALocalizedString) const {
    if (!AComponent)
        return;
    const QString& text = ALocalizedString;
    // Only lists take the text apart, one item or column per piece.
    const auto pieces = [&text] { return text.split(QLatin1Char('|')); };
    if (auto* action = qobject_cast<QAction*>(AComponent)) {
        action->setText(text);
        action->setToolTip(MakeHintText(text));
    }
    if (auto* button = qobject_cast<QPushButton*>(AComponent))
        button->setText(text);
    if (auto* combo = qobject_cast<QComboBox*>(AComponent)) {
        combo->clear();
        combo->addItems(pieces());
    }
    if (auto* check = qobject_cast<QCheckBox*>(AComponent))
        check->setText(text);
    if (auto* radio = qobject_cast<QRadioButton*>(AComponent))
        radio->setText(text);
    if (auto* group = qobject_cast<QGroupBox*>(AComponent))
        group->setTitle(text);
    if (auto* menu = qobject_cast<QMenu*>(AComponent))
        menu->setTitle(text);
    if (auto* label = qobject_cast<QLabel*>(AComponent))
        label->setText(text);
    if (qobject_cast<QAbstractItemView*>(AComponent))
        SetColumnCaptions(AComponent, pieces());
    SetTabCaption(AComponent, text);
    // Last, so a control built on one of the kinds above can refine what
    // the plain kind did with the text.
    if (auto* localizable = dynamic_cast<TLocalizableComponent*>(AComponent))
        localizable->ProcessLocalizedText(text);
}

// ---- global store ----

TLocalizationStore* GlobalLocalizationStore() { return gGlobalStore; }
void SetGlobalLocalizationStore(TLocalizationStore* AStore) {
    gGlobalStore = AStore;
    // The lower layers' messages go through the same store.
    if (AStore)
        SetTextProvider([](const QString& AKey) { return gGlobalStore ? gGlobalStore->GetString(AKey) : AKey; });
    else
        SetTextProvider({});
}

}  // namespace zel
