#include "support/model/ExamFileFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <random>

#include "model/CRC32Fast.h"
#include "model/ZELExceptions.h"
#include "model/ZELFileSave.h"
#include "model/ZELReader.h"
#include "model/ZELReferenceObjects.h"
#include "platform/Texts.h"

using namespace zel;
using namespace zel::test;

namespace zel_loader_writer_test {

class ExamFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SetTextProvider([](const QString& AKey) {
            if (AKey == QLatin1String("INVALID_FILE_FORMAT"))
                return QStringLiteral("Invalid file format or corrupted file.");
            return AKey;
        });
        SetFileFormatWarningHandler([this](const QString& AText) { FWarnings << AText; });
        SetReadScrambleMode(4);
    }
    void TearDown() override {
        SetTextProvider({});
        SetFileFormatWarningHandler({});
    }

    static QByteArray SampleFile() {
        TZELExamDocument doc;
        BuildSampleDocument(doc, TInnerForm::Scrambled);
        FillHeaderParts(doc);
        return SaveToBytes(doc);
    }

    QStringList FWarnings;
};

quint32 LastWord(const QByteArray& AFile) { return qFromLittleEndian<quint32>(AFile.constData() + AFile.size() - 4); }

quint32 WholeCrc(const QByteArray& AFile) {
    TMemoryStream stream(AFile);
    return CRC32OfStream(stream, 0);
}

}  // namespace zel_loader_writer_test
using namespace zel_loader_writer_test;

TEST_F(ExamFiles, EmptyDocumentIsTheMinimalFile) {
    TZELExamDocument doc;
    const QByteArray file = SaveToBytes(doc);
    EXPECT_EQ(file.left(8), Bytes({0x85, 0xA8, 0x06, 0x03, 0x04, 0x00, 0x00, 0x00}));
    // 4 head + 4 key version + 1029 key block + 1285 RSA copy + 103 header
    // + 26 styles + 26 description + 4 sections + 26 labs + 4 exams + 12.
    EXPECT_EQ(file.size(), 2523);
    EXPECT_EQ(WholeCrc(file), LastWord(file));
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + file.size() - 12), file.size());

    TZELExamDocument read;
    ASSERT_TRUE(LoadFromBytes(read, file));
    EXPECT_EQ(DumpAll(read), DumpAll(doc));
    EXPECT_EQ(read.ExamCollection().ItemCount(), 0);
    EXPECT_TRUE(read.Description().IsEmpty());
    EXPECT_EQ(ReadScrambleMode(), 4);
}

TEST_F(ExamFiles, DocumentRoundTripsAndEverySaveDiffers) {
    // Both exam kinds, a testlet with pages and exhibits, every question
    // type, sections, custom styles, labs and a description.
    TZELExamDocument doc;
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    AddEveryKindExam(doc);
    FillHeaderParts(doc);
    const QByteArray first = SaveToBytes(doc);
    const QByteArray second = SaveToBytes(doc);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(first.left(8), second.left(8));
    int same = 0;
    for (int i = 8; i < first.size(); ++i)
        same += first[i] == second[i];
    EXPECT_LT(same, first.size() / 20);  // new key block, offsets, flags and prefixes

    const QStringList expected = DumpAll(doc);
    for (const QByteArray& file : {first, second}) {
        TZELExamDocument read;
        ASSERT_TRUE(LoadFromBytes(read, file));
        EXPECT_EQ(DumpAll(read), expected);
        EXPECT_EQ(read.Style(), doc.Style());
        EXPECT_EQ(read.Description(), doc.Description());
    }
}

TEST_F(ExamFiles, ProgressIsReported) {
    TZELExamDocument doc;
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    TMemoryStream file;
    TZELWriter writer(&file);
    doc.Link(writer);
    int writing = 0;
    int objects = 0;
    writer.OnStreamProcessingLink = [&](qint64 APosition, qint64 ASize) {
        if (ASize == -1) {
            EXPECT_EQ(APosition, ++objects);  // questions written so far
            return;
        }
        EXPECT_EQ(APosition, ASize);  // each part is reported once it is written
        ++writing;
    };
    writer.Write();
    EXPECT_GT(writing, 4);
    EXPECT_EQ(objects, doc.ExamCollection().GetTotalQuestionCount());
    EXPECT_FALSE(doc.ExamCollection().OnProgressNotify);

    TZELExamDocument read;
    TZELLoader loader(&file);
    read.Link(loader);
    qint64 last = -1;
    int calls = 0;
    loader.OnStreamProcessingLink = [&](qint64 APosition, qint64 ASize) {
        EXPECT_EQ(ASize, file.Size());
        EXPECT_GE(APosition, last);
        last = APosition;
        ++calls;
    };
    ASSERT_TRUE(loader.Load());
    EXPECT_GT(calls, 5);
    EXPECT_EQ(last, file.Size());
}

