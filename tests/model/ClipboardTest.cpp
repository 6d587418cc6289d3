/*
 * Copies exam items between two documents through the clipboard payload and checks how pasting
 * remaps what the target does not share with the source. WriteClipboardPayload turns selected tree
 * items into a payload and names its format. CopyStreamToClipboard and CopyStreamFromClipboard
 * move the bytes, and ReadClipboardPayload rebuilds the items under a target container. Text
 * styles are matched by content against the target's table and appended when absent. Sections are
 * matched by title, and an unknown title becomes -1. A damaged payload must leave the target
 * exactly as it was.
 */
#include "support/model/ExamTreeFixture.h"
#include "support/model/QuestionFixtures.h"

#include "model/ZELClipboard.h"
#include "model/ZELExceptions.h"

using namespace zel;
using namespace zel::test;

namespace clipboard_test {

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        MakeKeyBlock(CurrentKeyBlock());
        SetReadScrambleMode(4);
    }
};

// Added as 17 in the source and as 20 in the target, so the two indexes name equal styles.
TFontInfo Wanted() {
    TFontInfo style;
    style.FontName = QStringLiteral("Georgia");
    style.Size = 15;
    style.Style = rvfsItalic;
    return style;
}

// A style the target does not hold, so pasting must append it.
TFontInfo Foreign() {
    TFontInfo style;
    style.FontName = QStringLiteral("Tahoma");
    style.Size = 41;
    return style;
}

// Returns the style number of the first item of the question's first text block, or -1 when that
// block has no plain text. The stream is rewound after each read and left at 0.
int FirstStyleOf(TQuestion* AQuestion) {
    TMemoryStream& text = AQuestion->StreamWithQuestionText();
    text.SetPosition(0);
    const QString plain = RichTextOf(ReadBlock(text, TInnerForm::Scrambled));
    text.SetPosition(0);
    TRichDocument document;
    document.LoadFromBytes(ReadBlock(text, TInnerForm::Scrambled));
    text.SetPosition(0);
    return plain.isEmpty() ? -1 : document.Item(0).StyleNo;
}

struct TPasteTarget : TZELExamDocument {
    TZELExam* Exam = nullptr;

    // Three filler styles, sizes 50 to 52, come first so that Wanted lands at 20 rather than 17,
    // which makes a remap by content visible.
    TPasteTarget() {
        for (int i = 0; i < 3; ++i) {
            TFontInfo filler;
            filler.Size = 50 + i;
            Style().AddTextStyle(filler);
        }
        Style().AddTextStyle(Wanted());  // 20
        for (const char* title : {"Other", "Extra", "Security"})
            SectionCollection().AddNewSection(QString::fromLatin1(title));
        WireSections(*this);
        Exam = ExamCollection().AddNewExam(etStandard);
        // Counted in "Security" through the wired events.
        AddSampleQuestion(*this, Exam, 0, 3, QStringLiteral("Already here"), TInnerForm::Scrambled);
    }
};

// The source: three questions whose first text block uses the custom
// styles 17 (equal to the target's 20) and 18 (unknown to the target).
struct TCopySource : TZELExamDocument {
    TZELExam* Exam = nullptr;

    TCopySource() {
        Style().AddTextStyle(Wanted());   // 17
        Style().AddTextStyle(Foreign());  // 18
        SectionCollection().AddNewSection(QStringLiteral("Networking"));
        SectionCollection().AddNewSection(QStringLiteral("Security"));
        Exam = ExamCollection().AddNewExam(etStandard);
        AddSampleQuestion(*this, Exam, 0, 1, QStringLiteral("In seventeen"), TInnerForm::Scrambled);
        AddSampleQuestion(*this, Exam, 8, 2, QStringLiteral("Secure"), TInnerForm::Scrambled);
        // The third question has section -1. Its text is replaced by two blocks, the first in
        // style 18.
        TQuestion* third = AddSampleQuestion(*this, Exam, 2, -1, QStringLiteral("In eighteen"), TInnerForm::Scrambled);
        third->StreamWithQuestionText().Clear();
        WriteBlock(RichText(QStringLiteral("In eighteen"), 18), third->StreamWithQuestionText(), TInnerForm::Scrambled);
        WriteBlock(RichText(QStringLiteral("plain")), third->StreamWithQuestionText(), TInnerForm::Scrambled);
    }

    // Selects every item of the exam in order and writes them; the returned string is the
    // clipboard format.
    QString Copy(TMemoryStream& APayload) {
        std::vector<TTreeNodeHolder*> selected;
        for (int i = 0; i < Exam->ItemCount(); ++i)
            selected.push_back(Exam->GetItem(i));
        return WriteClipboardPayload(selected, Style(), APayload);
    }
};

}  // namespace clipboard_test
using namespace clipboard_test;

