#pragma once

// The designer's one spell checker: Debian's en_US dictionary and the
// author's own word list in the data folder, shared by every editor page.

#include "editors/core/SpellChecker.h"

#include <memory>

namespace zel {

// The author's word list: "userdict.txt" in the program's data folder.
QString UserDictionaryFile();
std::unique_ptr<THunspellChecker> CreateDesignerSpellChecker();

}  // namespace zel
