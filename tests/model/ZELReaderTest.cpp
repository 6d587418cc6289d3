/*
 * Tests TZELReader, which scans a saved exam file for counts, references and header parts without
 * loading the document, and builds single questions and testlets on demand from their stored
 * stream positions. The fixture saves a sample document, header parts included, into FFile and
 * collects format warnings. Tests scan that file or damaged copies of it. A scan leaves the read
 * scramble mode of its file in force. Each reader must still build its questions with its own
 * file's state after other files change the global mode and key block. The last test checks that
 * SkipQuestionPrefix, with or without a codec and through a small buffer, agrees with decrypting
 * the whole item.
 */
#include "support/model/OldFormatWriters.h"

#include <QDir>

#include "model/ExamEncryption.h"
#include "model/ZELExceptions.h"
#include "model/ZELFileSave.h"
#include "model/ZELReader.h"
#include "model/ZELReferenceObjects.h"
#include "model/ZELStream.h"
#include "model/ZELStreamProcessor.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"

#include <typeinfo>

using namespace zel;
using namespace zel::test;

namespace zel_reader_test {

class ExamReader : public ::testing::Test {
protected:
    void SetUp() override {
        SetReadScrambleMode(4);
        // Warnings go into FWarnings. TearDown removes the handler so that it cannot write into a
        // destroyed fixture.
        SetFileFormatWarningHandler([this](const QString& AText) { FWarnings << AText; });
        BuildSampleDocument(FDoc, TInnerForm::Scrambled);
        FillHeaderParts(FDoc);
        FFile = SaveToBytes(FDoc);
    }
    void TearDown() override {
        SetFileFormatWarningHandler({});
        // A scan leaves the mode of its file in force.
        SetReadScrambleMode(4);
    }

    // FDoc is the source document that read-back questions are compared against. FFile is its
    // saved bytes.
    TZELExamDocument FDoc;
    QByteArray FFile;
    QStringList FWarnings;
};

}  // namespace zel_reader_test
using namespace zel_reader_test;