// A long save moves the progress bar question by question: one call per
// question, counting up, each after that question's bytes are written.
TEST_F(ExamFiles, SaveReportsEveryQuestionInOrder) {
    TZELExamDocument doc;
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    for (int i = 0; i < 150; ++i)
        AddSampleQuestion(doc, exam, static_cast<quint8>(i % 2 == 0 ? 0 : 8), -1,
                          QStringLiteral("Question %1").arg(i), TInnerForm::Scrambled);
    auto* caseStudy = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().AddNewExam(etCaseStudyBased));
    for (quint8 setType : {qstTestlet, qstQuestionSet}) {
        TZELQuestionSet* set = doc.ExamCollection().AddNewQuestionSet(caseStudy, setType);
        for (int i = 0; i < 25; ++i)
            AddSampleQuestion(doc, set, 9, -1, QStringLiteral("Set question %1").arg(i), TInnerForm::Scrambled);
    }
    ASSERT_EQ(doc.ExamCollection().GetTotalQuestionCount(), 200);

    TMemoryStream file;
    TZELWriter writer(&file);
    doc.Link(writer);
    std::vector<qint64> counts;
    std::vector<qint64> written;
    writer.OnStreamProcessingLink = [&](qint64 APosition, qint64 ASize) {
        if (ASize != -1)
            return;
        counts.push_back(APosition);
        written.push_back(file.Position());
    };
    writer.Write();
    ASSERT_EQ(counts.size(), 200u);
    for (size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(counts[i], static_cast<qint64>(i + 1));
        if (i > 0) {
            EXPECT_GT(written[i], written[i - 1]) << i;
        }
    }
    EXPECT_LT(written.back(), file.Size());
}

TEST_F(ExamFiles, PartsWithoutLinksAreSkipped) {
    const QByteArray file = SampleFile();
    TZELExamDocument full;
    ASSERT_TRUE(LoadFromBytes(full, file));

    TZELExamDocument tree;
    TMemoryStream stream(file);
    TZELLoader loader(&stream);
    loader.ExamCollectionLink = &tree.ExamCollection();
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(loader.FileFormatVersion(), 63);
    EXPECT_EQ(loader.KeyVersion(), 4);
    TZELExamDocument bare;
    QStringList fullTree = DumpAll(full).filter(QStringLiteral("type "));
    QStringList lines;
    for (int i = 0; i < tree.ExamCollection().ItemCount(); ++i)
        DumpHolder(*tree.ExamCollection().GetItem(i), QString(), lines);
    EXPECT_EQ(lines, fullTree);
}

TEST_F(ExamFiles, FlaggedEmptyDescriptionLoadsEmpty) {
    TZELExamDocument doc;
    doc.Description().AddText(QStringLiteral("Gone"), 0, 0);
    QByteArray file = SaveToBytes(doc);
    // The description item follows the 26-byte style item behind the header.
    const int descriptionFlag = 4 + 4 + 1029 + 1285 + 103 + 26 + 5;
    file[descriptionFlag] = static_cast<char>(file[descriptionFlag] | 0x80);
    // Patch the trailer again so that only the flag differs.
    TMemoryStream stream(file.left(file.size() - 12));
    stream.Seek(0, TSeekOrigin::soEnd);
    WriteExamFileTrailer(stream);
    TZELExamDocument read;
    read.Description().AddText(QStringLiteral("old"), 0, 0);
    ASSERT_TRUE(LoadFromBytes(read, stream.Bytes()));
    EXPECT_TRUE(read.Description().IsEmpty());
}

