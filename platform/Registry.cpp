/*
 * Maps registry-style keys and values onto one INI file through QSettings, with each
 * backslash-separated key level stored as a settings group. ResolveKey walks a key path level by
 * level, looking up each name without case among the decoded stored names; from the first missing
 * level on, names are freshly encoded and the key counts as missing. Every key level holds a
 * marker value so that a key without values stays in the file; ChildValues hides that marker.
 * Writes sync at once, while keys made by OpenKey wait (FKeysPending) for the next sync, and
 * Refresh skips re-reading meanwhile. TRegistryIniFile makes a fresh TRegistry for each call and
 * opens a subkey of its key as the section.
 */
#include "platform/Registry.h"

#include "platform/Streams.h"
#include "platform/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace zel {

namespace {

// Marks a key that exists without values; no encoded name can look like it.
const QString kKeyMarker = QStringLiteral("%00");

// Names go into the settings file with "%", "/" and "\" escaped, since the
// file format takes slashes as separators; the empty (default) value name
// becomes a lone "%".
QString EncodeName(const QString& AName) {
    // A non-empty name never encodes to a lone "%", because each "%" in it becomes "%25", so the
    // default value cannot clash with a named one.
    if (AName.isEmpty())
        return QStringLiteral("%");
    QString result;
    result.reserve(AName.size());
    // For example "a/b%" becomes "a%2Fb%25".
    for (const QChar c : AName) {
        if (c == QLatin1Char('%'))
            result += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            result += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            result += QStringLiteral("%5C");
        else
            result += c;
    }
    return result;
}

// Reverses EncodeName: "%2F" and "%5C" match in either case ("a%2fb" gives "a/b"), and any other
// "%" sequence is copied as it stands, so the marker "%00" decodes to itself.
QString DecodeName(const QString& AStored) {
    // Most names hold no escape at all: they are their own decoding.
    if (!AStored.contains(QLatin1Char('%')))
        return AStored;
    // The stored form of the default (unnamed) value.
    if (AStored == QLatin1String("%"))
        return QString();
    QString result;
    result.reserve(AStored.size());
    for (int i = 0; i < AStored.size(); ++i) {
        // Near the end the view is shorter than three characters and matches no code, so a
        // trailing "%" or "%2" is copied literally.
        const QStringView code = QStringView(AStored).mid(i, 3);
        if (code == QLatin1String("%25")) {
            result += QLatin1Char('%');
            // Together with the loop's ++i this skips the whole three-character code.
            i += 2;
        } else if (code.compare(QLatin1String("%2F"), Qt::CaseInsensitive) == 0) {
            result += QLatin1Char('/');
            i += 2;
        } else if (code.compare(QLatin1String("%5C"), Qt::CaseInsensitive) == 0) {
            result += QLatin1Char('\\');
            i += 2;
        } else {
            result += AStored[i];
        }
    }
    return result;
}

// An empty group is the root; QSettings separates groups with "/".
QString JoinGroup(const QString& AGroup, const QString& AStored) {
    return AGroup.isEmpty() ? AStored : AGroup + QLatin1Char('/') + AStored;
}

QStringList ChildGroups(QSettings& ASettings, const QString& AGroup) {
    // Each beginGroup is paired with endGroup so the settings object stays at the root, which
    // every other call's full group path relies on.
    ASettings.beginGroup(AGroup);
    const QStringList result = ASettings.childGroups();
    ASettings.endGroup();
    return result;
}

QStringList ChildValues(QSettings& ASettings, const QString& AGroup) {
    ASettings.beginGroup(AGroup);
    // childKeys lists the key marker too; it is removed so it never appears as a value name.
    QStringList result = ASettings.childKeys();
    ASettings.endGroup();
    result.removeAll(kKeyMarker);
    return result;
}

// Stored spelling of AName among AStored, compared without case; empty when
// there is none.
QString FindStored(const QStringList& AStored, const QString& AName) {
    // When stored names differ only in case, the first in QSettings' order wins. The empty result
    // cannot be confused with a stored name, since none is empty (the default value is stored as
    // "%").
    for (const QString& stored : AStored)
        if (DecodeName(stored).compare(AName, Qt::CaseInsensitive) == 0)
            return stored;
    return QString();
}

}  // namespace

