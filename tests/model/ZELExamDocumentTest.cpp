/*
 * Tests the exam document as a whole: loading a saved sample file, what a failed load leaves
 * behind, clearing, the order in which the document frees questions and sections, and section
 * counts across loads, saves and pastes. The fixture collects file-format warnings and sets read
 * scramble mode 4 before each test. SampleFile builds, fills and saves a sample document to bytes
 * that the tests load again. Live tree node counts taken before and after show that clearing, a
 * failed load or destruction frees nodes.
 */
#include "support/model/ExamFileFixture.h"

#include <QTemporaryDir>

#include "model/ZELClipboard.h"
#include "model/ZELExceptions.h"
#include "model/ZELStreamProcessor.h"

using namespace zel;
using namespace zel::test;

namespace zel_exam_document_test {

class ExamDocument : public ::testing::Test {
protected:
    void SetUp() override {
        // Warnings go into FWarnings so a test can count them. TearDown removes the handler,
        // because it captures this fixture.
        SetFileFormatWarningHandler([this](const QString& AText) { FWarnings << AText; });
        // A known scramble mode, which a failed load must leave unchanged.
        SetReadScrambleMode(4);
    }
    void TearDown() override { SetFileFormatWarningHandler({}); }

    static QByteArray SampleFile() {
        TZELExamDocument doc;
        BuildSampleDocument(doc, TInnerForm::Scrambled);
        FillHeaderParts(doc);
        return SaveToBytes(doc);
    }

    // The document holds nothing but its root.
    static void ExpectEmpty(TZELExamDocument& ADoc, const QString& AName) {
        // A top count of 1 means only the root node is left in the tree.
        EXPECT_EQ(ADoc.ExamTree().TopCount(), 1);
        EXPECT_EQ(ADoc.DocumentName(), AName);
        EXPECT_EQ(ADoc.ExamCollection().ItemCount(), 0);
        EXPECT_EQ(ADoc.SectionCollection().Count(), 0);
        EXPECT_EQ(ADoc.LabCollection().Count(), 0);
        EXPECT_TRUE(ADoc.Description().IsEmpty());
        EXPECT_EQ(ADoc.Style(), MakeStyleMain());
        EXPECT_TRUE(ADoc.FileProperties().ExamTitle.isEmpty());
        EXPECT_FALSE(ADoc.FileProperties().UsePassword);
        EXPECT_EQ(ADoc.FileFormatVersion(), 0);
    }

    QStringList FWarnings;
};

}  // namespace zel_exam_document_test
using namespace zel_exam_document_test;

TEST_F(ExamDocument, LoadReplacesWhatWasThere) {
    const QByteArray file = SampleFile();
    TZELExamDocument once;
    ASSERT_TRUE(LoadFromBytes(once, file));
    // The sample reads back as version 63 with key version 4, along with the file name stored in
    // it.
    EXPECT_EQ(once.FileFormatVersion(), 63);
    EXPECT_EQ(once.KeyVersion(), 4);
    EXPECT_EQ(once.FileProperties().FileName, QStringLiteral("exam.zel"));

    TZELExamDocument twice(QStringLiteral("Kept name"));
    // Existing content is followed by two loads of the same file. The result must match a single
    // load into a fresh document, so nothing is kept or doubled.
    AddEveryKindExam(twice);
    ASSERT_TRUE(LoadFromBytes(twice, file));
    ASSERT_TRUE(LoadFromBytes(twice, file));
    EXPECT_EQ(DumpAll(twice), DumpAll(once));
    // The document name is kept from construction, not taken from the file.
    EXPECT_EQ(twice.DocumentName(), QStringLiteral("Kept name"));
}

// Whatever stops a load, the document is left empty: no half-read tree, no
// sections or labs of the file that failed.
TEST_F(ExamDocument, FailedLoadLeavesItEmpty) {
    const QByteArray good = SampleFile();
    // Cut inside the exam tree with the trailer made good: the header parts
    // read, then the tree runs out.
    TMemoryStream cut(good.left(good.size() - 600));
    // After cutting 600 bytes the trailer is rewritten, so the size and CRC checks pass and the
    // failure comes from the tree.
    cut.Seek(0, TSeekOrigin::soEnd);
    WriteExamFileTrailer(cut);
    QByteArray older = good;
    // Head bytes 4 and 0 make version 40.
    older[2] = 4;  // version 40: refused with the warning
    older[3] = 0;

    struct Case {
        const char* Name;
        QByteArray File;
        bool Raises;
    };
    for (const Case& c : {Case{"cut tree", cut.Bytes(), true}, Case{"older version", older, false},
                          Case{"no signature", QByteArrayLiteral("hello"), true}}) {
        SCOPED_TRACE(c.Name);
        TZELExamDocument doc(QStringLiteral("Open"));
        ASSERT_TRUE(LoadFromBytes(doc, good));
        // Nodes alive with the good file loaded; a failed load must free some of them.
        const int alive = TTreeNodeHolder::LiveCount();
        if (c.Raises)
            EXPECT_THROW(LoadFromBytes(doc, c.File), EZELIncorrectFileFormat);
        else
            EXPECT_FALSE(LoadFromBytes(doc, c.File));
        ExpectEmpty(doc, QStringLiteral("Open"));
        EXPECT_LT(TTreeNodeHolder::LiveCount(), alive);
        // The scramble mode set in SetUp survives the failed load.
        EXPECT_EQ(ReadScrambleMode(), 4);
        // Still usable: the next load fills it again.
        ASSERT_TRUE(LoadFromBytes(doc, good));
        EXPECT_EQ(doc.ExamCollection().GetTotalQuestionCount(), 6);
    }
    // Only the older version case warns.
    EXPECT_EQ(FWarnings.size(), 1);
}

