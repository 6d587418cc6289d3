/*
 * Converts moments to and from day numbers, decides from the mode whether an update check is due,
 * and keeps the mode and the last check in row 1 of a SQLite table. The constructor reads that
 * row, or creates the table with its first row. IsDue compares the remembered last check with the
 * current moment. SetMode and RecordCheck change the value in memory first and then write the row
 * when a database is set.
 */
#include "session/UpdateSchedule.h"

#include "platform/SQLite.h"

#include <cmath>

namespace zel {

const QString TUpdateSchedule::TableName = QStringLiteral("last_checking");

namespace {

// Day number 0 is this date at midnight, so 1 January 1900 at noon is 2.5.
const QDate DayZero(1899, 12, 30);

}  // namespace

double DateTimeToDayNumber(const QDateTime& AMoment) {
    // Uses the moment's date and time fields as they stand, with no time zone conversion.
    const double days = double(DayZero.daysTo(AMoment.date()));
    return days + double(AMoment.time().msecsSinceStartOfDay()) / 86400000.0;
}

QDateTime DayNumberToDateTime(double ADayNumber) {
    // Non-finite numbers and numbers beyond three million days either way fall back to day zero at
    // midnight, so a damaged stored value never builds an unusable date.
    if (!std::isfinite(ADayNumber) || std::fabs(ADayNumber) > 3.0e6)
        return QDateTime(DayZero, QTime(0, 0));
    // floor rather than truncation keeps the fraction positive for negative numbers: -0.25 gives
    // whole -1 and fraction 0.75, which is 29 December 1899 at 18:00.
    const double whole = std::floor(ADayNumber);
    // A fraction close to 1 can round to a full 86400000 ms, which addMSecs carries into the next
    // day.
    const qint64 msecs = qint64(std::llround((ADayNumber - whole) * 86400000.0));
    return QDateTime(DayZero.addDays(qint64(whole)), QTime(0, 0)).addMSecs(msecs);
}

bool UpdateCheckIsDue(TCheckingUpdateMode AMode, double ALast, double ANow) {
    // Only the calendar dates are compared, so two checks on the same day at different hours share
    // a day, week and month.
    const QDate last = DayNumberToDateTime(ALast).date();
    const QDate now = DayNumberToDateTime(ANow).date();
    switch (AMode) {
    case TCheckingUpdateMode::evRun:
        return true;
    case TCheckingUpdateMode::evDay:
        return last != now;
    case TCheckingUpdateMode::evWeek: {
        int lastYear = 0;
        int nowYear = 0;
        const int lastWeek = last.weekNumber(&lastYear);
        const int nowWeek = now.weekNumber(&nowYear);
        return lastYear != nowYear || lastWeek != nowWeek;
    }
    case TCheckingUpdateMode::evMonth:
        return last.year() != now.year() || last.month() != now.month();
    case TCheckingUpdateMode::evDisable:
        return false;
    }
    // Reached only for a value outside the five enumerators, which then counts as not due.
    return false;
}

TUpdateSchedule::TUpdateSchedule(TSQLiteDatabase* ADatabase) : FDatabase(ADatabase) {
    if (!FDatabase)
        return;
    // The callback fills the new table's first row with last check 0 and mode evWeek.
    const bool created = FDatabase->CreateTableIfMissing(
        TableName,
        QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, last_checking REAL, checking_mode INTEGER)")
            .arg(TableName),
        [this] {
            FDatabase->ExecSQL(
                QStringLiteral("INSERT INTO %1 (last_checking, checking_mode) VALUES (?, ?)").arg(TableName),
                {0.0, int(TCheckingUpdateMode::evWeek)});
        });
    // A table created just now returns before the row is read, so this run keeps the in-memory
    // defaults evRun and 0 rather than the stored evWeek.
    if (created)
        return;
    TSQLiteTable row = FDatabase->GetTable(
        QStringLiteral("SELECT last_checking, checking_mode FROM %1 WHERE id = 1").arg(TableName));
    // With no row 1 the defaults stay as well, including evRun.
    if (row.Count() == 0)
        return;
    FLastChecking = row.FieldIsNull(0) ? 0.0 : row.FieldAsDouble(0);
    if (!std::isfinite(FLastChecking))
        FLastChecking = 0;
    const qint64 mode = row.FieldIsNull(1) ? qint64(TCheckingUpdateMode::evWeek) : row.FieldAsInteger(1);
    // A stored mode outside 0 to 4 falls back to evWeek, not to the evRun default.
    FMode = mode >= 0 && mode <= 4 ? TCheckingUpdateMode(mode) : TCheckingUpdateMode::evWeek;
}

void TUpdateSchedule::SetMode(TCheckingUpdateMode AMode) {
    // The mode changes in memory even without a database.
    FMode = AMode;
    if (FDatabase)
        FDatabase->ExecSQL(QStringLiteral("UPDATE %1 SET checking_mode = ? WHERE id = 1").arg(TableName), {int(AMode)});
}

bool TUpdateSchedule::IsDue(const QDateTime& ANow) const {
    return UpdateCheckIsDue(FMode, FLastChecking, DateTimeToDayNumber(ANow));
}

void TUpdateSchedule::RecordCheck(const QDateTime& ANow) {
    FLastChecking = DateTimeToDayNumber(ANow);
    if (FDatabase)
        FDatabase->ExecSQL(QStringLiteral("UPDATE %1 SET last_checking = ? WHERE id = 1").arg(TableName),
                           {FLastChecking});
}

}  // namespace zel
