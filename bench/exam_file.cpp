// Loading and scanning a large exam file (2000 questions with pictures,
// about 50 MB) against the floor of what any reader must do with its bytes,
// measured in the same run and printed as ratios of times: the load against
// streaming the file through our CRC-32 and AES decryption, the scan (which
// decrypts no question body) against streaming it through the CRC-32.

#include "bench/BenchRatio.h"

#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "model/CRC32Fast.h"
#include "model/ExamEncryption.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELReader.h"
#include "model/ZELStream.h"
#include "platform/richtext/RichDocument.h"

namespace {

using namespace zel;

constexpr int kQuestions = 2000;
constexpr int kPictureBytes = 24 * 1024;

QByteArray RichText(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    document.AddText(QStringLiteral("A second paragraph with a little more text in it."), 0, 0);
    return document.SaveToBytes();
}

// Pictures are incompressible bytes, as compressed image files are.
QByteArray Picture(std::mt19937& AGenerator) {
    QByteArray bytes(kPictureBytes, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(AGenerator());
    return bytes;
}

// A fill-in-the-blank question: text and explanation, one accepted
// answer, one exhibit picture.
void FillQuestion(TQuestion& AQuestion, int ANumber, std::mt19937& AGenerator) {
    auto& question = dynamic_cast<TFillInTheBlankQuestion&>(AQuestion);
    question.SetSectionID(1 + ANumber % 5);
    TMemoryStream text(RichText(QStringLiteral("Question %1: which of these is right?").arg(ANumber)));
    question.WriteDataBlock(text, question.QuestionData());
    TMemoryStream explanation(RichText(QStringLiteral("Because the book says so.")));
    question.WriteDataBlock(explanation, question.QuestionData());
    question.CorrectAnswerCount = 1;
    question.WriteDataString(QStringLiteral("answer %1").arg(ANumber), question.CorrectAnswerData());
    TMemoryStream& exhibits = question.ExhibitData();
    question.WriteDataString(QStringLiteral("Exhibit %1").arg(ANumber), exhibits);
    WriteStreamByte(2, exhibits);
    TMemoryStream picture(Picture(AGenerator));
    question.WriteDataBlock(picture, exhibits);
    question.ExhibitCount = 1;
}

// 1500 questions in a standard exam, 500 in five sets of a case-study exam.
QByteArray MakeLargeFile() {
    TZELExamDocument doc(QStringLiteral("bench.zel"));
    std::mt19937 generator(4711);
    for (int s = 1; s <= 5; ++s)
        doc.SectionCollection().AddNewSection(QStringLiteral("Section %1").arg(s));
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    int number = 0;
    for (; number < 1500; ++number)
        FillQuestion(*doc.ExamCollection().AddNewQuestion(exam, 8), number, generator);
    TZELExam* caseStudy = doc.ExamCollection().AddNewExam(etCaseStudyBased);
    for (int s = 0; s < 5; ++s) {
        TZELQuestionSet* set = doc.ExamCollection().AddNewQuestionSet(caseStudy, s == 0 ? 1 : 0);
        for (int q = 0; q < (kQuestions - 1500) / 5; ++q, ++number)
            FillQuestion(*doc.ExamCollection().AddNewQuestion(set, 8), number, generator);
    }
    TMemoryStream file;
    doc.Save(file);
    return file.Bytes();
}

// The loader reads its file through a buffer of this size.
constexpr qint64 kLoaderPiece = 64 * 1024;

struct TFixture {
    QTemporaryDir Folder;
    QString FileName;
    // The exam file's bytes as pieces of kLoaderPiece ciphertext bytes, each
    // an item of our own AES form (key and IV at offset 0 of the key block):
    // the floor of the load decrypts as much as the file holds, piece by
    // piece as the loader reads it.
    QString CipherFileName;
    TMemoryStream KeyBlock;
    QByteArray Bytes;

    TFixture() {
        Bytes = MakeLargeFile();
        FileName = Folder.path() + QStringLiteral("/large.zel");
        WriteFile(FileName, Bytes);
        // Key and IV at offset 0 of the key block, as DecryptExamItem takes them.
        KeyBlock.SetBytes(CurrentKeyBlock().Bytes());
        const auto* key = reinterpret_cast<const unsigned char*>(KeyBlock.Memory());
        QByteArray cipher;
        constexpr qint64 kPlainPiece = kLoaderPiece - 16;  // the padding fills the piece
        for (qint64 done = 0; done < Bytes.size(); done += kPlainPiece) {
            const QByteArray plain = Bytes.mid(done, kPlainPiece);
            QByteArray out(plain.size() + 16, '\0');
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key + 32);
            int n = 0, last = 0;
            EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                              reinterpret_cast<const unsigned char*>(plain.constData()), static_cast<int>(plain.size()));
            EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &last);
            EVP_CIPHER_CTX_free(ctx);
            cipher += out.left(n + last);
        }
        CipherFileName = Folder.path() + QStringLiteral("/large.cipher");
        WriteFile(CipherFileName, cipher);
        std::printf("exam file: %d questions, %.1f MB\n", kQuestions, Bytes.size() / 1e6);
    }

    static void WriteFile(const QString& AName, const QByteArray& ABytes) {
        QFile file(AName);
        if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size())
            std::abort();
    }
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

