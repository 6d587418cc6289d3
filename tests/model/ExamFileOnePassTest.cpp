// A file on disk is parsed and checked in one pass: the buffered view sums
// the bytes as the parse takes them, and the stored CRC-32 is compared when
// the parse is done. These tests hold that pass to what checking the whole
// file first gives: damage is reported as damage even where the parse trips
// over it first, nothing half-read reaches the caller, and progress runs as
// it does from memory.

#include "support/model/ExamFileFixture.h"

#include <QDir>
#include <QtEndian>

#include <zlib.h>

#include <random>

#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELReader.h"
#include "model/ZELReferenceObjects.h"
#include "platform/Texts.h"

using namespace zel;
using namespace zel::test;

namespace exam_file_one_pass_test {

const QString kInvalid = QStringLiteral("incorrect: Invalid file format or corrupted file.");

// What a load or a scan made of a file, as one comparable text.
template <typename TAction>
QString Outcome(TAction AAction) {
    try {
        return AAction() ? QStringLiteral("read") : QStringLiteral("refused");
    } catch (const EZELIncorrectFileFormat& e) {
        return QStringLiteral("incorrect: ") + e.Message();
    } catch (const EZELUnknownExamType&) {
        return QStringLiteral("unknown exam type");
    } catch (const EZELUnknownQuestionType&) {
        return QStringLiteral("unknown question type");
    } catch (const EZELException& e) {
        return QStringLiteral("other: ") + e.Message();
    }
}

// The trailer written again over changed bytes, so that only they differ.
QByteArray Repatched(const QByteArray& AFile) {
    TMemoryStream stream(AFile.left(AFile.size() - ZELTrailerSize));
    stream.Seek(0, TSeekOrigin::soEnd);
    WriteExamFileTrailer(stream);
    return stream.Bytes();
}

class OnePassExamFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The sample document and a standard exam of questions with large
        // exhibit pictures, so that the file spans many buffers of the view.
        FDoc = new TZELExamDocument;
        BuildSampleDocument(*FDoc, TInnerForm::Scrambled);
        FillHeaderParts(*FDoc);
        std::mt19937 generator(11);
        TZELExam* exam = FDoc->ExamCollection().AddNewExam(etStandard);
        for (int i = 0; i < 12; ++i) {
            auto* question = dynamic_cast<TFillInTheBlankQuestion*>(FDoc->ExamCollection().AddNewQuestion(exam, 8));
            question->CorrectAnswerCount = 1;
            question->WriteDataString(QStringLiteral("answer %1").arg(i), question->CorrectAnswerData());
            TMemoryStream& exhibits = question->ExhibitData();
            question->WriteDataString(QStringLiteral("Exhibit %1").arg(i), exhibits);
            WriteStreamByte(2, exhibits);
            QByteArray picture(20000 + 3001 * i, Qt::Uninitialized);
            for (char& b : picture)
                b = static_cast<char>(generator());
            TMemoryStream pictureStream(picture);
            question->WriteDataBlock(pictureStream, exhibits);
            question->ExhibitCount = 1;
        }
        FFile = new QByteArray(SaveToBytes(*FDoc));
        FDump = new QStringList(DumpAll(*FDoc));
        SetReadScrambleMode(4);
    }
    static void TearDownTestSuite() {
        delete FDump;
        delete FFile;
        delete FDoc;
    }

    void SetUp() override {
        SetTextProvider([](const QString& AKey) {
            if (AKey == QLatin1String("INVALID_FILE_FORMAT"))
                return QStringLiteral("Invalid file format or corrupted file.");
            return AKey;
        });
        SetReadScrambleMode(4);
        FFolder = RunTempDir() + QStringLiteral("/one-pass");
        QDir().mkpath(FFolder);
    }
    void TearDown() override {
        SetTextProvider({});
        SetReadScrambleMode(4);
    }

    QString Write(const QByteArray& ABytes) {
        const QString name = FFolder + QStringLiteral("/file%1.zel").arg(++FFiles);
        TMemoryStream(ABytes).SaveToFile(name);
        return name;
    }

    // Loads through the file on disk into ADoc's links.
    QString LoadFile(TZELExamDocument& ADoc, const QByteArray& ABytes,
                     const TOnStreamProcessingEvent& AProgress = {}) {
        const QString name = Write(ABytes);
        return Outcome([&] {
            TZELLoader loader(std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyWrite));
            ADoc.Link(loader);
            loader.OnStreamProcessingLink = AProgress;
            return loader.Load();
        });
    }
    // The same from memory, where the whole file is checked before the parse.
    static QString LoadMemory(TZELExamDocument& ADoc, const QByteArray& ABytes,
                              const TOnStreamProcessingEvent& AProgress = {}) {
        return Outcome([&] {
            TMemoryStream stream(ABytes);
            TZELLoader loader(&stream);
            ADoc.Link(loader);
            loader.OnStreamProcessingLink = AProgress;
            return loader.Load();
        });
    }
    QString ScanFile(const QByteArray& ABytes, TRVStyle* AStyle = nullptr) {
        const QString name = Write(ABytes);
        return Outcome([&] {
            TZELReader reader(name);
            reader.Style = AStyle;
            return reader.Scan();
        });
    }

    // Positions in the intact file: of each exam's type byte and of each
    // question's type byte.
    static std::vector<qint64> ExamTypeBytes() {
        TMemoryStream stream(*FFile);
        TZELReader reader(&stream);
        EXPECT_TRUE(reader.Scan());
        std::vector<qint64> result;
        for (int i = 0; i < reader.ExamCount(); ++i)
            result.push_back(reader.GetExamRef(i)->StreamPos);
        return result;
    }
    static std::vector<qint64> QuestionTypeBytes() {
        TMemoryStream stream(*FFile);
        TZELReader reader(&stream);
        EXPECT_TRUE(reader.Scan());
        std::vector<qint64> result;
        const TExamRef* exam = reader.GetExamRef(0);
        for (int i = 0; i < exam->QuestionCount(); ++i) {
            stream.SetPosition(exam->GetQuestionRef(i)->StreamPos());
            SkipQuestionPrefix(stream, 63);
            result.push_back(stream.Position());
        }
        SetReadScrambleMode(4);
        return result;
    }

    static TZELExamDocument* FDoc;
    static QByteArray* FFile;
    static QStringList* FDump;
    QString FFolder;
    int FFiles = 0;
};