TEST_F(ExamFiles, Refusals) {
    const QByteArray file = SampleFile();
    TZELExamDocument open;
    ASSERT_TRUE(LoadFromBytes(open, SampleFile()));
    const QStringList before = DumpAll(open);

    auto attempt = [&](const QByteArray& ABytes) -> QString {
        TMemoryStream stream(ABytes);
        TZELLoader loader(&stream);
        open.Link(loader);
        try {
            return loader.Load() ? QStringLiteral("loaded") : QStringLiteral("refused");
        } catch (const EZELIncorrectFileFormat& e) {
            return QStringLiteral("incorrect: ") + e.Message();
        } catch (const EZELFileFormatNextVersion& e) {
            return QStringLiteral("next: ") + e.Message();
        }
    };
    const QString invalid = QStringLiteral("incorrect: Invalid file format or corrupted file.");

    QByteArray wrongSignature = file;
    wrongSignature[0] = static_cast<char>(0x86);
    EXPECT_EQ(attempt(wrongSignature), invalid);

    QByteArray next = file;
    next[2] = 6;
    next[3] = 4;
    EXPECT_EQ(attempt(next), QStringLiteral("next: FILE_FORMAT_NEXT_VERSION"));

    QByteArray previous = file;
    previous[2] = 4;
    previous[3] = 0;
    EXPECT_EQ(attempt(previous), QStringLiteral("refused"));
    EXPECT_EQ(FWarnings, QStringList{QStringLiteral("FILE_FORMAT_PREV_VERSION")});

    QByteArray neverWritten = file;
    neverWritten[2] = 5;
    neverWritten[3] = 5;
    EXPECT_EQ(attempt(neverWritten), invalid);

    EXPECT_EQ(attempt(file + QByteArray(1, '\0')), invalid);
    EXPECT_EQ(attempt(file.left(file.size() - 1)), invalid);
    EXPECT_EQ(attempt(QByteArray()), invalid);
    // Every byte behind the version, the trailer included.
    for (int i = 4; i < file.size(); i += (i < 2400 || i > file.size() - 16) ? 1 : 7) {
        QByteArray damaged = file;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
        ASSERT_EQ(attempt(damaged), invalid) << "byte " << i;
    }
    EXPECT_EQ(DumpAll(open), before);
    EXPECT_EQ(ReadScrambleMode(), 4);

    // Through the file on disk: refused, and the file keeps its bytes.
    const QString folder = RunTempDir() + QStringLiteral("/refusals");
    QDir().mkpath(folder);
    const QString name = folder + QStringLiteral("/damaged.zel");
    QByteArray damaged = file;
    damaged[file.size() / 2] = static_cast<char>(damaged[file.size() / 2] ^ 0x01);
    TMemoryStream(damaged).SaveToFile(name);
    {
        TZELLoader loader(std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareExclusive));
        open.Link(loader);
        EXPECT_THROW(loader.Load(), EZELIncorrectFileFormat);
    }
    QFile onDisk(name);
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(onDisk.readAll(), damaged);
    EXPECT_EQ(DumpAll(open), before);
}

TEST_F(ExamFiles, UnknownTypeByteInAValidFileRaisesItsError) {
    TZELExamDocument doc;
    doc.ExamCollection().AddNewExam(etStandard);
    QByteArray file = SaveToBytes(doc);
    // Behind the exam count and size prefix: type byte, title item ("EXAM A",
    // 26 bytes), child count, then the trailer.
    const int examType = file.size() - 12 - 4 - 26 - 1;
    TMemoryStream probe(file);
    probe.SetPosition(file.size() - 12 - 4 - 26 - 1 - 5 - 4);
    ASSERT_EQ(ReadStreamInteger(probe), 1);
    ReadScrambledInt40(probe);
    ASSERT_EQ(probe.Position(), examType);
    file[examType] = 7;
    TMemoryStream stream(file.left(file.size() - 12));
    stream.Seek(0, TSeekOrigin::soEnd);
    WriteExamFileTrailer(stream);
    TZELExamDocument read;
    SetReadScrambleMode(2);
    EXPECT_THROW(LoadFromBytes(read, stream.Bytes()), EZELUnknownExamType);
    EXPECT_EQ(ReadScrambleMode(), 4);
}

TEST_F(ExamFiles, SavingReplacesTheFileOnlyWhenTheWholeFileIsWritten) {
    const QString folder = RunTempDir() + QStringLiteral("/writer-save");
    QDir().mkpath(folder);
    const QString name = folder + QStringLiteral("/exam.zel");
    TZELExamDocument doc;
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    auto write = [&](TStream& ADest) {
        TZELWriter writer(&ADest);
        doc.Link(writer);
        writer.Write();
    };
    auto held = SaveFileReplacing(name, write);
    const QByteArray good = [&] {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TZELExamDocument read;
    ASSERT_TRUE(LoadFromBytes(read, good));

    // A writer that fails half-way (its progress handler stops it behind
    // the header) leaves the saved file as it was.
    auto failing = [&](TStream& ADest) {
        TZELWriter writer(&ADest);
        doc.Link(writer);
        int calls = 0;
        writer.OnStreamProcessingLink = [&](qint64, qint64) {
            if (++calls == 3)
                throw EWriteError(QStringLiteral("Stream write error"));
        };
        writer.Write();
    };
    EXPECT_THROW(SaveFileReplacing(name, failing, held.get()), EWriteError);
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), good);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

