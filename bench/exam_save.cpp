// Saving an exam of large pictures, as the designer saves it (the document
// written through the replacing save: a temporary beside the file, flushed
// to the disk, renamed over it), against the floor of what any save of the
// same pictures must do: each picture encrypted with OpenSSL's EVP
// AES-256-CBC under a key of its own in one call, the ciphertext summed
// with libdeflate's CRC-32 and written to a file in one call, the file
// flushed to the disk. Each run reports its time and its peak memory growth (the peak
// resident set during the save less the resident set before it, the largest
// of the runs); the
// document the save starts from is not counted, as it is there before and
// after. A third line, the whole file made in memory first and then
// written out, is what saving cost before it was written as it is made:
// our own old way, shown beside the others, never a floor.
//
// The exam holds N pictures of 1 to 4 MB (pseudo-random bytes, as a
// compressed photo is), N = 10 and 100: the time grows with N, the memory a
// save adds must not.

#include "bench/BenchRatio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <libdeflate.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELFileSave.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"

namespace {

using namespace zel;

struct TPictureExam {
    std::unique_ptr<TZELExamDocument> Document;
    // The same pictures' bytes, for the floor.
    std::vector<QByteArray> Pictures;
    qint64 Bytes = 0;
};

std::map<int, TPictureExam>& Exams() {
    static std::map<int, TPictureExam> exams;
    return exams;
}

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

const TPictureExam& PictureExam(int ACount) {
    TPictureExam& exam = Exams()[ACount];
    if (exam.Document)
        return exam;
    exam.Document = std::make_unique<TZELExamDocument>();
    TZELExamDocument& doc = *exam.Document;
    TZELExam* target = doc.ExamCollection().AddNewExam(etStandard);
    std::mt19937 generator(20261216 + ACount);
    for (int i = 0; i < ACount; ++i) {
        const qint64 size = (1 << 20) + qint64(generator() % (3u << 20));
        QByteArray picture(size, Qt::Uninitialized);
        auto* words = reinterpret_cast<quint32*>(picture.data());
        for (qint64 w = 0; w < size / 4; ++w)
            words[w] = generator();
        auto* question = dynamic_cast<TFillInTheBlankQuestion*>(doc.ExamCollection().AddNewQuestion(target, 8));
        question->CorrectAnswerCount = 1;
        question->WriteDataString(QStringLiteral("answer %1").arg(i), question->CorrectAnswerData());
        TMemoryStream& exhibits = question->ExhibitData();
        question->WriteDataString(QStringLiteral("Photo %1").arg(i), exhibits);
        WriteStreamByte(2, exhibits);
        TMemoryStream pictureStream(picture);
        question->WriteDataBlock(pictureStream, exhibits);
        question->ExhibitCount = 1;
        exam.Bytes += size;
        exam.Pictures.push_back(std::move(picture));
    }
    return exam;
}

// The peak resident set during a piece of work, less the resident set
// before it. The kernel's peak (set back to the resident set at the start)
// sees what was given back with munmap; a thread that reads the resident
// set every few hundred microseconds sees what went back to the heap.
class TPeakMeasure {
public:
    TPeakMeasure() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        FBeforeKB = ResidentKB();
        FPeakKB = FBeforeKB;
        FSampler = std::thread([this] {
            while (!FDone.load()) {
                const qint64 now = ResidentKB();
                qint64 peak = FPeakKB.load();
                while (now > peak && !FPeakKB.compare_exchange_weak(peak, now)) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    // Stops the sampling; the growth in MB.
    double GrowthMB() {
        FDone = true;
        if (FSampler.joinable())
            FSampler.join();
        const qint64 peak = std::max(FPeakKB.load(), bench::StatusKB("VmHWM"));
        return double(peak - FBeforeKB) / 1024.0;
    }
    ~TPeakMeasure() { GrowthMB(); }

private:
    static qint64 ResidentKB() {
        // statm's second field: resident pages.
        static const long pageKB = ::sysconf(_SC_PAGESIZE) / 1024;
        char text[128] = {};
        const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n <= 0)
            return 0;
        long size = 0;
        long resident = 0;
        std::sscanf(text, "%ld %ld", &size, &resident);
        return qint64(resident) * pageKB;
    }

    qint64 FBeforeKB = 0;
    std::atomic<qint64> FPeakKB{0};
    std::atomic<bool> FDone{false};
    std::thread FSampler;
};

void ReportPeak(benchmark::State& AState, TPeakMeasure& AMeasure, const TPictureExam& AExam, double& AMaxGrowthMB) {
    AMaxGrowthMB = std::max(AMaxGrowthMB, AMeasure.GrowthMB());
    AState.counters["peak_growth_MB"] = AMaxGrowthMB;
    AState.counters["exam_MB"] = double(AExam.Bytes) / double(1 << 20);
}

QString Target(const char* AName) { return Folder().filePath(QString::fromLatin1(AName)); }

void BM_SaveAsMade(benchmark::State& AState) {
    const TPictureExam& exam = PictureExam(int(AState.range(0)));
    const QString name = Target("saved.zel");
    double maxGrowth = 0;
    for (auto _ : AState) {
        TPeakMeasure measure;
        std::unique_ptr<TFileStream> held =
            SaveFileReplacing(name, [&](TStream& ADest) { exam.Document->Save(ADest, {}); });
        benchmark::DoNotOptimize(held.get());
        ReportPeak(AState, measure, exam, maxGrowth);
    }
    AState.SetBytesProcessed(AState.iterations() * exam.Bytes);
}

// What a save did before: the whole file in memory, then written out.
void BM_SaveMadeInMemoryFirst(benchmark::State& AState) {
    const TPictureExam& exam = PictureExam(int(AState.range(0)));
    const QString name = Target("in-memory.zel");
    double maxGrowth = 0;
    for (auto _ : AState) {
        TPeakMeasure measure;
        {
            TMemoryStream content;
            exam.Document->Save(content, {});
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(content.Bytes()) != content.Size() || !file.flush() ||
                ::fsync(file.handle()) != 0)
                AState.SkipWithError("write failed");
        }
        ReportPeak(AState, measure, exam, maxGrowth);
    }
    AState.SetBytesProcessed(AState.iterations() * exam.Bytes);
}

void BM_FloorEvpCrcWrite(benchmark::State& AState) {
    const TPictureExam& exam = PictureExam(int(AState.range(0)));
    const QByteArray path = QFile::encodeName(Target("floor.bin"));
    double maxGrowth = 0;
    // One buffer for the largest picture's ciphertext, made before the runs:
    // each picture is encrypted in one call and written in one call.
    qsizetype largest = 0;
    for (const QByteArray& picture : exam.Pictures)
        largest = std::max(largest, picture.size());
    std::vector<unsigned char> out(size_t(largest) + 16, 0);
    unsigned char material[48];
    RAND_bytes(material, sizeof material);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : AState) {
        TPeakMeasure measure;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        quint32 crc = 0;
        bool ok = fd >= 0;
        for (const QByteArray& picture : exam.Pictures) {
            // A key and IV of its own for each picture, as each item has.
            material[0] = static_cast<unsigned char>(material[0] + 1);
            EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, material, material + 32);
            int length = 0;
            EVP_EncryptUpdate(context, out.data(), &length, reinterpret_cast<const unsigned char*>(picture.constData()),
                              int(picture.size()));
            int tail = 0;
            EVP_EncryptFinal_ex(context, out.data() + length, &tail);
            length += tail;
            crc = libdeflate_crc32(crc, out.data(), size_t(length));
            ok = ok && ::write(fd, out.data(), size_t(length)) == length;
        }
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!ok)
            AState.SkipWithError("write failed");
        benchmark::DoNotOptimize(crc);
        ReportPeak(AState, measure, exam, maxGrowth);
    }
    EVP_CIPHER_CTX_free(context);
    AState.SetBytesProcessed(AState.iterations() * exam.Bytes);
}

