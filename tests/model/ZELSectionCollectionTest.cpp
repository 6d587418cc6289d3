/*
 * Checks how TZELSectionCollection numbers, finds, reorders and deletes sections, how it streams
 * them in three generations of format, and what it reports on the way. Section operations update a
 * list view reached through SectionListViewLink, and they fire the replace, swap and
 * content-changed callbacks. The fake view stores one row per section pointer, and lambdas collect
 * the callbacks, so each test can compare what the designer would show with what the collection
 * holds. Stream tests write, read and skip each format around a trailing sentinel integer, which
 * shows that every reader stops exactly at the end of the collection.
 */
#include "support/ZelTest.h"

#include "model/ExamEncryption.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"

#include <QHash>

using namespace zel;

namespace {

// Records what the designer's section list would show.
class TFakeListView : public TSectionListView {
public:
    // A new row takes the section's title as its caption, and its count text stays empty until
    // SetRowCount fills it.
    void AddRow(TZELSection* ASection) override { Rows[ASection] = {ASection->SectionTitle, QString()}; }
    void RemoveRow(TZELSection* ASection) override { Rows.remove(ASection); }
    void SetRowCaption(TZELSection* ASection, const QString& ACaption) override { Rows[ASection].first = ACaption; }
    void SetRowCount(TZELSection* ASection, const QString& ACountText) override { Rows[ASection].second = ACountText; }
    // Keyed by section pointer; the first string is the caption and the second is the
    // question-count text.
    QHash<TZELSection*, QPair<QString, QString>> Rows;
};

// Lists the ids in collection order, so one comparison checks both the ids and their order.
QList<int> Ids(const TZELSectionCollection& ASections) {
    QList<int> ids;
    for (int i = 0; i < ASections.Count(); ++i)
        ids << ASections.GetSection(i)->SectionID;
    return ids;
}

}  // namespace

TEST(Sections, IdsAreNeverReusedBelowTheHighest) {
    TZELSectionCollection sections;
    for (const char* title : {"one", "two", "three"})
        sections.AddNewSection(QString::fromLatin1(title));
    EXPECT_EQ(Ids(sections), (QList<int>{1, 2, 3}));
    // This leaves ids 1 and 3, and the highest is 3, so the next id is 4 and the freed 2 is not
    // taken.
    sections.DeleteSection(sections.GetSectionByID(2));
    EXPECT_EQ(sections.AddNewSection(QStringLiteral("four"))->SectionID, 4);
    // Ids 1 and 4 remain, so the next id is the highest plus one, which is 5.
    sections.DeleteSection(sections.GetSectionByID(3));
    EXPECT_EQ(sections.AddNewSection(QStringLiteral("five"))->SectionID, 5);
    while (sections.Count() > 0)
        sections.DeleteSection(sections.GetSection(0));
    // Once the collection is empty, numbering starts again at 1 and the first section sits at
    // index 0.
    EXPECT_EQ(sections.AddNewSection(QStringLiteral("again"))->SectionID, 1);
    EXPECT_EQ(sections.GetSection(0)->Index, 0);
}

TEST(Sections, LookupsByTitleAndId) {
    TZELSectionCollection sections;
    sections.AddNewSection(QStringLiteral("Security"));
    sections.AddNewSection(QStringLiteral("Storage"));
    EXPECT_EQ(sections.GetSectionID(QStringLiteral("Storage")), 2);
    // Titles match case-sensitively, so "storage" is not found and gives -1.
    EXPECT_EQ(sections.GetSectionID(QStringLiteral("storage")), -1);
    EXPECT_TRUE(sections.IsPresentSectionWithName(QStringLiteral("Security")));
    // Id -1 maps to the placeholder title, while an id with no section, such as 99, gives an empty
    // string.
    EXPECT_EQ(sections.GetSectionTitle(-1), QStringLiteral("NULL_SECTION_NAME"));
    EXPECT_EQ(sections.GetSectionTitle(99), QString());
    // The index is the position in the list: id 2 is second, so its index is 1.
    EXPECT_EQ(sections.GetSectionIndex(2), 1);
    EXPECT_EQ(sections.GetSectionIndex(-1), -1);
    EXPECT_EQ(sections.GetSectionByID(-1), nullptr);
    QStringList list;
    // The placeholder title comes first, followed by the titles in collection order.
    sections.FillSectionList(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("NULL_SECTION_NAME"), QStringLiteral("Security"),
                                 QStringLiteral("Storage")}));
}

