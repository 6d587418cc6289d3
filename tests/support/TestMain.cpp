#include "ZelTest.h"

#ifdef QT_WIDGETS_LIB
#include "platform/widgets/DragSelectionServer.h"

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
#include <vector>

namespace {

QTemporaryDir* gRunDir = nullptr;

std::vector<zel::test::TProcessStateCheck>& StateChecks() {
    static std::vector<zel::test::TProcessStateCheck> checks;
    return checks;
}

// Fails the test that has just run when it left process-wide state changed.
class TStateCheckListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& /*AInfo*/) override {
        for (const zel::test::TProcessStateCheck& check : StateChecks()) {
            const std::string problem = check();
            if (!problem.empty())
                ADD_FAILURE() << problem;
        }
    }
};

}  // namespace

QString zel::test::RunTempDir() { return gRunDir ? gRunDir->path() : QString(); }

void zel::test::AddProcessStateCheck(TProcessStateCheck ACheck) { StateChecks().push_back(std::move(ACheck)); }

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
#ifdef QT_WIDGETS_LIB
    // Drags to other programs go as the programs' own do.
    zel::InstallDragSelectionServer();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // End events reach the listeners last to first: this one runs before the
    // printer reports the result, so its failures count for the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new TStateCheckListener);
    const int result = RUN_ALL_TESTS();
    gRunDir = nullptr;
    return result;
}
