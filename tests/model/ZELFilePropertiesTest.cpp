/*
 * Tests how exam file properties (the file's header) are written and read in the current form and
 * in older forms. The fixture makes a fresh key block and sets read scramble mode 4 before each
 * test. `Sample` gives a header with every field set. `WriteKeyXorItem` and `WriteOldHeader` build
 * older headers by hand so the reader can be checked against them. Most tests put a sentinel
 * integer behind the header, then check that both `ReadFromStream` and `PassDataReading` stop
 * exactly in front of it.
 */
#include "support/ZelTest.h"

#include "model/ExamEncryption.h"
#include "model/ZELFileProperties.h"
#include "model/ZELStream.h"

#include <cstdlib>
#include <ctime>

using namespace zel;

namespace zel_file_properties_test {

class FileProperties : public ::testing::Test {
protected:
    void SetUp() override {
        // Key-XOR items made by `WriteKeyXorItem` XOR against this block, so the reader in each
        // test has to see the same current block.
        MakeKeyBlock(CurrentKeyBlock());
        SetReadScrambleMode(4);
    }
};

TZELFileProperties Sample() {
    TZELFileProperties p;
    p.FileType = vftCaseStudy;
    p.ExamNumber = QStringLiteral("70-410");
    p.ExamTitle = QStringLiteral("Installing servers");
    p.PassingScore = 700;
    p.TimeLimit = 120;
    p.FileVersion = QStringLiteral("2.1");
    // Created carries 890 ms, which the current form drops, so it reads back as 05:06:07.
    p.CreatedDate = p.CreatedTime = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890), Qt::LocalTime);
    // Modified date and time get different moments so the test can see which part of each the
    // reader keeps.
    p.ModifiedDate = QDateTime(QDate(2023, 12, 31), QTime(0, 0), Qt::LocalTime);
    p.ModifiedTime = QDateTime(QDate(2000, 1, 1), QTime(23, 59, 58), Qt::LocalTime);
    p.ShowDescription = true;
    p.UsePassword = true;
    p.Password = QStringLiteral("s\u00e9cret");
    return p;
}

// Key-XOR item of versions 40 to 54.
void WriteKeyXorItem(const QByteArray& APlain, TStream& AStream, quint8 AFlag = 0) {
    // The length counts the flag byte as well as the text, so an item of 3 text bytes stores 4.
    WriteScrambledInt40(static_cast<qint32>(APlain.size() + 1), AStream);
    WriteStreamByte(AFlag, AStream);
    QByteArray stored = APlain;
    for (int k = 0; k < stored.size(); ++k)
        stored[k] = static_cast<char>(stored[k] ^ CurrentKeyBlock().Bytes()[k % 1024]);
    AStream.WriteBuffer(stored.constData(), stored.size());
}

// Test-only writer of the older header forms.
void WriteOldHeader(const TZELFileProperties& AP, int AVersion, TStream& AStream, bool AMarkEmpty = false) {
    auto string = [&](const QString& AText) {
        // Versions 11 to 22, 23 to 34 and 35 upward each store strings in a different way.
        if (AVersion <= 22)
            WriteStreamStringXor(AText, AStream);
        else if (AVersion <= 34)
            WriteCipherString(AText, AStream);
        else
            WriteKeyXorItem(AText.toUtf8(), AStream, AMarkEmpty ? 0x80 : 0x00);
    };
    WriteStreamByte(AP.FileType, AStream);
    string(AP.ExamNumber);
    string(AP.ExamTitle);
    WriteStreamInteger(AP.PassingScore, AStream);
    WriteStreamInteger(AP.TimeLimit, AStream);
    // Only the exam number and title carry the 0x80 flag; the file version and the password are
    // always written with flag 0.
    AMarkEmpty = false;
    string(AP.FileVersion);
    for (const QDateTime& moment : {AP.CreatedDate, AP.CreatedTime, AP.ModifiedDate, AP.ModifiedTime}) {
        // Only version 11 stores moments as a Delphi date double; the later forms store a 64-bit
        // seconds count.
        if (AVersion == 11)
            WriteStreamDouble(DelphiDateTimeFromLocal(moment), AStream);
        else
            WriteStreamInt64(moment.toSecsSinceEpoch(), AStream);
    }
    WriteStreamBoolean(AP.ShowDescription, AStream);
    WriteStreamBoolean(AP.UsePassword, AStream);
    if (AP.UsePassword) {
        // The password is encoded once into `inner`, then that encoded form is wrapped again as a
        // blob of the same version's kind.
        TMemoryStream inner;
        if (AVersion <= 22) {
            WriteStreamStringXor(AP.Password, inner);
            WriteStreamBlobXor(inner, AStream);
        } else if (AVersion <= 34) {
            WriteCipherString(AP.Password, inner);
            WriteCipherBlob(inner, AStream);
        } else {
            WriteKeyXorItem(AP.Password.toUtf8(), inner);
            WriteKeyXorItem(inner.Bytes(), AStream);
        }
    }
    TMemoryStream reserved(QByteArray("reserved"));
    if (AVersion <= 22)
        WriteStreamBlob(reserved, AStream);
    else if (AVersion <= 34)
        WriteScrambledBlob(reserved, AStream);
    else
        WriteScrambledBlob40(reserved, AStream);
}

}  // namespace zel_file_properties_test
using namespace zel_file_properties_test;

