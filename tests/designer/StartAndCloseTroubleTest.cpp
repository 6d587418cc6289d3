// The designer as its program starts and ends it, when the disk has no
// room for its database or its settings folder takes no writes: one box in
// the program's own words each time, the window all the same, and a clean
// end.

#include "designer/MainFormUnit.h"
#include "platform/SQLite.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/UpdateChecker.h"
#include "services/ZELRoutine.h"
#include "services/base/MessageBoxes.h"
#include "support/PrivateMounts.h"
#include "support/ZelTest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zel {
namespace {

// What one start of the designer showed and left.
struct TDesignerRun {
    int Result = -1;
    QList<TMessageBoxRequest> Boxes;
    bool Ready = false;
    bool WindowShown = false;
    QStringList Tables;
    int Restarts = 0;
};

QString BoxesOf(const TDesignerRun& ARun) {
    QStringList texts;
    for (const TMessageBoxRequest& box : ARun.Boxes)
        texts << box.Caption + QStringLiteral(": ") + box.Text;
    return texts.join(QLatin1Char('|'));
}

// The designer started as main() starts it, looked at for a while (long
// enough for a box that comes back to come back), then AWhileShown, then
// closed from its title bar inside its event loop.
TDesignerRun RunDesigner(const std::function<void(TZELDesignerMainForm&)>& AWhileShown = {}) {
    TDesignerRun run;
    SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
        run.Boxes << ARequest;
        return IDOK;
    });
    run.Result = RunProgramMain(TProgramKind::pkDesigner, [&](TApplicationServices& AServices) {
        run.Ready = AServices.Ready();
        TZELDesignerMainForm window(AServices.Database());
        window.OnRestart = [&](const QString&) { ++run.Restarts; };
        window.resize(1024, 720);
        LoadDesignerWindowBounds(&window);
        ShowMainFormAfterStart(window, false);
        window.AfterLocalization();
        QTest::qWait(1000);
        run.WindowShown = window.isVisible();
        if (TSQLiteDatabase* database = AServices.Database())
            run.Tables = test::TableNames(*database);
        if (AWhileShown)
            AWhileShown(window);
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        // A window that would not close must not hold the test.
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(2); });
        return QApplication::exec();
    });
    SetMessageBoxAnswerer({});
    return run;
}

// ---- a first start on a full disk ----

constexpr char kFullDataVariable[] = "ZEL_TEST_FULL_DATA_DIR";

TEST(DesignerFullDiskChild, StartsOnAFullDiskThenWithRoom) {
    const QString data = qEnvironmentVariable(kFullDataVariable);
    if (data.isEmpty())
        GTEST_SKIP() << "runs from DesignerStartWithoutTheDatabase.AFullDiskIsSaidOnceAndTheWindowShows";
    qputenv("ZEL_DATA_DIR", QFile::encodeName(data));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(test::FillFileSystem(data));
    const QString file = data + QStringLiteral("/ZEL Rida Zizerediz/zelridezedid.db");

    const TDesignerRun full = RunDesigner();
    EXPECT_EQ(full.Result, 0);
    EXPECT_FALSE(full.Ready);
    ASSERT_EQ(full.Boxes.size(), 1) << BoxesOf(full).toStdString();
    EXPECT_EQ(full.Boxes[0].Caption, QStringLiteral("ZEL Designer"));
    EXPECT_EQ(full.Boxes[0].Text, QStringLiteral("The disk is full, so the program's database could not be written:\r\n") +
                                      file +
                                      QStringLiteral("\r\nThe program goes on without the settings and data kept "
                                                     "there. Free some space on that disk, then start the program "
                                                     "again."));
    EXPECT_TRUE(full.WindowShown);

    ASSERT_TRUE(QFile::remove(QDir(data).filePath(QStringLiteral("filler"))));
    const TDesignerRun again = RunDesigner();
    EXPECT_EQ(again.Result, 0);
    EXPECT_TRUE(again.Ready);
    EXPECT_TRUE(again.Boxes.isEmpty()) << BoxesOf(again).toStdString();
    EXPECT_TRUE(again.WindowShown);
    EXPECT_TRUE(again.Tables.contains(QStringLiteral("custom_language"))) << again.Tables.join(u' ').toStdString();
}