TEST_F(Clipboard, ThreeQuestionsTravelAndLandWithStylesAndSections) {
    TCopySource source;
    TMemoryStream payload;
    const QString format = source.Copy(payload);
    EXPECT_EQ(format, QStringLiteral("ZELObject: Question"));
    // After the copy the payload is left rewound to 0.
    CopyStreamToClipboard(format, payload);
    EXPECT_EQ(payload.Position(), 0);
    ASSERT_TRUE(ClipboardHasFormat(format));
    EXPECT_FALSE(ClipboardHasFormat(ClipboardFormatExam));

    // The read appends the clipboard bytes after the 4 existing bytes and rewinds, so the prefix
    // is cut off again before reading.
    TMemoryStream fromClipboard(QByteArray("junk"));  // appended after what is there
    CopyStreamFromClipboard(format, fromClipboard);
    EXPECT_EQ(fromClipboard.Position(), 0);
    EXPECT_EQ(fromClipboard.Bytes().mid(4), payload.Bytes());
    TMemoryStream received(fromClipboard.Bytes().mid(4));
    // The payload opens with the item count.
    EXPECT_EQ(ReadStreamInteger(received), 3);

    TPasteTarget target;
    const std::vector<TTreeNodeHolder*> pasted = ReadClipboardPayload(format, received, target.Exam, target.Style());
    ASSERT_EQ(pasted.size(), 3u);
    ASSERT_EQ(target.Exam->ItemCount(), 4);
    // Pasted items follow the question already there, so the first lands at index 1 and the last
    // is captioned as the fourth question.
    EXPECT_EQ(pasted[0], target.Exam->GetItem(1));
    EXPECT_EQ(target.Exam->GetItem(3)->VirtualNode()->Text(), QStringLiteral("QUESTION 4"));

    TQuestion* first = target.Exam->GetQuestion(1);
    TQuestion* second = target.Exam->GetQuestion(2);
    TQuestion* third = target.Exam->GetQuestion(3);
    EXPECT_EQ(first->FormatVersion, 31);
    // Sections by title: "Networking" is unknown here, "Security" is id 3.
    EXPECT_EQ(first->SectionID(), -1);
    EXPECT_EQ(second->SectionID(), 3);
    EXPECT_EQ(third->SectionID(), -1);
    // Only the question in Security adds to a count: 1 already there plus 1 pasted.
    EXPECT_EQ(Counts(target.SectionCollection()), (QList<int>{0, 0, 2}));
    // Styles: 17 equals the target's 20; 18 is new and appended as 21.
    EXPECT_EQ(FirstStyleOf(first), 20);
    EXPECT_EQ(FirstStyleOf(third), 21);
    // 22 styles: 21 were there, indexes 0 to 20, and the style from 18 was appended.
    EXPECT_EQ(target.Style().TextStyleCount(), 22);
    EXPECT_EQ(AnswerText(*second), QStringLiteral("answer:Secure"));
    EXPECT_EQ(second->ObjectTypeByte(), 8);
}

// A payload that breaks off part-way adds nothing: no node, no style, no
// section count; what was built is freed.
TEST_F(Clipboard, PastingIsAllOrNothing) {
    TCopySource source;
    TMemoryStream payload;
    const QString format = source.Copy(payload);

    // Counts only the notices sent before insertions; the other observer hooks do nothing.
    class TInsertions : public TNodeTreeObserver {
    public:
        int Count = 0;
        void NodesAboutToBeInserted(TTreeNode*, int, int) override { ++Count; }
        void NodesInserted(TTreeNode*, int, int) override {}
        void NodesAboutToBeRemoved(TTreeNode*, int, int) override {}
        void NodesRemoved(TTreeNode*, int, int) override {}
        void NodesAboutToBeMoved(TTreeNode*, int, int, TTreeNode*, int) override {}
        void NodesMoved(TTreeNode*, int, int) override {}
        void NodeChanged(TTreeNode*) override {}
    };

    // Three truncation points, 3 bytes short, halfway and 30 bytes short, each against a fresh
    // target.
    for (qsizetype cut : {payload.Size() - 3, payload.Size() / 2, payload.Size() - 30}) {
        TPasteTarget target;
        TInsertions insertions;
        target.ExamTree().AddObserver(&insertions);
        // A copy of the style table taken before the paste; equality afterwards shows no style was
        // appended.
        const TRVStyle styleBefore = target.Style();
        TMemoryStream damaged(payload.Bytes().left(cut));
        // Each cut throws EReadError and leaves one item, no insertion notice and the section
        // counts as they were.
        EXPECT_THROW(ReadClipboardPayload(format, damaged, target.Exam, target.Style()), EReadError) << cut;
        EXPECT_EQ(target.Exam->ItemCount(), 1);
        EXPECT_EQ(insertions.Count, 0);
        EXPECT_EQ(target.Style(), styleBefore);
        EXPECT_EQ(Counts(target.SectionCollection()), (QList<int>{0, 0, 1}));
        target.ExamTree().RemoveObserver(&insertions);
    }

    // Pasting observed whole: the new nodes join only at the end.
    TPasteTarget target;
    TInsertions insertions;
    target.ExamTree().AddObserver(&insertions);
    payload.SetPosition(0);
    ReadClipboardPayload(format, payload, target.Exam, target.Style());
    // A whole paste sends three insertion notices, one per pasted question.
    EXPECT_EQ(insertions.Count, 3);
    target.ExamTree().RemoveObserver(&insertions);
}

