/*
 * Keeps the player's settings in one object and moves them to and from a single blob in row 1 of
 * the options table. Save calls WriteOptions, which writes the layout version and every stored
 * field into a payload, transforms its bytes with ScrambleStreamBytes and appends two check bytes
 * from ManagerOptionsCheckBytes. LoadFromDataBase passes the row's blob to LoadFromBlob, which
 * undoes the transform, uses the check bytes to reject damage and to tell the current arrangement
 * from the legacy one, and then has ReadOptions read the fields by version. A legacy blob that
 * loads is written back at once in the current arrangement.
 */
#include "session/ZELManagerOptions.h"

#include "model/ZELStream.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "platform/richtext/RVStyle.h"
#include "services/ApplicationServices.h"
#include "services/base/MessageBoxes.h"
#include "session/ManagerRoutines.h"

#include <QCoreApplication>
#include <QDir>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace zel {

const QString TManagerOptions::TableName = QStringLiteral("manager_options");
const QString TManagerOptions::PasswordHashMarker = QStringLiteral("$zel-pbkdf2-sha256$");

namespace {

// The work factor written into each new hash; CheckAdminPassword uses the count stored in the text
// instead, so a hash made with another count still checks.
constexpr int kPasswordIterations = 120000;
// A fresh 16-byte salt per hash gives the same password a different stored text each time.
constexpr int kSaltSize = 16;
// The SHA-256 digest size; CheckAdminPassword turns down a stored hash whose decoded length
// differs.
constexpr int kHashSize = 32;

// Derives kHashSize bytes from the UTF-8 bytes of the password with HMAC-SHA256 over the salt;
// when OpenSSL reports failure it throws, so the uninitialised buffer is never returned.
QByteArray Pbkdf2(const QString& APassword, const QByteArray& ASalt, int AIterations) {
    const QByteArray password = APassword.toUtf8();
    QByteArray hash(kHashSize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(ASalt.constData()), int(ASalt.size()), AIterations,
                          EVP_sha256(), kHashSize, reinterpret_cast<unsigned char*>(hash.data())) != 1)
        throw EZELException(QStringLiteral("PBKDF2 failed"));
    return hash;
}

// The size > 1 guard stops a lone root separator from being chopped to an empty name; for example
// "C:\Apps\Player\" becomes "C:\Apps\Player".
QString DefaultFolderName() {
    QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

}  // namespace

// The result is the marker, the count, '$', the Base64 salt, '$' and the Base64 hash: 16 salt
// bytes give 24 characters and 32 hash bytes give 44, as in "$zel-pbkdf2-sha256$120000$<24>$<44>".
// It throws when no random bytes can be had.
QString TManagerOptions::HashAdminPassword(const QString& APlainPassword) {
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1)
        throw EZELException(QStringLiteral("No random bytes for the password salt"));
    const QByteArray hash = Pbkdf2(APlainPassword, salt, kPasswordIterations);
    return PasswordHashMarker + QString::number(kPasswordIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

// Only the prefix is tested here; CheckAdminPassword parses the rest.
bool TManagerOptions::IsHashedPassword(const QString& AStored) { return AStored.startsWith(PasswordHashMarker); }

// A failed table creation is shown and swallowed, so the object is still built with its defaults.
// The default font fields are cleared after ToDefault and stay empty until TakeBuiltDefaultFont
// fills them.
TManagerOptions::TManagerOptions(TSQLiteDatabase* ASQLiteDatabaseLink) : FSQLiteDatabaseLink(ASQLiteDatabaseLink) {
    try {
        CreateTableIfMissing();
    } catch (const ESQLiteException& E) {
        ShowDatabaseException(nullptr, E);
    } catch (const EZELException& E) {
        ShowError(nullptr, E.Message());
    }
    ToDefault();
    DefaultFontName.clear();
    DefaultFontSize = 0;
    DefaultFontStyles = 0;
}

// front() needs the built style to have at least one text style.
void TManagerOptions::TakeBuiltDefaultFont() {
    const TFontInfo built = MakeStyleMain().TextStyles.front();
    DefaultFontName = built.FontName;
    DefaultFontSize = built.Size;
    DefaultFontStyles = built.Style;
}

void TManagerOptions::CreateTableIfMissing() {
    if (!FSQLiteDatabaseLink)
        return;
    TSQLiteDatabase& database = *FSQLiteDatabaseLink;
    database.CreateTableIfMissing(
        TableName,
        QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, converting_flag INTEGER, options BLOB)")
            .arg(TableName),
        [&database] {
            // Inserts row 1 with options left NULL. LoadFromDataBase and Save only address id = 1,
            // and the first row of a new AUTOINCREMENT table gets that id.
            database.ExecSQL(QStringLiteral("INSERT INTO %1 (converting_flag) VALUES (0)").arg(TableName));
        });
}

