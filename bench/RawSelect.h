#pragma once

// The floor of the history benches: a raw SELECT through sqlite3 that steps
// every row and touches every value, as the loaders under measurement do.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace zel::bench {

// One SELECT stepped through; the number of rows.
inline int RawSelectPass(sqlite3* AHandle, const char* ASelect, qint64& ATouched) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(AHandle, ASelect, -1, &statement, nullptr);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                ATouched += sqlite3_column_int64(statement, c);
                break;
            case SQLITE_TEXT:
                ATouched += sqlite3_column_text(statement, c)[0];
                ATouched += sqlite3_column_bytes(statement, c);
                break;
            case SQLITE_BLOB:
                ATouched += static_cast<const unsigned char*>(sqlite3_column_blob(statement, c))[0];
                ATouched += sqlite3_column_bytes(statement, c);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

// The connection's first SELECT (schema read, page cache filled) runs
// untimed; the measured paths warm theirs the same way.
inline void RunRawSelect(benchmark::State& AState, const QString& APath, const char* ASelect, int AExpectedRows) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(APath).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    qint64 warm = 0;
    RawSelectPass(handle, ASelect, warm);
    benchmark::DoNotOptimize(warm);
    for (auto _ : AState) {
        qint64 touched = 0;
        if (RawSelectPass(handle, ASelect, touched) != AExpectedRows)
            AState.SkipWithError("rows missing");
        benchmark::DoNotOptimize(touched);
    }
    sqlite3_close_v2(handle);
}

}  // namespace zel::bench