TEST_F(ExamDocument, ClearEmptiesEveryPartAndKeepsReferencesGood) {
    TZELExamDocument doc;
    // Addresses taken before filling and clearing must still point to the document's parts
    // afterwards.
    TZELSectionCollection* sections = &doc.SectionCollection();
    TRVStyle* style = &doc.Style();
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    FillHeaderParts(doc);
    doc.Clear(QStringLiteral("Exam2.zel"));
    ExpectEmpty(doc, QStringLiteral("Exam2.zel"));
    EXPECT_EQ(&doc.SectionCollection(), sections);
    EXPECT_EQ(&doc.Style(), style);
    // New content goes under the new root.
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    // The new exam hangs under the cleared document's exam collection.
    EXPECT_EQ(exam->Parent(), &doc.ExamCollection());
}

// Questions report to the section list when they go; the document frees
// them while that list still lives.
TEST_F(ExamDocument, QuestionsGoBeforeTheirSectionList) {
    const int alive = TTreeNodeHolder::LiveCount();
    int reported = 0;
    {
        TZELExamDocument doc;
        TZELSectionCollection* sections = &doc.SectionCollection();
        // The hook forwards each deleted question to the section list, which only works if the
        // document frees questions while that list still exists.
        doc.ExamCollection().OnBeforeQuestionDeletedLink = [&reported, sections](TQuestion*, int AID) {
            ++reported;
            sections->ProcessQuestionDelete(AID);
        };
        BuildSampleDocument(doc, TInnerForm::Scrambled);
    }
    // Each of the sample's six questions is reported once, and every node is freed.
    EXPECT_EQ(reported, 6);
    EXPECT_EQ(TTreeNodeHolder::LiveCount(), alive);
}

// The loaded questions are counted in their sections, wherever the file
// comes from and however often it goes round; the exams and sets of the
// loaded file keep counting what is pasted into them afterwards.
TEST_F(ExamDocument, SectionCountsFollowEveryLoad) {
    TZELExamDocument doc;
    WireSections(doc);
    TZELSectionCollection& sections = doc.SectionCollection();
    const int routing = sections.AddNewSection(QStringLiteral("Routing"))->SectionID;
    const int switching = sections.AddNewSection(QStringLiteral("Switching"))->SectionID;
    sections.AddNewSection(QStringLiteral("Unused"));
    TZELExam* standard = doc.ExamCollection().AddNewExam(etStandard);
    TZELExam* caseStudy = doc.ExamCollection().AddNewExam(etCaseStudyBased);
    TZELQuestionSet* testlet = doc.ExamCollection().AddNewQuestionSet(caseStudy, qstTestlet);
    ASSERT_NE(testlet, nullptr);
    // Routing gets 1 in the exam plus 1 in the testlet, making 2. Switching gets 2 plus 1, making
    // 3, and Unused gets 0. The sectionless question is counted nowhere.
    for (int section : {routing, switching, switching, NoSectionID})
        AddSampleQuestion(doc, standard, qtSingleChoice, section, QStringLiteral("In the exam"), TInnerForm::Scrambled);
    for (int section : {routing, switching})
        AddSampleQuestion(doc, testlet, qtFillInTheBlank, section, QStringLiteral("In the testlet"),
                          TInnerForm::Scrambled);
    const QList<int> expected{2, 3, 0};
    ASSERT_EQ(Counts(sections), expected);
    const QByteArray file = SaveToBytes(doc);

    TZELExamDocument fromMemory;
    WireSections(fromMemory);
    ASSERT_TRUE(LoadFromBytes(fromMemory, file));
    EXPECT_EQ(Counts(fromMemory.SectionCollection()), expected);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("sections.zel"));
    {
        // Written to disk so the next load runs through a file stream rather than memory.
        TFileStream out(path, fmCreate);
        out.WriteBuffer(file.constData(), file.size());
    }
    TZELExamDocument fromDisk;
    WireSections(fromDisk);
    {
        TFileStream in(path, fmOpenRead | fmShareDenyWrite);
        ASSERT_TRUE(fromDisk.Load(in, path));
    }
    EXPECT_EQ(Counts(fromDisk.SectionCollection()), expected);

    // Saved again and read back into the same document.
    ASSERT_TRUE(LoadFromBytes(fromDisk, SaveToBytes(fromDisk)));
    EXPECT_EQ(Counts(fromDisk.SectionCollection()), expected);

    // A question pasted into the loaded exam and one into its testlet.
    TZELExam* loadedExam = fromDisk.ExamCollection().GetExam(0);
    auto* loadedCaseStudy = dynamic_cast<TZELCaseStudyExam*>(fromDisk.ExamCollection().GetExam(1));
    ASSERT_NE(loadedExam, nullptr);
    ASSERT_NE(loadedCaseStudy, nullptr);
    TZELQuestionSet* loadedTestlet = loadedCaseStudy->GetQuestionSet(0);
    ASSERT_NE(loadedTestlet, nullptr);
    for (TZELQuestionContainer* target : {static_cast<TZELQuestionContainer*>(loadedExam),
                                          static_cast<TZELQuestionContainer*>(loadedTestlet)}) {
        TMemoryStream payload;
        // The loaded exam's first question, a Routing one, is copied through a clipboard payload
        // and pasted into each target.
        const QString format = WriteClipboardPayload({loadedExam->GetItem(0)}, fromDisk.Style(), payload);
        payload.SetPosition(0);
        ASSERT_EQ(ReadClipboardPayload(format, payload, target, fromDisk.Style()).size(), 1u);
    }
    // The two pasted Routing questions raise its count from 2 to 4.
    EXPECT_EQ(Counts(fromDisk.SectionCollection()), (QList<int>{4, 3, 0}));
}
