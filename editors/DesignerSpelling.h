#pragma once

// The designer's one spell checker: a dictionary installed with the system
// (Debian's en_US unless the author chose another in the spelling options)
// and the author's own word list in the data folder, shared by every editor
// page.

#include "editors/core/SpellChecker.h"

#include <memory>

namespace zel {

// The author's word list: "userdict.txt" in the program's data folder.
QString UserDictionaryFile();
// The spelling options: "Spell.cfg" in the data folder.
QString SpellingOptionsFile();
// Where the system keeps its dictionaries (an .aff and a .dic per name).
QString DictionaryFolder();
// The names ("en_US", "ru_RU", ...) of the dictionaries in AFolder that have
// both files, sorted.
QStringList AvailableDictionaries(const QString& AFolder = DictionaryFolder());
// The chosen dictionary; "en_US" when none was chosen or the chosen one is
// no longer installed.
QString ChosenDictionary();
void StoreChosenDictionary(const QString& AName);

std::unique_ptr<THunspellChecker> CreateDesignerSpellChecker();

}  // namespace zel