QString RegistryFileName() {
    // For example ZEL_CONFIG_DIR=/tmp/z gives /tmp/z/registry.ini.
    QString folder = qEnvironmentVariable("ZEL_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/ZEL Rida Zizerediz");
    return QDir(folder).filePath(QStringLiteral("registry.ini"));
}

ERegistryException SettingsWriteError(const QString& AFileName) {
    // The localized text carries a "%s" placeholder, filled with the path in the platform's own
    // separators.
    return ERegistryException(LocalizedText(QStringLiteral("SETTINGS_WRITE_ERROR"))
                                  .replace(QStringLiteral("%s"), QDir::toNativeSeparators(AFileName)));
}

namespace {

// The settings file and its folder are the user's alone: the file is made
// owner-only before the first write (the settings store keeps the mode of
// a file it replaces), whatever the umask and whether or not the folder
// was there before.
void PrepareStoreFile(const QString& AFileName) {
    // O_EXCL makes the open succeed only when the file is new, so an existing file keeps its mode
    // and content.
    CreateOwnerOnlyFolder(QFileInfo(AFileName).absolutePath());
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A negative descriptor (file already there, or not creatable) is ignored; a store that cannot
    // be written shows up later through isWritable or the sync status.
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

// ---- TRegistry ----

TRegistry::TRegistry(HKEY ARootKey) : FRootKey(ARootKey) { SetRootKey(ARootKey); }

// CloseKey syncs, so keys still pending reach the file before the settings object is destroyed.
TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY ARootKey) {
    // Closing first writes the old store's pending keys before FSettings is replaced. Any root
    // other than HKEY_CURRENT_USER leaves no store, so every lookup fails and every write raises.
    CloseKey();
    FRootKey = ARootKey;
    if (ARootKey == HKEY_CURRENT_USER)
        FSettings = std::make_unique<QSettings>(RegistryFileName(), QSettings::IniFormat);
    else
        FSettings.reset();
}

void TRegistry::Sync() const {
    if (!FSettings)
        return;
    // sync both writes queued changes and re-reads the file; the created keys are now in it, so
    // nothing is pending.
    FSettings->sync();
    FKeysPending = false;
}

void TRegistry::Refresh() const {
    // While keys are pending, a sync would write them now and cost an extra disk write, so the
    // re-read is left to the next write or CloseKey.
    if (!FKeysPending)
        Sync();
}

// A missing store counts as failure, so callers report false for it as well.
bool TRegistry::SyncFailed() const { return !FSettings || FSettings->status() != QSettings::NoError; }

// Example: with "Software" open and "designer" present in the file, "Designer\Grid" with no Grid
// gives Group "Software/designer/Grid", Name "Software\designer\Grid" and Exists false; found
// levels keep the file's spelling.
TRegistry::TResolved TRegistry::ResolveKey(const QString& AKey) const {
    TResolved result;
    // With no key open even a relative path starts at the root.
    const bool absolute = AKey.startsWith(QLatin1Char('\\')) || !FOpen;
    if (!absolute) {
        result.Group = FCurrentGroup;
        result.Name = FCurrentKeyName;
    }
    // Skipping empty parts drops the leading backslash and doubled ones; "" or "\" resolves to the
    // root, which always exists.
    for (const QString& part : AKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        QString stored;
        // Below a missing level nothing can exist, so no more lookups are made.
        if (result.Exists)
            stored = FindStored(ChildGroups(*FSettings, result.Group), part);
        if (stored.isEmpty()) {
            result.Exists = false;
            stored = EncodeName(part);
        }
        result.Group = JoinGroup(result.Group, stored);
        result.Name = result.Name.isEmpty() ? DecodeName(stored) : result.Name + QLatin1Char('\\') + DecodeName(stored);
    }
    return result;
}

bool TRegistry::OpenKey(const QString& AKey, bool ACanCreate) {
    if (!HasStore())
        return false;
    Refresh();  // see what the other program wrote meanwhile
    const TResolved key = ResolveKey(AKey);
    // A failed open returns before any member changes, so the key that was open before stays open
    // with its read-only flag.
    if (!key.Exists) {
        if (!ACanCreate)
            return false;
        // Creates the file owner-only first, so that isWritable judges the real file.
        PrepareStoreFile(FSettings->fileName());
        if (!FSettings->isWritable())
            return false;
        // Every level gets its mark, so that a parent outlives its children.
        // They reach the file with this object's next write: a new key is
        // nearly always opened to write a value into it.
        QString group;
        // Marks every level of the path, those that already existed included.
        for (const QString& stored : key.Group.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            group = JoinGroup(group, stored);
            FSettings->setValue(JoinGroup(group, kKeyMarker), QString());
        }
        // Keeps Refresh from re-reading, which would write the marks at once; the next Sync clears
        // it.
        FKeysPending = true;
    }
    FOpen = true;
    // Reset so that a key reopened for writing after a read-only open can be written.
    FReadOnly = false;
    FCurrentGroup = key.Group;
    FCurrentKeyName = key.Name;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& AKey) {
    if (!OpenKey(AKey, false))
        return false;
    // Set only after the open succeeded; OpenKey never creates here.
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey() {
    // Only an open key can have pending marks to write; after closing, relative paths resolve from
    // the root again.
    if (FOpen)
        Sync();
    FOpen = false;
    FReadOnly = false;
    FCurrentGroup.clear();
    FCurrentKeyName.clear();
}

bool TRegistry::KeyExists(const QString& AKey) {
    if (!HasStore())
        return false;
    Refresh();
    // Resolved relative to the open key unless AKey starts with a backslash.
    return ResolveKey(AKey).Exists;
}

bool TRegistry::DeleteKey(const QString& AKey) {
    if (!HasStore())
        return false;
    Refresh();
    const TResolved key = ResolveKey(AKey);
    // An empty group is the root; refusing it keeps the whole file from being wiped.
    if (!key.Exists || key.Group.isEmpty())
        return false;
    // Removing the group takes its subgroups, values and marker with it.
    FSettings->remove(key.Group);
    Sync();
    return !SyncFailed();
}

QStringList TRegistry::GetKeyNames() const {
    QStringList result;
    if (HasStore())
        for (const QString& stored : ChildGroups(*FSettings, FCurrentGroup))
            result << DecodeName(stored);
    return result;
}

QStringList TRegistry::GetValueNames() const {
    QStringList result;
    if (HasStore())
        for (const QString& stored : ChildValues(*FSettings, FCurrentGroup))
            result << DecodeName(stored);
    return result;
}

QString TRegistry::ResolveValue(const QString& AName) const {
    if (!HasStore())
        return QString();
    // Every value access goes through this, so value names compare without case and keep the
    // file's stored spelling.
    return FindStored(ChildValues(*FSettings, FCurrentGroup), AName);
}

QString TRegistry::ValueKey(const QString& AStoredName) const { return JoinGroup(FCurrentGroup, AStoredName); }

bool TRegistry::ValueExists(const QString& AName) const { return !ResolveValue(AName).isEmpty(); }

bool TRegistry::DeleteValue(const QString& AName) {
    // A read-only key or missing store raises, whereas a missing value only returns false.
    CheckWritable(AName);
    const QString stored = ResolveValue(AName);
    if (stored.isEmpty())
        return false;
    FSettings->remove(ValueKey(stored));
    Sync();
    return !SyncFailed();
}

void TRegistry::CheckWritable(const QString& AName) const {
    // Writing with no key open is allowed and writes at the root.
    if (!HasStore() || FReadOnly)
        throw ERegistryException(QStringLiteral("Cannot change the setting \"%1\": the key is not open for writing")
                                     .arg(AName));
}

void TRegistry::WriteValue(const QString& AName, const QVariant& AValue) {
    CheckWritable(AName);
    // A value the file already holds is not written again: every write
    // rewrites the whole file and waits for the disk (the designer stored
    // its unchanged layout at each start). Read afresh, so another
    // program's change in between is still overwritten.
    Refresh();
    QString stored = ResolveValue(AName);
    // After a failed sync the file's content is uncertain, so the value is written anyway.
    if (!stored.isEmpty() && !SyncFailed()) {
        const QVariant current = FSettings->value(ValueKey(stored));
        // Kinds must match as well as values: a stored text "1" and a new integer 1 count as
        // different, so the value is written.
        if (current.metaType() == AValue.metaType() && current == AValue)
            return;
    }
    // An existing value keeps its stored spelling; only a new one gets the caller's name encoded.
    if (stored.isEmpty())
        stored = EncodeName(AName);
    // The file may not exist yet, for instance when writing at the root without OpenKey having
    // created anything.
    PrepareStoreFile(FSettings->fileName());
    FSettings->setValue(ValueKey(stored), AValue);
    // This sync also writes any pending key marks.
    Sync();
    if (SyncFailed())
        throw SettingsWriteError(FSettings->fileName());
}

QString TRegistry::ReadString(const QString& AName) const {
    const QString stored = ResolveValue(AName);
    if (stored.isEmpty())
        return QString();
    const QVariant value = FSettings->value(ValueKey(stored));
    // Binary values are refused; an INI value with commas reads back as a list and is joined, so
    // "a, b" gives "a, b". Other kinds (a number) go through toString.
    if (value.metaType().id() == QMetaType::QByteArray)
        throw ERegistryException(QStringLiteral("The setting \"%1\" is not a text").arg(AName));
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QString TRegistry::ReadString(const QString& AName, const QString& ADefault) const {
    const QString stored = ResolveValue(AName);
    if (stored.isEmpty())
        return ADefault;
    const QVariant value = FSettings->value(ValueKey(stored));
    // Unlike the overload without a default, only text and lists are accepted; any other kind
    // gives ADefault.
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(QStringLiteral(", "));
    default:
        return ADefault;
    }
}

void TRegistry::WriteString(const QString& AName, const QString& AValue) { WriteValue(AName, AValue); }

namespace {

bool ToInteger(const QVariant& AValue, int& AResult) {
    bool ok = false;
    // Numbers and bools go through toInt; text is trimmed, "true"/"false" in any case give 1/0,
    // and otherwise base-10 toInt, so "12abc" fails. Other kinds (bytes, lists) fail.
    switch (AValue.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        AResult = AValue.toInt(&ok);
        break;
    case QMetaType::QString: {
        const QString text = AValue.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            AResult = 1;
            ok = true;
        } else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            AResult = 0;
            ok = true;
        } else {
            AResult = text.toInt(&ok);
        }
        break;
    }
    default:
        break;
    }
    return ok;
}

}  // namespace

