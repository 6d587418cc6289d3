#include "editors/DesignerSpelling.h"

#include "services/Routines.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zel {

namespace {
const QString kDefaultDictionary = QStringLiteral("en_US");
}

QString UserDictionaryFile() {
    const QString folder = GetCommonAppDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("userdict.txt");
}

QString SpellingOptionsFile() {
    const QString folder = GetCommonAppDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Spell.cfg");
}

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
    if (file.isEmpty())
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