namespace {

// Every write, seek and cut goes to a memory stream (where the writer put
// the whole file before it was written out) and to the stream a save
// writes its temporary through; reads come from memory, the trailer's sum
// from the save stream.
class TTeeStream : public TCRC32SummingStream {
public:
    TTeeStream(TMemoryStream& AMemory, TSaveStream& ASave) : FMemory(AMemory), FSave(ASave) {}
    qint64 Read(void* ABuffer, qint64 ACount) override {
        FMemory.SetPosition(FPosition);
        const qint64 n = FMemory.Read(ABuffer, ACount);
        FPosition += n;
        return n;
    }
    qint64 Write(const void* ABuffer, qint64 ACount) override {
        FMemory.SetPosition(FPosition);
        FSave.SetPosition(FPosition);
        FMemory.WriteBuffer(ABuffer, ACount);
        FSave.WriteBuffer(ABuffer, ACount);
        FPosition += ACount;
        return ACount;
    }
    qint64 Size() const override { return FMemory.Size(); }
    void SetSize(qint64 ANewSize) override {
        FMemory.SetSize(ANewSize);
        FSave.SetSize(ANewSize);
    }
    quint32 WholeCRC32() override { return FSave.WholeCRC32(); }

private:
    TMemoryStream& FMemory;
    TSaveStream& FSave;
};

QByteArray FileBytes(const QString& AName) {
    QFile file(AName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// A document of every exam kind and question type, with pictures larger
// than the save's buffer in a standard exam and in a case-study testlet (so
// that the size fields in front of them are filled in after their bytes
// left for the disk), saved as the file is made. The file holds, byte for
// byte, what the writer made of the same document in memory in the same
// run, with the trailer summed over those bytes; and it opens in the
// designer and in the player with everything in it.
TEST_F(ExamFiles, SavedAsItIsMadeTheFileHoldsWhatTheWriterMadeInMemory) {
    const QString folder = RunTempDir() + QStringLiteral("/streamed-save");
    QDir().mkpath(folder);
    TZELExamDocument doc;
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    AddEveryKindExam(doc);
    FillHeaderParts(doc);
    AddPictureQuestion(doc, doc.ExamCollection().GetExam(0), 1500000, 1);
    auto* testlet = dynamic_cast<TZELQuestionContainer*>(doc.ExamCollection().GetItem(1)->GetItem(0));
    ASSERT_NE(testlet, nullptr);
    AddPictureQuestion(doc, testlet, 2300000, 2);
    AddPictureQuestion(doc, doc.ExamCollection().GetExam(2), 40000, 3);

    const QString teeName = folder + QStringLiteral("/tee.zel");
    TMemoryStream memory;
    {
        TFileStream file(teeName, fmCreate);
        TSaveStream save(file, teeName);
        TTeeStream tee(memory, save);
        TZELWriter writer(&tee);
        doc.Link(writer);
        writer.Write();
        save.Finish();
    }
    const QByteArray file = FileBytes(teeName);
    ASSERT_GT(file.size(), 3800000);
    EXPECT_TRUE(file == memory.Bytes());
    // The trailer summed on the way is the one summed over the bytes.
    TMemoryStream resummed(memory.Bytes().left(memory.Size() - ZELTrailerSize));
    resummed.Seek(0, TSeekOrigin::soEnd);
    WriteExamFileTrailer(resummed);
    EXPECT_TRUE(resummed.Bytes() == memory.Bytes());

    // Through the save the designer makes, then opened from the disk as the
    // designer and the player open it.
    const QString name = folder + QStringLiteral("/exam.zel");
    SaveFileReplacing(name, [&](TStream& ADest) { doc.Save(ADest, {}); });
    const QByteArray saved = FileBytes(name);
    TMemoryStream check(saved.left(saved.size() - ZELTrailerSize));
    check.Seek(0, TSeekOrigin::soEnd);
    WriteExamFileTrailer(check);
    EXPECT_TRUE(check.Bytes() == saved);
    {
        TZELExamDocument read;
        TFileStream stream(name, fmOpenRead | fmShareDenyWrite);
        ASSERT_TRUE(read.Load(stream, name, {}));
        EXPECT_EQ(DumpAll(read), DumpAll(doc));
    }
    TZELReader reader(name);
    ASSERT_TRUE(reader.Scan());
    ASSERT_EQ(reader.ExamCount(), 3);
    EXPECT_EQ(reader.TotalQuestionCount(), doc.ExamCollection().GetTotalQuestionCount());
    const TExamRef* first = reader.GetExamRef(0);
    const int last = first->QuestionCount() - 1;
    std::unique_ptr<TQuestion> photo = reader.GetQuestion(first->GetQuestionRef(last)->StreamPos());
    EXPECT_EQ(QuestionDigest(*photo), QuestionDigest(*doc.ExamCollection().GetExam(0)->GetQuestion(last)));
}

TEST_F(ExamFiles, QuestionsEnterTheTreeInStoredOrder) {
    // Three questions stored with the order numbers 2, 0 and 1.
    TZELExamDocument source;
    TZELExam* exam = source.ExamCollection().AddNewExam(etStandard);
    const QStringList texts = {QStringLiteral("stored first, order 2"), QStringLiteral("stored second, order 0"),
                               QStringLiteral("stored third, order 1")};
    for (const QString& text : texts)
        AddSampleQuestion(source, exam, 8, -1, text, TInnerForm::Scrambled);
    TZELExamDocument empty;
    const QByteArray file = SaveToBytes(empty);  // leaves its key block current

    TMemoryStream stream(file.left(file.size() - 12 - 4));  // without the exam list and the trailer
    stream.Seek(0, TSeekOrigin::soEnd);
    WriteStreamInteger(1, stream);
    const qint64 prefixAt = stream.Position();
    WriteScrambledInt40(0, stream);
    WriteStreamByte(etStandard, stream);
    WriteAesString(QStringLiteral("Ordered"), stream);
    WriteStreamInteger(3, stream);
    const int orders[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i)
        exam->GetQuestion(i)->WriteToStreamZEL40Format(orders[i], stream);
    const qint64 end = stream.Position();
    stream.SetPosition(prefixAt);
    WriteScrambledInt40(static_cast<qint32>(end - prefixAt - 5), stream);
    stream.SetPosition(end);
    WriteExamFileTrailer(stream);

    TZELExamDocument read;
    ASSERT_TRUE(LoadFromBytes(read, stream.Bytes()));
    TZELExam* loaded = read.ExamCollection().GetExam(0);
    ASSERT_EQ(loaded->ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded->GetQuestion(i)->Order, i);
        EXPECT_EQ(loaded->GetQuestion(i)->VirtualNode()->Text(), QStringLiteral("QUESTION %1").arg(i + 1));
    }
    QStringList lines;
    DumpHolder(*loaded->GetQuestion(0), QString(), lines);
    DumpHolder(*exam->GetQuestion(1), QString(), lines);
    EXPECT_EQ(lines[0].mid(lines[0].indexOf(QLatin1String(" type"))),
              lines[1].mid(lines[1].indexOf(QLatin1String(" type"))));
}

namespace {

// A text-only exam as authors write them: many small questions of the three
// text kinds, some unfinished (a choice block too short to be a document, no
// accepted answer), with question texts around the length where decryption
// changes its way, in a standard exam and in the sets of a case-study exam.
void BuildTextOnlyDocument(TZELExamDocument& ADoc) {
    for (int s = 1; s <= 3; ++s)
        ADoc.SectionCollection().AddNewSection(QStringLiteral("Section %1").arg(s));
    const auto fill = [](TQuestion& AQuestion, int ANumber) {
        AQuestion.SetSectionID(ANumber % 4 == 3 ? -1 : 1 + ANumber % 3);
        // Mostly short texts; every 50th is about 16 KB, a little under,
        // at or over it.
        const int textLength = ANumber % 50 == 7 ? 16 * 1024 - 40 + ANumber % 3 * 32 : 20 + ANumber % 90;
        TMemoryStream text(QByteArray(textLength, static_cast<char>('a' + ANumber % 26)));
        if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(&AQuestion)) {
            choice->HasCaseStudy = ANumber % 10 == 1;
            choice->QuestionData().Clear();
            choice->WriteDataBlock(text, choice->QuestionData());
            if (choice->HasCaseStudy) {
                TMemoryStream caseText(QByteArray("the case study page of the question"));
                choice->WriteDataBlock(caseText, choice->QuestionData());
            }
            choice->ChoiceCount = 3 + ANumber % 3;
            for (int c = 0; c < choice->ChoiceCount; ++c) {
                // Question 5 leaves its last choice unfinished.
                const QByteArray body = ANumber % 13 == 5 && c == choice->ChoiceCount - 1
                                            ? QByteArray("short")
                                            : QByteArray("choice text of some length ") + char('A' + c);
                TMemoryStream block(body);
                choice->WriteDataBlock(block, choice->QuestionData());
            }
            TMemoryStream explanation(QByteArray("why the right answer is right"));
            choice->WriteDataBlock(explanation, choice->QuestionData());
            choice->SetCorrectAnswerString(ANumber % 17 == 4 ? QString() : QString(QChar('A' + ANumber % 3)));
        } else {
            auto& blank = dynamic_cast<TFillInTheBlankQuestion&>(AQuestion);
            blank.QuestionData().Clear();
            blank.WriteDataBlock(text, blank.QuestionData());
            TMemoryStream explanation(QByteArray("the accepted spellings"));
            blank.WriteDataBlock(explanation, blank.QuestionData());
            blank.CorrectAnswerCount = ANumber % 17 == 4 ? 0 : 1 + ANumber % 2;
            for (int a = 0; a < blank.CorrectAnswerCount; ++a)
                blank.WriteDataString(QStringLiteral("answer %1.%2").arg(ANumber).arg(a), blank.CorrectAnswerData());
        }
    };
    constexpr quint8 kTypes[] = {0, 1, 8};
    int number = 0;
    TZELExam* exam = ADoc.ExamCollection().AddNewExam(etStandard);
    for (; number < 300; ++number)
        fill(*ADoc.ExamCollection().AddNewQuestion(exam, kTypes[number % 3]), number);
    TZELExam* caseStudy = ADoc.ExamCollection().AddNewExam(etCaseStudyBased);
    for (int s = 0; s < 3; ++s) {
        TZELQuestionSet* set = ADoc.ExamCollection().AddNewQuestionSet(caseStudy, s == 0 ? 1 : 0);
        for (int q = 0; q < 40; ++q, ++number)
            fill(*ADoc.ExamCollection().AddNewQuestion(set, kTypes[number % 3]), number);
    }
}

// What the document writes back in the clipboard's plain form: every field of
// every object and question, without a random byte.
QByteArray WrittenBack(TZELExamDocument& ADoc) {
    TMemoryStream plain;
    ADoc.ExamCollection().WriteToStream(plain);
    return plain.Bytes();
}

// The tree's pictures, node by node.
QList<int> Pictures(TZELExamDocument& ADoc) {
    QList<int> pictures;
    for (TTreeNode* node = ADoc.ExamTree().GetFirst(); node; node = ADoc.ExamTree().GetNext(node))
        pictures << node->ImageIndex() << node->SelectedIndex();
    return pictures;
}

}  // namespace

TEST_F(ExamFiles, TextOnlyFileWritesBackTheSameBytes) {
    TZELExamDocument doc;
    BuildTextOnlyDocument(doc);
    const QByteArray expected = WrittenBack(doc);
    const QList<int> pictures = Pictures(doc);
    // Every picture a question can show is in the fixture.
    EXPECT_TRUE(pictures.contains(45) && pictures.contains(52) && pictures.contains(53));

    // From memory, and from disk through the buffered view, whose buffers
    // end inside items.
    const QByteArray file = SaveToBytes(doc);
    QTemporaryDir folder;
    const QString fileName = QDir(folder.path()).filePath(QStringLiteral("text.zel"));
    {
        QFile out(fileName);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file), file.size());
    }
    TZELExamDocument fromMemory;
    ASSERT_TRUE(LoadFromBytes(fromMemory, file));
    EXPECT_EQ(WrittenBack(fromMemory), expected);
    EXPECT_EQ(Pictures(fromMemory), pictures);

    TZELExamDocument fromDisk;
    {
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        ASSERT_TRUE(fromDisk.Load(stream, fileName));
    }
    EXPECT_EQ(WrittenBack(fromDisk), expected);
    EXPECT_EQ(Pictures(fromDisk), pictures);

    // Saved again from what was loaded: the same once more.
    TZELExamDocument again;
    ASSERT_TRUE(LoadFromBytes(again, SaveToBytes(fromDisk)));
    EXPECT_EQ(WrittenBack(again), expected);
}