TEST_F(ExamReader, CountsAndTypesOfACaseStudyExam) {
    TMemoryStream stream(FFile);
    TZELReader reader(&stream);
    ASSERT_TRUE(reader.Scan());
    EXPECT_EQ(reader.FileFormatVersion(), 63);
    EXPECT_EQ(reader.KeyVersion(), 4);
    EXPECT_EQ(reader.FileSize(), FFile.size());
    ASSERT_EQ(reader.ExamCount(), 2);
    // Exam 0 is a standard exam, so it has no case-study reference and no sets, and GetTestlet
    // returns null for it.
    EXPECT_EQ(reader.GetCaseStudyExamRef(0), nullptr);
    EXPECT_EQ(reader.GetQuestionCount(0), 3);
    EXPECT_EQ(reader.GetQuestionSetCount(0), 0);
    EXPECT_EQ(reader.GetQuestionCount(0, 0), 0);
    EXPECT_EQ(reader.GetTestlet(0, 0), nullptr);

    TCaseStudyExamRef* exam = reader.GetCaseStudyExamRef(1);
    ASSERT_NE(exam, nullptr);
    EXPECT_EQ(exam->ExamTitle, QStringLiteral("Beta case study"));
    EXPECT_EQ(exam->ExamIndex, 1);
    EXPECT_EQ(exam->TotalTimeLimit, 0);
    ASSERT_EQ(exam->QuestionSetCount(), 2);
    EXPECT_EQ(exam->GetQuestionSetRef(0)->GetQuestionSetType(), 1);
    EXPECT_EQ(exam->GetQuestionSetRef(1)->GetQuestionSetType(), 0);
    EXPECT_EQ(exam->GetQuestionSetRef(0)->TimeLimitMin, 45);
    EXPECT_EQ(exam->GetQuestionSetRef(1)->TimeLimitMin, 30);
    auto* testletRef = dynamic_cast<TTestletRef*>(exam->GetQuestionSetRef(0));
    ASSERT_NE(testletRef, nullptr);
    EXPECT_EQ(testletRef->Title(), QStringLiteral("Contoso"));
    // The testlet's case-study data is stored behind the start of its set.
    EXPECT_GT(testletRef->CaseStudyDataStreamPos(), testletRef->StreamPos);
    EXPECT_EQ(reader.GetQuestionSetCount(1), 2);
    EXPECT_EQ(reader.GetQuestionCount(1), 3);
    EXPECT_EQ(reader.GetQuestionCount(1, 0), 2);
    EXPECT_EQ(reader.GetQuestionCount(1, 1), 1);
    // The total is the three questions of each exam, 3 + 3 = 6.
    EXPECT_EQ(reader.TotalQuestionCount(), 6);
    EXPECT_EQ(reader.GetTestlet(1, 1), nullptr);
    std::unique_ptr<TZELTestlet> testlet = reader.GetTestlet(1, 0);
    ASSERT_NE(testlet, nullptr);
    EXPECT_EQ(testlet->Title, QStringLiteral("Contoso"));
    EXPECT_EQ(testlet->ExhibitCount, 2);
    EXPECT_EQ(testlet->PageCount(), 2);

    // Sections: 1 holds two questions, 2 holds two, 3 one, none one.
    EXPECT_EQ(reader.GetQuestionCountForSection(1), 2);
    EXPECT_EQ(reader.GetQuestionCountForSection(2), 2);
    // -1 counts questions with no section, and an unused id like 99 counts 0.
    EXPECT_EQ(reader.GetQuestionCountForSection(-1), 1);
    EXPECT_EQ(reader.GetQuestionCountForSection(99), 0);
    EXPECT_EQ(reader.GetQuestionCountForSelectedSections({}), 0);
    // Sections 1 and 3 and none give 2 + 1 + 1 = 4. An empty selection counts 0.
    EXPECT_EQ(reader.GetQuestionCountForSelectedSections({1, 3, -1}), 4);

    // Orders of the current version are the positions the writer gave.
    EXPECT_EQ(reader.GetExamRef(0)->GetQuestionRef(2)->Order, 2);
    for (int i = 0; i < 3; ++i) {
        // GetQuestion builds a question from the stream position stored in its reference.
        std::unique_ptr<TQuestion> question = reader.GetQuestion(reader.GetExamRef(0)->GetQuestionRef(i)->StreamPos());
        EXPECT_EQ(QuestionDigest(*question), QuestionDigest(*FDoc.ExamCollection().GetExam(0)->GetQuestion(i)));
        EXPECT_EQ(question->FormatVersion, 63);
    }
}

TEST_F(ExamReader, HeaderPartsGoWhereTheyAreAsked) {
    TRVStyle screen = MakeStyleMain();
    TRVStyle print = MakeStyleMain();
    TRichDocument description;
    TMemoryStream stream(FFile);
    TZELReader reader(&stream);
    reader.Style = &screen;
    reader.PrintStyle = &print;
    reader.DescriptionControlLink = &description;
    ASSERT_TRUE(reader.Scan());
    // When the caller supplies style, print style and description targets, the reader loads into
    // them and leaves its own streams empty, as the size-0 checks show.
    EXPECT_EQ(screen, FDoc.Style());
    EXPECT_EQ(print.TextStyleCount(), FDoc.Style().TextStyleCount());
    EXPECT_EQ(print.ParaStyleCount(), 17);
    EXPECT_EQ(description, FDoc.Description());
    EXPECT_EQ(reader.StyleDataStream().Size(), 0);
    EXPECT_EQ(reader.DescriptionStream().Size(), 0);
    EXPECT_EQ(reader.LabCollection().Count(), 2);
    EXPECT_EQ(reader.LabCollection().GetLab(1)->LabFlashContent.Bytes(),
              FDoc.LabCollection().GetLab(1)->LabFlashContent.Bytes());
    EXPECT_EQ(reader.ZELFileProperties().ExamNumber, QStringLiteral("70-291"));
}

