// Loading and scanning two large exam files against the floor of what any
// reader must do with their bytes, measured in the same run and printed as
// ratios of times:
// - a picture file: 2000 questions, each with a 24 KB exhibit picture
//   (about 50 MB, almost all of it picture bytes);
// - a text file: 20,000 small questions without pictures, where the cost per
//   question shows.
// The floor of a load reads the file, sums it with our CRC-32 and decrypts
// every encrypted item of it where it stands, each under its own key and IV,
// with OpenSSL's EVP, keeping every decrypted byte (the document keeps them
// too). The floor of a scan does the same with the items a scan must decrypt
// (the question headers with their order numbers, the titles). Where the
// items stand is found once, before timing, by watching where our loader and
// our reader decrypt. A second line for the load: the file decrypted in bulk
// as 64 KB pieces, which no reader of this format can do (every item has its
// own key and IV), shows what the item boundaries cost.
// Warm: Google Benchmark's loops in this process. Cold: one load or scan in a
// fresh child process against its floor in a fresh child process, run
// alternately, the median of --cold_runs (default 5) taken of each. Both
// print the ratio of elapsed times and of processor times; on a machine busy
// with other work the second is the steadier, as a child waiting for a
// processor counts in its elapsed time. The cold runs also print the pages
// each job faulted in: memory touched for the first time is most of what a
// cold run pays beyond a warm one.

#include "bench/BenchRatio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <random>
#include <string>
#include <vector>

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

constexpr int kPictureQuestions = 2000;
constexpr int kPictureBytes = 24 * 1024;
constexpr int kTextQuestions = 20000;

QByteArray RichText(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    document.AddText(QStringLiteral("A second paragraph with a little more text in it."), 0, 0);
    return document.SaveToBytes();
}

