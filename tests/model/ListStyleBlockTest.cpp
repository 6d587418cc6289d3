#include "support/model/ExamFileFixture.h"
#include "support/model/ExamTreeFixture.h"
#include "support/model/QuestionFixtures.h"

#include "model/ReplaceStyleStorage.h"
#include "model/ZELClipboard.h"
#include "model/ZELExceptions.h"
#include "model/ZELReader.h"

using namespace zel;
using namespace zel::test;

namespace list_style_block_test {

// A list style of ALevels levels of one kind, each level further in.
TRVListInfo ListStyle(TRVListType AType, const QString& AFormat, int ALevels = 1) {
    TRVListInfo list;
    for (int i = 0; i < ALevels; ++i) {
        TRVListLevel level;
        level.ListType = AType;
        level.FormatString = AFormat;
        level.LeftIndent = 30 * (i + 1);
        level.MarkerIndent = 30 * i + 6;
        list.Levels.push_back(level);
    }
    return list;
}

TRVListInfo Dashes() { return ListStyle(rvlstBullet, QStringLiteral("-"), 2); }
TRVListInfo RomanParens() { return ListStyle(rvlstUpperRoman, QStringLiteral("(%s)")); }
TRVListInfo LetterDots() { return ListStyle(rvlstLowerAlpha, QStringLiteral("%s.")); }

// A sheet with one custom text and paragraph style, and the given lists.
TRVStyle Sheet(std::initializer_list<TRVListInfo> ALists) {
    TRVStyle sheet = MakeStyleMain();
    TFontInfo font;
    font.Size = 23;
    sheet.AddTextStyle(font);
    TParaInfo para;
    para.SpaceBefore = 9;
    sheet.AddParaStyle(para);
    for (const TRVListInfo& list : ALists)
        sheet.AddListStyle(list);
    return sheet;
}

QByteArray BlockOf(const TRVStyle& ASheet) {
    TMemoryStream block;
    WriteCustomStyles(ASheet, block);
    return block.Bytes();
}

// The list style numbers of a document's markers, table cells included, in
// document order.
QList<int> MarkerLists(const TRichDocument& ADocument) {
    QList<int> lists;
    ADocument.ForEachItem([&lists](const TRichDocument& AOwner, int AItemNo) {
        const TRichItem& item = AOwner.Items[static_cast<size_t>(AItemNo)];
        if (item.Kind == rikListMarker)
            lists << item.Marker->ListNo;
        return true;
    });
    return lists;
}

}  // namespace list_style_block_test
using namespace list_style_block_test;

// The list styles follow the paragraph styles as a count and their records;
// a sheet without lists of its own writes the block as it always was, and
// such a block drops the lists an earlier file left, in both programs.
TEST(ListStyleBlock, ListStylesFollowTheParagraphStylesAndOldBlocksLoadWithout) {
    const TRVStyle plain = Sheet({});
    const TRVStyle listed = Sheet({Dashes(), RomanParens()});
    const QByteArray old = BlockOf(plain);
    const QByteArray block = BlockOf(listed);
    ASSERT_TRUE(block.startsWith(old));
    TMemoryStream tail(block.mid(old.size()));
    EXPECT_EQ(ReadStreamInteger(tail), 2);
    for (const TRVListInfo& expected : {Dashes(), RomanParens()}) {
        TRVListInfo read;
        ReadStyleRecord(read, tail);
        EXPECT_EQ(read, expected);
    }
    EXPECT_EQ(tail.Remaining(), 0);

    // Over the lists of another file: the block's lists take 3 and 4.
    TRVStyle designer = Sheet({LetterDots(), LetterDots(), Dashes()});
    TMemoryStream listedBlock(block);
    LoadRVStylesFromStream(designer, listedBlock);
    EXPECT_EQ(designer, listed);
    TMemoryStream oldBlock(old);
    LoadRVStylesFromStream(designer, oldBlock);
    EXPECT_EQ(designer, plain);

    // The player numbers printed lists as shown ones.
    TRVStyle screen = Sheet({LetterDots()});
    TRVStyle print = MakeStyleMain();
    print.AddListStyle(LetterDots());
    LoadRVStylesFromStream(screen, print, listedBlock);
    EXPECT_EQ(screen, listed);
    EXPECT_EQ(print.ListStyles, listed.ListStyles);
    EXPECT_EQ(print.ParaStyleCount(), kStandardStyleCount);
    LoadRVStylesFromStream(screen, print, oldBlock);
    EXPECT_EQ(screen, plain);
    EXPECT_EQ(print.ListStyleCount(), kStandardListStyleCount);
}