// The designer's first start finds no room for its database on a small
// file system, full: one box with the file and what to do, then the empty
// designer, as when another program holds the database; with room, the
// next start creates it.
TEST(DesignerStartWithoutTheDatabase, AFullDiskIsSaidOnceAndTheWindowShows) {
    test::ExpectChildPassesOnASmallFileSystem(QStringLiteral("DesignerFullDiskChild.StartsOnAFullDiskThenWithRoom"),
                                              kFullDataVariable);
}

// ---- closing with a settings folder that takes no writes ----

constexpr char kReadOnlyConfigVariable[] = "ZEL_TEST_READ_ONLY_CONFIG";

// The read-only settings folder the parent test names, taken as this
// child's own; empty when the child runs by itself.
QString UseReadOnlyConfig() {
    const QString config = qEnvironmentVariable(kReadOnlyConfigVariable);
    if (!config.isEmpty()) {
        qputenv("ZEL_CONFIG_DIR", QFile::encodeName(config));
        qputenv("ZEL_DATA_DIR", QFile::encodeName(QDir(config).filePath(QStringLiteral("../data"))));
    }
    return config;
}

TEST(DesignerReadOnlySettingsChild, ClosesAfterTheWindowWasResized) {
    const QString config = UseReadOnlyConfig();
    if (config.isEmpty())
        GTEST_SKIP() << "runs from DesignerReadOnlySettings.ClosingSaysOnceAndEndsCleanly";
    const TDesignerRun run = RunDesigner([](TZELDesignerMainForm& AWindow) {
        // The author drags the window larger, and a restart is asked for
        // (as an update asks it) before the window closes.
        AWindow.resize(AWindow.size() + QSize(60, 40));
        QTest::qWait(100);
        AWindow.SetRestartRequested(true);
    });
    EXPECT_EQ(run.Result, 0);
    EXPECT_TRUE(run.Ready);
    ASSERT_EQ(run.Boxes.size(), 1) << BoxesOf(run).toStdString();
    EXPECT_EQ(run.Boxes[0].Caption, QStringLiteral("ZEL Designer"));
    EXPECT_EQ(run.Boxes[0].Text, QStringLiteral("The settings could not be written to ") +
                                     QDir(config).filePath(QStringLiteral("registry.ini")) +
                                     QStringLiteral(".\r\n\r\nCheck that its folder can be written to and that its "
                                                    "disk has room."));
    EXPECT_EQ(run.Restarts, 1) << "the restart asked for still happens";
}

