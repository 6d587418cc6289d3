/*
 * Gives Qt's own texts the language the program shows. ShownLanguageTitle supplies the title, and
 * QtLocaleOfLanguage finds the locale whose native language name matches it. LoadQtTranslations
 * then loads qtbase for that locale, and InstallQtTranslations installs the result while the
 * caller keeps the translator.
 */
#include "services/base/QtTranslations.h"

#include "services/base/LocalizationStore.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zel {

std::optional<QLocale> QtLocaleOfLanguage(const QString& ATitle) {
    const QString title = ATitle.trimmed();
    if (title.isEmpty() || title.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        if (locale.language() != QLocale::C && locale.language() != QLocale::English &&
            locale.nativeLanguageName().compare(title, Qt::CaseInsensitive) == 0)
            return QLocale(locale.language());
    return std::nullopt;
}

std::unique_ptr<QTranslator> LoadQtTranslations(const QString& ATitle) {
    const std::optional<QLocale> locale = QtLocaleOfLanguage(ATitle);
    if (!locale)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(*locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

QString ShownLanguageTitle(const TLocalizationStore& AStore) {
    if (TLanguage* language = AStore.CurrentLanguage())
        return language->Title();
    // When no language is current and the store is not in Auto mode, the title is empty, which
    // QtLocaleOfLanguage answers with none.
    return AStore.Auto() ? TLocalizationStore::GetAutoLanguageTitle() : QString();
}

std::unique_ptr<QTranslator> InstallQtTranslations() {
    const TLocalizationStore* store = GlobalLocalizationStore();
    std::unique_ptr<QTranslator> translator = store ? LoadQtTranslations(ShownLanguageTitle(*store)) : nullptr;
    // The returned pointer owns the translator; destroying a QTranslator removes it from the
    // application.
    if (translator)
        QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace zel
