#include "PlayerShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>

#include "player/PlayerProgram.h"
#include "services/base/LocalizationStore.h"

namespace zel::player::test {
namespace {

using PlayerQtTexts = TPlayerShellTest;

// Qt's own dialogs speak the player's language: with Russian chosen the
// Add dialog's buttons are Russian; an English run, in the same process
// after it, is English again.
TEST_F(PlayerQtTexts, TheAddFileDialogSpeaksThePlayersLanguage) {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
        GTEST_SKIP() << "Qt's Russian translations are not installed";
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    const struct {
        const char* Language;
        const char* Cancel;
    } runs[] = {{"Русский", "Отмена"}, {"English", "Cancel"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Language);
        store->SetCurrentLanguage(QString::fromUtf8(run.Language));
        std::unique_ptr<TPlayerProgram> program = MakeProgram();
        ShowAndSettle(program->MainForm());
        // The Cancel button of the file dialog the main window's Add opens.
        QString cancel;
        WhenModal([&](QWidget* AModal) {
            auto* dialog = qobject_cast<QFileDialog*>(AModal);
            ASSERT_NE(dialog, nullptr) << AModal->metaObject()->className();
            QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
            cancel = buttons->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
            dialog->reject();
        });
        program->MainForm().Action(QStringLiteral("acFileAdd"))->trigger();
        EXPECT_EQ(cancel, QString::fromUtf8(run.Cancel));
    }
    store->SetCurrentLanguage(QStringLiteral("English"));
}

}  // namespace
}  // namespace zel::player::test
