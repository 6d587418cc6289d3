/*
 * Tests how the manager options are kept as a blob in row 1 of the manager_options table. A plain
 * payload is written field by field with the stream writers, scrambled in place, and followed by
 * check bytes; loading undoes this and fills TManagerOptions. Payload builds the plain bytes of
 * any layout and CurrentBlob wraps them the way the current code expects. The fixture's Store,
 * StoredBlob and StoredPayload reach the row directly, so tests can plant blobs and inspect what
 * Save wrote. The cases cover defaults, a full round trip, older and legacy layouts, damaged blobs
 * and the salted password hash.
 */
#include "StoresTestSupport.h"

#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "session/ManagerRoutines.h"
#include "session/ZELManagerOptions.h"

#include <QCoreApplication>

using namespace zel;
using namespace zel::test;

namespace {

using zel::test::L;

// A plain payload of the given layout (without the version field for
// layout 1), every stored field set away from its default.
QByteArray Payload(int AVersion, bool AWithVersionField, const QString& APassword = L("secret")) {
    // The fields follow the order the loader reads them, and each version test adds a field only
    // from the layout that has it. For example, Payload(3, true) writes 3, the name, two flags,
    // the previous-and-review flag, three flags, the calculator flag and font size 3, with no
    // colour scheme, mode flag or real-numbers flag.
    TMemoryStream s;
    if (AWithVersionField)
        WriteStreamInteger(AVersion, s);
    // The name mixes non-ASCII letters with a double quote, so the string writer and reader must
    // carry both unchanged.
    WriteStreamString(L("Анна \"A\""), s);
    WriteStreamBoolean(false, s);  // random questions
    WriteStreamBoolean(true, s);   // random choices
    if (AVersion >= 2)
        WriteStreamBoolean(false, s);  // previous and review
    WriteStreamBoolean(false, s);      // show answer
    WriteStreamBoolean(false, s);      // pause
    WriteStreamBoolean(false, s);      // view answers
    if (AVersion >= 3)
        WriteStreamBoolean(false, s);  // calculator
    WriteStreamInteger(3, s);          // font size
    if (AVersion >= 4)
        WriteStreamInteger(2, s);  // colour scheme
    if (AVersion >= 5)
        WriteStreamBoolean(true, s);  // no question-set mode choice
    // The legacy test expects DisableEditExamList to come back true from this run of six flags.
    for (int i = 0; i < 6; ++i)
        WriteStreamBoolean(true, s);  // the six restrictions of layout 1
    if (AVersion >= 6)
        WriteStreamBoolean(true, s);  // no real numbers
    WriteStreamBoolean(true, s);      // scan folder
    WriteStreamString(L("/exams"), s);
    WriteStreamBoolean(true, s);  // reset candidate name
    WriteStreamString(L("Student"), s);
    WriteStreamBoolean(true, s);  // use password
    WriteStreamString(APassword, s);
    // The layout tests expect RequestAdminPasswordOnViewHistory to load as true from this payload,
    // while its default is false.
    WriteStreamBoolean(true, s);
    WriteStreamBoolean(true, s);
    return s.Bytes();
}

// Scrambles a copy of the payload and appends check bytes computed over the plain bytes in the
// false arrangement, which the loader accepts without a message in the layout tests.
QByteArray CurrentBlob(const QByteArray& APlain) {
    TMemoryStream stream(APlain);
    ScrambleStreamBytes(stream, true);
    return stream.Bytes() + ManagerOptionsCheckBytes(APlain, false);
}

}  // namespace

// Database and Boxes come from StoresTest; Boxes collects the messages the code under test
// reports, so an empty list means a load went through quietly.
class ManagerOptionsTest : public StoresTest {
protected:
    QByteArray StoredBlob() {
        return Database->GetTable(L("SELECT options FROM manager_options WHERE id = 1")).FieldAsBytes(0);
    }
    void Store(const QByteArray& ABlob) {
        Database->ExecSQL(L("UPDATE manager_options SET options = ? WHERE id = 1"), {ABlob});
    }
    // The plain payload of the stored blob.
    QByteArray StoredPayload() {
        const QByteArray blob = StoredBlob();
        // Drops the last two bytes, which the fixture treats as the check bytes, and descrambles
        // the rest. This relies on ScrambleStreamBytes with false undoing the true pass, as the
        // arrangements test checks.
        TMemoryStream stream(blob.left(blob.size() - 2));
        ScrambleStreamBytes(stream, false);
        return stream.Bytes();
    }
};

