#include "PlayerShellTestSupport.h"

#include "platform/Texts.h"
#include "player/CustomLanguageFormUnit.h"
#include "services/base/LocalizationStore.h"

#include <QFile>
#include <QTreeWidget>

namespace zel::player::test {
namespace {

using Languages = TPlayerShellTest;

QByteArray Utf16Pack(const QString& ATitle) {
    return EncodeLanguageLines({QStringLiteral("LANGUAGE_TITLE=") + ATitle, QStringLiteral("LANGUAGE_INFO=Ann"),
                                QStringLiteral("LANGUAGE_VERSION=1.0"), QStringLiteral("acFileAdd=&Ajouter...")});
}

QStringList Titles(const TCustomLanguageForm& AForm) {
    QStringList titles;
    for (int i = 0; i < AForm.LanguageListView()->topLevelItemCount(); ++i)
        titles << AForm.LanguageListView()->topLevelItem(i)->text(0);
    return titles;
}

TEST_F(Languages, AddDeleteAndExport) {
    auto form = TZELUIStateForm::Create<TCustomLanguageForm>(nullptr);
    EXPECT_EQ(Titles(*form), (QStringList{QStringLiteral("English"), QStringLiteral("Русский")}));

    // Added from a UTF-16 file; the same title again is refused.
    const QString file = WriteFile(QStringLiteral("fr.txt"), Utf16Pack(QStringLiteral("Français")));
    ASSERT_TRUE(form->AddLanguageFromFile(file));
    EXPECT_EQ(Titles(*form).last(), QStringLiteral("Français"));
    EXPECT_EQ(form->LanguageListView()->topLevelItem(2)->text(1), QStringLiteral("Ann"));
    EXPECT_FALSE(form->AddLanguageFromFile(file));
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], LocalizedText(QStringLiteral("LANGUAGE_TITLE_EXIST")));
    EXPECT_EQ(Titles(*form).size(), 3);
    // A file without a title.
    FBoxes.clear();
    EXPECT_FALSE(form->AddLanguageFromFile(WriteFile(QStringLiteral("none.txt"),
                                                     EncodeLanguageLines({QStringLiteral("acFileAdd=x")}))));
    EXPECT_EQ(FBoxes.size(), 1);

    // Exported as the lines it holds.
    form->LanguageListView()->setCurrentItem(form->LanguageListView()->topLevelItem(2));
    const QString exported = FDir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(form->ExportSelectedLanguage(exported));
    EXPECT_TRUE(ReadLanguageFile(exported, true).contains(QStringLiteral("acFileAdd=&Ajouter...")));

    // English cannot be removed; the user language can, after a Yes.
    FBoxes.clear();
    form->LanguageListView()->setCurrentItem(form->LanguageListView()->topLevelItem(0));
    form->DeleteSelectedLanguage();
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0], LocalizedText(QStringLiteral("DELETE_STANDART_LANGUAGE_MESSAGE")));
    EXPECT_EQ(Titles(*form).size(), 3);
    form->LanguageListView()->setCurrentItem(form->LanguageListView()->topLevelItem(2));
    FBoxAnswer = IDYES;
    form->DeleteSelectedLanguage();
    EXPECT_EQ(Titles(*form).size(), 2);
    // Gone from the database too: a new store does not list it.
    Restart();
    EXPECT_EQ(GlobalLocalizationStore()->SupportedLanguageCount(), 2);
}

}  // namespace
}  // namespace zel::player::test
