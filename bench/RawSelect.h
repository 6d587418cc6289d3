#pragma once

// The floor of the history benches: a raw SELECT through sqlite3 that steps
// every row and touches every value, as the loaders under measurement do.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace zel::bench {

inline void RunRawSelect(benchmark::State& AState, const QString& APath, const char* ASelect, int AExpectedRows) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(APath).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : AState) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, ASelect, -1, &statement, nullptr);
        qint64 touched = 0;
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    touched += sqlite3_column_int64(statement, c);
                    break;
                case SQLITE_TEXT:
                    touched += sqlite3_column_text(statement, c)[0];
                    touched += sqlite3_column_bytes(statement, c);
                    break;
                case SQLITE_BLOB:
                    touched += static_cast<const unsigned char*>(sqlite3_column_blob(statement, c))[0];
                    touched += sqlite3_column_bytes(statement, c);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(statement);
        if (rows != AExpectedRows)
            AState.SkipWithError("rows missing");
        benchmark::DoNotOptimize(touched);
    }
    sqlite3_close_v2(handle);
}

}  // namespace zel::bench
