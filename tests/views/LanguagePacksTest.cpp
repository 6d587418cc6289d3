#include "support/ZelTest.h"

#include "services/base/LocalizationStore.h"

namespace zel {
namespace {

// Every text an English pack has, its Russian twin has too, so that no
// Russian user meets a bare key.
TEST(LanguagePacks, EveryEnglishKeyHasARussianText) {
    for (const char* pack : {"COMMON", "PLAYER", "DESIGNER"}) {
        TStandartLanguage english(QStringLiteral("ENGLISH_") + QString::fromLatin1(pack));
        TStandartLanguage russian(QStringLiteral("RUSSIAN_") + QString::fromLatin1(pack));
        TCstStringHash& table = english.CstStringHash();
        table.Restart();
        while (table.Next()) {
            const QString key = table.CurrentKey();
            EXPECT_TRUE(russian.HasString(key)) << pack << ": " << key.toStdString();
        }
    }
}

}  // namespace
}  // namespace zel
