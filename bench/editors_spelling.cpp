// A long description shown in the designer's editor with live spelling, at
// 2 MB and 22 MB (lines of about 490 bytes, one misspelled word each),
// against the same text loaded into a plain QTextEdit of the same size.
// "Shown" is the load and the first pass of the event loop, after which the
// window answers; "spelled" goes on until every paragraph is checked. Each
// run also reports the longest time it held the event loop. "Key and
// Ctrl+End" shows the text, lets the window run a second, types a key and
// presses Ctrl+End, then runs until the whole text is laid out: against the
// plain QTextEdit doing the same.

#include "bench/BenchRatio.h"

#include "editors/ZELdit.h"
#include "editors/core/SpellChecker.h"
#include "platform/widgets/richtext/RichTextConvert.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace zel;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

const QString& Line() {
    static const QString line = QStringLiteral(
        "the branch office reaches the main site over a protected link and every routr keeps its table of routes "
        "current so that traffic finds the shortest path while the administrators watch the counters of each "
        "interface and plan the changes of the next maintenance window with care for the users who depend on it "
        "day and night, and the network team writes down what changed, who changed it and why, so that the next "
        "shift knows where to look when something stops working again.");
    return line;
}

int LinesOf(int AMegabytes) { return int((qint64(AMegabytes) << 20) / (Line().size() + 12)); }

const TRVStyle& Style() {
    static const TRVStyle style = MakeStyleMain();
    return style;
}

// The description as the import makes it: one text item a paragraph.
const TRichDocument& Description(int AMegabytes) {
    static std::map<int, TRichDocument> made;
    TRichDocument& document = made[AMegabytes];
    if (document.ItemCount() == 0)
        for (int i = 1, n = LinesOf(AMegabytes); i <= n; ++i)
            document.AddText(QStringLiteral("Part %1: ").arg(i) + Line(), 0, 0, QStringLiteral("0"));
    return document;
}

const QString& PlainDescription(int AMegabytes) {
    static std::map<int, QString> made;
    QString& text = made[AMegabytes];
    if (text.isEmpty()) {
        QStringList lines;
        for (int i = 1, n = LinesOf(AMegabytes); i <= n; ++i)
            lines << QStringLiteral("Part %1: ").arg(i) + Line();
        text = lines.join(QLatin1Char('\n'));
    }
    return text;
}

// The largest gap between two ticks of a 10 ms timer: the longest the
// event loop was held while it ran.
struct TLoopProbe {
    QTimer Timer;
    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 Longest = 0;
    TLoopProbe() {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Tick(); });
        Clock.start();
        Timer.start();
    }
    void Tick() {
        const qint64 now = Clock.elapsed();
        Longest = std::max(Longest, now - Last);
        Last = now;
    }
};

THunspellChecker& Checker() {
    static THunspellChecker checker(THunspellChecker::DefaultAffixFile(), THunspellChecker::DefaultDictionaryFile(),
                                    {});
    return checker;
}

void Empty(TZELdit& AEditor) { AEditor.Clear(); }
void Empty(QTextEdit& AEditor) { AEditor.clear(); }

// Each iteration shows a new editor of the bench's size and times AShow
// on it, reporting the longest hold of the event loop meanwhile; emptying
// and deleting the editor are not timed.
template <class TEditor, class TShow>
void RunShown(benchmark::State& AState, TShow AShow) {
    qint64 longest = 0;
    for (auto _ : AState) {
        TEditor editor;
        editor.resize(kWidth, kHeight);
        editor.show();
        QApplication::processEvents();
        TLoopProbe probe;
        AShow(editor);
        probe.Tick();
        longest = std::max(longest, probe.Longest);
        AState.PauseTiming();
        Empty(editor);
        AState.ResumeTiming();
    }
    AState.counters["longest_hold_ms"] = double(longest);
}

// The designer's editor with live spelling, the description loaded.
TLiveSpelling& LoadWithSpelling(TZELdit& AEditor, int AMegabytes) {
    AEditor.SetStyle(const_cast<TRVStyle*>(&Style()));
    auto* spelling = new TLiveSpelling(&AEditor, &Checker());
    AEditor.LoadDocument(Description(AMegabytes));
    return *spelling;
}

void ShowWithSpelling(benchmark::State& AState, bool AToTheEnd) {
    Description(int(AState.range(0)));
    Checker().WordAcceptable(QStringLiteral("warm"));
    RunShown<TZELdit>(AState, [&](TZELdit& AEditor) {
        TLiveSpelling& spelling = LoadWithSpelling(AEditor, int(AState.range(0)));
        QApplication::processEvents();
        AEditor.viewport()->repaint();
        while (AToTheEnd && !spelling.IsComplete())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    });
}