// A fresh database already holds one row: id 1, converting_flag 0 and a NULL blob. Loading that
// row leaves every option at its default.
TEST_F(ManagerOptionsTest, ANewDatabaseHasRowOneWithoutABlobAndTheDefaults) {
    TManagerOptions options(Database.get());
    options.LoadFromDataBase();
    TSQLiteTable rows = Database->GetTable(L("SELECT id, converting_flag, options FROM manager_options"));
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.FieldAsInteger(0), 1);
    EXPECT_EQ(rows.FieldAsInteger(1), 0);
    EXPECT_TRUE(rows.FieldIsNull(2));

    EXPECT_EQ(options.CandidateName, LocalizedText(L("DEFAULT_CANDIDATE_NAME")));
    EXPECT_EQ(options.CandidateName, L("Candidate Name"));
    // The default folder is the application directory as Qt reports it, with no trailing slash.
    EXPECT_EQ(options.FolderName, QCoreApplication::applicationDirPath());
    EXPECT_FALSE(options.FolderName.endsWith(L("/")));
    EXPECT_TRUE(options.RandomQuestions);
    EXPECT_FALSE(options.RandomChoices);
    EXPECT_TRUE(options.EnablePreviousAndReviewButtons);
    EXPECT_TRUE(options.EnableShowAnswerButton);
    EXPECT_TRUE(options.EnablePauseButton);
    EXPECT_TRUE(options.EnableViewAnswersButton);
    EXPECT_TRUE(options.EnableCalculatorButton);
    EXPECT_FALSE(options.EnablePreviousButton);
    EXPECT_FALSE(options.EnableReviewButton);
    EXPECT_EQ(options.ColorScheme, 0);
    EXPECT_EQ(options.FontSizeIndex, 1);
    EXPECT_FALSE(options.DisableSelectingQuestionSetMode || options.DisableShowFileNameColumn ||
                 options.DisableDeleteHistory || options.DisableEditExamList || options.DisableTurnOffTimer ||
                 options.DisableViewFileProperties || options.DisablePrintScoreReport ||
                 options.DisableShowRealExamAndQuestionNumber || options.ScanFolder ||
                 options.ResetCandidateName || options.UseAdminPassword ||
                 options.RequestAdminPasswordOnBeginExam || options.RequestAdminPasswordOnViewHistory);
    EXPECT_TRUE(options.DefaultCandidateName.isEmpty());
    EXPECT_FALSE(options.HasAdminPassword());
    EXPECT_TRUE(options.DefaultFontName.isEmpty());
    EXPECT_EQ(options.DefaultFontSize, 0);

    // A second object finds the row and adds none.
    TManagerOptions second(Database.get());
    // The second constructor finds row 1 and inserts nothing, so the count stays at 1.
    EXPECT_EQ(Database->GetTable(L("SELECT id FROM manager_options")).RowCount(), 1);
}

TEST_F(ManagerOptionsTest, SaveWritesLayoutSixThatReadsBackWhole) {
    TManagerOptions options(Database.get());
    options.CandidateName = L("O\"Brien Иван");
    options.RandomQuestions = false;
    options.EnableCalculatorButton = false;
    options.ColorScheme = 2;
    options.FontSizeIndex = 3;
    options.DisableShowRealExamAndQuestionNumber = true;
    options.DisableSelectingQuestionSetMode = true;
    options.ScanFolder = true;
    options.FolderName = L("/srv/exams");
    options.DefaultCandidateName = L("Student");
    options.UseAdminPassword = true;
    options.SetAdminPassword(L("pass word"));
    options.RequestAdminPasswordOnViewHistory = true;
    options.Save();

    // Save sets converting_flag to 1, and its payload starts with layout number 6 followed by the
    // candidate name.
    EXPECT_EQ(Database->GetTable(L("SELECT converting_flag FROM manager_options")).FieldAsInteger(0), 1);
    TMemoryStream payload(StoredPayload());
    EXPECT_EQ(ReadStreamInteger(payload), 6);
    EXPECT_EQ(ReadStreamString(payload), L("O\"Brien Иван"));

    TManagerOptions loaded(Database.get());
    loaded.LoadFromDataBase();
    // A well-formed blob loads without any message.
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(loaded.CandidateName, options.CandidateName);
    EXPECT_FALSE(loaded.RandomQuestions);
    EXPECT_FALSE(loaded.EnableCalculatorButton);
    EXPECT_EQ(loaded.ColorScheme, 2);
    EXPECT_EQ(loaded.FontSizeIndex, 3);
    EXPECT_TRUE(loaded.DisableShowRealExamAndQuestionNumber);
    EXPECT_TRUE(loaded.DisableSelectingQuestionSetMode);
    EXPECT_TRUE(loaded.ScanFolder);
    EXPECT_EQ(loaded.FolderName, L("/srv/exams"));
    EXPECT_EQ(loaded.DefaultCandidateName, L("Student"));
    EXPECT_TRUE(loaded.UseAdminPassword);
    // The password can only be compared through CheckAdminPassword, because it is stored as a
    // hash.
    EXPECT_TRUE(loaded.CheckAdminPassword(L("pass word")));
    EXPECT_FALSE(loaded.RequestAdminPasswordOnBeginExam);
    EXPECT_TRUE(loaded.RequestAdminPasswordOnViewHistory);
}

