#pragma once

// When the player looks for a newer version by itself: at every start, once
// a day, once an ISO week, once a month, or never. The last check and the
// mode live in row 1 of the table last_checking. Moments are day numbers:
// days since 30 December 1899, the fraction the time of day.

#include <QDateTime>

namespace zel {

class TSQLiteDatabase;

// Stored as their ordinal numbers.
enum class TCheckingUpdateMode { evRun = 0, evDay = 1, evWeek = 2, evMonth = 3, evDisable = 4 };

double DateTimeToDayNumber(const QDateTime& AMoment);
QDateTime DayNumberToDateTime(double ADayNumber);

// Whether a check is due at ANow after one at ALast (both day numbers):
// evRun always, evDay when the days differ, evWeek when the year or the ISO
// 8601 week differs (the week's own year counts, so the last days of
// December may share a week with January), evMonth when the year or month
// differs, evDisable never.
bool UpdateCheckIsDue(TCheckingUpdateMode AMode, double ALast, double ANow);

class TUpdateSchedule {
public:
    static const QString TableName;

    // Reads row 1; a missing table is created with its row (never checked,
    // every week) and this run keeps checking at every start. A row that
    // cannot be read counts as never checked. Database errors raise.
    explicit TUpdateSchedule(TSQLiteDatabase* ADatabase);

    TCheckingUpdateMode Mode() const { return FMode; }
    // Keeps and stores the mode.
    void SetMode(TCheckingUpdateMode AMode);
    double LastChecking() const { return FLastChecking; }
    bool IsDue(const QDateTime& ANow) const;
    // Stores ANow as the last check (a bound number, as it is). The stored
    // mode stays: the first run's "every start" is not written over the
    // table's "every week".
    void RecordCheck(const QDateTime& ANow);

private:
    TSQLiteDatabase* FDatabase;
    TCheckingUpdateMode FMode = TCheckingUpdateMode::evRun;
    double FLastChecking = 0;
};

}  // namespace zel
