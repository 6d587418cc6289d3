#pragma once

// Qt's own texts (the file dialogs, standard buttons, an edit field's menu)
// in the language the program shows, from Qt's translations (qtbase_*.qm)
// where they are installed.

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>
#include <optional>

namespace zel {

class TLocalizationStore;

// The locale whose own name of its language is ATitle, whatever the case
// ("Русский", "Deutsch"); none for English, whose texts Qt has already, and
// for a title no locale uses.
std::optional<QLocale> QtLocaleOfLanguage(const QString& ATitle);

// Qt's translations for the language ATitle, loaded; null when there are
// none (English, an unknown title, translations not installed).
std::unique_ptr<QTranslator> LoadQtTranslations(const QString& ATitle);

// The title of the language the store shows (under "Auto", the one the
// system chose).
QString ShownLanguageTitle(const TLocalizationStore& AStore);

// Qt's translations for the language the program's store shows, installed
// in the application while the returned translator lives; null when none
// apply.
std::unique_ptr<QTranslator> InstallQtTranslations();

}  // namespace zel
