#pragma once

// Brings a database written by an earlier player up to the current layout,
// once, at start-up: columns the stores read and write are added to tables
// that lack them, and the database's user_version is set to 6. Each column
// is added only when PRAGMA table_info shows it missing, so a step that
// failed half-way, or a table created whole since, is simply completed.

#include <QString>
#include <QtGlobal>

namespace zel {

class TSQLiteDatabase;

class TManagerDBVersion {
public:
    static constexpr quint32 CurrentVersion = 6;

    // Reads the versions and runs the upgrade. A step that fails is shown
    // in the "SQLite Exception" box and the next one runs; user_version is
    // set to 6 only when every step succeeded (else the next start tries
    // again). Failures of reading the versions raise ESQLiteException.
    explicit TManagerDBVersion(TSQLiteDatabase* ASQLiteDatabase);

    quint32 UserVersion = 0;
    quint32 SchemaVersion = 0;
    TSQLiteDatabase* SQLiteDatabase = nullptr;
    // Step 1 ran: history rows may have no marked and incomplete counts.
    bool NeedCalcMarkedAndIncomplete() const { return FNeedCalcMarkedAndIncomplete; }

private:
    void Upgrade();
    // Adds the column when the table exists and lacks it.
    void AddColumn(const QString& ATable, const QString& AColumn, const QString& ADefinition);

    bool FNeedCalcMarkedAndIncomplete = false;
};

}  // namespace zel
