// Selecting a multiple-choice question of 26 choices with a case study in
// the designer: the record read, the page loaded, one edit in a choice, the
// page saved and the record written, against the least any page does to
// show the same question: reading and writing the record and decoding its
// 29 blocks into QTextDocuments laid out at the cells' width.

#include "bench/BenchRatio.h"

#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/ZELdit.h"
#include "editors/core/PropertyGrid.h"
#include "model/ExamEncryption.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Streams.h"
#include "platform/widgets/richtext/RichTextConvert.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>
#include <memory>

namespace {

using namespace zel;

constexpr int kChoices = 26;
constexpr int kPageWidth = 800;

const TRVStyle& Style() {
    static const TRVStyle style = MakeStyleMain();
    return style;
}

QByteArray Block(const QString& AText, int AParagraphs) {
    TRichDocument document;
    for (int i = 0; i < AParagraphs; ++i) {
        document.AddText(QStringLiteral("%1 ").arg(i + 1), 1, 0, QStringLiteral("0"));
        document.AddText(AText, 0, -1, QStringLiteral("0"));
    }
    TMemoryStream stream;
    document.SaveToStream(stream);
    return stream.Bytes();
}

// The record of the question as the exam file holds it (ZEL40 envelope).
const QByteArray& Record() {
    static const QByteArray record = [] {
        TMultipleChoiceQuestion question;
        question.AssignQuestionType(qtMultipleChoice);
        question.ChoiceCount = kChoices;
        question.HasCaseStudy = true;
        const QString sentence = QStringLiteral(
            "Each branch office reaches the main site over a protected link and the routers keep their tables "
            "current so that traffic always finds the shortest path between the sites.");
        TMultipleChoiceData data;
        data.QuestionText = Block(sentence, 3);
        data.HasCaseStudy = true;
        data.CaseStudy = Block(sentence, 12);
        for (int i = 0; i < kChoices; ++i)
            data.Choices.push_back(Block(QStringLiteral("Choice %1: the router forwards the packet.").arg(i), 1));
        data.Explanation = Block(sentence, 4);
        question.QuestionData().SetBytes(data.Encode(question.DataCodec()));
        question.SetCorrectAnswerString(QStringLiteral("ACE"));
        question.DontWriteQuestionSize = true;
        TMemoryStream out;
        question.WriteToStreamZEL40Format(0, out);
        return out.Bytes();
    }();
    return record;
}

std::unique_ptr<TMultipleChoiceQuestion> ReadRecord() {
    TMemoryStream source(Record());
    ReadStreamByte(source);  // the type byte
    auto question = std::make_unique<TMultipleChoiceQuestion>();
    question->AssignQuestionType(qtMultipleChoice);
    question->FormatVersion = CurrentFileVersion;
    question->ReadFromStreamZEL40Format(source);
    return question;
}

// Lays out what Qt keeps for its layout timer, in every text cell of the page.
void FinishLayouts(QWidget& APage) {
    for (QTextEdit* cell : APage.findChildren<QTextEdit*>())
        benchmark::DoNotOptimize(cell->document()->documentLayout()->documentSize());
}

void BM_SelectQuestionInPage(benchmark::State& AState) {
    TRVStyle style = Style();
    TPropertyGrid grid;
    TMultipleChoiceFrame page;
    page.StyleLink = &style;
    page.PropertyInspectorLink = &grid;
    page.InitializeControls();
    page.resize(kPageWidth, 700);
    page.show();
    for (auto _ : AState) {
        std::unique_ptr<TMultipleChoiceQuestion> question = ReadRecord();
        page.LoadObject(question.get());
        page.Wrapper()->ChoiceCell(kChoices - 1)->InsertText(QStringLiteral("x"));
        page.SaveObject(question.get());
        question->DontWriteQuestionSize = true;
        TMemoryStream out;
        question->WriteToStreamZEL40Format(0, out);
        benchmark::DoNotOptimize(out.Size());
        // Whatever layout Qt leaves for later is part of showing the page.
        FinishLayouts(page);
    }
}

void BM_FloorRecordAndLaidOutBlocks(benchmark::State& AState) {
    TRVStyle style = Style();
    // The width the page gives its text cells.
    TPropertyGrid grid;
    TMultipleChoiceFrame page;
    page.StyleLink = &style;
    page.PropertyInspectorLink = &grid;
    page.InitializeControls();
    page.resize(kPageWidth, 700);
    page.show();
    std::unique_ptr<TMultipleChoiceQuestion> shown = ReadRecord();
    page.LoadObject(shown.get());
    const int width = page.Wrapper()->QuestionTextTable()->Cell(1)->viewport()->width();
    for (auto _ : AState) {
        std::unique_ptr<TMultipleChoiceQuestion> question = ReadRecord();
        const TMultipleChoiceData data = TMultipleChoiceData::Decode(*question);
        std::vector<const QByteArray*> blocks{&data.QuestionText, &data.CaseStudy};
        for (const QByteArray& choice : data.Choices)
            blocks.push_back(&choice);
        blocks.push_back(&data.Explanation);
        for (const QByteArray* block : blocks) {
            TMemoryStream stream(*block);
            TRichDocument document;
            document.LoadFromStream(stream, &style);
            QTextDocument qt;
            RichDocumentToQt(document, style, qt);
            qt.setTextWidth(width);
            benchmark::DoNotOptimize(qt.documentLayout()->documentSize());
        }
        TMemoryStream out;
        question->WriteToStreamZEL40Format(0, out);
        benchmark::DoNotOptimize(out.Size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Records of the current format are written under a key block, in the
    // modes the designer keeps.
    MakeKeyBlock(CurrentKeyBlock());
    SetReadScrambleMode(4);
    SetWriteScrambleMode(4);
    benchmark::RegisterBenchmark("BM_SelectQuestionInPage", BM_SelectQuestionInPage)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FloorRecordAndLaidOutBlocks", BM_FloorRecordAndLaidOutBlocks)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Selecting a 26-choice question with a case study (load, one edit, save) / record read and "
                        "write with its 29 blocks laid out",
                        "BM_SelectQuestionInPage", "BM_FloorRecordAndLaidOutBlocks");
    benchmark::Shutdown();
    return 0;
}