TEST_F(Clipboard, SetsAndExamsTravelWithTheirQuestions) {
    TZELExamDocument source;
    BuildSampleDocument(source, TInnerForm::Scrambled);
    // The second exam of the sample document is case-study based; its first two items are copied
    // as question sets.
    auto* beta = dynamic_cast<TZELCaseStudyExam*>(source.ExamCollection().GetExam(1));

    TMemoryStream sets;
    const QString setFormat = WriteClipboardPayload({beta->GetItem(0), beta->GetItem(1)}, source.Style(), sets);
    EXPECT_EQ(setFormat, QStringLiteral("ZELObject: Question Set"));
    TMemoryStream exams;
    const QString examFormat = WriteClipboardPayload({source.ExamCollection().GetExam(0)}, source.Style(), exams);
    EXPECT_EQ(examFormat, QStringLiteral("ZELObject: Exam"));

    TZELExamDocument target;
    target.SectionCollection().AddNewSection(QStringLiteral("Security"));  // id 1 here, 2 there
    WireSections(target);
    auto* cs = dynamic_cast<TZELCaseStudyExam*>(target.ExamCollection().AddNewExam(etCaseStudyBased));
    sets.SetPosition(0);
    // Sets pasted into a case-study exam keep their caption, title, page tree and exhibits, and
    // their questions are remapped by section title.
    ReadClipboardPayload(setFormat, sets, cs, target.Style());
    ASSERT_EQ(cs->ItemCount(), 2);
    auto* testlet = dynamic_cast<TZELTestlet*>(cs->GetItem(0));
    ASSERT_NE(testlet, nullptr);
    EXPECT_EQ(testlet->VirtualNode()->Text(), QStringLiteral("TESTLET 1"));
    EXPECT_EQ(testlet->Title, QStringLiteral("Contoso"));
    EXPECT_EQ(testlet->PageCount(), 2);
    EXPECT_EQ(testlet->GetPageData(1)->GetPage(1)->GetPage(0)->Caption, QStringLiteral("Storage"));
    EXPECT_EQ(DumpExhibits(testlet->ExhibitDataStream.Bytes(), testlet->ExhibitCount, TInnerForm::Scrambled),
              QStringLiteral("exhibits Network map/0/picture of Network map,Rack/1/picture of Rack"));
    EXPECT_EQ(testlet->GetQuestion(0)->SectionID(), 1);   // "Security"
    EXPECT_EQ(testlet->GetQuestion(1)->SectionID(), -1);  // "Networking" is unknown here
    EXPECT_EQ(testlet->GetQuestion(0)->FormatVersion, 34);
    EXPECT_EQ(target.SectionCollection().GetSection(0)->QuestionCount, 1);
    // Three questions in all across the two pasted items.
    EXPECT_EQ(cs->GetTotalQuestionCount(), 3);

    exams.SetPosition(0);
    // An exam payload is pasted into the exam collection itself and becomes its second exam.
    ReadClipboardPayload(examFormat, exams, &target.ExamCollection(), target.Style());
    TZELExam* pastedExam = target.ExamCollection().GetExam(1);
    EXPECT_EQ(pastedExam->VirtualNode()->Text(), QStringLiteral("EXAM B"));
    EXPECT_EQ(pastedExam->GetTotalQuestionCount(), 3);
    EXPECT_EQ(pastedExam->GetQuestion(1)->SectionID(), 1);
    // The Security question of the pasted exam brings that section's count to 2.
    EXPECT_EQ(target.SectionCollection().GetSection(0)->QuestionCount, 2);
    // The pasted questions are counted out again when they go.
    target.ExamTree().DeleteNode(pastedExam->VirtualNode());
    EXPECT_EQ(target.SectionCollection().GetSection(0)->QuestionCount, 1);
}
