// The main window's start-up and shut-down: where it opens, the message
// after an update, What's This, and the restart a new language asks for.

#include "PlayerShellTestSupport.h"

#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "player/PlayerDialogs.h"
#include "player/PlayerProgram.h"
#include "player/SettingsFormUnit.h"
#include "services/RegistryManager.h"
#include "services/base/LocalizationStore.h"
#include "session/PlayerCommandLine.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELExamGrids.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QComboBox>
#include <QScreen>
#include <QTest>
#include <QWhatsThis>

namespace zel::player::test {
namespace {

using StartUp = TPlayerShellTest;

void WriteBounds(std::initializer_list<std::pair<const char*, int>> AValues) {
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
    for (const auto& [name, value] : AValues)
        registry.WriteInteger(QLatin1String(name), value);
}

void ClearBounds() {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(ProductRegistryKey(), true))
        return;
    for (const char* name : {"player_startup_x", "player_startup_y", "player_startup_width", "player_startup_height"})
        registry.DeleteValue(QLatin1String(name));
}

int SynchronousSetting(TSQLiteDatabase& ADatabase) {
    TSQLiteTable table = ADatabase.GetTable(QStringLiteral("PRAGMA synchronous"));
    return table.Count() ? int(table.FieldAsInteger(0)) : -1;
}

// The first start on a new data folder shows its window before it copies
// and lists the samples; they arrive right after the first paint, commits
// wait on the disk again from then on, and the next start lists them at
// once from the database.
TEST_F(StartUp, FirstStartListsTheSamplesRightAfterTheWindowShows) {
    TSQLiteDatabase& database = *FServices->Database();
    ASSERT_TRUE(database.CreatedFile()) << "each test starts on a new data folder";
    EXPECT_EQ(SynchronousSetting(database), 0) << "the new file's tables commit without waiting on the disk";
    const QStringList samples{TZELManagerMainForm::SampleExamPath(), TZELManagerMainForm::CaseStudySamplePath()};
    {
        // As the program's main() starts it.
        TPlayerProgram program(&database, {});
        TZELManagerMainForm& window = program.MainForm();
        window.Localize();
        EXPECT_TRUE(ListedFiles(window).isEmpty()) << "nothing before the window shows";
        EXPECT_FALSE(QFileInfo::exists(samples[0]));
        EXPECT_FALSE(database.TableExists(TZELManagerMainForm::FirstStartFlagTable));
        window.show();
        auto* grid = window.findChild<TZELExamListDrawGrid*>();
        ASSERT_NE(grid, nullptr);
        QElapsedTimer timer;
        timer.start();
        while (grid->ItemCount() < 2 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(ListedFiles(window), samples);
        EXPECT_EQ(grid->ItemCount(), 2) << "the list shows them";
        for (const QString& sample : samples)
            EXPECT_TRUE(QFileInfo(sample).isFile()) << sample.toStdString();
        EXPECT_TRUE(database.TableExists(TZELManagerMainForm::FirstStartFlagTable));
        EXPECT_EQ(SynchronousSetting(database), 2) << "durable from the first paint on";
        EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(QLatin1Char('\n')).toStdString();
    }
    Restart();
    EXPECT_FALSE(FServices->Database()->CreatedFile());
    EXPECT_EQ(SynchronousSetting(*FServices->Database()), 2);
    TPlayerProgram again(FServices->Database(), {});
    EXPECT_EQ(ListedFiles(again.MainForm()), samples) << "listed from the database before any paint";
    again.MainForm().show();
    QTest::qWait(100);
    EXPECT_EQ(ListedFiles(again.MainForm()), samples) << "listed once only";
}

TEST_F(StartUp, OpensCentredOrWhereTheStoredBoundsSay) {
    ClearBounds();
    {
        // Nothing stored: centred on the screen, at its designed size.
        auto window = MakeWindow();
        ShowAndSettle(*window);
        const QRect desktop = window->screen()->availableGeometry();
        EXPECT_EQ(window->geometry().center().x(), desktop.center().x()) << "within a pixel of rounding";
        EXPECT_LE(std::abs(window->geometry().center().y() - desktop.center().y()), 1);
        EXPECT_EQ(window->size(), QSize(726, 388));
    }
    WriteBounds({{"player_startup_x", 40}, {"player_startup_y", 30}, {"player_startup_width", 800},
                 {"player_startup_height", 500}});
    auto window = MakeWindow();
    ShowAndSettle(*window);
    EXPECT_EQ(window->geometry(), QRect(40, 30, 800, 500));
    // Moved by the user, hidden for an exam and shown again: it stays where
    // the user put it; only the first show reads the stored bounds.
    window->move(60, 70);
    window->LaunchExamWindow();
    EXPECT_FALSE(window->isVisible());
    window->ShowAgain();
    EXPECT_EQ(window->pos(), QPoint(60, 70));
    // The player reads the bounds and never writes them.
    window->close();
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(ProductRegistryKey(), false));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("player_startup_x"), -1), 40);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("player_startup_y"), -1), 30);
    ClearBounds();
}

