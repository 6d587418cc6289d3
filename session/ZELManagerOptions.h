#pragma once

// All settings of the player in one object, stored as one blob in row 1 of
// the table manager_options. The blob is the payload (layout version and
// fields) through a reversible byte transform, followed by two check bytes
// that tell a damaged blob and the older layout-1 arrangement apart.
//
// The administrator password is never kept in the clear: the stored text is
// a salted PBKDF2 hash behind a marker. A plain value left by an older
// version is accepted as it is and hashed by the next Save.

#include <QColor>
#include <QString>

#include "services/ZELRoutineCore.h"

namespace zel {

class TMemoryStream;
class TSQLiteDatabase;
class TStream;

// Bold, italic, underline, strike-out, as bits.
using TFontStyles = unsigned;

class TManagerOptions {
public:
    static const QString TableName;
    // The layout Save writes.
    static constexpr int CurrentLayoutVersion = 6;

    // Keeps the connection (null: nothing is stored), creates the table and
    // row 1 when the table is missing (a database error is shown in the
    // "SQLite Exception" box), and sets the defaults.
    explicit TManagerOptions(TSQLiteDatabase* ASQLiteDatabaseLink);

    QString CandidateName;
    QString FolderName;
    QString DefaultCandidateName;
    // Not stored: the exam window's first text style as built; empty until
    // the main window first shows (TakeBuiltDefaultFont).
    QString DefaultFontName;
    int DefaultFontSize = 0;
    TFontStyles DefaultFontStyles = 0;
    // Not stored here: the question font of the custom colour scheme, read
    // from the colour-scheme row; empty for none. Style bits: bold 1,
    // italic 2, underline 4, strike-out 8.
    QString CustomFontName;
    int CustomFontSize = 0;
    int CustomFontStyleBits = 0;
    bool RandomQuestions = false;
    bool RandomChoices = false;
    bool EnablePreviousAndReviewButtons = false;
    // In memory only.
    bool EnablePreviousButton = false;
    bool EnableReviewButton = false;
    bool EnableShowAnswerButton = false;
    bool EnablePauseButton = false;
    bool EnableViewAnswersButton = false;
    bool EnableCalculatorButton = false;
    // 0 Standard, 1 Night Mode, 2 Custom.
    int ColorScheme = 0;
    // 0 Small, 1 Normal, 2 Large, 3 Very Large.
    int FontSizeIndex = 0;
    bool DisableSelectingQuestionSetMode = false;
    bool DisableShowFileNameColumn = false;
    bool DisableDeleteHistory = false;
    bool DisableEditExamList = false;
    bool DisableTurnOffTimer = false;
    bool DisableViewFileProperties = false;
    bool DisablePrintScoreReport = false;
    bool DisableShowRealExamAndQuestionNumber = false;
    bool ScanFolder = false;
    bool ResetCandidateName = false;
    bool UseAdminPassword = false;
    bool RequestAdminPasswordOnBeginExam = false;
    bool RequestAdminPasswordOnViewHistory = false;

    // The password as stored: a hash with its marker, a legacy plain value,
    // or empty for none.
    const QString& AdminPassword() const { return FAdminPassword; }
    // Keeps the hash of a new password (empty: no password).
    void SetAdminPassword(const QString& APlainPassword);
    // True when the typed text is the password (letters compared with case).
    bool CheckAdminPassword(const QString& ATyped) const;
    bool HasAdminPassword() const { return !FAdminPassword.isEmpty(); }

    const TCustomColorScheme& CustomColorScheme() const { return FCustomColorScheme; }
    void SetTextColor(const QColor& AColor) { FCustomColorScheme.TextColor = AColor; }
    void SetBackgroundColor(const QColor& AColor) { FCustomColorScheme.BackgroundColor = AColor; }

    void ToDefault();
    // The default font becomes the exam window's first text style as every
    // window builds it.
    void TakeBuiltDefaultFont();
    // Reads row 1; a blob that is neither arrangement leaves the values as
    // they are. Database errors raise ESQLiteException.
    void LoadFromDataBase();
    // Writes the current layout into row 1 (a legacy plain password is
    // hashed first). Database errors raise ESQLiteException.
    void Save();

    // True when the blob was taken (an empty blob counts, and changes
    // nothing); false when its check bytes match neither arrangement or its
    // payload is damaged: the values are then as before the call.
    bool LoadFromBlob(TMemoryStream* AStream);
    // Fields 2 to 27 as present in the layout version (above 6 as 6).
    void ReadOptions(TStream& ASource, int AVersion);
    // Layout 6, transformed, with the check bytes.
    void WriteOptions(TMemoryStream& ADest);

    // The marker of a hashed password in the stored text.
    static const QString PasswordHashMarker;
    static QString HashAdminPassword(const QString& APlainPassword);
    static bool IsHashedPassword(const QString& AStored);

private:
    void CreateTableIfMissing();

    QString FAdminPassword;
    TCustomColorScheme FCustomColorScheme;
    TSQLiteDatabase* FSQLiteDatabaseLink;
};

// The check bytes of a payload for both arrangements (exposed for the
// tests that build legacy blobs).
QByteArray ManagerOptionsCheckBytes(const QByteArray& APlainPayload, bool ALegacy);
// A blob of the older arrangement from a plain layout-1 payload.
QByteArray ManagerOptionsLegacyBlob(const QByteArray& APlainPayload);

}  // namespace zel