// ColorScheme, DisableSelectingQuestionSetMode and DisableShowRealExamAndQuestionNumber are not
// set here and keep whatever values they had.
void TManagerOptions::ToDefault() {
    CandidateName = LocalizedText(QStringLiteral("DEFAULT_CANDIDATE_NAME"));
    RandomQuestions = true;
    RandomChoices = false;
    EnablePreviousAndReviewButtons = true;
    EnableShowAnswerButton = true;
    EnablePauseButton = true;
    EnableViewAnswersButton = true;
    EnableCalculatorButton = true;
    // 1 is Normal on the 0..3 scale.
    FontSizeIndex = 1;
    DisableShowFileNameColumn = false;
    DisableDeleteHistory = false;
    DisableEditExamList = false;
    DisableTurnOffTimer = false;
    DisablePrintScoreReport = false;
    DisableViewFileProperties = false;
    ScanFolder = false;
    FolderName = DefaultFolderName();
    ResetCandidateName = false;
    DefaultCandidateName.clear();
    UseAdminPassword = false;
    FAdminPassword.clear();
    RequestAdminPasswordOnBeginExam = false;
    RequestAdminPasswordOnViewHistory = false;
}

// An empty input clears the password instead of hashing the empty string, so HasAdminPassword
// becomes false.
void TManagerOptions::SetAdminPassword(const QString& APlainPassword) {
    FAdminPassword = APlainPassword.isEmpty() ? QString() : HashAdminPassword(APlainPassword);
}

