// The player's start, as a process: from starting the program to its main
// window shown with the sample exam listed, against a Qt Widgets program
// that shows an empty window (the floor: the same process start, the same
// Qt set-up, no work of ours); and from starting "zelplayer sample.zel
// \TAKE 5" to the first question shown, against the same floor. Each runs as
// a child of this bench, which plays the program when started with
// --player, --player-take or --empty-window.

#include "BenchRatio.h"

#include "player/PlayerProgram.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "session/ZELManagerExamList.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/ZELFontManager.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

using namespace zel;

namespace {

QString gProgram;
QString gDataDir;

// The player's start as its main() runs it, ending once the first
// activation is done and the sample is listed (a first start lists it right
// after its first paint). Exit code 0 only when the sample is listed.
int RunPlayer(int argc, char** argv) {
    QApplication app(argc, argv);
    TZELFontManager fonts;
    InstallPlayerMessageBoxes();
    return RunProgramMain(TProgramKind::pkPlayer, [&](TApplicationServices& AServices) {
        player::TZELManagerMainForm window(AServices.Database(), {});
        QTimer listed;
        listed.setInterval(1);
        int waited = 0;
        QObject::connect(&listed, &QTimer::timeout, &app, [&] {
            if (window.ExamList().Count() > 0)
                QApplication::exit(0);
            else if (++waited > 5000)
                QApplication::exit(3);
        });
        QObject::connect(&window, &player::TZELManagerMainForm::OnStarted, &app, [&] {
            if (window.ExamList().Count() > 0)
                QApplication::exit(0);
            else
                listed.start();
        });
        window.Localize();
        window.show();
        return app.exec();
    });
}

// "zelplayer <sample> \TAKE 5": ends once the first question shows.
int RunPlayerTake(int argc, char** argv, const QString& ASample) {
    QApplication app(argc, argv);
    TZELFontManager fonts;
    InstallPlayerMessageBoxes();
    return RunProgramMain(TProgramKind::pkPlayer, [&](TApplicationServices& AServices) {
        player::TPlayerProgram program(AServices.Database(), {ASample, QStringLiteral("\\TAKE"), QStringLiteral("5")});
        player::TZELManagerMainForm& window = program.MainForm();
        QObject::connect(&window, &player::TZELManagerMainForm::OnStarted, &app, [&] {
            const bool shown = program.ExamForm().isVisible() && program.ExamForm().ViewState() == vsQuestion &&
                               program.ExamForm().PlaceCount() == 5;
            QApplication::exit(shown ? 0 : 4);
        });
        program.ExamForm().Localize();
        window.Localize();
        window.show();
        return app.exec();
    });
}

int RunEmptyWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(726, 388);
    window.show();
    QTimer::singleShot(0, &app, [] { QApplication::exit(0); });
    return app.exec();
}

void RunChild(benchmark::State& AState, const char* AMode) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_DATA_DIR"), gDataDir);
    environment.insert(QStringLiteral("ZEL_CONFIG_DIR"), gDataDir + QStringLiteral("/config"));
    for (auto _ : AState) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(gProgram, {QString::fromLatin1(AMode)});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            AState.SkipWithError("the child did not start cleanly");
            return;
        }
    }
}

void BM_PlayerStartToMainWindow(benchmark::State& AState) { RunChild(AState, "--player"); }
void BM_EmptyQtWindowStart(benchmark::State& AState) { RunChild(AState, "--empty-window"); }
void BM_PlayerTakeToFirstQuestion(benchmark::State& AState) { RunChild(AState, "--player-take"); }

BENCHMARK(BM_PlayerStartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_EmptyQtWindowStart)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlayerTakeToFirstQuestion)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--player") == 0)
        return RunPlayer(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--player-take") == 0)
        return RunPlayerTake(argc, argv, qEnvironmentVariable("ZEL_DATA_DIR") +
                                             QStringLiteral("/ZEL Rida Zizerediz/samples/Exam Sample.zel"));
    if (argc > 1 && std::strcmp(argv[1], "--empty-window") == 0)
        return RunEmptyWindow(argc, argv);

    QCoreApplication app(argc, argv);
    gProgram = QCoreApplication::applicationFilePath();
    QTemporaryDir data;
    gDataDir = data.path();
    // The player's data folder after its first start: the sample is there
    // and listed, as on every later start.
    const QString sample = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("../bin/samples/Exam Sample.zel"));
    const QString samples = gDataDir + QStringLiteral("/ZEL Rida Zizerediz/samples");
    QDir().mkpath(samples);
    QFile::copy(sample, samples + QStringLiteral("/Exam Sample.zel"));
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZEL_DATA_DIR"), gDataDir);
        environment.insert(QStringLiteral("ZEL_CONFIG_DIR"), gDataDir + QStringLiteral("/config"));
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(gProgram, {QStringLiteral("--player")});
        if (!first.waitForFinished(30000) || first.exitCode() != 0) {
            std::fprintf(stderr, "the player's first start failed (is %s there?)\n", qPrintable(sample));
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("player start to its main window with the sample listed", "BM_PlayerStartToMainWindow",
                        "BM_EmptyQtWindowStart");
    reporter.PrintRatio("zelplayer sample.zel \\TAKE 5 to the first question", "BM_PlayerTakeToFirstQuestion",
                        "BM_EmptyQtWindowStart");
    benchmark::Shutdown();
    return 0;
}