// Each size under a name of its own: the ratio lines find runs by name.
void Register(int ACount) {
    const std::string n = std::to_string(ACount);
    const auto add = [&](const std::string& AName, void (*AFunction)(benchmark::State&)) {
        benchmark::RegisterBenchmark((AName + "/" + n).c_str(), AFunction)
            ->Arg(ACount)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    };
    add("BM_SaveAsMade", &BM_SaveAsMade);
    add("BM_FloorEvpCrcWrite", &BM_FloorEvpCrcWrite);
    add("BM_SaveMadeInMemoryFirst", &BM_SaveMadeInMemoryFirst);
}

}  // namespace

int main(int argc, char** argv) {
    return zel::bench::RunBenchProgram<QCoreApplication>(
        argc, argv,
        [] {
            for (int count : {10, 100}) {
                // Warmed as the runs are: one save of each exam before them
                // (first use of the key certificate, the cipher contexts...).
                const TPictureExam& exam = PictureExam(count);
                SaveFileReplacing(Target("warm.zel"), [&](TStream& ADest) { exam.Document->Save(ADest, {}); });
                Register(count);
            }
        },
        [](const zel::bench::TRatioReporter& AReporter) {
            for (const char* n : {"10", "100"}) {
                const std::string ours = std::string("BM_SaveAsMade/") + n;
                const std::string floor = std::string("BM_FloorEvpCrcWrite/") + n;
                const std::string old = std::string("BM_SaveMadeInMemoryFirst/") + n;
                const std::string label = std::string("Save of ") + n + " pictures vs EVP + CRC-32 + write";
                AReporter.PrintRatio(label.c_str(), ours, floor);
                AReporter.PrintCpuRatio(label.c_str(), ours, floor);
                std::printf("%s pictures (%.0f MB): peak memory growth ours %.1f MB, floor %.1f MB, "
                            "made in memory first %.1f MB\n",
                            n, AReporter.CounterOf(ours, "exam_MB"), AReporter.CounterOf(ours, "peak_growth_MB"),
                            AReporter.CounterOf(floor, "peak_growth_MB"), AReporter.CounterOf(old, "peak_growth_MB"));
            }
        });
}