bool TManagerOptions::CheckAdminPassword(const QString& ATyped) const {
    // A text without the marker is a legacy plain value and is compared exactly, case included.
    // With no password set only an empty typed text matches.
    if (!IsHashedPassword(FAdminPassword))
        return ATyped == FAdminPassword;
    // marker, iterations, salt, hash
    const QStringList parts = FAdminPassword.mid(PasswordHashMarker.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    // The bounds keep a damaged stored text from asking for a zero, negative or enormous number of
    // PBKDF2 rounds on a single check.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    // The lengths are tested after decoding, and only this test turns down a hash that is cut
    // short or malformed.
    if (salt.isEmpty() || expected.size() != kHashSize)
        return false;
    const QByteArray typed = Pbkdf2(ATyped, salt, iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, and both buffers hold exactly
    // kHashSize bytes.
    return CRYPTO_memcmp(typed.constData(), expected.constData(), size_t(kHashSize)) == 0;
}

// With no database, or no row 1, the values stay as they are. A null or empty blob, such as the
// one the row gets when the table is created, is accepted and changes nothing.
void TManagerOptions::LoadFromDataBase() {
    if (!FSQLiteDatabaseLink)
        return;
    TSQLiteTable row =
        FSQLiteDatabaseLink->GetTable(QStringLiteral("SELECT options FROM %1 WHERE id = 1").arg(TableName));
    if (row.Eof())
        return;
    std::unique_ptr<TMemoryStream> blob = row.FieldAsBlob(0);
    if (!LoadFromBlob(blob.get()))
        ShowWarning(nullptr, LocalizedText(QStringLiteral("OPTIONS_DAMAGED")));
}

// Also sets converting_flag to 1. WriteOptions may hash a legacy password first, so Save changes
// FAdminPassword.
void TManagerOptions::Save() {
    if (!FSQLiteDatabaseLink)
        return;
    TMemoryStream blob;
    WriteOptions(blob);
    FSQLiteDatabaseLink->UpdateBlob(
        QStringLiteral("UPDATE %1 SET converting_flag = 1, options = ? WHERE id = 1").arg(TableName), blob);
}

// The check bytes: byte sums of the payload before and after the transform,
// in one order (and plain) for the current arrangement, in the other order
// and masked for the legacy one, so that no payload gives both.
QByteArray ManagerOptionsCheckBytes(const QByteArray& APlainPayload, bool ALegacy) {
    // Both sums cover the same bytes, first plain and then transformed in place.
    TMemoryStream plain(APlainPayload);
    const quint8 plainSum = StreamByteSum(plain);
    ScrambleStreamBytes(plain, true);
    const quint8 storedSum = StreamByteSum(plain);
    QByteArray check(2, '\0');
    if (ALegacy) {
        check[0] = char(storedSum ^ 0x3C);
        check[1] = char(plainSum ^ 0xC3);
    } else {
        check[0] = char(plainSum);
        check[1] = char(storedSum);
    }
    return check;
}

// No version integer is added, because LoadFromBlob reads a legacy payload as layout 1 without
// one.
QByteArray ManagerOptionsLegacyBlob(const QByteArray& APlainPayload) {
    TMemoryStream stream(APlainPayload);
    ScrambleStreamBytes(stream, true);
    return stream.Bytes() + ManagerOptionsCheckBytes(APlainPayload, true);
}

bool TManagerOptions::LoadFromBlob(TMemoryStream* AStream) {
    if (!AStream || AStream->Size() == 0)
        return true;
    const QByteArray blob = AStream->Bytes();
    // Example: a 50-byte blob is a 48-byte payload followed by 2 check bytes. A 1-byte blob cannot
    // hold the check bytes and is turned down.
    if (blob.size() < 2)
        return false;
    const QByteArray storedCheck = blob.right(2);
    TMemoryStream payload(blob.left(blob.size() - 2));
    // Undoing the transform first means both checks are computed over the plain bytes, as the
    // writer computed them.
    ScrambleStreamBytes(payload, false);
    const QByteArray plain = payload.Bytes();

    const bool legacy = ManagerOptionsCheckBytes(plain, true) == storedCheck;
    // When neither arrangement matches, the function returns before any field has changed.
    if (!legacy && ManagerOptionsCheckBytes(plain, false) != storedCheck)
        return false;
    // A full copy, restored if reading throws, so a failed load leaves every field as it was
    // before the call.
    const TManagerOptions saved = *this;
    try {
        TMemoryStream source(plain);
        // A current payload starts with its version, while a legacy one has none and is taken as
        // layout 1.
        const qint32 version = legacy ? 1 : ReadStreamInteger(source);
        // Nothing has been read into the fields yet, so there is nothing to restore.
        if (version < 1)
            return false;
        ReadOptions(source, version);
    } catch (const EReadError&) {
        // Check bytes that match by chance over a damaged payload.
        *this = saved;
        return false;
    }
    // The row holds the current layout from now on.
    if (legacy)
        Save();
    // A legacy blob reaches this point only after Save has run, and Save may already have thrown
    // ESQLiteException after the values were taken.
    return true;
}

void TManagerOptions::ReadOptions(TStream& ASource, int AVersion) {
    // A newer payload is read with layout 6 fields only: for example, version 9 reads as 6 and any
    // bytes past those fields are ignored.
    const int version = std::min(AVersion, CurrentLayoutVersion);
    CandidateName = ReadStreamString(ASource);
    RandomQuestions = ReadStreamBoolean(ASource);
    RandomChoices = ReadStreamBoolean(ASource);
    // A field missing from an older layout keeps its current value here and at the calculator
    // button, while the later additions below are set to 0 or false.
    if (version >= 2)
        EnablePreviousAndReviewButtons = ReadStreamBoolean(ASource);
    EnableShowAnswerButton = ReadStreamBoolean(ASource);
    EnablePauseButton = ReadStreamBoolean(ASource);
    EnableViewAnswersButton = ReadStreamBoolean(ASource);
    if (version >= 3)
        EnableCalculatorButton = ReadStreamBoolean(ASource);
    // The order must match WriteOptions field for field. A new field goes in the same place in
    // both and needs a new layout version.
    FontSizeIndex = ReadStreamInteger(ASource);
    ColorScheme = version >= 4 ? ReadStreamInteger(ASource) : 0;
    DisableSelectingQuestionSetMode = version >= 5 ? ReadStreamBoolean(ASource) : false;
    DisableShowFileNameColumn = ReadStreamBoolean(ASource);
    DisableDeleteHistory = ReadStreamBoolean(ASource);
    DisableEditExamList = ReadStreamBoolean(ASource);
    DisableTurnOffTimer = ReadStreamBoolean(ASource);
    DisablePrintScoreReport = ReadStreamBoolean(ASource);
    DisableViewFileProperties = ReadStreamBoolean(ASource);
    DisableShowRealExamAndQuestionNumber = version >= 6 ? ReadStreamBoolean(ASource) : false;
    ScanFolder = ReadStreamBoolean(ASource);
    FolderName = ReadStreamString(ASource);
    ResetCandidateName = ReadStreamBoolean(ASource);
    DefaultCandidateName = ReadStreamString(ASource);
    UseAdminPassword = ReadStreamBoolean(ASource);
    // Kept exactly as stored, hashed or legacy plain; any hashing waits for WriteOptions.
    FAdminPassword = ReadStreamString(ASource);
    RequestAdminPasswordOnBeginExam = ReadStreamBoolean(ASource);
    RequestAdminPasswordOnViewHistory = ReadStreamBoolean(ASource);
}

void TManagerOptions::WriteOptions(TMemoryStream& ADest) {
    // A plain password left by an older version is stored hashed from now on.
    if (!FAdminPassword.isEmpty() && !IsHashedPassword(FAdminPassword))
        FAdminPassword = HashAdminPassword(FAdminPassword);
    TMemoryStream payload;
    // The version comes first so ReadOptions knows which fields an older layout lacks.
    WriteStreamInteger(CurrentLayoutVersion, payload);
    WriteStreamString(CandidateName, payload);
    WriteStreamBoolean(RandomQuestions, payload);
    WriteStreamBoolean(RandomChoices, payload);
    WriteStreamBoolean(EnablePreviousAndReviewButtons, payload);
    WriteStreamBoolean(EnableShowAnswerButton, payload);
    WriteStreamBoolean(EnablePauseButton, payload);
    WriteStreamBoolean(EnableViewAnswersButton, payload);
    WriteStreamBoolean(EnableCalculatorButton, payload);
    WriteStreamInteger(FontSizeIndex, payload);
    WriteStreamInteger(ColorScheme, payload);
    WriteStreamBoolean(DisableSelectingQuestionSetMode, payload);
    WriteStreamBoolean(DisableShowFileNameColumn, payload);
    WriteStreamBoolean(DisableDeleteHistory, payload);
    WriteStreamBoolean(DisableEditExamList, payload);
    WriteStreamBoolean(DisableTurnOffTimer, payload);
    WriteStreamBoolean(DisablePrintScoreReport, payload);
    WriteStreamBoolean(DisableViewFileProperties, payload);
    WriteStreamBoolean(DisableShowRealExamAndQuestionNumber, payload);
    WriteStreamBoolean(ScanFolder, payload);
    WriteStreamString(FolderName, payload);
    WriteStreamBoolean(ResetCandidateName, payload);
    WriteStreamString(DefaultCandidateName, payload);
    WriteStreamBoolean(UseAdminPassword, payload);
    WriteStreamString(FAdminPassword, payload);
    WriteStreamBoolean(RequestAdminPasswordOnBeginExam, payload);
    WriteStreamBoolean(RequestAdminPasswordOnViewHistory, payload);
    // A plain copy is taken before the transform runs in place, because the check bytes need the
    // plain payload.
    const QByteArray plain = payload.Bytes();
    ScrambleStreamBytes(payload, true);
    ADest.SetBytes(payload.Bytes() + ManagerOptionsCheckBytes(plain, false));
    // ADest's bytes are replaced entirely and it is rewound so it can be read from its first byte.
    ADest.SetPosition(0);
}

}  // namespace zel