// Streams AFileName in the loader's piece size into APiece, summing each
// piece with our CRC-32 before AEach(length) sees it. Returns the CRC-32.
template <typename TEach>
quint32 StreamAndSum(const QString& AFileName, char* APiece, TEach AEach) {
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    quint32 crc = 0xFFFFFFFFu;
    for (qint64 left = file.Size(); left > 0;) {
        const qint64 n = std::min(left, kLoaderPiece);
        file.ReadBuffer(APiece, n);
        crc = CRC32Update(crc, APiece, n);
        AEach(n);
        left -= n;
    }
    return ~crc;
}

// The loader's floor: the file streamed in the loader's piece size, each
// piece summed with our CRC-32 and decrypted with our AES routine into a
// reused buffer.
void BM_LoadFloor(benchmark::State& AState) {
    TFixture& fixture = Fixture();
    TMemoryStream piece(QByteArray(kLoaderPiece, '\0'));
    TMemoryStream plain;
    for (auto _ : AState) {
        const quint32 crc = StreamAndSum(fixture.CipherFileName, piece.Memory(), [&](qint64 ALength) {
            piece.SetPosition(0);
            plain.SetPosition(0);
            DecryptExamItem(piece, plain, fixture.KeyBlock, ALength);
        });
        benchmark::DoNotOptimize(crc);
        benchmark::DoNotOptimize(plain.Memory());
    }
    AState.SetBytesProcessed(AState.iterations() * fixture.Bytes.size());
}

// The scan's floor: the file read in the loader's piece size and summed with
// our CRC-32 (the scan decrypts no question body).
void BM_ScanFloor(benchmark::State& AState) {
    TFixture& fixture = Fixture();
    QByteArray piece(kLoaderPiece, '\0');
    for (auto _ : AState) {
        const quint32 crc = StreamAndSum(fixture.FileName, piece.data(), [](qint64) {});
        benchmark::DoNotOptimize(crc);
    }
    AState.SetBytesProcessed(AState.iterations() * fixture.Bytes.size());
}

void BM_Load(benchmark::State& AState) {
    TFixture& fixture = Fixture();
    for (auto _ : AState) {
        TZELExamDocument doc(QStringLiteral("bench.zel"));
        TFileStream file(fixture.FileName, fmOpenRead | fmShareDenyWrite);
        if (!doc.Load(file, fixture.FileName) || doc.ExamCollection().GetTotalQuestionCount() != kQuestions)
            AState.SkipWithError("the file did not load");
    }
    AState.SetBytesProcessed(AState.iterations() * fixture.Bytes.size());
}

void BM_Scan(benchmark::State& AState) {
    TFixture& fixture = Fixture();
    for (auto _ : AState) {
        TZELReader reader(fixture.FileName);
        if (!reader.Scan() || reader.TotalQuestionCount() != kQuestions)
            AState.SkipWithError("the file did not scan");
    }
    AState.SetBytesProcessed(AState.iterations() * fixture.Bytes.size());
}

BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ScanFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture();
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Load vs streamed CRC + AES floor (goal 1.5)", "BM_Load", "BM_LoadFloor");
    reporter.PrintRatio("Scan vs streamed read + CRC floor (goal 1.5)", "BM_Scan", "BM_ScanFloor");
    benchmark::Shutdown();
    return 0;
}
