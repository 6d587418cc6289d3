#include "editors/DesignerSpelling.h"

#include "services/Routines.h"

namespace zel {

QString UserDictionaryFile() {
    const QString folder = GetCommonAppDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("userdict.txt");
}

std::unique_ptr<THunspellChecker> CreateDesignerSpellChecker() {
    return std::make_unique<THunspellChecker>(THunspellChecker::DefaultAffixFile(),
                                              THunspellChecker::DefaultDictionaryFile(), UserDictionaryFile());
}

}  // namespace zel
