/*
 * Checks the update-check schedule. It covers turning date-times into day numbers counted from
 * 1899-12-30 and back, and each checking mode's rule for whether a check is due. It also checks
 * that TUpdateSchedule stores its last check and mode in a SQLite table and reads them back,
 * including from a damaged row.
 */
#include "support/ZelTest.h"

#include "platform/SQLite.h"
#include "session/UpdateSchedule.h"

#include <QLocale>
#include <QTemporaryDir>

namespace zel {
namespace {

// Parses "yyyy-MM-dd hh:mm" text into a day number, so the cases below can be written as readable
// dates.
double Day(const char* AText) {
    return DateTimeToDayNumber(QDateTime::fromString(QString::fromLatin1(AText), QStringLiteral("yyyy-MM-dd hh:mm")));
}

TEST(UpdateSchedule, DayNumbers) {
    EXPECT_DOUBLE_EQ(Day("1899-12-30 00:00"), 0.0);
    // Worked example: 1899-12-30 is day 0, 12-31 is day 1 and 1900-01-01 is day 2, and noon adds
    // half a day, giving 2.5.
    EXPECT_DOUBLE_EQ(Day("1900-01-01 12:00"), 2.5);
    EXPECT_DOUBLE_EQ(Day("2026-12-14 06:00"), 46370.25);
    // The inverse conversion must land on the exact minute that produced 46370.25.
    EXPECT_EQ(DayNumberToDateTime(46370.25), QDateTime(QDate(2026, 12, 14), QTime(6, 0)));
}

TEST(UpdateSchedule, WhenACheckIsDue) {
    using M = TCheckingUpdateMode;
    struct TCase {
        M Mode;
        const char* Last;
        const char* Now;
        bool Due;
    } cases[] = {
        {M::evRun, "2026-12-14 08:00", "2026-12-14 08:01", true},
        {M::evDisable, "1899-12-30 00:00", "2026-12-14 08:00", false},
        {M::evDay, "2026-12-14 00:01", "2026-12-14 23:59", false},
        {M::evDay, "2026-12-13 23:59", "2026-12-14 00:00", true},
        // Monday and Sunday of one ISO week; the Sunday before is another.
        {M::evWeek, "2026-12-14 09:00", "2026-12-20 22:00", false},
        {M::evWeek, "2026-12-13 22:00", "2026-12-14 09:00", true},
        // Across New Year inside ISO week 53 of 2026: not due.
        {M::evWeek, "2026-12-28 09:00", "2027-01-03 18:00", false},
        {M::evWeek, "2027-01-03 18:00", "2027-01-04 08:00", true},
        // Same week number, another year.
        {M::evWeek, "2025-12-15 09:00", "2026-12-14 09:00", true},
        {M::evMonth, "2026-12-01 00:00", "2026-12-31 23:59", false},
        {M::evMonth, "2025-12-14 09:00", "2026-12-14 09:00", true},
        {M::evMonth, "2026-11-30 23:59", "2026-12-01 00:00", true},
        // Never checked.
        {M::evWeek, "1899-12-30 00:00", "2026-12-14 09:00", true},
    };
    // A failure prints the mode as its integer along with both times, so the failing row of the
    // table can be found.
    for (const TCase& c : cases)
        EXPECT_EQ(UpdateCheckIsDue(c.Mode, Day(c.Last), Day(c.Now)), c.Due)
            << int(c.Mode) << " " << c.Last << " -> " << c.Now;
}

TEST(UpdateSchedule, StoresTheRealDayNumberBound) {
    QTemporaryDir dir;
    TSQLiteDatabase db(dir.filePath(QStringLiteral("t.db")));
    const QDateTime now(QDate(2026, 12, 14), QTime(6, 0));
    {
        // A new table: every week stored, every start for this run.
        TUpdateSchedule schedule(&db);
        EXPECT_EQ(schedule.Mode(), TCheckingUpdateMode::evRun);
        EXPECT_TRUE(schedule.IsDue(now));
        // A locale with a decimal comma changes nothing in the stored value.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // RecordCheck runs under a German locale, where text formatting would write 46370,25; the
        // typeof check below shows the value was stored as a number and not as text.
        schedule.RecordCheck(now);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    TSQLiteTable row = db.GetTable(QStringLiteral("SELECT typeof(last_checking), last_checking, checking_mode FROM last_checking"));
    EXPECT_EQ(row.FieldAsString(0), QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(row.FieldAsDouble(1), 46370.25);
    // The value 2 is how evWeek is stored, as the reload on the next lines shows.
    EXPECT_EQ(row.FieldAsInteger(2), 2);
    TUpdateSchedule next(&db);
    EXPECT_EQ(next.Mode(), TCheckingUpdateMode::evWeek);
    // The stored check is Monday 14 December, the first day of its ISO week. Three days later is
    // Thursday of the same week, so no check is due; seven days later is the next Monday, so one
    // is.
    EXPECT_FALSE(next.IsDue(now.addDays(3)));
    EXPECT_TRUE(next.IsDue(now.addDays(7)));
    next.SetMode(TCheckingUpdateMode::evDisable);
    EXPECT_EQ(TUpdateSchedule(&db).Mode(), TCheckingUpdateMode::evDisable);
    // A damaged row counts as never checked, every week.
    db.ExecSQL(QStringLiteral("UPDATE last_checking SET last_checking = 'soon', checking_mode = 99"));
    TUpdateSchedule damaged(&db);
    EXPECT_EQ(damaged.Mode(), TCheckingUpdateMode::evWeek);
    EXPECT_TRUE(damaged.IsDue(now));
}

}  // namespace
}  // namespace zel