// A loaded question's small blobs share one buffer, and the questions of a
// load share buffers too. Each must still read as written and change alone:
// in place, growing, and after the others are gone, with no other question
// touched. A picture too large to share is read on its own beside them.
TEST_F(ExamFiles, LoadedBlobsReadAsWrittenAndChangeAlone) {
    TZELExamDocument doc;
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    std::mt19937 generator(77);
    const auto bytes = [&generator](int ACount) {
        QByteArray result(ACount, Qt::Uninitialized);
        for (char& b : result)
            b = static_cast<char>(generator());
        return result;
    };
    // Exhibit pictures: none, small, over 16 KB, and the two whose exhibit
    // lists encrypt to 16 KB and to a block more.
    const int kPictures[] = {0, 300, 40000, 16365, 16366};
    for (const int picture : kPictures) {
        auto& question = dynamic_cast<TFillInTheBlankQuestion&>(*doc.ExamCollection().AddNewQuestion(exam, 8));
        TMemoryStream text(bytes(200));
        question.WriteDataBlock(text, question.QuestionData());
        TMemoryStream explanation(bytes(37));
        question.WriteDataBlock(explanation, question.QuestionData());
        question.CorrectAnswerCount = 1;
        question.WriteDataString(QStringLiteral("answer of %1").arg(picture), question.CorrectAnswerData());
        if (picture > 0) {
            question.WriteDataString(QStringLiteral("Exhibit"), question.ExhibitData());
            WriteStreamByte(2, question.ExhibitData());
            TMemoryStream pictureBytes(bytes(picture));
            question.WriteDataBlock(pictureBytes, question.ExhibitData());
            question.ExhibitCount = 1;
        }
    }
    const QByteArray file = SaveToBytes(doc);
    QTemporaryDir folder;
    const QString fileName = QDir(folder.path()).filePath(QStringLiteral("blobs.zel"));
    {
        QFile out(fileName);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file), file.size());
    }
    const auto streamsOf = [](TQuestion& AQuestion) {
        return std::array<TMemoryStream*, 3>{&AQuestion.QuestionData(), &AQuestion.CorrectAnswerData(),
                                             &AQuestion.ExhibitData()};
    };
    const auto contentOf = [&streamsOf](TQuestion& AQuestion) {
        std::array<QByteArray, 3> content;
        for (int s = 0; s < 3; ++s)
            content[s] = QByteArray(streamsOf(AQuestion)[s]->Bytes().constData(), streamsOf(AQuestion)[s]->Size());
        return content;
    };

    for (const bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "from disk" : "from memory");
        TZELExamDocument loaded;
        if (fromDisk) {
            TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
            ASSERT_TRUE(loaded.Load(stream, fileName));
        } else {
            ASSERT_TRUE(LoadFromBytes(loaded, file));
        }
        TZELExam* loadedExam = loaded.ExamCollection().GetExam(0);
        ASSERT_EQ(loadedExam->ItemCount(), 5);
        std::array<std::array<QByteArray, 3>, 5> changedContent;
        for (int q = 0; q < 5; ++q) {
            SCOPED_TRACE(q);
            TQuestion& original = *doc.ExamCollection().GetExam(0)->GetQuestion(q);
            TQuestion& question = *loadedExam->GetQuestion(q);
            std::array<QByteArray, 3> expected = contentOf(original);
            ASSERT_EQ(contentOf(question), expected);

            // Which part changes first, and how, turns with the question.
            const int first = q % 3;
            TMemoryStream& changed = *streamsOf(question)[first];
            changed.SetPosition(0);
            changed.WriteBuffer("#", 1);
            changed.Seek(0, TSeekOrigin::soEnd);
            changed.WriteBuffer("tail", 4);
            expected[first].replace(0, 1, "#");
            expected[first].append("tail");
            EXPECT_EQ(contentOf(question), expected);

            // The others gone, the one part left grows where they were.
            const int last = (first + 2) % 3;
            for (int s = 0; s < 3; ++s)
                if (s != last) {
                    streamsOf(question)[s]->Clear();
                    expected[s].clear();
                }
            TMemoryStream& survivor = *streamsOf(question)[last];
            const QByteArray more = bytes(500);
            survivor.Seek(0, TSeekOrigin::soEnd);
            survivor.WriteBuffer(more.constData(), more.size());
            expected[last].append(more);
            EXPECT_EQ(contentOf(question), expected);
            changedContent[q] = expected;
        }
        // Changing a question left the ones read before it alone.
        for (int q = 0; q < 5; ++q)
            EXPECT_EQ(contentOf(*loadedExam->GetQuestion(q)), changedContent[q]) << q;
    }
}

