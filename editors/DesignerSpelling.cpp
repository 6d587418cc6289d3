#include "editors/DesignerSpelling.h"

#include "platform/Streams.h"
#include "services/Routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace zel {

namespace {
const QString kDefaultDictionary = QStringLiteral("en_US");
}

namespace {

// The program's own data folder, where the database is: the author's words
// are theirs alone, like the rest of it.
QString SpellingFolder() {
    const QString root = GetCommonAppDataFolder();
    return root.isEmpty() ? QString() : root + QStringLiteral("ZEL Rida Zizerediz/");
}

// A file of an earlier run that sits in the data root comes into the
// program's folder, readable by its owner only, so no word is lost.
QString SpellingFile(const QString& AName) {
    const QString folder = SpellingFolder();
    if (folder.isEmpty())
        return QString();
    const QString file = folder + AName;
    const QString old = GetCommonAppDataFolder() + AName;
    const QFileInfo oldInfo(old);
    if (!QFileInfo::exists(file) && oldInfo.isFile() && !oldInfo.isSymLink() && CreateOwnerOnlyFolder(folder)) {
        QFile source(old);
        QFile dest(file);
        if (source.open(QIODevice::ReadOnly) &&
            dest.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const QByteArray bytes = source.readAll();
            if (dest.write(bytes) == bytes.size() && dest.flush()) {
                dest.close();
                source.close();
                QFile::remove(old);
            }
        }
    }
    return file;
}

}  // namespace

QString UserDictionaryFile() { return SpellingFile(QStringLiteral("userdict.txt")); }

QString SpellingOptionsFile() { return SpellingFile(QStringLiteral("Spell.cfg")); }

QString DictionaryFolder() { return QFileInfo(THunspellChecker::DefaultDictionaryFile()).absolutePath(); }

QStringList AvailableDictionaries(const QString& AFolder) {
    QStringList names;
    const QDir folder(AFolder);
    for (const QFileInfo& dic : folder.entryInfoList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name))
        if (folder.exists(dic.completeBaseName() + QStringLiteral(".aff")))
            names << dic.completeBaseName();
    return names;
}

QString ChosenDictionary() {
    const QString file = SpellingOptionsFile();
    if (file.isEmpty())
        return kDefaultDictionary;
    const QString name = QSettings(file, QSettings::IniFormat).value(QStringLiteral("Dictionary")).toString();
    // No dictionary is named by an empty text (its files would be hidden
    // ones, which the folder list leaves out), so nothing chosen needs no
    // look into the folder.
    if (name.isEmpty())
        return kDefaultDictionary;
    // Only a name of an installed dictionary is used: the stored text never
    // becomes a path of its own.
    return AvailableDictionaries().contains(name) ? name : kDefaultDictionary;
}

void StoreChosenDictionary(const QString& AName) {
    const QString file = SpellingOptionsFile();
    if (file.isEmpty() || !CreateOwnerOnlyFolder(QFileInfo(file).absolutePath()))
        return;
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Dictionary"), AName);
    settings.sync();
}

std::unique_ptr<THunspellChecker> CreateDesignerSpellChecker() {
    const QString name = ChosenDictionary();
    const QDir folder(DictionaryFolder());
    return std::make_unique<THunspellChecker>(folder.filePath(name + QStringLiteral(".aff")),
                                              folder.filePath(name + QStringLiteral(".dic")), UserDictionaryFile());
}

}  // namespace zel