TZELExamDocument* OnePassExamFiles::FDoc = nullptr;
QByteArray* OnePassExamFiles::FFile = nullptr;
QStringList* OnePassExamFiles::FDump = nullptr;

}  // namespace exam_file_one_pass_test
using namespace exam_file_one_pass_test;

TEST_F(OnePassExamFiles, IntactFileLoadsAndScansAsFromMemory) {
    ASSERT_GT(FFile->size(), 300 * 1024);
    TZELExamDocument fromFile;
    EXPECT_EQ(LoadFile(fromFile, *FFile), QStringLiteral("read"));
    EXPECT_EQ(DumpAll(fromFile), *FDump);
    EXPECT_EQ(fromFile.Style(), FDoc->Style());
    EXPECT_EQ(fromFile.Description(), FDoc->Description());
    EXPECT_EQ(ScanFile(*FFile), QStringLiteral("read"));
}

// One flipped byte anywhere behind the version: the load and the scan from
// disk report the damage, as checking first does, also where the parse
// alone would have stopped on an unknown type byte, a length running past
// the end or a count too large; and the document keeps what it held.
TEST_F(OnePassExamFiles, DamageIsReportedAsDamageWhereverItIs) {
    const QByteArray& file = *FFile;
    const qint64 size = file.size();
    struct TCase {
        const char* What;
        qint64 Position;
        char Value;  // 0: the byte's lowest bit flipped
    };
    std::vector<TCase> cases = {
        {"key version", 5, 0},
        {"key block", 300, 0},
        {"file properties", 2330, 0},
        {"file properties", 2400, 0},
        {"body early", size / 5, 0},
        {"body middle", size / 2, 0},
        {"body late", size - 5000, 0},
        {"length field", size - 12, 0},
        {"patch word", size - 7, 0},
        {"CRC field", size - 1, 0},
    };
    const std::vector<qint64> exams = ExamTypeBytes();
    ASSERT_EQ(exams.size(), 3u);
    cases.push_back({"exam count", exams[0] - 5 - 4, 0x7F});
    for (qint64 at : exams)
        cases.push_back({"exam type byte", at, 7});
    const std::vector<qint64> questions = QuestionTypeBytes();
    ASSERT_FALSE(questions.empty());
    cases.push_back({"question type byte", questions.front(), 0x7E});
    cases.push_back({"question type byte", questions.back(), 0x7E});
    cases.push_back({"question size prefix", questions.back() - 30, 0});

    TZELExamDocument open;
    ASSERT_EQ(LoadMemory(open, file), QStringLiteral("read"));
    const int live = TTreeNodeHolder::LiveCount();
    const QByteArray keyBlock(1024, 'k');
    for (const TCase& c : cases) {
        QByteArray damaged = file;
        damaged[c.Position] = c.Value ? c.Value : static_cast<char>(damaged[c.Position] ^ 0x01);
        ASSERT_NE(damaged, file) << c.What;
        CurrentKeyBlock().SetBytes(keyBlock);
        EXPECT_EQ(LoadMemory(open, damaged), kInvalid) << c.What << " at " << c.Position;
        EXPECT_EQ(LoadFile(open, damaged), kInvalid) << c.What << " at " << c.Position;
        EXPECT_EQ(CurrentKeyBlock().Bytes(), keyBlock) << c.What;
        EXPECT_EQ(ReadScrambleMode(), 4) << c.What;
        EXPECT_EQ(ScanFile(damaged), kInvalid) << c.What << " at " << c.Position;
        EXPECT_EQ(CurrentKeyBlock().Bytes(), keyBlock) << c.What;
        EXPECT_EQ(DumpAll(open), *FDump) << c.What;
        EXPECT_EQ(TTreeNodeHolder::LiveCount(), live) << c.What;
    }
    SetReadScrambleMode(4);
}

