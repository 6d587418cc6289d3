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

TEST(DesignerReadOnlySettingsChild, ClosesAfterTheWindowWasResized) {
    const QString config = qEnvironmentVariable(kReadOnlyConfigVariable);
    if (config.isEmpty())
        GTEST_SKIP() << "runs from DesignerReadOnlySettings.ClosingSaysOnceAndEndsCleanly";
    qputenv("ZEL_CONFIG_DIR", QFile::encodeName(config));
    qputenv("ZEL_DATA_DIR", QFile::encodeName(QDir(config).filePath(QStringLiteral("../data"))));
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

// The settings folder turns read-only (a read-only mount) between two runs
// of the designer: closing the second says once that the settings could not
// be written, then the program ends cleanly, and a restart asked for
// happens.
TEST(DesignerReadOnlySettings, ClosingSaysOnceAndEndsCleanly) {
    QTemporaryDir folder(test::RunTempDir() + QStringLiteral("/designer-ro-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("config"));
    const QByteArray oldConfig = qgetenv("ZEL_CONFIG_DIR");
    const QByteArray oldData = qgetenv("ZEL_DATA_DIR");
    qputenv("ZEL_CONFIG_DIR", QFile::encodeName(config));
    qputenv("ZEL_DATA_DIR", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
    // The first run, with a folder it can write, leaves its settings.
    const TDesignerRun first = RunDesigner();
    qputenv("ZEL_CONFIG_DIR", oldConfig);
    qputenv("ZEL_DATA_DIR", oldData);
    ASSERT_EQ(first.Result, 0);
    ASSERT_TRUE(first.Boxes.isEmpty()) << BoxesOf(first).toStdString();
    ASSERT_TRUE(QFile::exists(QDir(config).filePath(QStringLiteral("registry.ini"))));

    test::ExpectMountedChildPasses(
        QStringLiteral("DesignerReadOnlySettingsChild.ClosesAfterTheWindowWasResized"),
        QStringLiteral("mount --bind '%1' '%1' && mount -o remount,bind,ro '%1'").arg(config),
        {{QLatin1String(kReadOnlyConfigVariable), config}}, folder.path());
}

}  // namespace
}  // namespace zel
