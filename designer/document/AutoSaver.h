#pragma once

// Saving the open exam file every few minutes. The period lives in the
// shared database (table "auto_saver_info", row 1), so it survives a
// restart; 0 means off. A one-second timer compares whole minutes since
// the count began with the period. The clock is injectable so the tests
// can move time without waiting.

#include <QDateTime>

#include <functional>
#include <memory>

class QTimer;

namespace zel {

class TSQLiteDatabase;

class TAutoSaver {
public:
    using TClock = std::function<QDateTime()>;

    // Creates the table and its row (period 0) when missing and reads the
    // period. Without a database the period is 0 and is not stored.
    explicit TAutoSaver(TSQLiteDatabase* ASQLiteDatabaseLink, TClock AClock = {});
    ~TAutoSaver();
    TAutoSaver(const TAutoSaver&) = delete;
    TAutoSaver& operator=(const TAutoSaver&) = delete;

    static const QString TableName;

    int Period() const { return FPeriod; }
    // Stores the period; database errors propagate to the command.
    void SetPeriod(int AMinutes);

    // The save itself (the document's automatic save).
    std::function<void()> OnSave;
    // False while a load, save, import, print or modal dialog runs: the
    // tick then waits for the next second instead of saving inside it.
    std::function<bool()> CanSaveNow;

    // Restarts the count.
    void StartTimer();
    void Pause();
    void Resume();
    bool Enabled() const { return FEnabled; }
    const QDateTime& StartTime() const { return FStartTime; }

    // One timer tick.
    void Tick();

private:
    QDateTime Now() const;

    TSQLiteDatabase* FDatabase;
    TClock FClock;
    std::unique_ptr<QTimer> FTimer;
    int FPeriod = 0;
    bool FEnabled = true;
    bool FInTick = false;
    QDateTime FStartTime;
};

}  // namespace zel