TEST_F(FileProperties, FlagByteOfTheCurrentForm) {
    TZELFileProperties p = Sample();
    TMemoryStream s;
    // Sample sets fields that a default header leaves off, and its first byte comes out 7 where
    // the default header's is 0.
    p.WriteToStream(s, 62);
    EXPECT_EQ(static_cast<quint8>(s.Bytes()[0]), 7);
    TZELFileProperties plain;
    TMemoryStream t;
    plain.WriteToStream(t, 63);
    EXPECT_EQ(static_cast<quint8>(t.Bytes()[0]), 0);
}

TEST_F(FileProperties, CurrentFormRoundTripsToTheSecond) {
    const TZELFileProperties p = Sample();
    TMemoryStream s;
    p.WriteToStream(s, 63);
    // Sentinel: the reader must consume exactly the header, no byte more or less.
    WriteStreamInteger(4242, s);
    s.SetPosition(0);
    TZELFileProperties r;
    r.ReadFromStream(s, 63);
    EXPECT_EQ(ReadStreamInteger(s), 4242);
    EXPECT_EQ(r.FileType, vftCaseStudy);
    EXPECT_EQ(r.ExamNumber, p.ExamNumber);
    EXPECT_EQ(r.ExamTitle, p.ExamTitle);
    EXPECT_EQ(r.PassingScore, 700);
    EXPECT_EQ(r.TimeLimit, 120);
    EXPECT_EQ(r.FileVersion, p.FileVersion);
    EXPECT_TRUE(r.ShowDescription);
    EXPECT_TRUE(r.UsePassword);
    EXPECT_EQ(r.Password, p.Password);
    EXPECT_EQ(r.CreatedDate, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::LocalTime));
    EXPECT_EQ(r.CreatedDate, r.CreatedTime);
    // Modified joins the date of one value with the time of the other.
    EXPECT_EQ(r.ModifiedDate, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58), Qt::LocalTime));
    EXPECT_EQ(r.ModifiedTimeUnix, r.ModifiedDate.toSecsSinceEpoch());

    s.SetPosition(0);
    // Skipping a header must move the stream to the same end as reading it.
    TZELFileProperties::PassDataReading(s, 63);
    EXPECT_EQ(ReadStreamInteger(s), 4242);
}

TEST_F(FileProperties, MomentsBefore1970AreNegative) {
    TZELFileProperties p;
    p.CreatedDate = p.CreatedTime = QDateTime(QDate(1961, 4, 12), QTime(6, 7, 0), Qt::LocalTime);
    TMemoryStream s;
    p.WriteToStream(s, 63);
    s.SetPosition(0);
    // Walks the current layout by hand: flag byte, number item, title item, passing score, time
    // limit, version item, then the created moment.
    ReadStreamByte(s);
    SkipItem40(s);
    SkipItem40(s);
    SkipStreamInteger(s);
    SkipStreamInteger(s);
    SkipItem40(s);
    const qint64 created = ReadStreamInt64(s);
    EXPECT_LT(created, 0);
    // The stored count is the wall-clock time taken as UTC. Before 1970 it is negative, and the
    // reader must accept that.
    EXPECT_EQ(created, QDateTime(QDate(1961, 4, 12), QTime(6, 7, 0), Qt::UTC).toSecsSinceEpoch());
    s.SetPosition(0);
    TZELFileProperties r;
    r.ReadFromStream(s, 63);
    EXPECT_EQ(r.CreatedDate, p.CreatedDate);
    EXPECT_EQ(r.CreatedDateUnix, created);
}

