#include "ZelTest.h"

#ifdef ZEL_TEST_WIDGETS
#include <QApplication>
using TTestApplication = QApplication;
#else
// Folders below the widgets run their tests without them.
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#endif
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

namespace {
QTemporaryDir* gRunDir = nullptr;
}

QString zel::test::RunTempDir() { return gRunDir ? gRunDir->path() : QString(); }

int main(int argc, char** argv) {
    // A fixed, screenless, private environment: tests never touch the user's
    // own settings or database.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    tzset();
    qputenv("LANG", "en_US.UTF-8");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir runDir;
    gRunDir = &runDir;
    qputenv("ZEL_DATA_DIR", (runDir.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("ZEL_CONFIG_DIR", (runDir.path() + QStringLiteral("/config")).toLocal8Bit());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    TTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    gRunDir = nullptr;
    return result;
}