bool TRegistry::TryReadInteger(const QString& AName, int& AResult) const {
    const QString stored = ResolveValue(AName);
    // AResult stays untouched when the value is missing.
    return !stored.isEmpty() && ToInteger(FSettings->value(ValueKey(stored)), AResult);
}

int TRegistry::ReadInteger(const QString& AName) const {
    int result = 0;
    if (!TryReadInteger(AName, result))
        throw ERegistryException(QStringLiteral("The setting \"%1\" is missing or not a number").arg(AName));
    return result;
}

// Any non-zero number is true; missing or non-numeric values raise like ReadInteger.
bool TRegistry::ReadBool(const QString& AName) const { return ReadInteger(AName) != 0; }

int TRegistry::ReadInteger(const QString& AName, int ADefault) const {
    int result = 0;
    return TryReadInteger(AName, result) ? result : ADefault;
}

bool TRegistry::ReadBool(const QString& AName, bool ADefault) const {
    // The default travels as 0 or 1 and comes back as a bool.
    return ReadInteger(AName, ADefault ? 1 : 0) != 0;
}

void TRegistry::WriteInteger(const QString& AName, int AValue) { WriteValue(AName, AValue); }

void TRegistry::WriteBool(const QString& AName, bool AValue) { WriteValue(AName, AValue ? 1 : 0); }

