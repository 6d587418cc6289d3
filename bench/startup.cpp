// Start-up from outside, as a user pays it: zelplayer and zeldesigner are
// started offscreen with ZEL_QUIT_AFTER_FIRST_PAINT=1 and timed until they
// end after their main window's first paint, against the floor: a Qt
// Widgets program of its own that shows an empty main window with a menu
// and ends after its first paint the same way. The runs alternate (floor,
// player, floor, designer) so that a busy machine weighs on both alike; the
// ratios are of the medians, of the wall clock and of the processor time
// the children used (steadier on a busy machine). The player starts on a data folder where it
// ran once before (the samples listed), the designer with no file; each
// round adds a first start of the player on a new data folder (the database
// created, the samples to come), after one more floor run, and a later start
// on a data folder whose history holds 10,000 records, after another.

#include "BenchRatio.h"
#include "HistoryRecords.h"

#include "platform/SQLite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

QProcessEnvironment gEnvironment;
// Wall-clock and processor seconds of each run.
struct TSamples {
    std::vector<double> Wall;
    std::vector<double> Cpu;
};
TSamples gFloor;
TSamples gPlayer;
TSamples gDesigner;
TSamples gPlayerFirst;
TSamples gPlayerHistory;
// The data folder with the long history.
QProcessEnvironment gHistoryEnvironment;
bool gFailed = false;
double gLastCpu = 0;

