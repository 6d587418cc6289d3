#pragma once

#include "platform/ZELException.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

namespace zel {

// Roots of the key tree. Only the user's own root has a store: there is no
// machine-wide settings place a normal user may write, so every key under
// HKEY_LOCAL_MACHINE is missing and cannot be created, and code that probes
// it falls back to the user's root.
enum HKEY { HKEY_CURRENT_USER = 1, HKEY_LOCAL_MACHINE = 2 };

class ERegistryException : public EZELException {
public:
    using EZELException::EZELException;
};

// The settings file: "registry.ini" in $ZEL_CONFIG_DIR when that is set,
// else in the folder "ZEL Rida Zizerediz" of the user's config folder.
QString RegistryFileName();
// The error of a settings file that takes no writes (a read-only folder, a
// full disk), naming the file, in the language in use.
ERegistryException SettingsWriteError(const QString& AFileName);

// Keys and values in the manner of a registry, kept in one INI file. Keys
// are paths with backslashes ("Software\ZEL Rida Zizerediz\Designer"); a
// path with a leading backslash, or any path while no key is open, starts at
// the root, others start at the open key. Key and value names compare
// without regard to case. Every write reaches the file at once, so the other
// program sees it the next time it opens a key; a key that OpenKey creates
// goes to the file with the object's next write, or when the key closes, so
// that a new key and its first value cost the disk one write.
class TRegistry {
public:
    explicit TRegistry(HKEY ARootKey = HKEY_CURRENT_USER);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    // Changing the root closes the open key.
    void SetRootKey(HKEY ARootKey);

    // Opens a key, creating it and any missing parent when ACanCreate is set.
    // False when it is missing (and not to be created) or the file cannot be
    // written.
    bool OpenKey(const QString& AKey, bool ACanCreate);
    bool OpenKeyReadOnly(const QString& AKey);
    void CloseKey();
    bool HasOpenKey() const { return FOpen; }
    // Path of the open key without a leading backslash; empty at the root.
    QString CurrentPath() const { return FCurrentKeyName; }

    bool KeyExists(const QString& AKey);
    // Deletes a key with everything below it; false when it did not exist.
    bool DeleteKey(const QString& AKey);
    QStringList GetKeyNames() const;
    bool HasSubKeys() const { return !GetKeyNames().isEmpty(); }

    // Values of the open key (of the root while none is open).
    QStringList GetValueNames() const;
    bool ValueExists(const QString& AName) const;
    bool DeleteValue(const QString& AName);

    // Empty when the value is missing; raises for a binary value.
    QString ReadString(const QString& AName) const;
    // The default for a value that is missing or holds no text (a binary
    // value, or one Qt stored as some other kind).
    QString ReadString(const QString& AName, const QString& ADefault) const;
    void WriteString(const QString& AName, const QString& AValue);
    // Raise when the value is missing or holds no whole number.
    int ReadInteger(const QString& AName) const;
    bool ReadBool(const QString& AName) const;
    // The default for a value that is missing or holds no whole number.
    int ReadInteger(const QString& AName, int ADefault) const;
    bool ReadBool(const QString& AName, bool ADefault) const;
    void WriteInteger(const QString& AName, int AValue);
    // Stored as the integer 0 or 1.
    void WriteBool(const QString& AName, bool AValue);
    // Empty when the value is missing; raises for a value that is not binary.
    QByteArray ReadBinaryData(const QString& AName) const;
    void WriteBinaryData(const QString& AName, const QByteArray& AValue);

private:
    struct TResolved {
        QString Group;  // settings group of the key
        QString Name;   // key path as the caller reads it
        bool Exists = true;
    };
    bool HasStore() const { return FSettings != nullptr; }
    TResolved ResolveKey(const QString& AKey) const;
    QString ResolveValue(const QString& AName) const;
    QString ValueKey(const QString& AStoredName) const;
    bool TryReadInteger(const QString& AName, int& AResult) const;
    void CheckWritable(const QString& AName) const;
    void WriteValue(const QString& AName, const QVariant& AValue);
    void Sync() const;
    // Sees what another program wrote meanwhile; not while keys of ours wait
    // for the file (reading again would write them now).
    void Refresh() const;
    bool SyncFailed() const;

    HKEY FRootKey;
    std::unique_ptr<QSettings> FSettings;
    bool FOpen = false;
    bool FReadOnly = false;
    // Keys created here that the file does not hold yet.
    mutable bool FKeysPending = false;
    QString FCurrentGroup;
    QString FCurrentKeyName;
};

// Section/value view of one key: each section is a subkey of it. Reads give
// the default when the section or value is missing; writes create them.
class TRegistryIniFile {
public:
    explicit TRegistryIniFile(const QString& AKey, HKEY ARootKey = HKEY_CURRENT_USER);

    QString ReadString(const QString& ASection, const QString& AIdent, const QString& ADefault);
    void WriteString(const QString& ASection, const QString& AIdent, const QString& AValue);
    int ReadInteger(const QString& ASection, const QString& AIdent, int ADefault);
    void WriteInteger(const QString& ASection, const QString& AIdent, int AValue);
    bool ReadBool(const QString& ASection, const QString& AIdent, bool ADefault);
    void WriteBool(const QString& ASection, const QString& AIdent, bool AValue);
    bool ValueExists(const QString& ASection, const QString& AIdent);
    void DeleteKey(const QString& ASection, const QString& AIdent);
    void EraseSection(const QString& ASection);

private:
    QString SectionKey(const QString& ASection) const;
    bool OpenSection(TRegistry& ARegistry, const QString& ASection, bool AForWriting) const;
    // Raises when the section's key cannot be opened or created.
    void OpenSectionForWriting(TRegistry& ARegistry, const QString& ASection) const;

    QString FKey;
    HKEY FRootKey;
};

}  // namespace zel