// Where the CRC holds, the parse's own error stands, and the load still
// leaves the document as it was.
TEST_F(OnePassExamFiles, IntactFileThatDoesNotParseRaisesItsOwnError) {
    const std::vector<qint64> exams = ExamTypeBytes();
    const std::vector<qint64> questions = QuestionTypeBytes();
    QByteArray badExam = *FFile;
    badExam[exams.back()] = 7;
    QByteArray badQuestion = *FFile;
    badQuestion[questions.back()] = 0x7E;
    TZELExamDocument open;
    ASSERT_EQ(LoadMemory(open, *FFile), QStringLiteral("read"));
    for (const auto& [bytes, error] : {std::pair{Repatched(badExam), QStringLiteral("unknown exam type")},
                                       std::pair{Repatched(badQuestion), QStringLiteral("unknown question type")}}) {
        TZELExamDocument fresh;
        const int live = TTreeNodeHolder::LiveCount();
        EXPECT_EQ(LoadMemory(fresh, bytes), error);
        EXPECT_EQ(LoadFile(open, bytes), error);
        EXPECT_EQ(DumpAll(open), *FDump);
        EXPECT_EQ(TTreeNodeHolder::LiveCount(), live);
        EXPECT_EQ(ScanFile(bytes), error);
    }
    SetReadScrambleMode(4);
}

TEST_F(OnePassExamFiles, TruncatedOrExtendedFilesAreRefused) {
    const QByteArray& file = *FFile;
    TZELExamDocument open;
    ASSERT_EQ(LoadMemory(open, file), QStringLiteral("read"));
    for (qint64 length : {qint64(4), qint64(100), qint64(2400), qint64(70000), file.size() / 2,
                          file.size() - 12, file.size() - 4, file.size() - 1}) {
        const QByteArray cut = file.left(length);
        EXPECT_EQ(LoadMemory(open, cut), kInvalid) << length;
        EXPECT_EQ(LoadFile(open, cut), kInvalid) << length;
        EXPECT_EQ(ScanFile(cut), kInvalid) << length;
    }
    for (const QByteArray& longer : {file + QByteArray(1, '\0'), file + file.left(70000)}) {
        EXPECT_EQ(LoadFile(open, longer), kInvalid);
        EXPECT_EQ(ScanFile(longer), kInvalid);
    }
    EXPECT_EQ(DumpAll(open), *FDump);
}

// A damaged scan leaves the style sheet it was given as it was.
TEST_F(OnePassExamFiles, DamagedScanLeavesTheLinkedStyleSheet) {
    QByteArray damaged = *FFile;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x10);
    TRVStyle style = MakeStyleMain();
    const TRVStyle before = style;
    EXPECT_EQ(ScanFile(damaged, &style), kInvalid);
    EXPECT_EQ(style, before);
    SetReadScrambleMode(4);
    EXPECT_EQ(ScanFile(*FFile, &style), QStringLiteral("read"));
    EXPECT_EQ(style, FDoc->Style());
    SetReadScrambleMode(4);
}

// Progress from disk runs through the same positions as from memory.
TEST_F(OnePassExamFiles, ProgressIsTheSameFromDiskAsFromMemory) {
    using TCalls = std::vector<std::pair<qint64, qint64>>;
    auto record = [](TCalls& ACalls) {
        return [&ACalls](qint64 APosition, qint64 ASize) { ACalls.emplace_back(APosition, ASize); };
    };
    TCalls fromMemory, fromFile;
    TZELExamDocument a, b;
    ASSERT_EQ(LoadMemory(a, *FFile, record(fromMemory)), QStringLiteral("read"));
    ASSERT_EQ(LoadFile(b, *FFile, record(fromFile)), QStringLiteral("read"));
    EXPECT_GT(fromMemory.size(), 12u);
    EXPECT_EQ(fromFile, fromMemory);

    TCalls scanMemory, scanFile;
    {
        TMemoryStream stream(*FFile);
        TZELReader reader(&stream);
        reader.OnStreamProcessingLink = record(scanMemory);
        ASSERT_TRUE(reader.Scan());
    }
    {
        TZELReader reader(Write(*FFile));
        reader.OnStreamProcessingLink = record(scanFile);
        ASSERT_TRUE(reader.Scan());
    }
    EXPECT_GT(scanMemory.size(), 4u);
    EXPECT_EQ(scanFile, scanMemory);
    SetReadScrambleMode(4);
}

