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

#include "services/FirstPaintProbe.h"
#include "support/PrivateMounts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QComboBox>
#include <QAbstractItemView>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWhatsThis>
#include <QWindow>

#include <sys/stat.h>

namespace zel::player::test {
namespace {

class StartUp : public TPlayerShellTest {
protected:
    // Picks the language at the index APick gives in the Options dialog of
    // AWindow and presses OK; false when the dialog did not come up.
    bool ChooseLanguage(TZELManagerMainForm& AWindow, const std::function<int(const QComboBox&)>& APick) {
        bool shown = false;
        WhenModal([&](QWidget* AModal) {
            auto* form = qobject_cast<TSettingsForm*>(AModal);
            ASSERT_NE(form, nullptr) << AModal->metaObject()->className();
            shown = true;
            QComboBox* language = form->Control<QComboBox>(QStringLiteral("LanguageComboBox"));
            const int index = APick(*language);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, language->count());
            language->setCurrentIndex(index);
            form->OkButton()->DoButtonClick();
        });
        AWindow.ShowOptions();
        return shown;
    }
};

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

// Shows a first start's window and lets it list the two samples, as it does
// after its first paint; the rows the list then shows.
int ShowAndWaitForTheSamples(TZELManagerMainForm& AWindow) {
    AWindow.show();
    auto* grid = AWindow.findChild<TZELExamListDrawGrid*>();
    if (!grid)
        return -1;
    QElapsedTimer timer;
    timer.start();
    while (grid->ItemCount() < 2 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return grid->ItemCount();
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
        const int listed = ShowAndWaitForTheSamples(window);
        EXPECT_EQ(ListedFiles(window), samples);
        EXPECT_EQ(listed, 2) << "the list shows them";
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
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // Stored on a monitor unplugged since, or wider than any screen: the
        // whole window on the screen, as large as it at most.
        struct TCase {
            int X, Y, Width, Height;
            QRect ExpectedFrame;  // its size: the client's plus the frame's
        };
        const TCase cases[] = {
            {desktop.right() + 2000, desktop.top() + 30, 700, 300,
             QRect(desktop.right() + 1 - 700, desktop.top() + 30, 700, 300)},
            {desktop.left() + 40, desktop.top() + 30, 32767, 32767, desktop},
        };
        for (const TCase& c : cases) {
            WriteBounds({{"player_startup_x", c.X}, {"player_startup_y", c.Y}, {"player_startup_width", c.Width},
                         {"player_startup_height", c.Height}});
            auto window = MakeWindow();
            ShowAndSettle(*window);
            // The skinned window draws its own caption: a frame, if any,
            // is the window system's.
            const QMargins frame = window->windowHandle()->frameMargins();
            const int frameWidth = frame.left() + frame.right();
            const int frameHeight = frame.top() + frame.bottom();
            QRect expected = c.ExpectedFrame;
            if (expected != desktop) {
                expected.setSize(expected.size() + QSize(frameWidth, frameHeight));
                expected.moveRight(desktop.right());
            }
            EXPECT_EQ(window->frameGeometry(), expected);
            EXPECT_EQ(window->size(), expected.size() - QSize(frameWidth, frameHeight));
        }
    }
    WriteBounds({{"player_startup_x", desktop.left() + 40}, {"player_startup_y", desktop.top() + 30},
                 {"player_startup_width", 700}, {"player_startup_height", 500}});
    auto window = MakeWindow();
    ShowAndSettle(*window);
    EXPECT_EQ(window->geometry(), QRect(desktop.left() + 40, desktop.top() + 30, 700, 500));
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

// Opened at its smallest size through the stored bounds: every list button
// and Start show whole, apart from each other and inside the list's panel,
// their captions within them, and History opens by a click.
TEST_F(StartUp, TheSmallestWindowKeepsEveryButtonReachable) {
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    WriteBounds({{"player_startup_x", desktop.left() + 40}, {"player_startup_y", desktop.top() + 30},
                 {"player_startup_width", 400}, {"player_startup_height", 300}});
    auto window = MakeWindow();
    ShowAndSettle(*window);
    ClearBounds();
    ASSERT_EQ(window->size(), QSize(400, 300));
    QList<QWidget*> buttons;
    for (const char* name :
         {"AddExamButton", "RenameButton", "RemoveButton", "PropertiesButton", "HistoryButton", "BeginButton"}) {
        auto* button = window->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        buttons << button;
    }
    const QWidget* panel = buttons[0]->parentWidget();
    for (int i = 0; i < buttons.size(); ++i) {
        QWidget* button = buttons[i];
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(panel->rect().contains(button->geometry()));
        if (auto* rect = qobject_cast<TRectButton*>(button)) {
            EXPECT_GE(button->height(), QFontMetrics(rect->font()).height() + 4);
        }
        for (int j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(button->geometry().intersects(buttons[j]->geometry())) << buttons[j]->objectName().toStdString();
    }
    const auto* version = window->findChild<QWidget*>(QStringLiteral("VersionLabel"));
    ASSERT_NE(version, nullptr);
    EXPECT_FALSE(version->geometry().intersects(buttons.last()->geometry()));
    FHistoryShown = 0;
    QTest::mouseClick(buttons[4], Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(FHistoryShown, 1);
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
        ASSERT_TRUE(ChooseLanguage(*window, [](const QComboBox& ALanguage) {
            return ALanguage.currentIndex() == 1 ? 2 : 1;
        }));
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
    ASSERT_TRUE(ChooseLanguage(*window, [](const QComboBox&) { return 0; }));
    // Auto, not the language the system gives today: another system later
    // gets its own.
    EXPECT_TRUE(store->Auto());
    window.reset();
    store->SetCurrentLanguage(wasAuto ? QStringLiteral("Auto") : before);
}

// ---- a language chosen while the settings folder takes no writes ----

constexpr char kReadOnlyConfigVariable[] = "ZEL_TEST_READ_ONLY_CONFIG";

// The player on a settings folder the parent test made read-only.
class ReadOnlySettingsChild : public StartUp {
protected:
    void SetUp() override {
        FConfig = qEnvironmentVariable(kReadOnlyConfigVariable);
        if (FConfig.isEmpty())
            GTEST_SKIP() << "runs from PlayerReadOnlySettings.ALanguageThatCannotBeStoredAsksForNoRestart";
        FOldConfigDir = qgetenv("ZEL_CONFIG_DIR");
        qputenv("ZEL_CONFIG_DIR", QFile::encodeName(FConfig));
        StartUp::SetUp();
    }
    void TearDown() override {
        if (FConfig.isEmpty())
            return;
        StartUp::TearDown();
        qputenv("ZEL_CONFIG_DIR", FOldConfigDir);
    }

    QString FConfig;
    QByteArray FOldConfigDir;
};

TEST_F(ReadOnlySettingsChild, ChoosesRussianInTheOptions) {
    ASSERT_FALSE(QFile(QDir(FConfig).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly))
        << "the settings folder takes no writes";
    TLocalizationStore* store = GlobalLocalizationStore();
    ASSERT_NE(store, nullptr);
    const bool wasAuto = store->Auto();
    const QString before = store->CurrentLanguageTitle();
    auto window = MakeWindow();
    int restarts = 0;
    window->Hooks().Restart = [&] { ++restarts; };
    ShowAndSettle(*window);
    FBoxAnswer = IDYES;
    FBoxes.clear();
    bool chosen = false;
    WhenModal([&](QWidget* AModal) {
        auto* options = qobject_cast<TSettingsForm*>(AModal);
        ASSERT_NE(options, nullptr) << AModal->metaObject()->className();
        QComboBox* language = options->Control<QComboBox>(QStringLiteral("LanguageComboBox"));
        const int russian = language->findText(QStringLiteral("Русский"));
        ASSERT_GE(russian, 0);
        ASSERT_NE(russian, language->currentIndex());
        // The box clicked open, the arrows down to Russian, Enter, then OK.
        QTest::mouseClick(language, Qt::LeftButton);
        QTest::qWait(50);
        ASSERT_TRUE(language->view()->isVisible());
        const int step = russian > language->currentIndex() ? 1 : -1;
        for (int i = language->currentIndex(); i != russian; i += step)
            QTest::keyClick(language->view(), step > 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(language->view(), Qt::Key_Return);
        QTest::qWait(50);
        chosen = language->currentIndex() == russian;
        QTest::mouseClick(options->OkButton(), Qt::LeftButton);
    });
    // Exam > Options..., clicked.
    auto* examTitle = window->findChild<QWidget*>(QStringLiteral("mnuExam"));
    ASSERT_NE(examTitle, nullptr);
    QTest::mouseClick(examTitle, Qt::LeftButton, {}, examTitle->rect().center());
    auto* examMenu = window->findChild<QMenu*>(QStringLiteral("ExamPopupMenu"));
    ASSERT_NE(examMenu, nullptr);
    ASSERT_TRUE(examMenu->isVisible());
    QTest::mouseClick(examMenu, Qt::LeftButton, {},
                      examMenu->actionGeometry(window->Action(QStringLiteral("acExamOptions"))).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(chosen);
    // Said once, in the language in use; no restart is offered, since it
    // would come back in that language all the same.
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("The settings could not be written to ") +
                                  QDir(FConfig).filePath(QStringLiteral("registry.ini")) +
                                  QStringLiteral(".\r\n\r\nCheck that its folder can be written to and that its "
                                                 "disk has room.")});
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(store->Auto(), wasAuto);
    EXPECT_EQ(store->CurrentLanguageTitle(), before);
    EXPECT_EQ(LocalizedText(QStringLiteral("MARK_CAPTION")), QStringLiteral("&Mark")) << "later boxes too";
}

// Options > Language > Russian > OK while the settings folder is read-only
// (a read-only mount), with the settings of an earlier run there or none
// yet: the box says the settings could not be written, in the language in
// use, which stays, and no restart is offered.
TEST(PlayerReadOnlySettings, ALanguageThatCannotBeStoredAsksForNoRestart) {
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "settings of an earlier run" : "no settings yet");
        QTemporaryDir folder(zel::test::RunTempDir() + QStringLiteral("/player-ro-XXXXXX"));
        ASSERT_TRUE(folder.isValid());
        const QString config = folder.filePath(QStringLiteral("config"));
        ASSERT_TRUE(QDir().mkpath(config));
        if (earlier) {
            const QByteArray oldConfig = qgetenv("ZEL_CONFIG_DIR");
            qputenv("ZEL_CONFIG_DIR", QFile::encodeName(config));
            {
                TRegistry registry(HKEY_CURRENT_USER);
                EXPECT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
                registry.WriteString(QStringLiteral("app_language"), QStringLiteral("English"));
            }
            qputenv("ZEL_CONFIG_DIR", oldConfig);
            ASSERT_TRUE(QFileInfo::exists(QDir(config).filePath(QStringLiteral("registry.ini"))));
        }
        zel::test::ExpectMountedChildPasses(
            QStringLiteral("ReadOnlySettingsChild.ChoosesRussianInTheOptions"),
            zel::test::ReadOnlyMountScript(config),
            {{QLatin1String(kReadOnlyConfigVariable), config}}, folder.path());
        if (IsSkipped())
            return;
    }
}

// Each test starts with a settings file of its own, as a new user's first
// start does.
class FirstStartSettings : public StartUp {
protected:
    void SetUp() override {
        FOldConfigDir = qgetenv("ZEL_CONFIG_DIR");
        qputenv("ZEL_CONFIG_DIR", QFile::encodeName(FDir.filePath(QStringLiteral("config"))));
        StartUp::SetUp();
    }
    void TearDown() override {
        StartUp::TearDown();
        qputenv("ZEL_CONFIG_DIR", FOldConfigDir);
    }

    QByteArray FOldConfigDir;
};

// What the settings file holds, as the settings store reads it back.
QMap<QString, QVariant> StoredSettings(const QString& AFileName) {
    QSettings raw(AFileName, QSettings::IniFormat);
    QMap<QString, QVariant> result;
    for (const QString& key : raw.allKeys())
        result.insert(key, raw.value(key));
    return result;
}

// The file a first start and its exit leave: the program's key with its
// parents, and the language left to the system.
const QMap<QString, QVariant> kFirstStartSettings{
    {QStringLiteral("Software/%00"), QString()},
    {QStringLiteral("Software/ZEL Rida Zizerediz/%00"), QString()},
    {QStringLiteral("Software/ZEL Rida Zizerediz/Manager/%00"), QString()},
    {QStringLiteral("Software/ZEL Rida Zizerediz/app_language"), QStringLiteral("Auto")},
};

// The real program: a first start on new folders leaves the settings a
// first start always left, and a later start and exit leave the file alone.
TEST(FirstStartProgram, LeavesTheSameSettingsAndLaterStartsDoNotWriteThem) {
    QTemporaryDir folder(zel::test::RunTempDir() + QStringLiteral("/first-start-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_DATA_DIR"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("ZEL_CONFIG_DIR"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QLatin1String(QuitAfterFirstPaintVariable), QStringLiteral("1"));
    const auto run = [&] {
        QProcess player;
        player.setProcessEnvironment(environment);
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(BuiltProgram(QStringLiteral("zelplayer")), {});
        const bool ended = player.waitForFinished(30000);
        if (!ended)
            player.kill();
        return ended && player.exitStatus() == QProcess::NormalExit && player.exitCode() == 0;
    };
    const QString settings = folder.filePath(QStringLiteral("config/registry.ini"));
    ASSERT_TRUE(run()) << "the player starts, paints and ends";
    EXPECT_EQ(StoredSettings(settings), kFirstStartSettings);
    EXPECT_EQ(QFileInfo(settings).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &before), 0);
    ASSERT_TRUE(run());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &after), 0);
    // A write replaces the file by a new one.
    EXPECT_EQ(after.st_ino, before.st_ino) << "a later start writes no setting";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(StoredSettings(settings), kFirstStartSettings);
}

// The first start as main() runs it: the settings file is not touched
// before the first paint, nor by the first-start work after it; shutting
// down writes it once.
TEST_F(FirstStartSettings, NothingIsWrittenBeforeTheFirstPaintAndTheExitWritesItAll) {
    const QString settings = RegistryFileName();
    ASSERT_EQ(settings, FDir.filePath(QStringLiteral("config/registry.ini")));
    ASSERT_TRUE(FServices->Database()->CreatedFile());
    EXPECT_FALSE(QFileInfo::exists(settings)) << "the services' start writes nothing";
    {
        TPlayerProgram program(FServices->Database(), {});
        TZELManagerMainForm& window = program.MainForm();
        window.Localize();
        QObject watch;
        int paints = 0;
        bool existedAtFirstPaint = true;
        AtFirstPaint(&watch, [&] {
            ++paints;
            existedAtFirstPaint = QFileInfo::exists(settings);
        });
        const int listed = ShowAndWaitForTheSamples(window);
        ASSERT_EQ(paints, 1);
        EXPECT_FALSE(existedAtFirstPaint);
        EXPECT_EQ(listed, 2) << "the first-start work after the paint is done";
        EXPECT_FALSE(QFileInfo::exists(settings)) << "nor after it";
        window.close();
    }
    EXPECT_FALSE(QFileInfo::exists(settings));
    FServices.reset();
    EXPECT_EQ(StoredSettings(settings), kFirstStartSettings);
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(QLatin1Char('\n')).toStdString();
}

// A language the user picks in the Options dialog is in the file at once
// (before Handoff restarts the player, and should the player die before
// its exit), and the next start speaks it.
TEST_F(FirstStartSettings, ALanguageTheUserChoosesIsStoredAtOnceAndSurvivesARestart) {
    const QString russian = QStringLiteral("Русский");
    const QString key = QStringLiteral("Software/ZEL Rida Zizerediz/app_language");
    {
        auto window = MakeWindow();
        QString storedAtRestart;
        window->Hooks().Restart = [&] { storedAtRestart = StoredSettings(RegistryFileName()).value(key).toString(); };
        ShowAndSettle(*window);
        FBoxAnswer = IDYES;
        ASSERT_TRUE(ChooseLanguage(*window, [&](const QComboBox& ALanguage) { return ALanguage.findText(russian); }));
        EXPECT_EQ(storedAtRestart, russian) << "stored before Handoff starts the player again";
        EXPECT_FALSE(window->isVisible());
    }
    // Stored when chosen, not only at a clean exit.
    EXPECT_EQ(StoredSettings(RegistryFileName()).value(key).toString(), russian);
    Restart();
    ASSERT_NE(GlobalLocalizationStore(), nullptr);
    EXPECT_FALSE(GlobalLocalizationStore()->Auto());
    EXPECT_EQ(GlobalLocalizationStore()->CurrentLanguageTitle(), russian);
    auto window = MakeWindow();
    ShowAndSettle(*window);
    EXPECT_EQ(window->Action(QStringLiteral("acFileExit"))->text(),
              GlobalLocalizationStore()->GetString(QStringLiteral("acFileExit")));
    EXPECT_NE(window->Action(QStringLiteral("acFileExit"))->text(), QStringLiteral("E&xit"));
    window.reset();
    Restart();
    EXPECT_EQ(GlobalLocalizationStore()->CurrentLanguageTitle(), russian) << "and after a clean exit too";
}

}  // namespace
}  // namespace zel::player::test