// A damaged tail refuses the whole block, as a damaged head does: neither
// the loaders nor a merge take part of it.
TEST(ListStyleBlock, DamagedTailIsRefusedAndChangesNoSheet) {
    const QByteArray old = BlockOf(Sheet({}));
    const QByteArray block = BlockOf(Sheet({Dashes(), RomanParens()}));
    TMemoryStream textRecord;
    WriteStyleInfoToStream(TFontInfo(), textRecord);
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"count cut", block.left(old.size() + 2)},
        {"record cut", block.left(block.size() - 3)},
        {"count above its records", old + QByteArray::fromHex("03000000") + block.mid(old.size() + 4)},
        {"not a list record", old + QByteArray::fromHex("01000000") + textRecord.Bytes()},
    };
    for (const auto& c : cases) {
        TRVStyle sheet = Sheet({LetterDots()});
        const TRVStyle before = sheet;
        TMemoryStream damaged(c.Bytes);
        EXPECT_THROW(LoadRVStylesFromStream(sheet, damaged), EReadError) << c.Name;
        EXPECT_EQ(sheet, before) << c.Name;
        TRVStyle print = MakeStyleMain();
        EXPECT_THROW(LoadRVStylesFromStream(sheet, print, damaged), EReadError) << c.Name;
        EXPECT_EQ(print, MakeStyleMain()) << c.Name;
        TReplaceStyleStorage storage;
        EXPECT_THROW(storage.ProcessCustomStyles(sheet, &damaged), EReadError) << c.Name;
        EXPECT_EQ(sheet, before) << c.Name;
        EXPECT_FALSE(storage.NeedReplace()) << c.Name;
    }
}

