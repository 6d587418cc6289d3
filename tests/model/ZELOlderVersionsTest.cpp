#include "support/model/OldFormatWriters.h"

#include "model/ZELClipboard.h"
#include "model/ZELExceptions.h"
#include "model/ZELReader.h"
#include "platform/Texts.h"

using namespace zel;
using namespace zel::test;

namespace zel_older_versions_test {

// The sample document in the shape a file of the version can hold: no
// exam titles before version 21, no labs before 51.
void BuildForVersion(TZELExamDocument& ADoc, int AVersion) {
    BuildSampleDocument(ADoc, TInnerForm::Scrambled);
    AddEveryKindExam(ADoc);
    FillHeaderParts(ADoc);
    if (AVersion == 11) {
        for (int i = 0; i < ADoc.ExamCollection().ItemCount(); ++i) {
            TZELExam* exam = ADoc.ExamCollection().GetExam(i);
            exam->ExamTitle = exam->Caption() + QLatin1Char(' ') + QChar('A' + i);
            exam->VirtualNode()->SetText(exam->ExamTitle);
        }
    }
    if (!FileVersionHasLabs(AVersion))
        ADoc.LabCollection().Clear();
}

class OlderVersions : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { SetReadScrambleMode(4); }
    // A scan leaves the mode of its file in force, as the player's reader
    // does; the designer's mode comes back for the next test.
    void TearDown() override { SetReadScrambleMode(4); }
};

}  // namespace zel_older_versions_test
using namespace zel_older_versions_test;

TEST_P(OlderVersions, LoadToTheDocumentThatWasWritten) {
    const int version = GetParam();
    TZELExamDocument doc;
    BuildForVersion(doc, version);
    const QByteArray file = WriteOldExamFile(doc, version);
    ASSERT_EQ(file.mid(2, 2), Bytes({version / 10, version % 10}));

    TZELExamDocument read;
    TMemoryStream stream(file);
    TZELLoader loader(&stream);
    loader.FileName = QStringLiteral("old.zel");
    read.Link(loader);
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(loader.FileFormatVersion(), version);
    EXPECT_EQ(loader.KeyVersion(), FileVersionHasKeyVersion(version) ? 4 : 0);
    EXPECT_EQ(DumpAll(read), DumpAll(doc));
    EXPECT_EQ(read.Description(), doc.Description());
    EXPECT_EQ(ReadScrambleMode(), 4);
    // Every question now holds the designer's form.
    TZELExam* exam = read.ExamCollection().GetExam(0);
    EXPECT_EQ(exam->GetQuestion(0)->FormatVersion, 40);
}

