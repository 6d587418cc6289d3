/*
 * Keeps the automatic-save period in row 1 of the shared table and calls OnSave from a one-second
 * timer. The constructor reads or creates that row, and SetPeriod writes the row and the member
 * together. Nothing is saved until StartTimer or Resume has set a start time; Pause stops both the
 * timer and the flag that Tick checks.
 */
#include "designer/document/AutoSaver.h"

#include "platform/SQLite.h"

#include <QTimer>

namespace zel {

const QString TAutoSaver::TableName = QStringLiteral("auto_saver_info");

namespace {

// False when row 1 is missing, leaving APeriod as it was.
bool ReadPeriod(TSQLiteDatabase& ADatabase, int& APeriod) {
    TSQLiteTable table = ADatabase.GetTable(QStringLiteral("SELECT period FROM auto_saver_info WHERE id = 1"));
    if (table.Count() == 0)
        return false;
    APeriod = int(table.FieldAsInteger(0));
    return true;
}

}  // namespace

TAutoSaver::TAutoSaver(TSQLiteDatabase* ASQLiteDatabaseLink, TClock AClock)
    : FDatabase(ASQLiteDatabaseLink), FClock(std::move(AClock)) {
    if (FDatabase) {
        FDatabase->CreateTableIfMissing(
            TableName, QStringLiteral("CREATE TABLE auto_saver_info (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "period INTEGER DEFAULT 0)"));
        int period = 0;
        if (ReadPeriod(*FDatabase, period))
            FPeriod = period;
        else
            FDatabase->ExecSQL(QStringLiteral("INSERT INTO auto_saver_info (period) VALUES (?)"), {0});
    }
    FTimer = std::make_unique<QTimer>();
    FTimer->setInterval(1000);
    FTimer->callOnTimeout([this] { Tick(); });
    FTimer->start();
}

TAutoSaver::~TAutoSaver() = default;

QDateTime TAutoSaver::Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

void TAutoSaver::SetPeriod(int AMinutes) {
    if (FDatabase) {
        int stored = 0;
        // An UPDATE on a missing row changes nothing, so the row is inserted instead.
        if (ReadPeriod(*FDatabase, stored))
            FDatabase->ExecSQL(QStringLiteral("UPDATE auto_saver_info SET period = ? WHERE id = 1"), {AMinutes});
        else
            FDatabase->ExecSQL(QStringLiteral("INSERT INTO auto_saver_info (period) VALUES (?)"), {AMinutes});
    }
    // Set after the store, so a store that throws leaves the old period in place.
    FPeriod = AMinutes;
}

void TAutoSaver::StartTimer() { FStartTime = Now(); }

void TAutoSaver::Pause() {
    FEnabled = false;
    FTimer->stop();
}

void TAutoSaver::Resume() {
    FEnabled = true;
    FTimer->start();
    StartTimer();
}

void TAutoSaver::Tick() {
    if (!FEnabled || FInTick || FPeriod <= 0 || !FStartTime.isValid())
        return;
    const QDateTime now = Now();
    // Whole minutes, rounded down: with a period of 5, 299 seconds gives 4 and waits, while 300
    // seconds gives 5 and saves.
    if (FStartTime.secsTo(now) / 60 < FPeriod)
        return;
    // The start time is not moved, so a refused save is tried again on the next tick.
    if (CanSaveNow && !CanSaveNow())
        return;
    // The next count runs from when this save starts, not from when it ends.
    FStartTime = now;
    // A save that shows a dialog runs its own event loop: the timer must not
    // start a second save inside it.
    FInTick = true;
    try {
        if (OnSave)
            OnSave();
    } catch (...) {
        // Cleared before rethrowing, else every later tick would return early.
        FInTick = false;
        throw;
    }
    FInTick = false;
}

}  // namespace zel
