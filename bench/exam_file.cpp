// Loading and scanning a large exam file (2000 questions with pictures,
// about 50 MB) against the floor of what any reader must do with its bytes:
// AES-256-CBC decryption and a CRC-32 of the whole file, measured in the
// same run. Printed as ratios of times.

#include "bench/BenchRatio.h"

#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <zlib.h>

#include <random>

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

struct TFixture {
    QTemporaryDir Folder;
    QString FileName;
    QByteArray Bytes;
    QByteArray Cipher;

    TFixture() {
        Bytes = MakeLargeFile();
        FileName = Folder.path() + QStringLiteral("/large.zel");
        QFile file(FileName);
        file.open(QIODevice::WriteOnly);
        file.write(Bytes);
        file.close();
        // Ciphertext of the same length for the floor's decryption.
        const unsigned char* key = reinterpret_cast<const unsigned char*>(CurrentKeyBlock().Bytes().constData());
        Cipher.resize(Bytes.size() + 16);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key + 32);
        int n = 0, last = 0;
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(Cipher.data()), &n,
                          reinterpret_cast<const unsigned char*>(Bytes.constData()), static_cast<int>(Bytes.size()));
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(Cipher.data()) + n, &last);
        EVP_CIPHER_CTX_free(ctx);
        Cipher.truncate(n + last);
        std::printf("exam file: %d questions, %.1f MB\n", kQuestions, Bytes.size() / 1e6);
    }
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void BM_DecryptAndCrcFloor(benchmark::State& AState) {
    TFixture& fixture = Fixture();
    const unsigned char* key = reinterpret_cast<const unsigned char*>(CurrentKeyBlock().Bytes().constData());
    // Buffers kept between runs: the floor is the work on the bytes, not
    // the first touch of fresh memory.
    QByteArray out(fixture.Cipher.size() + 16, '\0');
    QByteArray bytes(fixture.Bytes.size(), '\0');
    for (auto _ : AState) {
        // The file's bytes as a reader gets them, then decrypted and summed.
        QFile file(fixture.FileName);
        file.open(QIODevice::ReadOnly);
        file.read(bytes.data(), bytes.size());
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, key + 32);
        int n = 0, last = 0;
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(fixture.Cipher.constData()),
                          static_cast<int>(fixture.Cipher.size()));
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &last);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(crc);
        benchmark::DoNotOptimize(out.data());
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

BENCHMARK(BM_DecryptAndCrcFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture();
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Load vs decrypt + CRC floor (goal 3)", "BM_Load", "BM_DecryptAndCrcFloor");
    reporter.PrintRatio("Scan vs decrypt + CRC floor (goal 1.5)", "BM_Scan", "BM_DecryptAndCrcFloor");
    benchmark::Shutdown();
    return 0;
}