TEST_F(ExamReader, OnlyPropertiesSkipsTheRestAndTheTrailer) {
    QByteArray damaged = FFile;
    // The byte flipped 40 bytes from the end lies outside what a properties-only scan reads.
    damaged[damaged.size() - 40] = static_cast<char>(damaged[damaged.size() - 40] ^ 0xFF);
    TMemoryStream stream(damaged);
    TZELReader reader(&stream);
    // Scan(true) stops after the file properties, so neither the flipped byte nor the trailer is
    // checked.
    ASSERT_TRUE(reader.Scan(true));
    EXPECT_EQ(reader.ZELFileProperties().ExamTitle, QStringLiteral("Netzwerke & Sicherheit"));
    EXPECT_EQ(reader.ExamCount(), 0);
    // After a properties-only scan the reader holds no exams. GetQuestion is refused, and a full
    // scan then finds the damage.
    EXPECT_THROW(reader.GetQuestion(100), EZELIncorrectFileFormat);
    EXPECT_THROW(reader.Scan(), EZELIncorrectFileFormat);
}

TEST_F(ExamReader, Refusals) {
    // Each outcome maps to a word: a true or false return from Scan, or one of the two exceptions.
    auto scan = [&](const QByteArray& ABytes) -> QString {
        TMemoryStream stream(ABytes);
        TZELReader reader(&stream);
        try {
            return reader.Scan() ? QStringLiteral("scanned") : QStringLiteral("refused");
        } catch (const EZELIncorrectFileFormat&) {
            return QStringLiteral("incorrect");
        } catch (const EZELFileFormatNextVersion&) {
            return QStringLiteral("next");
        }
    };
    QByteArray bytes = FFile;
    bytes[0] = static_cast<char>(0x86);
    EXPECT_EQ(scan(bytes), QStringLiteral("incorrect"));
    bytes = FFile;
    bytes[2] = 6;
    bytes[3] = 4;
    // Setting bytes 2 and 3 to 6 and 4 raises the next-version error.
    EXPECT_EQ(scan(bytes), QStringLiteral("next"));
    bytes[2] = 4;
    bytes[3] = 3;
    // With 4 and 3 in place, Scan returns false instead of throwing, and reports exactly one
    // warning.
    EXPECT_EQ(scan(bytes), QStringLiteral("refused"));
    EXPECT_EQ(FWarnings.size(), 1);
    // A single extra byte behind the file already makes it incorrect.
    EXPECT_EQ(scan(FFile + QByteArray(1, '\0')), QStringLiteral("incorrect"));
    // Flipping one bit in every 97th byte from offset 4 onward must always be caught as an
    // incorrect file.
    for (int i = 4; i < FFile.size(); i += 97) {
        bytes = FFile;
        bytes[i] = static_cast<char>(bytes[i] ^ 0x40);
        EXPECT_EQ(scan(bytes), QStringLiteral("incorrect")) << i;
    }
}

TEST_F(ExamReader, UnknownSetTypeIsRefusedLikeTheLoaderDoes) {
    // A file whose second exam's first set has type 2, trailer made good.
    TMemoryStream stream(FFile);
    TZELReader reader(&stream);
    ASSERT_TRUE(reader.Scan());
    QByteArray bytes = FFile;
    // The set's StreamPos points at its type byte, so the file is patched in place.
    bytes[reader.GetCaseStudyExamRef(1)->GetQuestionSetRef(0)->StreamPos] = 2;
    // The last 12 bytes are removed and a new trailer is written, so that the only fault left is
    // the set type.
    TMemoryStream patched(bytes.left(bytes.size() - 12));
    patched.Seek(0, TSeekOrigin::soEnd);
    WriteExamFileTrailer(patched);

    TMemoryStream readerStream(patched.Bytes());
    TZELReader second(&readerStream);
    EXPECT_THROW(second.Scan(), EZELUnknownQuestionSetType);
    TZELExamDocument doc;
    // The full loader refuses the same bytes with the same exception type as the scan.
    EXPECT_THROW(LoadFromBytes(doc, patched.Bytes()), EZELUnknownQuestionSetType);
}