TEST_F(ManagerOptionsTest, OlderLayoutsReadTheirFieldsAndSetOrKeepTheRest) {
    struct TCase {
        int Version;
        int ColorScheme;
        bool Calculator;
        bool PreviousAndReview;
        bool NoModeChoice;
        bool NoRealNumbers;
    };
    // Layouts below 4 have no colour scheme (0), below 5 and 6 none of the
    // two newer restrictions (off); the calculator flag (from 3) and the
    // previous-and-review flag (from 2) keep their defaults where missing.
    const TCase cases[] = {
        {2, 0, true, false, false, false},  {3, 0, false, false, false, false},
        {4, 2, false, false, false, false}, {5, 2, false, false, true, false},
        {6, 2, false, false, true, true},   {9, 2, false, false, true, true},
    };
    // For each case the object is preset away from its defaults before loading. A missing field
    // that comes back equal to the preset was kept, and one that comes back different was set.
    // Version 3 therefore shows ColorScheme forced from 1 to 0, while the calculator flag is read
    // as false. Version 2 keeps the default calculator flag true. Version 9 reads like 6.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        TManagerOptions options(Database.get());
        options.ColorScheme = 1;
        options.DisableSelectingQuestionSetMode = true;
        options.DisableShowRealExamAndQuestionNumber = true;
        // The row already exists because the constructor made it, so the UPDATE in Store has a row
        // to change.
        Store(CurrentBlob(Payload(c.Version, true)));
        options.LoadFromDataBase();
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(options.ColorScheme, c.ColorScheme);
        EXPECT_EQ(options.EnableCalculatorButton, c.Calculator);
        EXPECT_EQ(options.EnablePreviousAndReviewButtons, c.PreviousAndReview);
        EXPECT_EQ(options.DisableSelectingQuestionSetMode, c.NoModeChoice);
        EXPECT_EQ(options.DisableShowRealExamAndQuestionNumber, c.NoRealNumbers);
        EXPECT_EQ(options.FontSizeIndex, 3);
        EXPECT_EQ(options.FolderName, L("/exams"));
        EXPECT_EQ(options.DefaultCandidateName, L("Student"));
        EXPECT_TRUE(options.RequestAdminPasswordOnViewHistory);
    }
}

TEST_F(ManagerOptionsTest, ALegacyBlobIsReadAsLayoutOneAndStoredAnewAtOnce) {
    TManagerOptions options(Database.get());
    // The layout-1 payload has no version field and is wrapped by ManagerOptionsLegacyBlob rather
    // than CurrentBlob.
    Store(ManagerOptionsLegacyBlob(Payload(1, false)));
    options.LoadFromDataBase();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(options.CandidateName, L("Анна \"A\""));
    EXPECT_TRUE(options.RandomChoices);
    EXPECT_EQ(options.FontSizeIndex, 3);
    // These two flags do not exist in layout 1, so they keep their defaults of true.
    EXPECT_TRUE(options.EnablePreviousAndReviewButtons);
    EXPECT_TRUE(options.EnableCalculatorButton);
    EXPECT_TRUE(options.DisableEditExamList);
    EXPECT_EQ(options.FolderName, L("/exams"));

    // Row 1 now holds layout 6, with the legacy plain password hashed.
    TMemoryStream payload(StoredPayload());
    // Loading alone rewrote row 1 as layout 6, with no explicit Save.
    EXPECT_EQ(ReadStreamInteger(payload), 6);
    EXPECT_TRUE(TManagerOptions::IsHashedPassword(options.AdminPassword()));
    // The plain password from the payload appears neither in the scrambled blob nor in the plain
    // payload.
    EXPECT_FALSE(StoredBlob().contains("secret"));
    EXPECT_FALSE(StoredPayload().contains("secret"));
    TManagerOptions again(Database.get());
    again.LoadFromDataBase();
    EXPECT_TRUE(again.CheckAdminPassword(L("secret")));
    // The hash check is case-sensitive.
    EXPECT_FALSE(again.CheckAdminPassword(L("Secret")));
}