QByteArray TRegistry::ReadBinaryData(const QString& AName) const {
    const QString stored = ResolveValue(AName);
    if (stored.isEmpty())
        return QByteArray();
    const QVariant value = FSettings->value(ValueKey(stored));
    // Text or numbers raise here, unlike the missing value, which gives an empty array.
    if (value.metaType().id() != QMetaType::QByteArray)
        throw ERegistryException(QStringLiteral("The setting \"%1\" is not binary").arg(AName));
    return value.toByteArray();
}

void TRegistry::WriteBinaryData(const QString& AName, const QByteArray& AValue) { WriteValue(AName, AValue); }

// ---- TRegistryIniFile ----

TRegistryIniFile::TRegistryIniFile(const QString& AKey, HKEY ARootKey) : FKey(AKey), FRootKey(ARootKey) {}

QString TRegistryIniFile::SectionKey(const QString& ASection) const {
    // Leading backslashes are stripped and one put back, so "\\Software\App" with section "Grid"
    // gives the absolute "\Software\App\Grid".
    QString key = FKey;
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    return QLatin1Char('\\') + key + QLatin1Char('\\') + ASection;
}

bool TRegistryIniFile::OpenSection(TRegistry& ARegistry, const QString& ASection, bool AForWriting) const {
    return AForWriting ? ARegistry.OpenKey(SectionKey(ASection), true)
                       : ARegistry.OpenKeyReadOnly(SectionKey(ASection));
}