TEST_F(ExamReader, EachReaderKeepsItsOwnFileState) {
    // A version-34 file (pair 3) and the current one, scanned in turn.
    TZELExamDocument old;
    BuildSampleDocument(old, TInnerForm::Scrambled);
    const QByteArray oldFile = WriteOldExamFile(old, 34);
    TMemoryStream oldStream(oldFile);
    TZELReader oldReader(&oldStream);
    ASSERT_TRUE(oldReader.Scan());
    // Scanning the version-34 file leaves its pair, 3, in force.
    EXPECT_EQ(ReadScrambleMode(), 3);

    TMemoryStream newStream(FFile);
    TZELReader newReader(&newStream);
    ASSERT_TRUE(newReader.Scan());
    EXPECT_EQ(ReadScrambleMode(), 4);
    EXPECT_EQ(newReader.TotalQuestionCount(), 6);

    // Another file loaded and saved in between changes the key block and
    // the mode; both readers still build their questions right.
    TZELExamDocument third;
    BuildSampleDocument(third, TInnerForm::Scrambled);
    SaveToBytes(third);
    // The mode is forced to 1, and the next check shows the old reader put its own 3 back when it
    // built the question.
    SetReadScrambleMode(1);
    const TQuestionRef* oldRef = oldReader.GetExamRef(0)->GetQuestionRef(1);
    std::unique_ptr<TQuestion> fromOld = oldReader.GetQuestion(oldRef->StreamPos());
    EXPECT_EQ(ReadScrambleMode(), 3);
    EXPECT_EQ(QuestionDigest(*fromOld, 3), QuestionDigest(*old.ExamCollection().GetExam(0)->GetQuestion(1)));
    // Each save between builds changes the key block again, so every build has to rely on its
    // reader's own stored state.
    SaveToBytes(third);
    const TQuestionRef* newRef = newReader.GetExamRef(0)->GetQuestionRef(1);
    std::unique_ptr<TQuestion> fromNew = newReader.GetQuestion(newRef->StreamPos());
    EXPECT_EQ(QuestionDigest(*fromNew), QuestionDigest(*FDoc.ExamCollection().GetExam(0)->GetQuestion(1)));
    SaveToBytes(third);
    std::unique_ptr<TZELTestlet> testlet = newReader.GetTestlet(1, 0);
    ASSERT_NE(testlet, nullptr);
    EXPECT_EQ(testlet->Title, QStringLiteral("Contoso"));
}

TEST_F(ExamReader, OpensFilesReadingOnlyAndRefusesHeldOnes) {
    const QString folder = RunTempDir() + QStringLiteral("/reader");
    QDir().mkpath(folder);
    const QString name = folder + QStringLiteral("/exam.zel");
    // The returned handle keeps the file open the way the designer does, until it is reset.
    auto designer = SaveFileReplacing(name, [&](TStream& ADest) { ADest.WriteBuffer(FFile.constData(), FFile.size()); });
    try {
        TZELReader held(name);
        ADD_FAILURE() << "a file the designer holds opened";
    } catch (const EFOpenError& e) {
        // A held file fails with EFOpenError, whose message is the localized ADD_EXAM_ERROR text.
        EXPECT_EQ(e.Message(), LocalizedText(QStringLiteral("ADD_EXAM_ERROR")));
    }
    designer.reset();
    {
        TZELReader reader(name);
        EXPECT_EQ(reader.FileName, name);
        ASSERT_TRUE(reader.Scan());
        EXPECT_EQ(reader.ZELFileProperties().FileName, name);
        // Others may read while the reader is open, but not write.
        TZELReader second(name);
        EXPECT_TRUE(second.Scan());
        // While readers have the file open, a second reader can open and scan it, but an exclusive
        // read-write open fails.
        EXPECT_THROW(TFileStream(name, fmOpenReadWrite | fmShareExclusive), EFOpenError);
    }
    EXPECT_THROW(TZELReader(folder + QStringLiteral("/missing.zel")), EFOpenError);
}

namespace {

// What a question's prefix gave, read one way or another: the order number
// and where the stream stopped, or the kind of error raised.
struct TPrefixOutcome {
    // Order and End are set only on success. Error holds the exception's dynamic type name, so two
    // outcomes compare equal only for the same result or the same kind of error.
    qint32 Order = 0;
    qint64 End = 0;
    std::string Error;
    bool operator==(const TPrefixOutcome&) const = default;
};

template <typename TRead>
TPrefixOutcome PrefixOutcome(TStream& AStream, TRead ARead) {
    TPrefixOutcome outcome;
    AStream.SetPosition(0);
    try {
        outcome.Order = ARead(AStream);
        outcome.End = AStream.Position();
    } catch (const std::exception& e) {
        outcome.Error = typeid(e).name();
    }
    return outcome;
}

}  // namespace