TEST_F(ManagerOptionsTest, DamagedBlobsKeepTheValuesSayWhyAndAreReplacedByTheNextSave) {
    TManagerOptions written(Database.get());
    written.ColorScheme = 2;
    written.Save();
    const QByteArray good = StoredBlob();

    QList<QByteArray> damaged;
    // Flips bit 0x10 in every seventh byte, which reaches both the scrambled body and the check
    // bytes.
    for (qsizetype at = 0; at < good.size(); at += 7) {
        QByteArray flipped = good;
        flipped[at] = char(flipped[at] ^ 0x10);
        damaged << flipped;
    }
    // Adds three truncations: the last byte cut off, only the first byte kept, and the first half
    // joined to the last two bytes, so that the body shrinks while the check bytes stay.
    damaged << good.left(good.size() - 1) << good.left(1) << good.left(good.size() / 2) + good.right(2);
    for (const QByteArray& blob : damaged) {
        Store(blob);
        Boxes.clear();
        TManagerOptions options(Database.get());
        options.LoadFromDataBase();
        // Every damaged blob leaves all values at their defaults and produces exactly one damage
        // message.
        EXPECT_EQ(options.ColorScheme, 0) << blob.toHex().toStdString();
        EXPECT_EQ(options.FontSizeIndex, 1);
        EXPECT_EQ(options.CandidateName, L("Candidate Name"));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, LocalizedText(L("OPTIONS_DAMAGED")));
        // The stored bytes are not touched by reading.
        EXPECT_EQ(StoredBlob(), blob);
    }
    // Save on a fresh object replaces the last damaged blob. The following load adds no message,
    // so Boxes still holds only the one left from the last loop pass.
    TManagerOptions options(Database.get());
    options.Save();
    options.LoadFromDataBase();
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(ManagerOptionsTest, ChecksThatMatchOverATruncatedPayloadStillKeepTheValues) {
    // Right check bytes over a payload that ends early.
    QByteArray plain = Payload(6, true);
    // Cutting five bytes removes the end of the password section, while the check bytes are
    // computed over the shortened bytes and still match.
    plain.chop(5);
    TManagerOptions options(Database.get());
    TMemoryStream blob(CurrentBlob(plain));
    // The load reports failure and applies nothing, not even the name or font size that sit early
    // in the payload and could have been read.
    EXPECT_FALSE(options.LoadFromBlob(&blob));
    EXPECT_EQ(options.CandidateName, L("Candidate Name"));
    EXPECT_EQ(options.FontSizeIndex, 1);
    EXPECT_FALSE(options.ScanFolder);
    // Empty and missing blobs change nothing and count as taken.
    TMemoryStream empty;
    // An empty stream and a null pointer both return true and leave the options as they were.
    EXPECT_TRUE(options.LoadFromBlob(&empty));
    EXPECT_TRUE(options.LoadFromBlob(nullptr));
}

TEST_F(ManagerOptionsTest, TheTwoArrangementsNeverShareCheckBytes) {
    // The inputs include the empty payload and 300 bytes of 0xFF.
    for (const QByteArray& plain : {QByteArray(), Payload(1, false), Payload(6, true), QByteArray(300, '\xFF')})
        EXPECT_NE(ManagerOptionsCheckBytes(plain, true), ManagerOptionsCheckBytes(plain, false));
    // The transform keeps the length and undoes itself.
    TMemoryStream stream(Payload(6, true));
    ScrambleStreamBytes(stream, true);
    EXPECT_EQ(stream.Size(), Payload(6, true).size());
    EXPECT_NE(stream.Bytes(), Payload(6, true));
    ScrambleStreamBytes(stream, false);
    EXPECT_EQ(stream.Bytes(), Payload(6, true));
}

// The stored value starts with PasswordHashMarker and does not contain the plain text.
TEST_F(ManagerOptionsTest, TheAdministratorPasswordIsStoredAsASaltedHash) {
    TManagerOptions options(Database.get());
    options.SetAdminPassword(L("Пароль \"1\""));
    const QString first = options.AdminPassword();
    EXPECT_TRUE(first.startsWith(TManagerOptions::PasswordHashMarker));
    EXPECT_FALSE(first.contains(L("Пароль")));
    EXPECT_TRUE(options.CheckAdminPassword(L("Пароль \"1\"")));
    EXPECT_FALSE(options.CheckAdminPassword(L("пароль \"1\"")));
    EXPECT_FALSE(options.CheckAdminPassword(QString()));
    // A new salt each time.
    options.SetAdminPassword(L("Пароль \"1\""));
    // Setting the same password twice gives two different stored strings, because a new salt is
    // drawn each time.
    EXPECT_NE(options.AdminPassword(), first);
    // Turning it off empties it.
    options.SetAdminPassword(QString());
    // Setting an empty password clears the stored value, so HasAdminPassword becomes false.
    EXPECT_FALSE(options.HasAdminPassword());

    // A stored hash with a damaged body accepts nothing.
    Store(CurrentBlob(Payload(6, true, TManagerOptions::PasswordHashMarker + L("1$$"))));
    options.LoadFromDataBase();
    EXPECT_FALSE(options.CheckAdminPassword(QString()));
    EXPECT_FALSE(options.CheckAdminPassword(L("1")));
}