void TRegistryIniFile::OpenSectionForWriting(TRegistry& ARegistry, const QString& ASection) const {
    // Only writes raise on a missing section; reads return their default.
    if (!OpenSection(ARegistry, ASection, true))
        throw ERegistryException(QStringLiteral("Cannot create the settings key %1").arg(SectionKey(ASection)));
}

QString TRegistryIniFile::ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault) {
    // Each call uses its own TRegistry, whose destructor closes the key.
    TRegistry registry(FRootKey);
    if (!OpenSection(registry, ASection, false) || !registry.ValueExists(AIdent))
        return ADefault;
    try {
        return registry.ReadString(AIdent);
    } catch (const ERegistryException&) {
        return ADefault;
    }
}

void TRegistryIniFile::WriteString(const QString& ASection, const QString& AIdent, const QString& AValue) {
    TRegistry registry(FRootKey);
    OpenSectionForWriting(registry, ASection);
    registry.WriteString(AIdent, AValue);
}

int TRegistryIniFile::ReadInteger(const QString& ASection, const QString& AIdent, int ADefault) {
    TRegistry registry(FRootKey);
    if (!OpenSection(registry, ASection, false))
        return ADefault;
    // A missing or non-numeric value gives ADefault inside TRegistry.
    return registry.ReadInteger(AIdent, ADefault);
}

void TRegistryIniFile::WriteInteger(const QString& ASection, const QString& AIdent, int AValue) {
    TRegistry registry(FRootKey);
    OpenSectionForWriting(registry, ASection);
    registry.WriteInteger(AIdent, AValue);
}

bool TRegistryIniFile::ReadBool(const QString& ASection, const QString& AIdent, bool ADefault) {
    TRegistry registry(FRootKey);
    if (!OpenSection(registry, ASection, false))
        return ADefault;
    return registry.ReadBool(AIdent, ADefault);
}

void TRegistryIniFile::WriteBool(const QString& ASection, const QString& AIdent, bool AValue) {
    TRegistry registry(FRootKey);
    OpenSectionForWriting(registry, ASection);
    registry.WriteBool(AIdent, AValue);
}

bool TRegistryIniFile::ValueExists(const QString& ASection, const QString& AIdent) {
    TRegistry registry(FRootKey);
    return OpenSection(registry, ASection, false) && registry.ValueExists(AIdent);
}

void TRegistryIniFile::DeleteKey(const QString& ASection, const QString& AIdent) {
    TRegistry registry(FRootKey);
    // Opening for writing creates the section when it is missing; a missing value then makes
    // DeleteValue return false, which is ignored.
    if (OpenSection(registry, ASection, true))
        registry.DeleteValue(AIdent);
}

void TRegistryIniFile::EraseSection(const QString& ASection) {
    TRegistry registry(FRootKey);
    // The path is absolute; a missing section only makes DeleteKey return false.
    registry.DeleteKey(SectionKey(ASection));
}

}  // namespace zel