QByteArray ShortRichText(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

// Pictures are incompressible bytes, as compressed image files are.
QByteArray Picture(std::mt19937& AGenerator) {
    QByteArray bytes(kPictureBytes, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(AGenerator());
    return bytes;
}

void WriteTexts(TQuestion& AQuestion, int ANumber) {
    TMemoryStream text(RichText(QStringLiteral("Question %1: which of these is right?").arg(ANumber)));
    AQuestion.WriteDataBlock(text, AQuestion.QuestionData());
    TMemoryStream explanation(RichText(QStringLiteral("Because the book says so.")));
    AQuestion.WriteDataBlock(explanation, AQuestion.QuestionData());
}

// A fill-in-the-blank question: text and explanation, one accepted answer
// and, when a generator is given, one exhibit picture.
void FillBlankQuestion(TQuestion& AQuestion, int ANumber, std::mt19937* AGenerator) {
    auto& question = dynamic_cast<TFillInTheBlankQuestion&>(AQuestion);
    question.SetSectionID(1 + ANumber % 5);
    WriteTexts(question, ANumber);
    question.CorrectAnswerCount = 1;
    question.WriteDataString(QStringLiteral("answer %1").arg(ANumber), question.CorrectAnswerData());
    if (!AGenerator)
        return;
    TMemoryStream& exhibits = question.ExhibitData();
    question.WriteDataString(QStringLiteral("Exhibit %1").arg(ANumber), exhibits);
    WriteStreamByte(2, exhibits);
    TMemoryStream picture(Picture(*AGenerator));
    question.WriteDataBlock(picture, exhibits);
    question.ExhibitCount = 1;
}

// A multiple-choice question of four short choices, one of them right.
void FillChoiceQuestion(TQuestion& AQuestion, int ANumber) {
    auto& question = dynamic_cast<TMultipleChoiceQuestion&>(AQuestion);
    question.SetSectionID(1 + ANumber % 5);
    TMemoryStream text(RichText(QStringLiteral("Question %1: which of these is right?").arg(ANumber)));
    question.WriteDataBlock(text, question.QuestionData());
    question.ChoiceCount = 4;
    for (int c = 0; c < 4; ++c) {
        TMemoryStream choice(ShortRichText(QStringLiteral("Choice %1 of question %2").arg(QChar('A' + c)).arg(ANumber)));
        question.WriteDataBlock(choice, question.QuestionData());
    }
    TMemoryStream explanation(RichText(QStringLiteral("Because the book says so.")));
    question.WriteDataBlock(explanation, question.QuestionData());
    question.SetCorrectAnswerString(QString(QChar('A' + ANumber % 4)));
}

// Three quarters of the questions in a standard exam, the rest in five sets
// of a case-study exam. AFill(question, number) fills one question of the
// type AType(number) gives.
template <typename TType, typename TFill>
QByteArray MakeFile(int AQuestions, TType AType, TFill AFill) {
    TZELExamDocument doc(QStringLiteral("bench.zel"));
    for (int s = 1; s <= 5; ++s)
        doc.SectionCollection().AddNewSection(QStringLiteral("Section %1").arg(s));
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    const int standard = AQuestions * 3 / 4;
    int number = 0;
    for (; number < standard; ++number)
        AFill(*doc.ExamCollection().AddNewQuestion(exam, AType(number)), number);
    TZELExam* caseStudy = doc.ExamCollection().AddNewExam(etCaseStudyBased);
    for (int s = 0; s < 5; ++s) {
        TZELQuestionSet* set = doc.ExamCollection().AddNewQuestionSet(caseStudy, s == 0 ? 1 : 0);
        for (int q = 0; q < (AQuestions - standard) / 5; ++q, ++number)
            AFill(*doc.ExamCollection().AddNewQuestion(set, AType(number)), number);
    }
    TMemoryStream file;
    doc.Save(file);
    return file.Bytes();
}

QByteArray MakePictureFile() {
    std::mt19937 generator(4711);
    return MakeFile(
        kPictureQuestions, [](int) { return 8; },
        [&generator](TQuestion& AQuestion, int ANumber) { FillBlankQuestion(AQuestion, ANumber, &generator); });
}

// Multiple choice with one and with several answers and fill in the blank,
// in turn.
QByteArray MakeTextFile() {
    constexpr quint8 kTypes[] = {0, 1, 8};
    return MakeFile(
        kTextQuestions, [&](int ANumber) { return kTypes[ANumber % 3]; },
        [](TQuestion& AQuestion, int ANumber) {
            if (AQuestion.QuestionKindType() == qtFillInTheBlank)
                FillBlankQuestion(AQuestion, ANumber, nullptr);
            else
                FillChoiceQuestion(AQuestion, ANumber);
        });
}

// The loader reads its file through a buffer of this size.
constexpr qint64 kLoaderPiece = 64 * 1024;
constexpr qint64 kPlainPiece = kLoaderPiece - 16;  // the padding fills the piece

void WriteFile(const QString& AName, const QByteArray& ABytes) {
    QFile file(AName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size())
        std::abort();
}

QByteArray ReadWholeFile(const QString& AName) {
    QFile file(AName);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// The exam file's bytes as pieces of kLoaderPiece ciphertext bytes, each an
// item of our own AES form: the floor of the load decrypts as much as the
// file holds, piece by piece as the loader reads it.
QByteArray CipherPieces(const QByteArray& APlain, const TMemoryStream& AKeyBlock) {
    const auto* key = reinterpret_cast<const unsigned char*>(AKeyBlock.Bytes().constData());
    QByteArray cipher;
    for (qint64 done = 0; done < APlain.size(); done += kPlainPiece) {
        const QByteArray plain = APlain.mid(done, kPlainPiece);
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
    return cipher;
}

// Where one encrypted item's ciphertext stands in the file, and its key
// offset in the key block.
struct TItem {
    qint64 Position;
    qint64 Length;
    qint32 KeyOffset;
};

// A file in memory that notes where the ciphertext of every item decrypted
// from it stands: the decryption asks to see each item's ciphertext in place,
// and the key offset is the int32 just before it.
class TItemFinder : public TMemoryStream {
public:
    explicit TItemFinder(const QByteArray& ABytes) : TMemoryStream(ABytes) {}
    std::vector<TItem> Items;

    const char* ViewAt(qint64 ACount) override {
        const qint64 at = Position();
        if (at >= 4 && ACount >= 16 && ACount % 16 == 0) {
            qint32 offset = 0;
            std::memcpy(&offset, Bytes().constData() + at - 4, 4);
            if (offset >= 0 && offset <= KeyBlockSize - 48)
                Items.push_back({at, ACount, offset});
        }
        return TMemoryStream::ViewAt(ACount);
    }
};

QByteArray KeyBlockOf(const QByteArray& AFileBytes) {
    // After the signature, version, key version and the 5-byte length of
    // the key block item.
    return AFileBytes.mid(13, KeyBlockSize);
}

struct TExamFile {
    TExamFile(const char* AName, int AQuestions) : Name(AName), Questions(AQuestions) {}
    const char* Name;
    int Questions;
    QString FileName;
    QString CipherFileName;
    QString LoadItemsFileName;
    QString ScanItemsFileName;
    qint64 Size = 0;
    std::vector<TItem> LoadItems;
    std::vector<TItem> ScanItems;
    qint64 LoadPlainSize = 0;  // bytes the loader's items decrypt to, at most
    qint64 ScanPlainSize = 0;
};

qint64 CipherTotal(const std::vector<TItem>& AItems) {
    qint64 total = 0;
    for (const TItem& item : AItems)
        total += item.Length;
    return total;
}

void WriteItems(const QString& AName, const std::vector<TItem>& AItems) {
    WriteFile(AName, QByteArray(reinterpret_cast<const char*>(AItems.data()),
                                static_cast<qsizetype>(AItems.size() * sizeof(TItem))));
}

std::vector<TItem> ReadItems(const QString& AName) {
    const QByteArray bytes = ReadWholeFile(AName);
    std::vector<TItem> items(static_cast<size_t>(bytes.size()) / sizeof(TItem));
    std::memcpy(items.data(), bytes.constData(), items.size() * sizeof(TItem));
    return items;
}

struct TFixture {
    QTemporaryDir Folder;
    TExamFile Picture{"picture", kPictureQuestions};
    TExamFile Text{"text", kTextQuestions};

    TFixture() {
        Make(Picture, MakePictureFile());
        Make(Text, MakeTextFile());
    }

    QString PathOf(const TExamFile& AFile, const char* AExtension) const {
        return Folder.path() + QStringLiteral("/%1.%2").arg(QLatin1String(AFile.Name), QLatin1String(AExtension));
    }

    void Make(TExamFile& AFile, const QByteArray& ABytes) {
        AFile.Size = ABytes.size();
        AFile.FileName = PathOf(AFile, "zel");
        WriteFile(AFile.FileName, ABytes);
        TMemoryStream key(KeyBlockOf(ABytes));
        AFile.CipherFileName = PathOf(AFile, "cipher");
        WriteFile(AFile.CipherFileName, CipherPieces(ABytes, key));

        TItemFinder loaded(ABytes);
        TZELExamDocument doc(QStringLiteral("bench.zel"));
        if (!doc.Load(loaded, AFile.FileName))
            std::abort();
        AFile.LoadItems = std::move(loaded.Items);
        TItemFinder scanned(ABytes);
        {
            TZELReader reader(&scanned);
            if (!reader.Scan())
                std::abort();
            AFile.ScanItems = std::move(scanned.Items);
        }
        AFile.LoadPlainSize = CipherTotal(AFile.LoadItems);
        AFile.ScanPlainSize = CipherTotal(AFile.ScanItems);
        AFile.LoadItemsFileName = PathOf(AFile, "load-items");
        AFile.ScanItemsFileName = PathOf(AFile, "scan-items");
        WriteItems(AFile.LoadItemsFileName, AFile.LoadItems);
        WriteItems(AFile.ScanItemsFileName, AFile.ScanItems);
        std::printf("%s file: %d questions, %.1f MB; a load decrypts %zu items (%.1f MB), a scan %zu items\n",
                    AFile.Name, AFile.Questions, AFile.Size / 1e6, AFile.LoadItems.size(), AFile.LoadPlainSize / 1e6,
                    AFile.ScanItems.size());
    }
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

// ---- the measured work, shared by the warm loops and the cold children ----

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

const EVP_CIPHER* Aes256Cbc() {
    // Fetched once, as OpenSSL advises: an implicit fetch per init costs
    // more than decrypting a short item.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

struct TEvpContext {
    EVP_CIPHER_CTX* Context = EVP_CIPHER_CTX_new();
    ~TEvpContext() { EVP_CIPHER_CTX_free(Context); }
};

// The floor of a load or a scan: the file streamed in the loader's piece
// size and summed with our CRC-32, and every item of AItems (in file order)
// decrypted from the pieces as they pass under its own key and IV, with one
// EVP context keyed anew per item, into APlain, which keeps every decrypted
// byte. Returns the plaintext bytes, -1 when a decryption fails.
qint64 ItemFloorOnce(const QString& AFileName, const std::vector<TItem>& AItems, QByteArray& APlain) {
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    unsigned char piece[kLoaderPiece];
    unsigned char keyBlock[KeyBlockSize];
    auto* out = reinterpret_cast<unsigned char*>(APlain.data());
    TEvpContext evp;
    EVP_DecryptInit_ex(evp.Context, Aes256Cbc(), nullptr, nullptr, nullptr);
    quint32 crc = 0xFFFFFFFFu;
    qint64 produced = 0;
    size_t next = 0;
    bool inItem = false;
    const qint64 size = file.Size();
    for (qint64 at = 0; at < size;) {
        const qint64 n = std::min(size - at, kLoaderPiece);
        file.ReadBuffer(piece, n);
        crc = CRC32Update(crc, piece, n);
        if (at == 0)
            std::memcpy(keyBlock, piece + 13, KeyBlockSize);  // the key block item's bytes
        const qint64 end = at + n;
        while (next < AItems.size() && AItems[next].Position < end) {
            const TItem& item = AItems[next];
            if (!inItem) {
                const unsigned char* material = keyBlock + item.KeyOffset;
                if (EVP_DecryptInit_ex(evp.Context, nullptr, nullptr, material, material + 32) != 1)
                    return -1;
                inItem = true;
            }
            const qint64 from = std::max(item.Position, at);
            const qint64 to = std::min(item.Position + item.Length, end);
            int length = 0;
            if (EVP_DecryptUpdate(evp.Context, out + produced, &length, piece + (from - at), static_cast<int>(to - from)) != 1)
                return -1;
            produced += length;
            if (to < item.Position + item.Length)
                break;  // the item goes on in the next piece
            if (EVP_DecryptFinal_ex(evp.Context, out + produced, &length) != 1)
                return -1;
            produced += length;
            inItem = false;
            ++next;
        }
        at = end;
    }
    benchmark::DoNotOptimize(~crc);
    benchmark::DoNotOptimize(APlain.data());
    return next == AItems.size() ? produced : -1;
}

// The load decrypted in bulk: the file's bytes encrypted as 64 KB pieces
// under one key, streamed in the loader's piece size, each piece summed with
// our CRC-32 and decrypted with our AES routine into APlain, which keeps every
// decrypted byte. Returns the plaintext's size.
qint64 BulkFloorOnce(const QString& ACipherFileName, const TMemoryStream& AKeyBlock, TMemoryStream& APlain) {
    TMemoryStream piece(QByteArray(kLoaderPiece, '\0'));
    APlain.SetPosition(0);
    const quint32 crc = StreamAndSum(ACipherFileName, piece.Memory(), [&](qint64 ALength) {
        piece.SetPosition(0);
        DecryptExamItem(piece, APlain, AKeyBlock, ALength);
    });
    benchmark::DoNotOptimize(crc);
    benchmark::DoNotOptimize(APlain.Memory());
    return APlain.Position();
}

bool LoadOnce(const TExamFile& AFile) {
    TZELExamDocument doc(QStringLiteral("bench.zel"));
    TFileStream file(AFile.FileName, fmOpenRead | fmShareDenyWrite);
    return doc.Load(file, AFile.FileName) && doc.ExamCollection().GetTotalQuestionCount() == AFile.Questions;
}

bool ScanOnce(const TExamFile& AFile) {
    TZELReader reader(AFile.FileName);
    return reader.Scan() && reader.TotalQuestionCount() == AFile.Questions;
}

// ---- warm ----

const TExamFile& FileOf(bool AText) { return AText ? Fixture().Text : Fixture().Picture; }

// The floors keep their buffers from one iteration to the next, as the
// loader's heap is warm after the first load.
void BM_LoadFloor(benchmark::State& AState, bool AText) {
    const TExamFile& file = FileOf(AText);
    QByteArray plain(file.LoadPlainSize, '\0');
    for (auto _ : AState)
        if (ItemFloorOnce(file.FileName, file.LoadItems, plain) < 0)
            AState.SkipWithError("the floor did not decrypt");
    AState.SetBytesProcessed(AState.iterations() * file.Size);
}

void BM_LoadBulkFloor(benchmark::State& AState, bool AText) {
    const TExamFile& file = FileOf(AText);
    TMemoryStream key(KeyBlockOf(ReadWholeFile(file.FileName)));
    TMemoryStream plain;
    plain.SetSize(file.Size + kLoaderPiece);
    for (auto _ : AState)
        if (BulkFloorOnce(file.CipherFileName, key, plain) != file.Size)
            AState.SkipWithError("the floor did not decrypt the whole file");
    AState.SetBytesProcessed(AState.iterations() * file.Size);
}

void BM_Load(benchmark::State& AState, bool AText) {
    const TExamFile& file = FileOf(AText);
    for (auto _ : AState)
        if (!LoadOnce(file))
            AState.SkipWithError("the file did not load");
    AState.SetBytesProcessed(AState.iterations() * file.Size);
}

void BM_ScanFloor(benchmark::State& AState, bool AText) {
    const TExamFile& file = FileOf(AText);
    QByteArray plain(file.ScanPlainSize, '\0');
    for (auto _ : AState)
        if (ItemFloorOnce(file.FileName, file.ScanItems, plain) < 0)
            AState.SkipWithError("the floor did not decrypt");
    AState.SetBytesProcessed(AState.iterations() * file.Size);
}

void BM_Scan(benchmark::State& AState, bool AText) {
    const TExamFile& file = FileOf(AText);
    for (auto _ : AState)
        if (!ScanOnce(file))
            AState.SkipWithError("the file did not scan");
    AState.SetBytesProcessed(AState.iterations() * file.Size);
}

BENCHMARK_CAPTURE(BM_LoadFloor, picture, false)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_LoadBulkFloor, picture, false)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Load, picture, false)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_ScanFloor, picture, false)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Scan, picture, false)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_LoadFloor, text, true)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_LoadBulkFloor, text, true)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Load, text, true)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_ScanFloor, text, true)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Scan, text, true)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// ---- cold ----

