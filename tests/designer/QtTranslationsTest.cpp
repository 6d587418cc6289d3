// Qt's own dialogs in the designer's language: the language's title names
// the locale, and with Qt's Russian translations loaded a file dialog
// speaks Russian.

#include "services/base/QtTranslations.h"
#include "DesignerWindowTestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zel {
namespace {

// Each title is paired with the language its locale must have, and AnyLanguage marks a title that
// must give no locale; the lowercase and space-padded titles expect the lookup to ignore case and
// trim.
TEST(QtTranslationsTest, ALanguageTitleNamesTheLocaleItsSpeakersCallItBy) {
    const std::pair<const char*, QLocale::Language> named[] = {
        {"Русский", QLocale::Russian}, {"русский", QLocale::Russian}, {" Deutsch ", QLocale::German},
        {"français", QLocale::French}, {"English", QLocale::AnyLanguage}, {"Klingon", QLocale::AnyLanguage},
        {"", QLocale::AnyLanguage},
    };
    for (const auto& [title, language] : named) {
        const std::optional<QLocale> locale = QtLocaleOfLanguage(QString::fromUtf8(title));
        if (language == QLocale::AnyLanguage)
            EXPECT_FALSE(locale) << title;
        else
            EXPECT_TRUE(locale && locale->language() == language) << title;
    }
    // English and unknown titles load no translator, so the returned pointer is empty.
    EXPECT_FALSE(LoadQtTranslations(QStringLiteral("English")));
    EXPECT_FALSE(LoadQtTranslations(QStringLiteral("Klingon")));
}

using QtTranslationsInStoreTest = test::DesignerWindowTest;

TEST_F(QtTranslationsInStoreTest, WithRussianChosenQtsFileDialogSpeaksRussian) {
    // Without Qt's Russian file in its translations path the test skips instead of failing.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
        GTEST_SKIP() << "Qt's Russian translations are not installed";
    Store->SetCurrentLanguage(QStringLiteral("Русский"));
    // The title passes through the store's shown language, so the chosen language picks the
    // translator.
    std::unique_ptr<QTranslator> translator = LoadQtTranslations(ShownLanguageTitle(*Store));
    ASSERT_TRUE(translator);
    // Installed before the dialog is built so its buttons take translated texts, and removed
    // afterwards so later tests see English.
    QCoreApplication::installTranslator(translator.get());
    QFileDialog dialog;
    // Qt's own dialog, since only that one holds a QDialogButtonBox to look into.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QDialogButtonBox* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ASSERT_TRUE(cancel);
    // Accelerator ampersands are removed before comparing.
    EXPECT_EQ(cancel->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
    dialog.close();
    QCoreApplication::removeTranslator(translator.get());

    // English needs none: Qt's texts are English already.
    Store->SetCurrentLanguage(QStringLiteral("English"));
    EXPECT_FALSE(LoadQtTranslations(ShownLanguageTitle(*Store)));
}

}  // namespace
}  // namespace zel
