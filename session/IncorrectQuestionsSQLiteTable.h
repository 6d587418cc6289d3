#pragma once

// How often each question of an exam file was answered wrongly, over every
// finished session of that file: one row per exam content digest in the
// table incorrect_questions, its blob one int32 counter per question of the
// file in file order.

#include <QString>

namespace zel {

class TMemoryStream;
class TSQLiteDatabase;
class TStream;

class TIncorrectQuestionsSQLiteTable {
public:
    static const QString TableName;

    // Creates the table when it is missing (null connection: nothing is
    // stored). Database errors raise ESQLiteException.
    explicit TIncorrectQuestionsSQLiteTable(TSQLiteDatabase* ASQLiteDatabase);

    // Row id of the last row written.
    int ID = 0;
    // The exam the next calls work on, and the candidate a new row is
    // credited to (rows are found by the digest alone).
    QString ExamMD5;
    QString CandidateName;
    TSQLiteDatabase* SQLiteDatabase() const { return FSQLiteDatabase; }

    // The counters of AExamMD5 into ADestStream (position 0); the stream
    // is left alone when the exam has no row. The candidate plays no part.
    // Database errors raise ESQLiteException.
    void GetIncorrectQuestionTable(const QString& ACandidateName, const QString& AExamMD5,
                                   TMemoryStream& ADestStream);
    // Adds a session's 0/1 flags (int32 each) to the counters of ExamMD5:
    // the first session's flags become the counters; later ones add
    // element-wise over the stored counters (surplus flags add nothing,
    // missing ones count 0). A stored row without counters counts as all
    // zeros. The row and its counters land together. Raises as above.
    void InsertToDataBase(TStream& AIncorrectQuestionTable);
    // How many counters of ExamMD5 are at least AIncorrectCount; 0 when the
    // exam has no row. Raises as above.
    int QuestionCount(int AIncorrectCount);

private:
    TSQLiteDatabase* FSQLiteDatabase;
};

}  // namespace zel
