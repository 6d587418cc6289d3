// The question text of an editor page: loading two 20-page blocks into the
// edit tables (800 pixels wide) and saving them back, against the least the
// same work needs: decoding the blocks, laying them out as two QTextDocuments
// of that width and encoding them again. A keystroke with live spelling is
// measured against one frame at 60 Hz.

#include "bench/BenchRatio.h"

#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELdit.h"
#include "editors/core/SpellChecker.h"
#include "model/ZELStream.h"
#include "platform/Streams.h"
#include "platform/widgets/richtext/RichTextConvert.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextDocument>

#include <cstdio>
#include <memory>

namespace {

using namespace zel;

constexpr int kWidth = 800;
constexpr int kPages = 20;

// Built once on first call and shared; each benchmark copies it into a local TRVStyle that
// outlives the widgets given a pointer to it.
const TRVStyle& Style() {
    static const TRVStyle style = MakeStyleMain();
    return style;
}

// About a printed page: eight paragraphs of some sixty words, a bold phrase
// and a link in each.
TRichDocument Pages(int APages) {
    static const QString words = QStringLiteral(
        "The branch office reaches the main site over a protected link and every router keeps its table of routes "
        "current so that traffic finds the shortest path while the administrators watch the counters of each "
        "interface and plan the changes of the next maintenance window with care for the users who depend on it ");
    TRichDocument document;
    // With kPages at 20 this makes 160 paragraphs of four text items each, so 640 items per
    // document; the page and paragraph numbers in the first item keep paragraphs distinct.
    for (int page = 0; page < APages; ++page)
        for (int paragraph = 0; paragraph < 8; ++paragraph) {
            document.AddText(QStringLiteral("Paragraph %1.%2: ").arg(page + 1).arg(paragraph + 1), 1, 0,
                             QStringLiteral("0"));
            document.AddText(words, 0, -1, QStringLiteral("0"));
            document.AddText(QStringLiteral("https://www.example.com/page"), 4, -1,
                             QStringLiteral("https://www.example.com/page"));
            document.AddText(QStringLiteral(" and more text to end it."), 0, -1, QStringLiteral("0"));
        }
    return document;
}

// The input is built once: two identical 20-page documents, each saved and wrapped by
// WriteScrambledBlob into one stream after the other, so preparing the input is never timed and
// both load benchmarks read the same bytes.
const QByteArray& Blocks() {
    static const QByteArray blocks = [] {
        TMemoryStream out;
        for (int i = 0; i < 2; ++i) {
            TMemoryStream block;
            Pages(kPages).SaveToStream(block);
            WriteScrambledBlob(block, out);
        }
        return out.Bytes();
    }();
    return blocks;
}

void BM_WrapperLoadSave(benchmark::State& AState) {
    TRVStyle style = Style();
    TCellStack stack;
    stack.SetStyle(&style);
    // The stack is made 2 * 8 wider than kWidth, while the floor lays its documents out at kWidth
    // itself.
    stack.resize(kWidth + 2 * 8, 600);
    stack.show();
    TRichViewEditWrapper wrapper(&stack);
    for (auto _ : AState) {
        // A new stream over the shared bytes each iteration, so every load starts from the first
        // block.
        TMemoryStream source(Blocks());
        wrapper.LoadQuestionTextZEL30Format(source);
        // documentSize() finishes any layout Qt has left pending, so laying out each cell is
        // counted in the iteration rather than deferred past it.
        for (TZELdit* cell : stack.Cells())
            benchmark::DoNotOptimize(cell->document()->documentLayout()->documentSize());
        wrapper.SetRequireSaving(true);
        TMemoryStream out;
        wrapper.SaveQuestionText(out);
        benchmark::DoNotOptimize(out.Size());
    }
}

// Per block: unwrap, decode, convert to a QTextDocument, lay out at kWidth, convert back and wrap
// again, the same round trip the wrapper's load and save make.
void BM_FloorDecodeLayoutEncode(benchmark::State& AState) {
    TRVStyle style = Style();
    for (auto _ : AState) {
        TMemoryStream source(Blocks());
        TMemoryStream out;
        for (int i = 0; i < 2; ++i) {
            TMemoryStream block;
            ReadScrambledBlob(source, block);
            // The block is rewound after ReadScrambledBlob fills it, so the load reads it from its
            // first byte.
            block.SetPosition(0);
            TRichDocument document;
            document.LoadFromStream(block, &style);
            QTextDocument qt;
            RichDocumentToQt(document, style, qt);
            qt.setTextWidth(kWidth);
            // Setting the width alone does not lay the text out; asking for the size does.
            benchmark::DoNotOptimize(qt.documentLayout()->documentSize());
            TMemoryStream encoded;
            // The saved document is converted back from the Qt document, not the decoded one, so
            // the encode reflects what layout and editing would hold.
            RichDocumentFromQt(qt, style).SaveToStream(encoded);
            WriteScrambledBlob(encoded, out);
        }
        benchmark::DoNotOptimize(out.Size());
    }
}

void BM_KeystrokeWithLiveSpelling(benchmark::State& AState) {
    TRVStyle style = Style();
    THunspellChecker checker(THunspellChecker::DefaultAffixFile(), THunspellChecker::DefaultDictionaryFile(), {});
    TZELdit editor;
    editor.SetStyle(&style);
    editor.resize(kWidth, 600);
    editor.show();
    // Loading and the first full layout happen before the timed loop, so iterations measure only
    // the keystroke and its repaint.
    editor.LoadDocument(Pages(kPages));
    TLiveSpelling spelling(&editor, &checker);
    benchmark::DoNotOptimize(editor.document()->documentLayout()->documentSize());
    // Typing goes in at the start of the first paragraph, which is laid out and visible.
    editor.MoveCaretToStart();
    int typed = 0;
    for (auto _ : AState) {
        // A letter, then (every tenth key) a blank, in the first paragraph.
        const bool blank = ++typed % 10 == 0;
        // The caret moves past each insert, so keys 1 to 9 give "eeeeeeeeeParagraph", key 10
        // splits it into "eeeeeeeee Paragraph", and key 11 starts prefixing the first word again.
        QKeyEvent press(QEvent::KeyPress, blank ? Qt::Key_Space : Qt::Key_E, Qt::NoModifier,
                        blank ? QStringLiteral(" ") : QStringLiteral("e"));
        QApplication::sendEvent(&editor, &press);
        // repaint() paints at once, unlike update(), so the frame's drawing is inside the timed
        // iteration.
        editor.viewport()->repaint();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is the default only when none is set, so the bench runs without a
    // display but can still be pointed at a real one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_WrapperLoadSave", BM_WrapperLoadSave)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FloorDecodeLayoutEncode", BM_FloorDecodeLayoutEncode)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_KeystrokeWithLiveSpelling", BM_KeystrokeWithLiveSpelling)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Wrapper load and save of two 20-page blocks / decode, lay out and encode",
                        "BM_WrapperLoadSave", "BM_FloorDecodeLayoutEncode");
    // Only a non-negative time is printed; dividing by one 60 Hz frame turns seconds into frames,
    // so 0.008 s gives 0.008 / 0.016667 = 0.480.
    const double keystroke = reporter.TimeOf("BM_KeystrokeWithLiveSpelling");
    if (keystroke >= 0)
        std::printf("Keystroke with live spelling / one frame at 60 Hz = %.3f (time)\n", keystroke / (1.0 / 60.0));
    benchmark::Shutdown();
    return 0;
}