// A large file's blobs go into larger buffers once the first megabyte is
// read: the questions on either side of that change, and the ones in the
// large buffers, read as written, change alone and write back the file's
// bytes.
TEST_F(ExamFiles, ALargeLoadReadsAsWrittenAcrossItsLargeBuffers) {
    TZELExamDocument doc;
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    // About 2.4 MB of blobs, in blocks of many lengths under the sharing
    // limit.
    constexpr int kQuestions = 400;
    for (int q = 0; q < kQuestions; ++q) {
        auto& question = dynamic_cast<TFillInTheBlankQuestion&>(*doc.ExamCollection().AddNewQuestion(exam, 8));
        TMemoryStream text(QByteArray(3000 + q * 37 % 5000, static_cast<char>('a' + q % 26)));
        question.WriteDataBlock(text, question.QuestionData());
        TMemoryStream explanation(QByteArray(1 + q % 300, static_cast<char>('A' + q % 26)));
        question.WriteDataBlock(explanation, question.QuestionData());
        question.CorrectAnswerCount = 1;
        question.WriteDataString(QStringLiteral("answer %1").arg(q), question.CorrectAnswerData());
    }
    const QByteArray expected = WrittenBack(doc);
    TZELExamDocument loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, SaveToBytes(doc)));
    EXPECT_EQ(WrittenBack(loaded), expected);

    TZELExam* loadedExam = loaded.ExamCollection().GetExam(0);
    ASSERT_EQ(loadedExam->ItemCount(), kQuestions);
    const auto bytesOf = [](const TMemoryStream& AStream) {
        return QByteArray(AStream.Bytes().constData(), AStream.Size());
    };
    for (const int q : {0, kQuestions / 2, kQuestions - 1}) {
        SCOPED_TRACE(q);
        TQuestion& question = *loadedExam->GetQuestion(q);
        TMemoryStream& data = question.QuestionData();
        data.SetPosition(0);
        data.WriteBuffer("#", 1);
        QByteArray changed = bytesOf(doc.ExamCollection().GetExam(0)->GetQuestion(q)->QuestionData());
        changed[0] = '#';
        EXPECT_EQ(bytesOf(data), changed);
    }
    for (int q = 0; q < kQuestions; ++q) {
        if (q == 0 || q == kQuestions / 2 || q == kQuestions - 1)
            continue;
        TQuestion& original = *doc.ExamCollection().GetExam(0)->GetQuestion(q);
        TQuestion& question = *loadedExam->GetQuestion(q);
        ASSERT_EQ(bytesOf(question.QuestionData()), bytesOf(original.QuestionData())) << q;
        ASSERT_EQ(bytesOf(question.CorrectAnswerData()), bytesOf(original.CorrectAnswerData())) << q;
    }
}