// Foreign list styles share the number of an equal target style or are
// appended; markers follow, in table cells too, and the standard lists
// keep their numbers.
TEST(ListStyleBlock, MergedListStylesRenumberTheMarkers) {
    TRVStyle target = Sheet({LetterDots(), Dashes()});  // 3, 4
    TRVListInfo bullets = MakeStyleMain().ListStyles[1];
    const TRVStyle foreign = Sheet({Dashes(), RomanParens(), LetterDots(), bullets});  // 3 .. 6
    TMemoryStream block(BlockOf(foreign));
    TReplaceStyleStorage storage;
    storage.ProcessCustomStyles(target, &block);
    EXPECT_TRUE(storage.NeedReplace());
    EXPECT_EQ(storage.FontCount(), 0);
    EXPECT_EQ(storage.ParaCount(), 0);
    ASSERT_EQ(storage.ListCount(), 4);
    const std::pair<int, int> expected[] = {{3, 4}, {4, 5}, {5, 3}, {6, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(storage.GetReplacedList(i).ReplaceFrom, expected[i].first);
        EXPECT_EQ(storage.GetReplacedList(i).ReplaceTo, expected[i].second);
    }
    ASSERT_EQ(target.ListStyleCount(), 6);
    EXPECT_TRUE(target.ListStyles[5].IsEqual(RomanParens()));
    EXPECT_EQ(storage.Style().ListStyleCount(), 9);  // the target's five, then the four foreign

    TRichDocument document;
    document.AddListMarker(3, 1, 0);
    document.AddText(QStringLiteral("dash"), 0, -1);
    document.AddListMarker(0, 0, 0);
    document.AddText(QStringLiteral("standard"), 0, -1);
    TRichTable table(1, 2);
    table.Cell(0, 0).Document.AddListMarker(4, 0, 0);
    table.Cell(0, 0).Document.AddText(QStringLiteral("roman"), 0, -1);
    table.Cell(0, 1).Document.AddListMarker(6, 0, 0);
    table.Cell(0, 1).Document.AddText(QStringLiteral("bullet"), 0, -1);
    document.AddTable(table, 0);
    TMemoryStream stream(document.SaveToBytes());
    ReplaceRVFStyle(stream, storage);
    TRichDocument result;
    result.LoadFromBytes(stream.Bytes());
    EXPECT_EQ(MarkerLists(result), (QList<int>{4, 0, 5, 1}));
    EXPECT_EQ(result.Item(0).Marker->Level, 1);
}

// Questions copied to another document (another designer) keep their lists'
// look: the payload's block carries the list styles and the pasted
// documents are renumbered to the target's.
TEST(ListStyleBlock, PastedQuestionsKeepTheirListStyles) {
    MakeKeyBlock(CurrentKeyBlock());
    SetReadScrambleMode(4);
    TZELExamDocument source;
    source.Style() = Sheet({RomanParens(), Dashes()});  // 3, 4
    TZELExam* exam = source.ExamCollection().AddNewExam(etStandard);
    TQuestion* question = AddSampleQuestion(source, exam, 0, -1, QStringLiteral("listed"), TInnerForm::Scrambled);
    TRichDocument text;
    text.AddListMarker(4, 1, 0);
    text.AddText(QStringLiteral("dash"), 17, -1);
    TRichTable table(1, 1);
    table.Cell(0, 0).Document.AddListMarker(3, 0, 0);
    table.Cell(0, 0).Document.AddText(QStringLiteral("roman"), 0, -1);
    text.AddTable(table, 0);
    question->StreamWithQuestionText().Clear();
    WriteBlock(text.SaveToBytes(), question->StreamWithQuestionText(), TInnerForm::Scrambled);
    WriteBlock(RichText(QStringLiteral("explained")), question->StreamWithQuestionText(), TInnerForm::Scrambled);
    TMemoryStream payload;
    const QString format = WriteClipboardPayload({question}, source.Style(), payload);

    TZELExamDocument target;
    target.Style() = Sheet({Dashes(), LetterDots()});  // 3, 4
    TZELExam* into = target.ExamCollection().AddNewExam(etStandard);
    payload.SetPosition(0);
    const std::vector<TTreeNodeHolder*> pasted = ReadClipboardPayload(format, payload, into, target.Style());
    ASSERT_EQ(pasted.size(), 1u);
    TMemoryStream& landed = target.ExamCollection().GetExam(0)->GetQuestion(0)->StreamWithQuestionText();
    landed.SetPosition(0);
    TRichDocument result;
    result.LoadFromBytes(ReadBlock(landed, TInnerForm::Scrambled));
    EXPECT_EQ(MarkerLists(result), (QList<int>{3, 5}));
    ASSERT_EQ(target.Style().ListStyleCount(), 6);
    EXPECT_TRUE(target.Style().ListStyles[5].IsEqual(RomanParens()));
}

// A saved file brings its lists back to the designer's loader and to the
// player's screen and print sheets, at the numbers its documents use.
TEST(ListStyleBlock, ExamFileKeepsItsListStylesForBothPrograms) {
    SetReadScrambleMode(4);
    TZELExamDocument doc;
    doc.Style() = Sheet({Dashes(), RomanParens()});
    doc.Description().AddListMarker(4, 0, 0);
    doc.Description().AddText(QStringLiteral("first"), 0, -1);
    const QByteArray file = SaveToBytes(doc);

    TZELExamDocument read;
    read.Style().AddListStyle(LetterDots());  // left by another file
    ASSERT_TRUE(LoadFromBytes(read, file));
    EXPECT_EQ(read.Style(), doc.Style());
    EXPECT_EQ(MarkerLists(read.Description()), (QList<int>{4}));

    TRVStyle screen = Sheet({LetterDots()});
    TRVStyle print = MakeStyleMain();
    TRichDocument description;
    TMemoryStream stream(file);
    TZELReader reader(&stream);
    reader.Style = &screen;
    reader.PrintStyle = &print;
    reader.DescriptionControlLink = &description;
    ASSERT_TRUE(reader.Scan());
    EXPECT_EQ(screen, doc.Style());
    EXPECT_EQ(print.ListStyles, doc.Style().ListStyles);
    EXPECT_EQ(MarkerLists(description), (QList<int>{4}));
}