TEST(Sections, DeleteAndSwapAskTheDocumentAndKeepRowsCurrent) {
    TFakeListView view;
    TZELSectionCollection sections;
    sections.SectionListViewLink = &view;
    QStringList events;
    sections.OnSectionReplaceLink = [&](TZELSectionCollection*, int APrev, int ANew) {
        events << QStringLiteral("replace %1 %2").arg(APrev).arg(ANew);
    };
    sections.OnSectionSwapLink = [&](TZELSectionCollection*, int A, int B) {
        events << QStringLiteral("swap %1 %2").arg(A).arg(B);
    };
    int changed = 0;
    sections.OnContentChangedLink = [&](TZELSectionCollection*) { ++changed; };
    TZELSection* one = sections.AddNewSection(QStringLiteral("one"));
    TZELSection* two = sections.AddNewSection(QStringLiteral("two"));
    // Loaded questions are tallied by section id: 3 for id 1, 5 for id 2, and one for -1, which
    // has no row.
    for (int i = 0; i < 3; ++i)
        sections.CountSectionForLoadedQuestion(1);
    for (int i = 0; i < 5; ++i)
        sections.CountSectionForLoadedQuestion(2);
    sections.CountSectionForLoadedQuestion(-1);
    // Pushes the tallies into the view as count text, so row "one" shows "3".
    sections.UpdateQuestionStatisticsInSectionList();
    EXPECT_EQ(view.Rows[one], qMakePair(QStringLiteral("one"), QStringLiteral("3")));

    // The objects keep their ids but exchange titles and counts: the object with id 1 now holds
    // "two" with 5 questions, and both rows follow. This fires "swap 1 2".
    sections.SwapSection(one, two);
    EXPECT_EQ(one->SectionID, 1);
    EXPECT_EQ(one->SectionTitle, QStringLiteral("two"));
    EXPECT_EQ(one->QuestionCount, 5);
    EXPECT_EQ(view.Rows[one], qMakePair(QStringLiteral("two"), QStringLiteral("5")));
    EXPECT_EQ(view.Rows[two], qMakePair(QStringLiteral("one"), QStringLiteral("3")));

    // One question moves from id 1 to id 2: the first object goes from 5 to 4 and the second from
    // 3 to 4.
    sections.ProcessSectionChange(1, 2);
    EXPECT_EQ(view.Rows[one].second, QStringLiteral("4"));
    EXPECT_EQ(view.Rows[two].second, QStringLiteral("4"));
    // Removing a question from id 2 lowers its count from 4 to 3.
    sections.ProcessQuestionDelete(2);
    EXPECT_EQ(two->QuestionCount, 3);

    // Deleting id 1 fires "replace 1 -1", removes that row, and moves the remaining section to
    // index 0.
    sections.DeleteSection(one);
    EXPECT_EQ(view.Rows.size(), 1);
    EXPECT_EQ(two->Index, 0);
    EXPECT_EQ(events, (QStringList{QStringLiteral("swap 1 2"), QStringLiteral("replace 1 -1")}));
    sections.RenameSection(0, QStringLiteral("renamed"));
    EXPECT_EQ(two->SectionTitle, QStringLiteral("renamed"));
    // Counting, moving and deleting questions do not raise content-changed; only the five listed
    // operations do.
    EXPECT_EQ(changed, 5);  // two adds, swap, delete, rename
}

TEST(Sections, StreamsOfEveryGenerationAndTheirSkippers) {
    // The global key block and read scramble mode are set first, so every generation below writes
    // and reads under the same settings.
    MakeKeyBlock(CurrentKeyBlock());
    SetReadScrambleMode(4);
    TZELSectionCollection sections;
    sections.AddNewSection(QStringLiteral("Networking"));
    // The empty title and the non-Latin title exercise the edge cases of the string encoding in
    // each format.
    sections.AddNewSection(QString());
    sections.AddNewSection(QStringLiteral("\u0421\u0435\u0442\u0438"));
    for (int generation = 2; generation <= 4; ++generation) {
        TMemoryStream stream;
        if (generation == 2)
            sections.WriteToStream(stream);
        else if (generation == 3)
            sections.WriteToStreamZEL30Format(stream);
        else
            sections.WriteToStreamZEL40Format(stream);
        // This sentinel after the collection must read back as 77, which proves that readers and
        // skippers consume exactly what was written.
        WriteStreamInteger(77, stream);  // what follows

        TZELSectionCollection read;
        // The extra section shows that readers append: the three read sections land at positions 1
        // to 3 with Index values 1 to 3, keeping their stored ids and titles.
        read.AddNewSection(QStringLiteral("kept"));  // readers append
        stream.SetPosition(0);
        if (generation == 2)
            read.ReadFromStream(stream);
        else if (generation == 3)
            read.ReadFromStreamZEL30Format(stream);
        else
            read.ReadFromStreamZEL40Format(stream, 63);
        EXPECT_EQ(ReadStreamInteger(stream), 77);
        ASSERT_EQ(read.Count(), 4);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read.GetSection(i + 1)->SectionID, sections.GetSection(i)->SectionID);
            EXPECT_EQ(read.GetSection(i + 1)->SectionTitle, sections.GetSection(i)->SectionTitle);
            EXPECT_EQ(read.GetSection(i + 1)->Index, i + 1);
        }

        // The static skippers run over the same bytes without building sections and must also
        // leave the sentinel next.
        stream.SetPosition(0);
        if (generation == 2)
            TZELSectionCollection::PassDataReading(stream);
        else if (generation == 3)
            TZELSectionCollection::PassDataReadingZEL30Format(stream);
        else
            TZELSectionCollection::PassDataReadingZEL40Format(stream);
        EXPECT_EQ(ReadStreamInteger(stream), 77);
    }

    TMemoryStream crafted;
    // A stream holding only the integer 100000000 makes ReadFromStream throw EReadError before it
    // adds any section.
    WriteStreamInteger(100000000, crafted);
    crafted.SetPosition(0);
    TZELSectionCollection refused;
    EXPECT_THROW(refused.ReadFromStream(crafted), EReadError);
    EXPECT_EQ(refused.Count(), 0);
}

// A file may store the largest id there is; adding a section then takes the
// lowest free id instead of overflowing.
TEST(Sections, LargestStoredIdDoesNotOverflow) {
    // Traces: ids 1 and INT_MAX are taken, and max+1 cannot be used, so "next" gets 2 and "after"
    // gets 3. The list keeps insertion order.
    TZELSectionCollection sections;
    sections.AddNewSection(QStringLiteral("one"));
    sections.AddNewSection(QStringLiteral("max"))->SectionID = std::numeric_limits<int>::max();
    EXPECT_EQ(sections.AddNewSection(QStringLiteral("next"))->SectionID, 2);
    EXPECT_EQ(sections.AddNewSection(QStringLiteral("after"))->SectionID, 3);
    EXPECT_EQ(Ids(sections), (QList<int>{1, std::numeric_limits<int>::max(), 2, 3}));
}