void BM_Shown(benchmark::State& AState) { ShowWithSpelling(AState, false); }
void BM_Spelled(benchmark::State& AState) { ShowWithSpelling(AState, true); }

// The floor: the same text into a plain QTextEdit of the same size, shown.
void BM_FloorPlainTextEdit(benchmark::State& AState) {
    const QString& text = PlainDescription(int(AState.range(0)));
    RunShown<QTextEdit>(AState, [&](QTextEdit& AEditor) {
        AEditor.setPlainText(text);
        QApplication::processEvents();
        AEditor.viewport()->repaint();
    });
}

void Press(QWidget* AWidget, Qt::Key AKey, Qt::KeyboardModifiers AModifiers, const QString& AText = {}) {
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers, AText);
    QApplication::sendEvent(AWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers, AText);
    QApplication::sendEvent(AWidget, &release);
}

// A second after the text shows, a key and Ctrl+End, then the events until
// the last paragraph is laid out and a little more.
void KeyAndCtrlEnd(QTextEdit& AEditor) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    Press(&AEditor, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    Press(&AEditor, Qt::Key_End, Qt::ControlModifier);
    while (AEditor.document()->lastBlock().layout()->lineCount() == 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    clock.restart();
    while (clock.elapsed() < 100)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_KeyAndCtrlEnd(benchmark::State& AState) {
    Description(int(AState.range(0)));
    RunShown<TZELdit>(AState, [&](TZELdit& AEditor) {
        LoadWithSpelling(AEditor, int(AState.range(0)));
        KeyAndCtrlEnd(AEditor);
    });
}

void BM_FloorKeyAndCtrlEnd(benchmark::State& AState) {
    const QString& text = PlainDescription(int(AState.range(0)));
    RunShown<QTextEdit>(AState, [&](QTextEdit& AEditor) {
        AEditor.setPlainText(text);
        KeyAndCtrlEnd(AEditor);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // One name per size: the reporter keeps runs by name.
    for (int megabytes : {2, 22}) {
        const std::string size = "_" + std::to_string(megabytes) + "MB";
        const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
            {"BM_Shown", BM_Shown},
            {"BM_Spelled", BM_Spelled},
            {"BM_FloorPlainTextEdit", BM_FloorPlainTextEdit},
            {"BM_KeyAndCtrlEnd", BM_KeyAndCtrlEnd},
            {"BM_FloorKeyAndCtrlEnd", BM_FloorKeyAndCtrlEnd}};
        for (const auto& [name, run] : runs)
            benchmark::RegisterBenchmark((name + size).c_str(), run)
                ->Arg(megabytes)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3);
    }
    return zel::bench::RunBenchProgram<QApplication>(
        argc, argv,
        [] {
            for (int megabytes : {2, 22}) {
                Description(megabytes);
                PlainDescription(megabytes);
            }
        },
        [](const zel::bench::TRatioReporter& AReporter) {
            for (int megabytes : {2, 22}) {
                const std::string size = "_" + std::to_string(megabytes) + "MB";
                const std::string floor = "BM_FloorPlainTextEdit" + size;
                std::printf("%d MB description in the editor with live spelling / the same text in a plain QTextEdit:\n",
                            megabytes);
                AReporter.PrintRatio("  shown", "BM_Shown" + size, floor);
                AReporter.PrintRatio("  spelled to the end", "BM_Spelled" + size, floor);
                std::printf("  longest hold of the event loop: ours %.0f ms (shown), %.0f ms (spelled to the end), "
                            "plain QTextEdit %.0f ms\n",
                            AReporter.CounterOf("BM_Shown" + size, "longest_hold_ms"),
                            AReporter.CounterOf("BM_Spelled" + size, "longest_hold_ms"),
                            AReporter.CounterOf(floor, "longest_hold_ms"));
                const std::string keyFloor = "BM_FloorKeyAndCtrlEnd" + size;
                std::printf("%d MB: a key and Ctrl+End a second after the text shows, until all of it is laid out, "
                            "ours / the plain QTextEdit:\n",
                            megabytes);
                AReporter.PrintRatio("  time", "BM_KeyAndCtrlEnd" + size, keyFloor);
                std::printf("  longest hold of the event loop: ours %.0f ms, plain QTextEdit %.0f ms\n",
                            AReporter.CounterOf("BM_KeyAndCtrlEnd" + size, "longest_hold_ms"),
                            AReporter.CounterOf(keyFloor, "longest_hold_ms"));
            }
        });
}
