#pragma once

// The history database the history benches load: 10,000 records with three
// section results and a 2,000-byte session record each, and the SELECT of
// the same columns that their raw floor steps through.

#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "session/ZELHistory.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdlib>

namespace zel::bench {

constexpr int kHistoryRecords = 10000;

inline const char* const kHistorySelect =
    "SELECT id, exam_name, exam_number, candidate_name, exam_datetime, elapsed_sec, passing_score, "
    "candidate_score, computer_name, exam_md5, grade, not_finish, full_exam_info_is_saved, sections, "
    "incorrect_count, marked_count, incomplete_count, casestudy_mode, sub_exam_name FROM history_items";

// Adds ACount records as above to the history of ADatabase, in one
// transaction.
inline void FillHistoryRecords(TSQLiteDatabase& ADatabase, int ACount) {
    TZELHistoryManager manager(&ADatabase);
    TSQLiteTransaction transaction(ADatabase);
    const QByteArray record(2000, 'r');
    for (int i = 0; i < ACount; ++i) {
        TZELHistoryItem item(&ADatabase);
        item.ExamName = QStringLiteral("Networking Fundamentals %1").arg(i % 50);
        item.ExamNumber = QStringLiteral("70-%1").arg(i % 50);
        item.CandidateName = i % 3 ? QStringLiteral("Candidate %1").arg(i % 17) : QStringLiteral("Иван Петров");
        item.ExamDate = QDateTime(QDate(2020, 1, 1).addDays(i % 1500), QTime(i % 24, i % 60, i % 60));
        item.ExamTime = item.ExamDate;
        item.ElapsedSec = 600 + i % 3000;
        item.PassingScore = 700;
        item.CandidateScore = i % 1001;
        item.Grade = item.CandidateScore >= 700;
        item.IncorrectCount = i % 40;
        for (int s = 0; s < 3; ++s) {
            TSectionHistoryItem* section = item.NewSectionHistoryItem();
            section->SectionTitle = QStringLiteral("Section %1").arg(s);
            section->QuestionCount = 10 + s;
            section->PercentCorrect = (i + s) % 101;
        }
        TMemoryStream info(record);
        if (!item.InsertToDataBase(&info))
            std::abort();
    }
    transaction.Commit();
}

struct THistoryDatabase {
    QTemporaryDir Dir;
    QString Path;

    THistoryDatabase() : Path(Dir.filePath(QStringLiteral("history.db"))) {
        TSQLiteDatabase database(Path);
        FillHistoryRecords(database, kHistoryRecords);
    }
};

// Made once per run, before the benches start.
inline THistoryDatabase& HistoryDatabase() {
    static THistoryDatabase database;
    return database;
}

}  // namespace zel::bench