namespace {

quint32 ZlibCrc(const QByteArray& AData) {
    return static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(AData.constData()), static_cast<uInt>(AData.size())));
}

}  // namespace

// However a parse moves through the view (small and large reads, skips over
// several buffers, seeks back, views), the view hands over the right bytes
// and sums each byte of the source once.
TEST(ReadBufferedStreamCrc, SumsTheWholeSourceWhateverTheAccess) {
    QByteArray data(50000, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 13 + i / 251);
    enum TOp { opRead, opSkip, opSeek, opView };
    struct TStep {
        TOp Op;
        qint64 Value;
    };
    const std::vector<std::vector<TStep>> patterns = {
        {},                                                        // nothing read
        {{opRead, 10}},                                            // a little
        {{opRead, 50000}},                                         // all at once
        {{opRead, 3}, {opSkip, 2000}, {opRead, 5}, {opSkip, 9000}, {opRead, 700}},  // skips over buffers
        {{opSeek, 40000}, {opRead, 10}, {opSeek, 100}, {opRead, 300}, {opSeek, 20000}, {opView, 256}},
        {{opView, 200}, {opSkip, 150}, {opView, 256}, {opRead, 1000}, {opSkip, -900}, {opRead, 2000}},
        {{opSeek, 49999}, {opRead, 1}},                            // the last byte first
        {{opRead, 100}, {opSkip, 600}, {opRead, 600}, {opSkip, 10}, {opRead, 4000}, {opSeek, 0}, {opRead, 50000}},
    };
    for (size_t p = 0; p < patterns.size(); ++p) {
        TMemoryStream source(data);
        TReadBufferedStream view(source, 256);
        for (const TStep& step : patterns[p]) {
            switch (step.Op) {
            case opRead: {
                const qint64 at = view.Position();
                QByteArray got(static_cast<qsizetype>(step.Value), Qt::Uninitialized);
                view.ReadBuffer(got.data(), step.Value);
                ASSERT_EQ(got, data.mid(at, step.Value)) << p << " read at " << at;
                break;
            }
            case opSkip:
                view.Seek(step.Value, TSeekOrigin::soCurrent);
                break;
            case opSeek:
                view.SetPosition(step.Value);
                break;
            case opView: {
                const char* shown = view.ViewAt(step.Value);
                ASSERT_NE(shown, nullptr) << p;
                EXPECT_EQ(QByteArray(shown, step.Value), data.mid(view.Position(), step.Value)) << p;
                break;
            }
            }
        }
        const qint64 position = view.Position();
        EXPECT_EQ(view.WholeCrc(), ZlibCrc(data)) << "pattern " << p;
        EXPECT_EQ(view.Position(), position) << p;
        EXPECT_EQ(view.WholeCrc(), ZlibCrc(data)) << "pattern " << p << ", asked again";
    }
}

// A scan of a stream in memory that has been damaged since the last scan
// keeps the parts of that scan (the stream is checked before it is read).
TEST_F(OnePassExamFiles, DamagedRescanKeepsThePartsOfTheScanBefore) {
    TMemoryStream memory(*FFile);
    TZELReader reader(&memory);
    ASSERT_TRUE(reader.Scan());
    const int sections = reader.SectionCollection().Count();
    const int labs = reader.LabCollection().Count();
    const QString title = reader.ZELFileProperties().ExamTitle;
    const QByteArray styles = reader.StyleDataStream().Bytes();
    ASSERT_GT(sections, 0);
    ASSERT_GT(labs, 0);
    SetReadScrambleMode(4);
    const qint64 at = FFile->size() - 2000;
    memory.Memory()[at] = static_cast<char>(memory.Memory()[at] ^ 0x04);
    EXPECT_EQ(Outcome([&] { return reader.Scan(); }), kInvalid);
    EXPECT_EQ(reader.SectionCollection().Count(), sections);
    EXPECT_EQ(reader.LabCollection().Count(), labs);
    EXPECT_EQ(reader.ZELFileProperties().ExamTitle, title);
    EXPECT_EQ(reader.StyleDataStream().Bytes(), styles);
    EXPECT_EQ(ReadScrambleMode(), 4);
}
