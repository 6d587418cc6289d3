// The session's question table: items, order, deletes by condition, the
// answer records and the question header behind every version's prefix.

#include "SessionFixtures.h"

#include "model/ZELQuestion.h"
#include "model/ZELReader.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "session/QuestionTableItem.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/OldFormatWriters.h"

namespace zel::test {
namespace {

// NewQuestionTableItem has already appended the item when Count is read, so successive items get
// StreamPos 100, 200, 300 and so on, which the delete cases use as identities.
TQuestionTableItem* AddItem(TQuestionTableItemCollection& ATable, int APoints, int AScore, bool AMarked,
                            bool AIncomplete) {
    TQuestionTableItem* item = ATable.NewQuestionTableItem();
    item->Complexity = APoints;
    item->UserScore = AScore;
    item->Marked = AMarked;
    item->Incomplete = AIncomplete;
    item->StreamPos = 100 * ATable.Count();
    return item;
}

TEST(QuestionTable, NewAndClearedItemsAreUnansweredAndUnmarked) {
    TQuestionTableItem item;
    EXPECT_TRUE(item.Incomplete);
    EXPECT_FALSE(item.Marked);
    EXPECT_EQ(item.UserScore, 0);
    EXPECT_EQ(item.State, nullptr);
    // IsCorrect compares the score with the points, so a question worth 0 points with a score of 0
    // counts as correct.
    EXPECT_TRUE(item.IsCorrect()) << "a question worth 0 points with score 0 is correct";

    item.StreamPos = 77;
    item.Complexity = 4;
    item.UserScore = 4;
    item.ReviewString = QStringLiteral("B");
    item.Incomplete = false;
    item.Marked = true;
    item.State = std::make_unique<TMemoryStream>(QByteArray("state"));
    // Clear resets the answer fields and drops the state, but keeps StreamPos and Complexity.
    item.Clear();
    EXPECT_TRUE(item.Incomplete);
    EXPECT_FALSE(item.Marked);
    EXPECT_EQ(item.UserScore, 0);
    EXPECT_TRUE(item.ReviewString.isEmpty());
    EXPECT_EQ(item.State, nullptr);
    EXPECT_EQ(item.StreamPos, 77) << "the question's identity stays";
    EXPECT_EQ(item.Complexity, 4);
}

TEST(QuestionTable, CopyFromCopiesTheStateBytes) {
    TQuestionTableItem source;
    source.SectionID = 3;
    source.QuestionSetType = qstTestlet;
    source.State = std::make_unique<TMemoryStream>(QByteArray("abc"));
    TQuestionTableItem copy;
    // CopyFrom gives the copy its own stream object holding the same state bytes, not a shared
    // pointer.
    copy.CopyFrom(source);
    ASSERT_NE(copy.State, nullptr);
    EXPECT_NE(copy.State.get(), source.State.get());
    EXPECT_EQ(copy.State->Bytes(), QByteArray("abc"));
    EXPECT_EQ(copy.SectionID, 3);
    EXPECT_EQ(copy.QuestionSetType, qstTestlet);
}

TEST(QuestionTable, OrderFollowsAppendsAndTakesOnlyAWholePermutation) {
    TQuestionTableItemCollection table;
    // Randomizing an empty table leaves its order empty, and each later append extends the order
    // with its own index.
    table.RandomizeOrder();
    EXPECT_TRUE(table.QuestionOrder().empty());
    for (int i = 0; i < 4; ++i)
        AddItem(table, 1, 0, false, true);
    EXPECT_EQ(table.QuestionOrder(), (std::vector<int>{0, 1, 2, 3}));

    table.LoadQuestionOrder({2, 0, 3, 1});
    EXPECT_EQ(table.GetQuestionTableUsingOrder(0), table.GetQuestionTableItem(2));
    // Refused orders: too short, too long, a duplicate, an index equal to Count, and a negative
    // index. Each one leaves the previous order in place.
    const std::vector<std::vector<int>> refused = {{1, 0, 2}, {1, 0, 2, 3, 4}, {0, 0, 1, 2}, {0, 1, 2, 4}, {-1, 0, 1, 2}};
    for (const auto& order : refused) {
        table.LoadQuestionOrder(order);
        EXPECT_EQ(table.QuestionOrder(), (std::vector<int>{2, 0, 3, 1}));
    }
    EXPECT_EQ(table.GetQuestionTableUsingOrder(4), nullptr);
    EXPECT_EQ(table.GetQuestionTableUsingOrder(-1), nullptr);
}

TEST(QuestionTable, DeletesKeepTheSurvivorsInOrderAndLeaveTheOrderArray) {
    struct TCase {
        const char* Name;
        void (TQuestionTableItemCollection::*Delete)();
        std::vector<qint64> Kept;
    };
    // Items are (points, score, marked, complete): (2,2,yes,yes), (2,0,no,no), (0,0,no,no),
    // (3,1,yes,yes). The correct ones are the first and third, the unmarked ones the second and
    // third, and the complete ones the first and fourth. The survivors keep their order.
    const std::vector<TCase> cases = {
        {"correct", &TQuestionTableItemCollection::DeleteCorrectQuestions, {200, 400}},
        {"unmarked", &TQuestionTableItemCollection::DeleteUnMarkedQuestions, {100, 400}},
        {"complete", &TQuestionTableItemCollection::DeleteCompleteQuestions, {200, 300}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuestionTableItemCollection table;
        AddItem(table, 2, 2, true, false);
        AddItem(table, 2, 0, false, true);
        AddItem(table, 0, 0, false, true);
        AddItem(table, 3, 1, true, false);
        (table.*c.Delete)();
        std::vector<qint64> kept;
        for (int i = 0; i < table.Count(); ++i)
            kept.push_back(table.GetQuestionTableItem(i)->StreamPos);
        EXPECT_EQ(kept, c.Kept);
        // Deleting leaves the order array at four entries until ResetQuestionOrder rebuilds it
        // from the survivors.
        EXPECT_EQ(table.QuestionOrder().size(), 4u);
        table.ResetQuestionOrder();
        EXPECT_EQ(table.QuestionOrder().size(), kept.size());
    }
}

TEST(QuestionTable, CountsMarkedAndIncomplete) {
    TQuestionTableItemCollection table;
    AddItem(table, 2, 2, true, false);
    AddItem(table, 2, 0, true, true);
    AddItem(table, 2, 0, false, true);
    // Both outputs start at -5 to show they are assigned, not added to.
    int marked = -5;
    int incomplete = -5;
    table.GetMarkedIncompleteCount(marked, incomplete);
    EXPECT_EQ(marked, 2);
    EXPECT_EQ(incomplete, 2);
    EXPECT_EQ(table.MarkedCount(), 2);
    EXPECT_EQ(table.IncompleteCount(), 2);
}

TEST(QuestionTable, AnswerRecordLayouts) {
    TQuestionTableItem item;
    item.UserScore = 3;
    item.ReviewString = QStringLiteral("A");
    item.Incomplete = false;
    item.Marked = true;
    TMemoryStream record;
    item.SaveToStream(record);
    // Score, string "A" with its marker, incomplete, marked, no state.
    EXPECT_EQ(record.Bytes(), Bytes({3, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 'A', 0, 1, 0}));

    item.State = std::make_unique<TMemoryStream>(QByteArray("xy"));
    record.Clear();
    item.SaveToStream(record);
    // With a state, the tail becomes the incomplete flag 0, the marked flag 1, a state flag of 1,
    // the four-byte length 2 and then the bytes "xy".
    EXPECT_EQ(record.Bytes().right(9), Bytes({0, 1, 1, 2, 0, 0, 0}) + QByteArray("xy"));

    record.SetPosition(0);
    TQuestionTableItem read;
    read.ReadFromStream(record);
    EXPECT_EQ(read.UserScore, 3);
    EXPECT_EQ(read.ReviewString, QStringLiteral("A"));
    EXPECT_FALSE(read.Incomplete);
    EXPECT_TRUE(read.Marked);
    ASSERT_NE(read.State, nullptr);
    EXPECT_EQ(read.State->Bytes(), QByteArray("xy"));
    EXPECT_EQ(record.Remaining(), 0);

    // The older layout stores marked first: the same bytes read with the
    // flags swapped.
    record.SetPosition(0);
    TQuestionTableItem older;
    // ReadFromStream2 reads the two flag bytes the other way round: 0 becomes marked false and 1
    // becomes incomplete true.
    older.ReadFromStream2(record);
    EXPECT_TRUE(older.Incomplete);
    EXPECT_FALSE(older.Marked);
}

TEST(QuestionTable, DamagedAnswerRecordsRaiseReadErrors) {
    TQuestionTableItem item;
    item.ReviewString = QStringLiteral("text");
    item.State = std::make_unique<TMemoryStream>(QByteArray(64, 'q'));
    TMemoryStream record;
    item.SaveToStream(record);
    // Every proper prefix of a full record, including the empty one, must raise EReadError rather
    // than read past the end.
    for (qint64 cut = 0; cut < record.Size(); ++cut) {
        TMemoryStream shortRecord(record.Bytes().left(cut));
        TQuestionTableItem read;
        EXPECT_THROW(read.ReadFromStream(shortRecord), EReadError) << cut;
    }
    // A state length far beyond the bytes left allocates nothing.
    QByteArray huge = record.Bytes();
    // The state's four-byte length sits just before its 64 bytes. Setting its high byte to 0x7F
    // makes the little-endian length at least 0x7F000000, far beyond the 64 bytes left.
    const int stateLength = huge.size() - 64 - 4;
    huge[stateLength + 3] = char(0x7F);
    TMemoryStream damaged(huge);
    TQuestionTableItem read;
    EXPECT_THROW(read.ReadFromStream(damaged), EReadError);
}

// Every question of the sample files, read through FetchInfo, against the
// question the reader builds from the same position.
class FetchInfoOfVersion : public ::testing::TestWithParam<int> {
protected:
    // Puts the global read scramble mode back to 4 after each version, so later tests start from
    // that mode.
    void TearDown() override { SetReadScrambleMode(4); }
};

TEST_P(FetchInfoOfVersion, ReadsTypeSectionAndComplexityBehindThePrefix) {
    const int version = GetParam();
    EnsureKeyBlock();
    TZELExamDocument doc;
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    AddEveryKindExam(doc);
    if (version == 11) {
        for (int i = 0; i < doc.ExamCollection().ItemCount(); ++i)
            doc.ExamCollection().GetExam(i)->ExamTitle = QStringLiteral("E");
    }
    // Labs are removed before writing for versions whose files have none.
    if (!FileVersionHasLabs(version))
        doc.LabCollection().Clear();
    // The reader refuses files of 40 and 42 to 45, but a question record of
    // theirs is laid out as one of version 50.
    const int fileVersion = IsPrevFileVersion(version) ? 50 : version;
    // The current version is written by the normal saver and older ones by the old-format writers.
    const QByteArray file = fileVersion == CurrentFileVersion ? SaveToBytes(doc) : WriteOldExamFile(doc, fileVersion);
    TMemoryStream stream(file);
    TZELReader reader(&stream);
    ASSERT_TRUE(reader.Scan());
    ASSERT_EQ(reader.FileFormatVersion(), fileVersion);
    // The session reads the headers through a block buffer; a small block
    // puts block borders inside the headers.
    TBufferedReadStream buffered(stream, 7);
    int seen = 0;
    ForEachQuestion(reader, [&](const TQuestionPlace& APlace) {
        TQuestionTableItem item;
        // FetchInfo gets the case's own version, not fileVersion, so the versions 40 and 42 to 45
        // parse a record laid out as version 50.
        item.FetchInfo(APlace.QuestionRef->StreamPos(), stream, version);
        const std::unique_ptr<TQuestion> question = reader.GetQuestion(APlace.QuestionRef->StreamPos());
        EXPECT_EQ(item.QuestionType, question->ObjectTypeByte()) << seen;
        EXPECT_EQ(item.SectionID, question->SectionID()) << seen;
        EXPECT_EQ(item.Complexity, question->ComplexityLevel) << seen;
        TQuestionTableItem throughBuffer;
        throughBuffer.FetchInfo(APlace.QuestionRef->StreamPos(), buffered, version);
        EXPECT_EQ(throughBuffer.QuestionType, item.QuestionType) << seen;
        EXPECT_EQ(throughBuffer.SectionID, item.SectionID) << seen;
        EXPECT_EQ(throughBuffer.Complexity, item.Complexity) << seen;
        ++seen;
    });
    // Every question the reader reports was visited, and more than nine of them, so the sample
    // covers many question kinds.
    EXPECT_EQ(seen, reader.TotalQuestionCount());
    EXPECT_GT(seen, 9);
}

// Each listed file version runs the test once.
INSTANTIATE_TEST_SUITE_P(EveryVersion, FetchInfoOfVersion,
                         ::testing::Values(11, 21, 22, 31, 32, 33, 34, 40, 42, 43, 44, 45, 50, 51, 52, 53, 54, 60,
                                           61, 62, 63));

}  // namespace
}  // namespace zel::test
