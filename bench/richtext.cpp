// Rich-text layer on a document of about 5 MB in our stream: hundreds of
// sections of text with bold words and links, lists, bordered tables and a
// picture each. Measured warm (repeated in this process) and cold (once, in
// a fresh child process), with memory of the shown view in a fresh child:
// - conversion: the loaded document to a QTextDocument, against building the
//   same content straight with QTextCursor, the plainest way Qt offers;
// - display: from the stream bytes to a laid-out view, against the same
//   content built into a plain QTextEdit and laid out;
// - memory: what the shown view holds (and its peak on the way), against a
//   plain QTextEdit showing the same content.
// The floors read the same stream: it is parsed before their clock starts,
// and the parsed document is gone before their memory is counted.

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "bench/BenchRatio.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"

using namespace zel;

namespace {

// Size of the generated content: each of the 650 sections gets a heading, 8 body paragraphs of
// five runs each, three list points, a picture with its caption and a 4 by 4 table, so the body
// alone comes to 650 * 8 = 5200 paragraphs.
constexpr int kSections = 650;
constexpr int kParagraphs = 8;
constexpr int kTableRows = 4;
constexpr int kTableCols = 4;

// Starts from the main style sheet and appends a copy of text style 0 turned into a blue,
// underlined jump style; MakeDocument passes 17 for its link runs, so that number has to stay in
// step with where AddTextStyle puts the new style.
TRVStyle MakeSheet() {
    TRVStyle style = MakeStyleMain();
    TFontInfo link = style.TextStyles[0];
    link.Jump = true;
    link.Color = QColor(0, 0, 255);
    link.Style = rvfsUnderline;
    style.AddTextStyle(link);  // 17
    return style;
}

// Each body paragraph uses this sentence four times, which is what gives the stream most of its
// size.
const QString kSentence = QStringLiteral(
    "The candidate configures the network so that every branch office reaches the main site "
    "over a protected link and the routing tables stay small. ");

// A small chart of its own for each section.
QByteArray Figure(int ASection) {
    // Five bars on a light background, bar i being 10 + (ASection * 7 + i * 13) % 45 pixels high,
    // so between 10 and 54; for section 2, bar 1 is 10 + 27 = 37 high and runs from y = 19 down to
    // 56. Heights and colours change with the section, so each section's PNG bytes differ.
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(QColor(240, 244, 248));
    QPainter painter(&image);
    for (int i = 0; i < 5; ++i) {
        const int height = 10 + (ASection * 7 + i * 13) % 45;
        painter.fillRect(8 + i * 18, 56 - height, 12, height, QColor(40 + 40 * i, 90 + (ASection % 5) * 30, 200 - 30 * i));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the whole content in memory; Fixture saves it once to the stream that the load and
// display cases parse back.
TRichDocument MakeDocument() {
    TRichDocument doc;
    for (int s = 0; s < kSections; ++s) {
        // Only the first run of each heading, body paragraph and table cell passes a third
        // argument other than -1; the runs after it, the list texts and the caption pass -1.
        doc.AddText(QStringLiteral("Section %1").arg(s + 1), 5, 11);
        for (int p = 0; p < kParagraphs; ++p) {
            doc.AddText(kSentence + kSentence, 0, 0);
            doc.AddText(QStringLiteral("Bold words"), 1, -1);
            doc.AddText(QStringLiteral(" and a "), 0, -1);
            // The link run takes the style that MakeSheet added and carries its URL as the fourth
            // argument, which the cursor builder reads back as the item's Tag for the anchor href.
            doc.AddText(QStringLiteral("link"), 17, -1, QStringLiteral("http://example.org/%1/%2").arg(s).arg(p));
            doc.AddText(QStringLiteral(" then more text. ") + kSentence + kSentence, 0, -1);
        }
        // Three markers in a row, each followed by its text; the cursor builder joins consecutive
        // marker paragraphs into one QTextList.
        for (int i = 0; i < 3; ++i) {
            doc.AddListMarker(1, 0, 0);
            doc.AddText(QStringLiteral("Listed point %1 of section %2").arg(i + 1).arg(s + 1), 0, -1);
        }
        doc.AddPicture(TRichPicture::FromData(Figure(s)), 0);
        doc.AddText(QStringLiteral(" Figure %1: the traffic of the branch offices.").arg(s + 1), 0, -1);
        // One-pixel cell borders and no cell spacing; row 0 holds bold headers in text style 1.
        // Every cell has a TRichDocument of its own, which the builder writes through the same
        // Write as the body.
        TRichTable table(kTableRows, kTableCols);
        table.CellBorderWidth = 1;
        table.SetCellSpacing(0);
        for (int r = 0; r < kTableRows; ++r)
            for (int c = 0; c < kTableCols; ++c)
                table.Cell(r, c).Document.AddText(
                    r == 0 ? QStringLiteral("Column %1").arg(c + 1) : QStringLiteral("Router %1.%2, area %3").arg(r).arg(c).arg(s),
                    r == 0 ? 1 : 0, 0);
        doc.AddTable(table, 0);
    }
    return doc;
}

// ---- the floor: the same content built with QTextCursor ----

// Walks the parsed document and builds its content the plainest way: one
// character and one block format per style, made once; a list per run of
// list paragraphs; tables with their cells' borders; pictures decoded from
// their bytes into image resources.
class TCursorBuilder {
public:
    // Keeps references to the style sheet and the target document, so both must outlive the
    // builder; BuildWithCursor makes a temporary builder, so the format caches last for one build
    // only.
    TCursorBuilder(const TRVStyle& AStyle, QTextDocument& ADoc) : S(AStyle), D(ADoc) {}

    // Clearing first lets the same QTextDocument be rebuilt on every iteration, as the plain edit
    // case does. The whole build runs inside one edit block.
    void Build(const TRichDocument& ASource) {
        D.clear();
        D.setDocumentMargin(0);
        QTextCursor cursor(&D);
        cursor.beginEditBlock();
        // An empty QTextDocument already holds one block, so the first paragraph formats that
        // block instead of inserting a new one; without the flag the document would open with an
        // empty block.
        bool first = true;
        Write(ASource, cursor, first);
        cursor.endEditBlock();
    }

private:
    // Makes each style's character format once and keeps it in a std::map, whose nodes do not move
    // on insertion, so the returned reference stays valid for the builder's lifetime.
    const QTextCharFormat& Char(int AStyleNo) {
        auto it = FChars.find(AStyleNo);
        if (it == FChars.end()) {
            const TFontInfo& font = S.TextStyleOrDefault(AStyleNo);
            QTextCharFormat f;
            f.setFontFamilies({font.FontName});
            f.setFontPointSize(font.Size);
            f.setFontWeight(font.Bold() ? QFont::Bold : QFont::Normal);
            f.setFontItalic(font.Italic());
            f.setFontUnderline(font.Underline());
            f.setForeground(QBrush(font.Color));
            if (font.Jump)
                f.setAnchor(true);
            it = FChars.emplace(AStyleNo, f).first;
        }
        return it->second;
    }

    // Only a centred alignment is carried over; every other alignment of the paragraph style
    // becomes left.
    const QTextBlockFormat& Block(int AParaNo) {
        auto it = FBlocks.find(AParaNo);
        if (it == FBlocks.end()) {
            const TParaInfo& para = S.ParaStyleOrDefault(AParaNo);
            QTextBlockFormat f;
            f.setAlignment(para.Alignment == rvaCenter ? Qt::AlignHCenter : Qt::AlignLeft);
            f.setLeftMargin(para.LeftIndent);
            f.setTopMargin(para.SpaceBefore);
            f.setBottomMargin(para.SpaceAfter);
            it = FBlocks.emplace(AParaNo, f).first;
        }
        return it->second;
    }

    // The list pointer is local to one call, so a table cell never continues a list from the body,
    // and the reverse holds too.
    void Write(const TRichDocument& ADoc, QTextCursor& ACursor, bool& AFirst) {
        QTextList* list = nullptr;
        for (const TRichItem& item : ADoc.Items) {
            if (item.Kind == rikTable) {
                // A table needs a block of its own unless the cursor already stands on an unused
                // one; WriteTable leaves the cursor on the block Qt places after the table, hence
                // AFirst becomes true again.
                if (!AFirst)
                    ACursor.insertBlock(Block(item.ParaNo));
                WriteTable(*item.Table(), ACursor);
                AFirst = true;  // the block after a table stands ready
                list = nullptr;
                continue;
            }
            if (item.StartsParagraph()) {
                // Markers and pictures have no text style of their own here, so their block takes
                // the character format of style 0.
                const int styleNo = item.IsText() ? item.StyleNo : 0;
                if (AFirst) {
                    ACursor.setBlockFormat(Block(item.ParaNo));
                    ACursor.setBlockCharFormat(Char(styleNo));
                    AFirst = false;
                } else {
                    ACursor.insertBlock(Block(item.ParaNo), Char(styleNo));
                }
                // Any paragraph that is not a marker ends the current list, so the next marker
                // starts a new one.
                if (item.Kind != rikListMarker)
                    list = nullptr;
            }
            switch (item.Kind) {
            case rikText:
                if (S.TextStyleOrDefault(item.StyleNo).Jump) {
                    // A copy of the cached format, so that this run's href does not end up in the
                    // cache and on later runs of the same style.
                    QTextCharFormat link = Char(item.StyleNo);
                    link.setAnchorHref(item.Tag);
                    ACursor.insertText(item.Text, link);
                } else {
                    ACursor.insertText(item.Text, Char(item.StyleNo));
                }
                break;
            case rikListMarker:
                // The first marker of a run turns the current block into a new list; each later
                // one adds the block that the paragraph start above has just inserted.
                if (!list) {
                    QTextListFormat f;
                    f.setStyle(QTextListFormat::ListDisc);
                    list = ACursor.createList(f);
                } else {
                    list->add(ACursor.block());
                }
                break;
            case rikPicture: {
                // The counter gives each picture its own resource name, e.g. "floor:img/3" for the
                // third. The bytes are decoded on every build, and the resource is registered
                // before the image that names it is inserted.
                const QString name = QStringLiteral("floor:img/%1").arg(++FImages);
                D.addResource(QTextDocument::ImageResource, QUrl(name), QImage::fromData(item.Picture->Data));
                QTextImageFormat f;
                f.setName(name);
                ACursor.insertImage(f);
                break;
            }
            default:
                break;
            }
        }
    }

    // The table's own border is 0 so that only cell borders show, collapsed when there is a width.
    // QTextTableFormat has a single padding, so it takes the larger of the two border spacings.
    void WriteTable(const TRichTable& ATable, QTextCursor& ACursor) {
        QTextTableFormat f;
        f.setBorder(0);
        f.setCellSpacing(ATable.CellHSpacing);
        f.setCellPadding(ATable.CellPadding);
        f.setPadding(std::max(ATable.BorderHSpacing, ATable.BorderVSpacing));
        f.setBorderCollapse(ATable.CellBorderWidth > 0);
        QTextTable* table = ACursor.insertTable(ATable.RowCount(), ATable.ColCount(), f);
        for (int r = 0; r < ATable.RowCount(); ++r)
            for (int c = 0; c < ATable.ColCount(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                if (ATable.CellBorderWidth > 0) {
                    QTextTableCellFormat cf = cell.format().toTableCellFormat();
                    cf.setBorder(ATable.CellBorderWidth);
                    cf.setBorderBrush(QBrush(ATable.CellBorderColor));
                    cell.setFormat(cf);
                }
                QTextCursor inCell = cell.firstCursorPosition();
                bool first = true;
                Write(ATable.Cell(r, c).Document, inCell, first);
            }
        // lastPosition is the last position inside the table; one past it is the block that
        // follows the table.
        ACursor.setPosition(table->lastPosition() + 1);
    }

    const TRVStyle& S;
    QTextDocument& D;
    std::map<int, QTextCharFormat> FChars;
    std::map<int, QTextBlockFormat> FBlocks;
    int FImages = 0;
};

void BuildWithCursor(const TRichDocument& ASource, const TRVStyle& AStyle, QTextDocument& ADoc) {
    TCursorBuilder(AStyle, ADoc).Build(ASource);
}

// Built on the first call to Fixture. The stream comes from saving this very document, so loading
// it parses exactly the content that the conversion cases start from.
struct TFixture {
    TRVStyle Style = MakeSheet();
    TRichDocument Document = MakeDocument();
    QByteArray Stream = Document.SaveToBytes();
};

// A function-local static, so the document, style and stream are made on first use; main calls it
// only after its QApplication exists.
TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

// The view and the plain edit stand as a question view does.
template <class T>
void Show(T& AWidget) {
    // A fixed size gives the view and the plain edit the same wrap width, so both lay out lines of
    // the same length.
    AWidget.resize(800, 600);
    AWidget.show();
}

// Each display path reads the layout's document size as its last step, both in the timed loops and
// in the children.
QSizeF LaidOut(QTextDocument& ADoc) { return ADoc.documentLayout()->documentSize(); }

// ---- warm ----

void BM_LoadStream(benchmark::State& AState) {
    TFixture& f = Fixture();
    for (auto _ : AState) {
        // A new document on every iteration, so allocation and destruction are timed along with
        // the parse.
        TRichDocument doc;
        doc.LoadFromBytes(f.Stream, &f.Style);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    AState.counters["bytes"] = static_cast<double>(f.Stream.size());
}

void BM_ConvertToQt(benchmark::State& AState) {
    TFixture& f = Fixture();
    for (auto _ : AState) {
        // Each side converts into a fresh QTextDocument and destroys it inside the loop, so both
        // pay the same teardown.
        QTextDocument qt;
        RichDocumentToQt(f.Document, f.Style, qt);
        benchmark::DoNotOptimize(qt.blockCount());
    }
}

void BM_CursorBuild(benchmark::State& AState) {
    TFixture& f = Fixture();
    for (auto _ : AState) {
        QTextDocument qt;
        BuildWithCursor(f.Document, f.Style, qt);
        benchmark::DoNotOptimize(qt.blockCount());
    }
}

// From the stream to the whole document laid out in a shown view.
void BM_LoadAndDisplay(benchmark::State& AState) {
    TFixture& f = Fixture();
    // The view is made and shown once; every iteration reloads the same view's document from the
    // bytes and formats it again.
    TRichView view;
    view.SetStyle(&f.Style);
    Show(view);
    int pages = 0;
    for (auto _ : AState) {
        view.Document().LoadFromBytes(f.Stream, &f.Style);
        view.Format();
        const QSizeF size = LaidOut(*view.document());
        benchmark::DoNotOptimize(size);
        // Truncated height of the last iteration's layout; a height of 123456 px reports 123.
        pages = static_cast<int>(size.height() / 1000.0);
    }
    AState.counters["pages_of_1000px"] = pages;
}

void BM_PlainEditDisplay(benchmark::State& AState) {
    TFixture& f = Fixture();
    QTextEdit edit;
    // Read-only with undo switched off, so repeated rebuilds do not pile up an undo history.
    edit.setReadOnly(true);
    edit.setUndoRedoEnabled(false);
    Show(edit);
    for (auto _ : AState) {
        BuildWithCursor(f.Document, f.Style, *edit.document());
        benchmark::DoNotOptimize(LaidOut(*edit.document()));
    }
}

BENCHMARK(BM_LoadStream)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ConvertToQt)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CursorBuild)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LoadAndDisplay)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PlainEditDisplay)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// ---- cold: one run in a fresh child process ----

QString gProgram;
// The parent points this at the stream file it wrote; a child sets it from its second argument.
QString gStreamFile;

// What a child measures, in its own process, right after its application
// object and its input are ready.
enum class TChildWork { Convert, CursorBuild, Display, PlainDisplay };

// glibc's count of bytes in use: ordinary heap chunks plus mmapped blocks, so large allocations
// that bypass the heap are counted too.
qint64 HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

using zel::bench::StatusKB;

// CPU time of all threads of this process, so work done on helper threads counts too.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Prints "<seconds> <CPU seconds> <bytes held> <peak bytes>": the elapsed
// and CPU time of the work, the heap it leaves held while shown, and the
// growth of the peak resident size.
int RunChild(int argc, char** argv, TChildWork AWork) {
    // The application object comes first because the view and the edit are widgets. An unreadable
    // file exits with 2, which the parent records as a failed run.
    QApplication app(argc, argv);
    QFile file(gStreamFile);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray stream = file.readAll();
    TRVStyle style = MakeSheet();
    const bool floor = AWork == TChildWork::CursorBuild || AWork == TChildWork::PlainDisplay;
    const bool display = AWork == TChildWork::Display || AWork == TChildWork::PlainDisplay;
    std::unique_ptr<TRichView> view;
    std::unique_ptr<QTextEdit> edit;
    if (AWork == TChildWork::Display) {
        view = std::make_unique<TRichView>();
        view->SetStyle(&style);
        Show(*view);
    } else if (AWork == TChildWork::PlainDisplay) {
        edit = std::make_unique<QTextEdit>();
        edit->setReadOnly(true);
        edit->setUndoRedoEnabled(false);
        Show(*edit);
    }
    // Lets the show complete before the baseline, so the window's own setup stays out of the
    // figures.
    QApplication::processEvents();
    // Memory counts from the stream bytes on, for ours and the floors alike.
    malloc_trim(0);
    const qint64 heapBefore = HeapInUse();
    const qint64 rssBefore = StatusKB("VmRSS");
    // What each measured path starts from: ours the parsed document for the
    // conversion and the bytes for the display; the floors the parsed
    // document (parsed off the clock), which they drop once shown.
    auto parsed = std::make_unique<TRichDocument>();
    // Only the Display case parses inside the timed part; every other case parses here, before the
    // clock starts.
    if (AWork != TChildWork::Display)
        parsed->LoadFromBytes(stream, &style);
    // Declared before the timer and destroyed only after the print, so in the conversion cases the
    // converted document is part of the heap held.
    QTextDocument converted;
    QElapsedTimer timer;
    const double cpuBefore = ProcessCpuSeconds();
    timer.start();
    switch (AWork) {
    case TChildWork::Convert:
        RichDocumentToQt(*parsed, style, converted);
        break;
    case TChildWork::CursorBuild:
        BuildWithCursor(*parsed, style, converted);
        break;
    case TChildWork::Display:
        view->Document().LoadFromBytes(stream, &style);
        view->Format();
        LaidOut(*view->document());
        break;
    case TChildWork::PlainDisplay:
        BuildWithCursor(*parsed, style, *edit->document());
        LaidOut(*edit->document());
        break;
    }
    const qint64 elapsed = timer.nsecsElapsed();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    // The floors drop their parsed document once shown, so their held figure covers only the edit;
    // the Display case never filled it, and in the conversion cases the parsed document stays
    // counted.
    if (display) {
        if (floor)
            parsed.reset();
        QApplication::processEvents();
    }
    malloc_trim(0);
    const qint64 held = HeapInUse() - heapBefore;
    // VmHWM is the resident high-water mark in KB; its growth over the baseline RSS is turned into
    // bytes.
    const qint64 peak = (StatusKB("VmHWM") - rssBefore) * 1024;
    std::printf("%.9f %.9f %lld %lld\n", elapsed / 1e9, cpu, static_cast<long long>(held),
                static_cast<long long>(peak));
    return 0;
}

// These switches must match the table that main checks first.
const char* ChildSwitch(TChildWork AWork) {
    switch (AWork) {
    case TChildWork::Convert:
        return "--child-convert";
    case TChildWork::CursorBuild:
        return "--child-cursor";
    case TChildWork::Display:
        return "--child-display";
    case TChildWork::PlainDisplay:
        return "--child-plain";
    }
    return "";
}

// -1 marks a run whose child failed; Median drops negative values before choosing.
struct TChildFigures {
    double Seconds = -1;
    double CpuSeconds = -1;
    double Held = -1;
    double Peak = -1;
};

TChildFigures RunChildProcess(TChildWork AWork) {
    QProcess child;
    child.start(gProgram, {QString::fromLatin1(ChildSwitch(AWork)), gStreamFile});
    // Waits up to 120000 ms; a timeout or a nonzero exit code yields all four figures as -1.
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return {};
    // Exactly four space-separated numbers are expected, in the order RunChild prints them.
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        return {};
    return {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble()};
}

// For an even count this takes the upper of the two middle values: {3, 1, 4, 2} sorts to {1, 2, 3,
// 4} and index 2 gives 3. When every run failed it returns -1.
double Median(std::vector<double> AValues) {
    std::erase_if(AValues, [](double AValue) { return AValue < 0; });
    if (AValues.empty())
        return -1;
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

// Fresh processes, ours and the floor in turn so that a load on the machine
// falls on both alike; medians of the runs.
void RunCold(int ARuns) {
    // Each round runs all four cases in turn, so a slow spell on the machine hits ours and the
    // floor alike.
    constexpr TChildWork kWorks[] = {TChildWork::Convert, TChildWork::CursorBuild, TChildWork::Display,
                                     TChildWork::PlainDisplay};
    std::map<TChildWork, std::vector<TChildFigures>> figures;
    for (int i = 0; i < ARuns; ++i)
        for (TChildWork work : kWorks)
            figures[work].push_back(RunChildProcess(work));
    // The member pointer chooses which figure to take the median of.
    auto median = [&](TChildWork AWork, double TChildFigures::*AField) {
        std::vector<double> values;
        for (const TChildFigures& f : figures[AWork])
            values.push_back(f.*AField);
        return Median(values);
    };
    auto ratio = [&](const char* ALabel, TChildWork AOurs, TChildWork AFloor, double TChildFigures::*AField,
                     double AScale, const char* AUnit) {
        const double ours = median(AOurs, AField);
        const double floor = median(AFloor, AField);
        // A floor of zero is rejected as well, since it is the divisor.
        if (ours < 0 || floor <= 0) {
            std::printf("%s: the child processes failed\n", ALabel);
            return;
        }
        std::printf("%s: ours %.1f %s, reference %.1f %s: ours / reference = %.3f\n", ALabel, ours * AScale, AUnit,
                    floor * AScale, AUnit, ours / floor);
    };
    std::printf("Fresh processes, median of %d runs each:\n", ARuns);
    ratio("Conversion vs QTextCursor build, fresh process (goal 2)", TChildWork::Convert, TChildWork::CursorBuild,
          &TChildFigures::Seconds, 1000, "ms");
    ratio("Load and display vs plain QTextEdit, fresh process (goal 1.5)", TChildWork::Display,
          TChildWork::PlainDisplay, &TChildFigures::Seconds, 1000, "ms");
    ratio("Conversion vs QTextCursor build, fresh process, CPU time", TChildWork::Convert, TChildWork::CursorBuild,
          &TChildFigures::CpuSeconds, 1000, "ms");
    ratio("Load and display vs plain QTextEdit, fresh process, CPU time", TChildWork::Display,
          TChildWork::PlainDisplay, &TChildFigures::CpuSeconds, 1000, "ms");
    // Held bytes are scaled to MB for printing; the ratio itself is taken on the raw bytes.
    ratio("Memory the shown view holds vs plain QTextEdit (goal 2)", TChildWork::Display, TChildWork::PlainDisplay,
          &TChildFigures::Held, 1.0 / 1048576, "MB");
    ratio("Peak resident growth on the way to the shown view vs plain QTextEdit", TChildWork::Display,
          TChildWork::PlainDisplay, &TChildFigures::Peak, 1.0 / 1048576, "MB");
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform; QProcess passes on this environment by
    // default, so the children get it too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::pair<const char*, TChildWork> children[] = {{"--child-convert", TChildWork::Convert},
                                                           {"--child-cursor", TChildWork::CursorBuild},
                                                           {"--child-display", TChildWork::Display},
                                                           {"--child-plain", TChildWork::PlainDisplay}};
    // Child mode is checked before anything else; argv[2] carries the stream file.
    if (argc > 2)
        for (const auto& [name, work] : children)
            if (std::strcmp(argv[1], name) == 0) {
                gStreamFile = QString::fromLocal8Bit(argv[2]);
                return RunChild(argc, argv, work);
            }

    // --cold_runs=N: runs of each fresh-process case (0 leaves them out).
    int coldRuns = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--cold_runs=", 12) == 0) {
            // Shifts the remaining arguments left, the terminating null at argv[argc] included, so
            // that Google Benchmark never sees this flag; "prog --cold_runs=3
            // --benchmark_filter=X" becomes "prog --benchmark_filter=X".
            coldRuns = std::atoi(argv[i] + 12);
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            break;
        }
    QApplication app(argc, argv);
    gProgram = QCoreApplication::applicationFilePath();
    // The directory and the stream file in it last until main returns, which is after the cold
    // runs that read them.
    QTemporaryDir folder;
    gStreamFile = folder.filePath(QStringLiteral("document.rvf"));
    {
        QFile file(gStreamFile);
        // A short write counts as failure, since the children must parse the whole stream.
        if (!file.open(QIODevice::WriteOnly) || file.write(Fixture().Stream) != Fixture().Stream.size())
            return 1;
    }
    {
        // Paginates the document on A4 only for the summary line; the page count is not used in
        // any measurement.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        TRichPrinter pages(Fixture().Document, Fixture().Style);
        std::printf("Document: %.2f MB in the stream, %d items, %d printed A4 pages\n",
                    Fixture().Stream.size() / 1048576.0, Fixture().Document.ItemCount(), pages.FormatPages(printer));
    }
    // Runs after the cold_runs flag has been removed from argv.
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios are taken from the reporter's results by benchmark name, so these strings must
    // match the registered functions.
    reporter.PrintRatio("Conversion vs QTextCursor build, warm (goal 2)", "BM_ConvertToQt", "BM_CursorBuild");
    reporter.PrintRatio("Load and display vs plain QTextEdit, warm (goal 1.2)", "BM_LoadAndDisplay",
                        "BM_PlainEditDisplay");
    reporter.PrintCpuRatio("Conversion vs QTextCursor build, warm", "BM_ConvertToQt", "BM_CursorBuild");
    reporter.PrintCpuRatio("Load and display vs plain QTextEdit, warm", "BM_LoadAndDisplay", "BM_PlainEditDisplay");
    // The cold runs come after the warm ones, with zero runs leaving them out.
    if (coldRuns > 0)
        RunCold(coldRuns);
    benchmark::Shutdown();
    return 0;
}