TEST_F(StartUp, TheUpdateMessageShowsOnceAfterAnUpdateOnly) {
    const QString message =
        LocalizedText(QStringLiteral("UPDATE_SUCCESSFULLY_MESSAGE")).replace(QStringLiteral("%s"), PlayerVersionText);
    ASSERT_TRUE(message.contains(QStringLiteral("2.9.3")));
    struct TCase {
        QStringList Parameters;
        int Messages;
    };
    const TCase cases[] = {
        {{UpdateSuccessParameter}, 1},
        {{}, 0},
        {{QStringLiteral("update_successful")}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Parameters.join(QLatin1Char(' ')).toStdString());
        FBoxes.clear();
        auto window = MakeWindow(c.Parameters);
        ShowAndSettle(*window);
        // Activated again and again (back from an exam, from another window).
        for (int i = 0; i < 3; ++i) {
            window->hide();
            window->show();
            window->activateWindow();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(FBoxes.count(message), c.Messages);
        // The parameter is no file: the list keeps only what it had.
        EXPECT_EQ(ListedFiles(*window).size(), 2);
        EXPECT_EQ(FStarts, 0);
    }
}

TEST_F(StartUp, WhatsThisExplainsTheControlsAndHoldsBackOneCommand) {
    auto window = MakeWindow();
    ShowAndSettle(*window);
    // Every command button and the list say what they are for, in the
    // language of the window.
    for (QWidget* control : window->findChildren<TRectButton*>()) {
        if (!control->parentWidget() || control->parentWidget()->objectName() != QStringLiteral("ZELCenterWorkPanel"))
            continue;
        EXPECT_FALSE(control->whatsThis().isEmpty()) << control->objectName().toStdString();
        EXPECT_FALSE(control->whatsThis().startsWith(QStringLiteral("WHATS_THIS"))) << "a text, not its key";
    }
    EXPECT_EQ(window->Grid()->whatsThis(), LocalizedText(QStringLiteral("WHATS_THIS_EXAM_LIST")));
    QWidget* begin = window->findChild<QWidget*>(QStringLiteral("BeginButton"));
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(begin->whatsThis(), LocalizedText(QStringLiteral("WHATS_THIS_START")));

    // Shift+F1 enters the mode; the next list command only ends it.
    window->ExamList().GetExam(0)->ListItem->SetSelected(true);
    window->UpdateActions();
    QTest::keyClick(window.get(), Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    EXPECT_TRUE(window->ContextMode());
    FBoxAnswer = IDYES;
    window->Action(QStringLiteral("acFileRemove"))->trigger();
    EXPECT_TRUE(FBoxes.isEmpty()) << "no question asked";
    EXPECT_EQ(ListedFiles(*window).size(), 2);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_FALSE(window->ContextMode());
    // The one after it runs.
    window->Action(QStringLiteral("acFileRemove"))->trigger();
    EXPECT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(ListedFiles(*window).size(), 1);

    // Left with Escape, the mode holds nothing back.
    window->EnterWhatsThisMode();
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_FALSE(window->ContextMode());
    window->ShowHistoryForm();
    EXPECT_EQ(FHistoryShown, 1);

    // No help is installed with the program: its commands do not show.
    EXPECT_FALSE(window->Action(QStringLiteral("acHelpContents"))->isVisible());
    EXPECT_FALSE(window->Action(QStringLiteral("acHelpQuickStart"))->isVisible());
    EXPECT_TRUE(window->Action(QStringLiteral("acHelpWhatsThis"))->isVisible());
}

TEST_F(StartUp, ANewLanguageRestartsThroughHandoffWhenTheUserAgrees) {
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    const QString before = store->Auto() ? TLocalizationStore::GetAutoLanguageTitle() : store->CurrentLanguageTitle();
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        auto window = MakeWindow();
        int restarts = 0;
        window->Hooks().Restart = [&] {
            ++restarts;
            // The options are stored before the restart starts.
            TManagerOptions stored(FServices->Database());
            stored.LoadFromDataBase();
            EXPECT_EQ(stored.DefaultCandidateName, QStringLiteral("Restarted"));
        };
        ShowAndSettle(*window);
        window->ManagerOptions().DefaultCandidateName = QStringLiteral("Restarted");
        FBoxes.clear();
        FBoxAnswer = answer;
        bool shown = false;
        WhenModal([&](QWidget* AModal) {
            auto* form = qobject_cast<TSettingsForm*>(AModal);
            ASSERT_NE(form, nullptr) << AModal->metaObject()->className();
            shown = true;
            QComboBox* language = form->Control<QComboBox>(QStringLiteral("LanguageComboBox"));
            ASSERT_GE(language->count(), 2);
            language->setCurrentIndex(language->currentIndex() == 1 ? 2 : 1);
            form->OkButton()->DoButtonClick();
        });
        window->ShowOptions();
        ASSERT_TRUE(shown);
        EXPECT_EQ(FBoxes.count(LocalizedText(QStringLiteral("APPLY_LANGUAGE_MESSAGE"))), 1);
        EXPECT_EQ(restarts, answer == IDYES ? 1 : 0);
        EXPECT_EQ(window->isVisible(), answer != IDYES) << "agreeing closes the window";
        window.reset();
        store->SetCurrentLanguage(before);
    }
}

TEST_F(StartUp, ChoosingAutoLeavesTheLanguageToTheSystem) {
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    const bool wasAuto = store->Auto();
    const QString before = store->CurrentLanguageTitle();
    store->SetCurrentLanguage(QStringLiteral("English"));
    ASSERT_FALSE(store->Auto());
    auto window = MakeWindow();
    window->Hooks().Restart = [] {};
    ShowAndSettle(*window);
    FBoxAnswer = IDNO;
    bool shown = false;
    WhenModal([&](QWidget* AModal) {
        auto* form = qobject_cast<TSettingsForm*>(AModal);
        ASSERT_NE(form, nullptr);
        shown = true;
        form->Control<QComboBox>(QStringLiteral("LanguageComboBox"))->setCurrentIndex(0);
        form->OkButton()->DoButtonClick();
    });
    window->ShowOptions();
    ASSERT_TRUE(shown);
    // Auto, not the language the system gives today: another system later
    // gets its own.
    EXPECT_TRUE(store->Auto());
    window.reset();
    store->SetCurrentLanguage(wasAuto ? QStringLiteral("Auto") : before);
}

}  // namespace
}  // namespace zel::player::test