// Local moments follow the zone, also across a daylight-saving change.
TEST_F(FileProperties, LocalTimeFollowsTheZone) {
    // The saved TZ value is put back at the end. EXPECT failures do not return early, so the
    // restore always runs.
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const qint64 summer = UnixSecondsFromLocal(QDate(2022, 7, 1), QTime(12, 0));
    const qint64 winter = UnixSecondsFromLocal(QDate(2022, 1, 1), QTime(12, 0));
    // Berlin is UTC+2 in July and UTC+1 in January, so local noon is 10:00 and 11:00 UTC.
    EXPECT_EQ(summer, QDateTime(QDate(2022, 7, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(winter, QDateTime(QDate(2022, 1, 1), QTime(11, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(LocalFromUnixSeconds(summer).time(), QTime(12, 0));
    qputenv("TZ", saved);
    tzset();
}

TEST_F(FileProperties, OlderFormsRead) {
    TZELFileProperties p = Sample();
    // Whole-second moments, because the seconds forms cannot hold milliseconds and exact equality
    // is tested.
    p.CreatedDate = p.CreatedTime = QDateTime(QDate(2010, 5, 6), QTime(7, 8, 9), Qt::LocalTime);
    p.ModifiedDate = p.ModifiedTime = QDateTime(QDate(2011, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
    // Each version takes a different branch: 11 (double dates, XOR strings), 22 (XOR strings), 31
    // (cipher strings), 52 (key-XOR items).
    for (int version : {11, 22, 31, 52}) {
        TMemoryStream s;
        WriteOldHeader(p, version, s);
        WriteStreamInteger(4242, s);
        s.SetPosition(0);
        TZELFileProperties r;
        r.ReadFromStream(s, version);
        EXPECT_EQ(ReadStreamInteger(s), 4242) << version;
        EXPECT_EQ(r.ExamNumber, p.ExamNumber) << version;
        EXPECT_EQ(r.ExamTitle, p.ExamTitle) << version;
        EXPECT_EQ(r.FileVersion, p.FileVersion) << version;
        EXPECT_EQ(r.CreatedTime, p.CreatedTime) << version;
        EXPECT_EQ(r.ModifiedDate, p.ModifiedDate) << version;
        EXPECT_EQ(r.Password, p.Password) << version;
        EXPECT_EQ(r.ReservedBlockStream.Bytes(), QByteArray("reserved")) << version;
        s.SetPosition(0);
        TZELFileProperties::PassDataReading(s, version);
        EXPECT_EQ(ReadStreamInteger(s), 4242) << version;
    }
}

// From version 53, bit 7 of an item's flag byte means no number / no title;
// the title then is the file's name. Version 52 does not look at the flag.
TEST_F(FileProperties, EmptyMarkedTitleReadsAsTheFileName) {
    TZELFileProperties p = Sample();
    // No password, so the header holds only the flagged items and the fields that follow them.
    p.UsePassword = false;
    for (int version : {54, 52}) {
        TMemoryStream s;
        WriteOldHeader(p, version, s, true);
        s.SetPosition(0);
        TZELFileProperties r;
        // On version 54 the flagged title is replaced by the last path part of this name, with its
        // extension kept.
        r.FileName = QStringLiteral("/home/author/exams/Server 2012.zel");
        r.ReadFromStream(s, version);
        if (version == 54) {
            EXPECT_EQ(r.ExamNumber, QString());
            EXPECT_EQ(r.ExamTitle, QStringLiteral("Server 2012.zel"));
        } else {
            EXPECT_EQ(r.ExamNumber, p.ExamNumber);
            EXPECT_EQ(r.ExamTitle, p.ExamTitle);
        }
        EXPECT_EQ(r.FileVersion, p.FileVersion);
    }
}