// Processor seconds (user and system) of every ended child so far.
double ChildrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& AValue) { return double(AValue.tv_sec) + double(AValue.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds from starting AProgram to its end; negative when it failed. The
// processor seconds it used go to gLastCpu.
double TimeRun(const QString& AProgram, const QProcessEnvironment& AEnvironment = gEnvironment) {
    const double cpuBefore = ChildrenCpu();
    QProcess child;
    child.setProcessEnvironment(AEnvironment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(AProgram, {});
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    gLastCpu = ChildrenCpu() - cpuBefore;
    return wall;
}

void Add(TSamples& ASamples, double AWall, double ACpu) {
    ASamples.Wall.push_back(AWall);
    ASamples.Cpu.push_back(ACpu);
}

QString Program(const char* AName) { return QDir(QStringLiteral(ZEL_PROGRAM_DIR)).filePath(QLatin1String(AName)); }

void BM_StartupRound(benchmark::State& AState) {
    const QString floor = QStringLiteral(ZEL_FLOOR_PROGRAM);
    const QString player = Program("zelplayer");
    const QString designer = Program("zeldesigner");
    for (auto _ : AState) {
        const QString* order[] = {&floor, &player, &floor, &designer};
        TSamples* samples[] = {&gFloor, &gPlayer, &gFloor, &gDesigner};
        for (int i = 0; i < 4; ++i) {
            const double wall = TimeRun(*order[i]);
            if (wall < 0) {
                gFailed = true;
                AState.SkipWithError("a program did not start and end cleanly");
                return;
            }
            Add(*samples[i], wall, gLastCpu);
        }
        // A floor run, then the player on AEnvironment; false when one failed.
        auto floorThenPlayer = [&](const QProcessEnvironment& AEnvironment, TSamples& ASamples) {
            const double floorWall = TimeRun(floor);
            const double floorCpu = gLastCpu;
            const double playerWall = floorWall < 0 ? -1 : TimeRun(player, AEnvironment);
            if (playerWall < 0) {
                gFailed = true;
                AState.SkipWithError("a program did not start and end cleanly");
                return false;
            }
            Add(gFloor, floorWall, floorCpu);
            Add(ASamples, playerWall, gLastCpu);
            return true;
        };
        // A first start: a data folder of its own, made before the clock runs.
        QTemporaryDir fresh;
        QProcessEnvironment environment = gEnvironment;
        environment.insert(QStringLiteral("ZEL_DATA_DIR"), fresh.path());
        environment.insert(QStringLiteral("ZEL_CONFIG_DIR"), fresh.path() + QStringLiteral("/config"));
        if (!floorThenPlayer(environment, gPlayerFirst) || !floorThenPlayer(gHistoryEnvironment, gPlayerHistory))
            return;
    }
}
BENCHMARK(BM_StartupRound)->Unit(benchmark::kMillisecond)->Iterations(10);

double Median(std::vector<double> AValues) {
    if (AValues.empty())
        return -1;
    std::sort(AValues.begin(), AValues.end());
    const size_t middle = AValues.size() / 2;
    return AValues.size() % 2 ? AValues[middle] : (AValues[middle - 1] + AValues[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    gEnvironment = QProcessEnvironment::systemEnvironment();
    gEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    gEnvironment.insert(QStringLiteral("ZEL_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    gEnvironment.insert(QStringLiteral("ZEL_DATA_DIR"), data.path());
    gEnvironment.insert(QStringLiteral("ZEL_CONFIG_DIR"), data.path() + QStringLiteral("/config"));
    // The first starts create the database and list the samples; the
    // measured ones are every later start.
    for (const char* name : {"zelplayer", "zeldesigner"}) {
        if (TimeRun(Program(name)) < 0) {
            std::fprintf(stderr, "%s did not start and end after its first paint\n", name);
            return 1;
        }
    }
    // A data folder like the first, whose history then gets 10,000 records.
    QTemporaryDir history;
    gHistoryEnvironment = gEnvironment;
    gHistoryEnvironment.insert(QStringLiteral("ZEL_DATA_DIR"), history.path());
    gHistoryEnvironment.insert(QStringLiteral("ZEL_CONFIG_DIR"), history.path() + QStringLiteral("/config"));
    if (TimeRun(Program("zelplayer"), gHistoryEnvironment) < 0) {
        std::fprintf(stderr, "zelplayer did not start and end after its first paint\n");
        return 1;
    }
    {
        zel::TSQLiteDatabase database(history.path() + QStringLiteral("/ZEL Rida Zizerediz/zelridezedid.db"));
        zel::bench::FillHistoryRecords(database, zel::bench::kHistoryRecords);
    }
    if (TimeRun(QStringLiteral(ZEL_FLOOR_PROGRAM)) < 0) {
        std::fprintf(stderr, "the floor program did not run\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!gFailed) {
        const double floor = Median(gFloor.Wall);
        const double floorCpu = Median(gFloor.Cpu);
        std::printf("medians of %zu alternating runs, wall clock: floor %.1f ms, player %.1f ms, designer %.1f ms, "
                    "player's first start %.1f ms, player with a 10,000-record history %.1f ms\n",
                    gPlayer.Wall.size(), floor * 1000, Median(gPlayer.Wall) * 1000, Median(gDesigner.Wall) * 1000,
                    Median(gPlayerFirst.Wall) * 1000, Median(gPlayerHistory.Wall) * 1000);
        std::printf("processor time (user and system): floor %.1f ms, player %.1f ms, designer %.1f ms, "
                    "player's first start %.1f ms, player with a 10,000-record history %.1f ms\n",
                    floorCpu * 1000, Median(gPlayer.Cpu) * 1000, Median(gDesigner.Cpu) * 1000,
                    Median(gPlayerFirst.Cpu) * 1000, Median(gPlayerHistory.Cpu) * 1000);
        std::printf("zelplayer to its first paint: ours / reference = %.3f (time; goal 1.2)\n",
                    Median(gPlayer.Wall) / floor);
        std::printf("zelplayer's first start, to its first paint: ours / reference = %.3f (time; goal 1.3)\n",
                    Median(gPlayerFirst.Wall) / floor);
        std::printf("zeldesigner to its first paint: ours / reference = %.3f (time; goal 1.2)\n",
                    Median(gDesigner.Wall) / floor);
        std::printf("zelplayer with a 10,000-record history, to its first paint: ours / reference = %.3f "
                    "(time; goal 1.3)\n",
                    Median(gPlayerHistory.Wall) / floor);
        std::printf("zelplayer to its first paint: ours / reference = %.3f (processor time)\n",
                    Median(gPlayer.Cpu) / floorCpu);
        std::printf("zelplayer's first start, to its first paint: ours / reference = %.3f (processor time)\n",
                    Median(gPlayerFirst.Cpu) / floorCpu);
        std::printf("zeldesigner to its first paint: ours / reference = %.3f (processor time)\n",
                    Median(gDesigner.Cpu) / floorCpu);
        std::printf("zelplayer with a 10,000-record history, to its first paint: ours / reference = %.3f "
                    "(processor time)\n",
                    Median(gPlayerHistory.Cpu) / floorCpu);
    }
    benchmark::Shutdown();
    return 0;
}