TEST_P(OlderVersions, ScanAndBuildQuestionsOnDemand) {
    const int version = GetParam();
    TZELExamDocument doc;
    BuildForVersion(doc, version);
    const QByteArray file = WriteOldExamFile(doc, version);

    TMemoryStream stream(file);
    TZELReader reader(&stream);
    ASSERT_TRUE(reader.Scan());
    EXPECT_EQ(reader.FileFormatVersion(), version);
    EXPECT_EQ(reader.ExamCount(), 3);
    EXPECT_EQ(reader.TotalQuestionCount(), 6 + 9);
    EXPECT_EQ(reader.ZELFileProperties().ExamTitle, doc.FileProperties().ExamTitle);
    EXPECT_EQ(reader.ZELFileProperties().Password, doc.FileProperties().Password);
    EXPECT_EQ(reader.SectionCollection().Count(), 3);
    EXPECT_EQ(reader.LabCollection().Count(), FileVersionHasLabs(version) ? 2 : 0);
    TMemoryStream styles;
    WriteCustomStyles(doc.Style(), styles);
    EXPECT_EQ(reader.StyleDataStream().Bytes(), styles.Bytes());
    EXPECT_EQ(reader.DescriptionStream().Bytes(), doc.Description().SaveToBytes());
    // Version 11 stores no titles: the exams are named by their letters.
    EXPECT_EQ(reader.GetExamRef(1)->GetExamTitle(),
              version == 11 ? LocalizedText(QStringLiteral("EXAM_CAPTION")) + QStringLiteral(" B")
                            : doc.ExamCollection().GetExam(1)->ExamTitle);

    // Every question built from its position equals the one written.
    const int mode = ReadScrambleModeOfVersion(version);
    auto check = [&](const TQuestionContainerRef& ARef, TZELQuestionContainer& AContainer) {
        ASSERT_EQ(ARef.GetQuestionCount(), AContainer.ItemCount());
        for (int i = 0; i < ARef.GetQuestionCount(); ++i) {
            const TQuestionRef* ref = ARef.GetQuestionRef(i);
            TQuestion* original = AContainer.GetQuestion(i);
            EXPECT_EQ(ref->QuestionType(), original->ObjectTypeByte());
            EXPECT_EQ(ref->SectionID(), original->SectionID());
            EXPECT_EQ(ref->Order, version >= 54 ? i : 0);
            std::unique_ptr<TQuestion> built = reader.GetQuestion(ref->StreamPos());
            EXPECT_EQ(built->FormatVersion, version);
            EXPECT_EQ(QuestionDigest(*built, mode >= 0 ? mode : 4), QuestionDigest(*original));
            // Its data read in the pair it keeps, whatever mode another file
            // has left in force since.
            TReadScrambleModeScope otherFile(mode == 4 ? 0 : 4);
            EXPECT_EQ(AnswerText(*built), AnswerText(*original));
            EXPECT_EQ(ReadAllBlocks(*built, built->StreamWithQuestionText()),
                      ReadAllBlocks(*original, original->StreamWithQuestionText()));
        }
    };
    check(*reader.GetExamRef(0), *doc.ExamCollection().GetExam(0));
    TCaseStudyExamRef* caseStudy = reader.GetCaseStudyExamRef(1);
    ASSERT_NE(caseStudy, nullptr);
    auto* beta = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().GetExam(1));
    ASSERT_EQ(caseStudy->QuestionSetCount(), 2);
    check(*caseStudy->GetQuestionSetRef(0), *beta->GetQuestionSet(0));
    check(*caseStudy->GetQuestionSetRef(1), *beta->GetQuestionSet(1));
    check(*reader.GetExamRef(2), *doc.ExamCollection().GetExam(2));

    std::unique_ptr<TZELTestlet> testlet = reader.GetTestlet(1, 0);
    ASSERT_NE(testlet, nullptr);
    auto* original = dynamic_cast<TZELTestlet*>(beta->GetQuestionSet(0));
    EXPECT_EQ(testlet->Title, original->Title);
    EXPECT_EQ(testlet->TimeLimit, original->TimeLimit);
    EXPECT_EQ(testlet->PageCount(), original->PageCount());
    EXPECT_EQ(testlet->OverviewTextStream.Bytes(), original->OverviewTextStream.Bytes());
    EXPECT_EQ(testlet->ItemCount(), 0);
    // The player gets the exhibit list in the form the testlet's version
    // says: plain for generation 2, scrambled in the file's pair after that.
    EXPECT_EQ(testlet->FormatVersion, version);
    EXPECT_EQ(testlet->ExhibitCount, 2);
    const QString expected = [&] {
        TReadScrambleModeScope designerPair(4);
        return DumpExhibits(original->ExhibitDataStream.Bytes(), 2, TInnerForm::Scrambled);
    }();
    {
        TReadScrambleModeScope storedPair(mode >= 0 ? mode : 4);
        EXPECT_EQ(DumpExhibits(testlet->ExhibitDataStream.Bytes(), 2,
                               IsScrambledGroupVersion(version) ? TInnerForm::Scrambled : TInnerForm::Plain),
                  expected);
    }
    // The testlet's own codec reads the list whatever mode is in force.
    TReadScrambleModeScope otherFile(mode == 4 ? 0 : 4);
    TMemoryStream list(testlet->ExhibitDataStream.Bytes());
    QStringList names;
    for (int i = 0; i < testlet->ExhibitCount; ++i) {
        names << testlet->ExhibitCodec().ReadString(list);
        SkipStreamByte(list);
        testlet->ExhibitCodec().SkipBlob(list);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Network map"), QStringLiteral("Rack")}));
    EXPECT_EQ(list.Remaining(), 0);
}

// Another document saved while a file is still being read (the designer
// saving while an import reads, a progress handler running) puts a key
// block and a read mode of its own in force; the file being read goes on
// decoding with its own pair and key block.
TEST_P(OlderVersions, ASaveWhileTheFileIsReadChangesNothingInIt) {
    const int version = GetParam();
    TZELExamDocument doc;
    BuildForVersion(doc, version);
    const QByteArray file = WriteOldExamFile(doc, version);
    const int mode = ReadScrambleModeOfVersion(version);
    TZELExamDocument other;
    BuildSampleDocument(other, TInnerForm::Scrambled);
    int saves = 0;
    const auto saveOther = [&](qint64, qint64) {
        SaveToBytes(other);  // version 63, under a key block of its own
        SetReadScrambleMode(mode == 1 ? 2 : 1);
        ++saves;
    };

    TMemoryStream scanned(file);
    TZELReader reader(&scanned);
    reader.OnStreamProcessingLink = saveOther;
    ASSERT_TRUE(reader.Scan());
    EXPECT_GE(saves, 3);
    EXPECT_EQ(reader.ExamCount(), 3);
    EXPECT_EQ(reader.TotalQuestionCount(), 6 + 9);
    EXPECT_EQ(reader.SectionCollection().Count(), 3);
    if (FileVersionHasExamTitles(version)) {
        EXPECT_EQ(reader.GetExamRef(1)->ExamTitle, doc.ExamCollection().GetExam(1)->ExamTitle);
    }
    std::unique_ptr<TZELTestlet> testlet = reader.GetTestlet(1, 0);
    ASSERT_NE(testlet, nullptr);
    auto* beta = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().GetExam(1));
    EXPECT_EQ(testlet->Title, dynamic_cast<TZELTestlet*>(beta->GetQuestionSet(0))->Title);

    saves = 0;
    TZELExamDocument read;
    TMemoryStream loaded(file);
    TZELLoader loader(&loaded);
    loader.FileName = QStringLiteral("old.zel");
    loader.OnStreamProcessingLink = saveOther;
    read.Link(loader);
    ASSERT_TRUE(loader.Load());
    // Between the header parts and between every two questions.
    EXPECT_GT(saves, 15);
    SetReadScrambleMode(4);
    EXPECT_EQ(DumpAll(read), DumpAll(doc));
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, OlderVersions, ::testing::ValuesIn(OldFileVersions()),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                             return "v" + std::to_string(AInfo.param);
                         });