// The prefix of a question of the current versions: its size, then an item
// with the order number first. However the prefix is read, it gives what
// decrypting the whole item and reading its first int32 gives.
TEST(QuestionPrefix, OrderIsTheFirstNumberOfTheWholeItem) {
    TMemoryStream keyBlock;
    MakeKeyBlock(keyBlock);
    // Both the codec and the codec-less SkipQuestionPrefix must use this key block. The current
    // one is saved, replaced, and restored at the end of the test.
    const TZELFileCodec codec(63, keyBlock.Bytes());
    const QByteArray savedKeyBlock = CurrentKeyBlock().Bytes();
    CurrentKeyBlock().SetBytes(keyBlock.Bytes());

    // Builds the item's content: the order as int32, cut to ASize or padded with the pattern 0xA0
    // + i % 16. For example, content(3, 1) is just the first byte of 3.
    auto content = [](qint32 AOrder, int ASize) {
        TMemoryStream bytes;
        WriteStreamInteger(AOrder, bytes);
        QByteArray result = bytes.Bytes().left(ASize);
        while (result.size() < ASize)
            result.append(static_cast<char>(0xA0 + result.size() % 16));
        return result;
    };
    struct TCase {
        const char* Name;
        QByteArray Content;
        bool Damaged = false;
    };
    const TCase cases[] = {
        {"as written: the order and a 64-byte filler blob", content(41, 4 + 4 + 64)},
        {"the order alone", content(7, 4)},
        {"a negative order", content(-5, 72)},
        {"the largest order", content(0x7FFFFFFF, 72)},
        {"empty", QByteArray()},
        {"shorter than a number", content(3, 3)},
        {"one byte", content(3, 1)},
        {"a number and a byte", content(9, 5)},
        {"one block less than the room", content(12, 111)},
        {"padded to the room exactly", content(13, 127)},
        {"past the room", content(14, 128)},
        {"far past the room", content(15, 700)},
        {"bad padding", content(16, 72), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream file;
        // The size read by the reference reader below is discarded, so its value does not affect
        // the outcome.
        WriteScrambledInt40(1234, file);
        TMemoryStream header(c.Content);
        WriteAesBlob(header, file, keyBlock);
        WriteStreamByte(0x5A, file);  // what follows the prefix
        if (c.Damaged) {
            // The padding byte of the last block is flipped through the
            // block of ciphertext before it.
            file.Memory()[file.Size() - 1 - 16 - 1] ^= 0x01;
        }
        // The reference reading skips the size, decrypts the whole blob, and reads the first
        // int32.
        auto whole = [&](TStream& AStream) {
            ReadScrambledInt40(AStream);
            TMemoryStream item;
            codec.ReadBlob(AStream, item);
            return ReadStreamInteger(item);
        };
        TMemoryStream memory(file.Bytes());
        const TPrefixOutcome expected = PrefixOutcome(memory, whole);
        // With at least four content bytes and intact padding, the read succeeds and stops just
        // before the 0x5A byte. Every other case must raise some error.
        if (c.Content.size() >= 4 && !c.Damaged) {
            EXPECT_EQ(expected.Error, "");
            EXPECT_EQ(expected.End, file.Size() - 1);
        } else {
            EXPECT_NE(expected.Error, "");
        }
        EXPECT_EQ(PrefixOutcome(memory, [&](TStream& AStream) { return SkipQuestionPrefix(AStream, 63, codec); }),
                  expected);
        // Without a codec, SkipQuestionPrefix uses the current key block, which was set to the
        // same key above.
        EXPECT_EQ(PrefixOutcome(memory, [&](TStream& AStream) { return SkipQuestionPrefix(AStream, 63); }), expected);
        // Through a view too small to show the item in place.
        TMemoryStream source(file.Bytes());
        // The 16-byte buffer is too small to show the item in place, so the skip has to read
        // through the stream.
        TReadBufferedStream buffered(source, 16);
        EXPECT_EQ(PrefixOutcome(buffered, [&](TStream& AStream) { return SkipQuestionPrefix(AStream, 63, codec); }),
                  expected);
    }
    CurrentKeyBlock().SetBytes(savedKeyBlock);
}