// The author picks View > Language > Русский by clicks, then drags the
// window larger and closes it.
TEST(DesignerReadOnlySettingsChild, ChoosesRussianThenCloses) {
    const QString config = UseReadOnlyConfig();
    if (config.isEmpty())
        GTEST_SKIP() << "runs from DesignerReadOnlySettings.ALanguageThatCannotBeStoredLeavesTheOldOneEverywhere";
    QStringList tickedBefore, tickedAfter;
    const TDesignerRun run = RunDesigner([&](TZELDesignerMainForm& AWindow) {
        QMenu* languages = AWindow.Menu(QStringLiteral("mnuChangeLanguage"));
        ASSERT_NE(languages, nullptr);
        QMenuBar* bar = AWindow.menuBar();
        QAction* viewTitle = nullptr;
        for (QAction* title : bar->actions())
            if (title->menu() && title->menu()->actions().contains(languages->menuAction()))
                viewTitle = title;
        ASSERT_NE(viewTitle, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(viewTitle).center());
        QMenu* view = viewTitle->menu();
        ASSERT_TRUE(view->isVisible());
        QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(languages->menuAction()).center());
        QTest::qWait(100);
        ASSERT_TRUE(languages->isVisible());
        QAction* russian = nullptr;
        for (QAction* item : languages->actions()) {
            if (item->isChecked())
                tickedBefore << item->text();
            if (item->text() == QStringLiteral("Русский"))
                russian = item;
        }
        ASSERT_NE(russian, nullptr);
        QTest::mouseClick(languages, Qt::LeftButton, {}, languages->actionGeometry(russian).center());
        QTest::qWait(100);
        for (QAction* item : languages->actions())
            if (item->isChecked())
                tickedAfter << item->text();
        AWindow.resize(AWindow.size() + QSize(60, 40));
        QTest::qWait(100);
    });
    EXPECT_EQ(run.Result, 0);
    EXPECT_TRUE(run.Ready);
    // Both boxes, the language's and the closing's, in the language in use.
    const QString refused = QStringLiteral("The settings could not be written to ") +
                            QDir(config).filePath(QStringLiteral("registry.ini")) +
                            QStringLiteral(".\r\n\r\nCheck that its folder can be written to and that its disk has "
                                           "room.");
    ASSERT_EQ(run.Boxes.size(), 2) << BoxesOf(run).toStdString();
    for (const TMessageBoxRequest& box : run.Boxes) {
        EXPECT_EQ(box.Caption, QStringLiteral("ZEL Designer"));
        EXPECT_EQ(box.Text, refused);
    }
    ASSERT_EQ(tickedBefore.size(), 1);
    EXPECT_NE(tickedBefore, QStringList{QStringLiteral("Русский")});
    EXPECT_EQ(tickedAfter, tickedBefore) << "the language in use stays ticked";
    EXPECT_EQ(run.Restarts, 0);
}

// A settings folder of its own, where a first run of the designer left its
// settings (or, without AEarlierRun, still empty), is mounted read-only for
// AChildTest, run as a child.
void RunWithReadOnlySettings(const QString& AChildTest, bool AEarlierRun = true) {
    QTemporaryDir folder(test::RunTempDir() + QStringLiteral("/designer-ro-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("config"));
    if (AEarlierRun) {
        const QByteArray oldConfig = qgetenv("ZEL_CONFIG_DIR");
        const QByteArray oldData = qgetenv("ZEL_DATA_DIR");
        qputenv("ZEL_CONFIG_DIR", QFile::encodeName(config));
        qputenv("ZEL_DATA_DIR", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
        const TDesignerRun first = RunDesigner();
        qputenv("ZEL_CONFIG_DIR", oldConfig);
        qputenv("ZEL_DATA_DIR", oldData);
        ASSERT_EQ(first.Result, 0);
        ASSERT_TRUE(first.Boxes.isEmpty()) << BoxesOf(first).toStdString();
        ASSERT_TRUE(QFile::exists(QDir(config).filePath(QStringLiteral("registry.ini"))));
    } else {
        ASSERT_TRUE(QDir().mkpath(config));
    }

    test::ExpectMountedChildPasses(AChildTest, test::ReadOnlyMountScript(config),
                                   {{QLatin1String(kReadOnlyConfigVariable), config}}, folder.path());
}

// View > Language > another language while the settings folder is
// read-only: the box says the settings could not be written, and the
// language in use stays everywhere: in that box, ticked in the menu, and in
// the box that closing shows.
TEST(DesignerReadOnlySettings, ALanguageThatCannotBeStoredLeavesTheOldOneEverywhere) {
    RunWithReadOnlySettings(QStringLiteral("DesignerReadOnlySettingsChild.ChoosesRussianThenCloses"));
}

// The settings folder is read-only (a read-only mount), holding the
// settings of an earlier run or none yet: closing the designer says once
// that the settings could not be written, then the program ends cleanly,
// and a restart asked for happens.
TEST(DesignerReadOnlySettings, ClosingSaysOnceAndEndsCleanly) {
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "settings of an earlier run" : "no settings yet");
        RunWithReadOnlySettings(
            QStringLiteral("DesignerReadOnlySettingsChild.ClosesAfterTheWindowWasResized"), earlier);
        if (IsSkipped())
            return;
    }
}

}  // namespace
}  // namespace zel