// Pages this process has faulted in so far: a cold load pays for every page
// of memory it touches first.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Processor time of this process so far, in seconds.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A child runs one job on one file and prints the seconds it took, elapsed
// and on the processor, and the pages it faulted in.
constexpr const char* kChildSwitch = "--cold_child";
const char* const kJobs[] = {"load", "load_floor", "scan", "scan_floor"};

// Args: job, exam file, the job's item list.
int RunChild(const std::string& AJob, const QString& AFileName, const QString& AItemsFileName, int AQuestions) {
    // The item list stands for what a parse would find; it is read before
    // the clock starts.
    const std::vector<TItem> items = AJob.ends_with("_floor") ? ReadItems(AItemsFileName) : std::vector<TItem>();
    const auto start = std::chrono::steady_clock::now();
    const double processStart = ProcessSeconds();
    const long faultsStart = PageFaults();
    bool ok = true;
    TExamFile file("", AQuestions);
    file.FileName = AFileName;
    if (AJob == "load") {
        ok = LoadOnce(file);
    } else if (AJob == "scan") {
        ok = ScanOnce(file);
    } else if (AJob == "load_floor" || AJob == "scan_floor") {
        QByteArray plain(CipherTotal(items), Qt::Uninitialized);
        ok = ItemFloorOnce(AFileName, items, plain) >= 0;
    } else {
        ok = false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double processor = ProcessSeconds() - processStart;
    const long faults = PageFaults() - faultsStart;
    if (!ok)
        return 1;
    std::printf("%.9f %.9f %ld\n", seconds, processor, faults);
    return 0;
}

struct TColdTimes {
    std::vector<double> Work;       // the job's own time inside the child
    std::vector<double> Processor;  // the job's processor time
    std::vector<double> Process;    // from the start of the child to its end
    std::vector<double> Faults;     // pages the job faulted in
};

bool RunOneChild(const char* AProgram, const char* AJob, const TExamFile& AFile, TColdTimes& ATimes) {
    QProcess child;
    const QString items = std::string(AJob).starts_with("load") ? AFile.LoadItemsFileName : AFile.ScanItemsFileName;
    const QStringList arguments = {QLatin1String(kChildSwitch), QLatin1String(AJob), AFile.FileName, items,
                                   QString::number(AFile.Questions)};
    QElapsedTimer timer;
    timer.start();
    child.start(QString::fromLocal8Bit(AProgram), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const double process = timer.nsecsElapsed() / 1e9;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    bool ok = fields.size() == 3;
    const double work = ok ? fields[0].toDouble(&ok) : 0;
    const double processor = ok ? fields[1].toDouble(&ok) : 0;
    const double faults = ok ? fields[2].toDouble(&ok) : 0;
    if (!ok)
        return false;
    ATimes.Faults.push_back(faults);
    ATimes.Work.push_back(work);
    ATimes.Processor.push_back(processor);
    ATimes.Process.push_back(process);
    return true;
}

double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    const size_t n = AValues.size();
    return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

// Ours and the floor in turn, the one that starts swapping every round.
void RunCold(const char* AProgram, int ARuns, const TExamFile& AFile, const char* AOurs, const char* AFloor,
             const char* ALabel) {
    TColdTimes ours, floor;
    for (int round = 0; round < ARuns; ++round) {
        const bool oursFirst = round % 2 == 0;
        if (!RunOneChild(AProgram, oursFirst ? AOurs : AFloor, AFile, oursFirst ? ours : floor) ||
            !RunOneChild(AProgram, oursFirst ? AFloor : AOurs, AFile, oursFirst ? floor : ours)) {
            std::printf("%s: a child failed\n", ALabel);
            return;
        }
    }
    std::printf("%s: ours %.1f ms, floor %.1f ms: ours / reference = %.3f (time)\n", ALabel, Median(ours.Work) * 1e3,
                Median(floor.Work) * 1e3, Median(ours.Work) / Median(floor.Work));
    std::printf("%s: ours %.1f ms, floor %.1f ms: ours / reference = %.3f (CPU time)\n", ALabel,
                Median(ours.Processor) * 1e3, Median(floor.Processor) * 1e3,
                Median(ours.Processor) / Median(floor.Processor));
    std::printf("%s: ours %.0f page faults, floor %.0f: ours / reference = %.3f (page faults)\n", ALabel,
                Median(ours.Faults), Median(floor.Faults), Median(ours.Faults) / Median(floor.Faults));
    std::printf("%s, whole child process: ours %.1f ms, floor %.1f ms: ours / reference = %.3f (time)\n", ALabel,
                Median(ours.Process) * 1e3, Median(floor.Process) * 1e3,
                Median(ours.Process) / Median(floor.Process));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], kChildSwitch) == 0)
        return RunChild(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), std::atoi(argv[5]));

    int coldRuns = 5;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cold_runs=", 12) == 0)
            coldRuns = std::atoi(argv[i] + 12);
        else
            arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    Fixture();
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const TExamFile* file : {&Fixture().Picture, &Fixture().Text}) {
        const std::string arg = std::string("/") + file->Name;
        const std::string load = std::string("Load, ") + file->Name + " file, vs read, CRC and items decrypted (goal 1.5)";
        const std::string bulk = std::string("Load, ") + file->Name + " file, vs read, CRC and bulk decryption";
        const std::string scan = std::string("Scan, ") + file->Name + " file, vs read, CRC and items decrypted (goal 1.5)";
        reporter.PrintRatio(load.c_str(), "BM_Load" + arg, "BM_LoadFloor" + arg);
        reporter.PrintCpuRatio(load.c_str(), "BM_Load" + arg, "BM_LoadFloor" + arg);
        reporter.PrintRatio(bulk.c_str(), "BM_Load" + arg, "BM_LoadBulkFloor" + arg);
        reporter.PrintRatio(scan.c_str(), "BM_Scan" + arg, "BM_ScanFloor" + arg);
        reporter.PrintCpuRatio(scan.c_str(), "BM_Scan" + arg, "BM_ScanFloor" + arg);
    }
    if (coldRuns > 0) {
        for (const TExamFile* file : {&Fixture().Picture, &Fixture().Text}) {
            const std::string load = std::string("Cold load, ") + file->Name + " file (goal 1.5)";
            const std::string scan = std::string("Cold scan, ") + file->Name + " file (goal 1.5)";
            RunCold(argv[0], coldRuns, *file, kJobs[0], kJobs[1], load.c_str());
            RunCold(argv[0], coldRuns, *file, kJobs[2], kJobs[3], scan.c_str());
        }
    }
    benchmark::Shutdown();
    return 0;
}