// A loaded question leaves its blobs unopened until they are asked for. What
// it tells before they are opened (whether its answer is empty, its tree
// picture) and what it holds afterwards must be what was written, whichever
// of its three streams are empty.
TEST_F(ExamFiles, UnopenedQuestionsTellWhatWasWritten) {
    struct TCase {
        const char* Name;
        bool Text;
        bool Answer;
        bool Exhibit;
    };
    const TCase kCases[] = {
        {"all three", true, true, true},       {"text and answer", true, true, false},
        {"no answer", true, false, true},      {"answer only", false, true, false},
        {"answer and exhibit", false, true, true}, {"exhibit only", false, false, true},
        {"nothing", false, false, false},
    };
    TZELExamDocument doc;
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    for (const TCase& c : kCases) {
        for (const quint8 type : {quint8(qtSingleChoice), quint8(qtFillInTheBlank)}) {
            TQuestion& question = *doc.ExamCollection().AddNewQuestion(exam, type);
            auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(&question);
            if (c.Text) {
                for (int b = 0; b < question.TextBlockCount(); ++b) {
                    TMemoryStream block(QStringLiteral("%1, block %2").arg(QLatin1String(c.Name)).arg(b).toUtf8());
                    question.WriteDataBlock(block, question.QuestionData());
                }
            }
            if (c.Answer) {
                if (choice)
                    choice->SetCorrectAnswerString(QStringLiteral("B"));
                else
                    question.WriteDataString(QStringLiteral("answer, %1").arg(QLatin1String(c.Name)),
                                             question.CorrectAnswerData());
            }
            if (c.Exhibit) {
                question.WriteDataString(QStringLiteral("Exhibit"), question.ExhibitData());
                WriteStreamByte(2, question.ExhibitData());
                TMemoryStream picture(QByteArray(300, char(type + 1)));
                question.WriteDataBlock(picture, question.ExhibitData());
                question.ExhibitCount = 1;
            }
        }
    }
    TZELExamDocument loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, SaveToBytes(doc)));
    TZELExam* original = doc.ExamCollection().GetExam(0);
    TZELExam* read = loaded.ExamCollection().GetExam(0);
    ASSERT_EQ(read->ItemCount(), original->ItemCount());
    for (int q = 0; q < original->ItemCount(); ++q) {
        SCOPED_TRACE(testing::Message() << kCases[q / 2].Name << (q % 2 ? ", fill in the blank" : ", choice"));
        // Asked first, before anything opens the blobs.
        EXPECT_EQ(read->GetQuestion(q)->AnwerIsEmpty(), original->GetQuestion(q)->AnwerIsEmpty());
    }
    EXPECT_EQ(Pictures(loaded), Pictures(doc));
    for (int q = 0; q < original->ItemCount(); ++q) {
        SCOPED_TRACE(testing::Message() << kCases[q / 2].Name << (q % 2 ? ", fill in the blank" : ", choice"));
        TQuestion& was = *original->GetQuestion(q);
        TQuestion& is = *read->GetQuestion(q);
        EXPECT_EQ(is.QuestionData().Bytes(), was.QuestionData().Bytes());
        EXPECT_EQ(is.CorrectAnswerData().Bytes(), was.CorrectAnswerData().Bytes());
        EXPECT_EQ(is.ExhibitData().Bytes(), was.ExhibitData().Bytes());
        EXPECT_EQ(is.ExhibitCount, was.ExhibitCount);
    }
    EXPECT_EQ(WrittenBack(loaded), WrittenBack(doc));
}
