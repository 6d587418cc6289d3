#pragma once

// Exams the candidate interrupted with the save-session command, kept in
// the table exam_sessions so that they can be resumed later, each with the
// session record (FullExamInfo) it was saved with.

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace zel {

class TSQLiteDatabase;
class TStream;

// One saved session.
class TExamSession {
public:
    virtual ~TExamSession() = default;

    int ID = 0;
    // 32 upper-case hexadecimal digits of the MD5 of the exam file's content.
    QString ExamMD5;
    QString ExamName;
    // When the session was saved: the date part of ExamDate, the time part
    // of ExamTime (both are read back whole from the stored text).
    QDateTime ExamDate;
    QDateTime ExamTime;
    int ElapsedSec = 0;
    bool TrainingMode = false;
    int PercentComplete = 0;
    // The current question, and the current question set of a case-study
    // exam.
    int QuestionIndex = 0;
    int QuestionSetIndex = 0;
    QString CandidateName;
};

class TExamSessionsContainer {
public:
    static const QString TableName;

    // Creates the table when it is missing and loads every row (null
    // connection: an empty list). A database error is shown in the
    // "SQLite Exception" box and the list starts empty.
    explicit TExamSessionsContainer(TSQLiteDatabase* ASQLiteDatabaseLink);
    ~TExamSessionsContainer();
    TExamSessionsContainer(const TExamSessionsContainer&) = delete;
    TExamSessionsContainer& operator=(const TExamSessionsContainer&) = delete;

    int Count() const { return int(FExamSessions.size()); }
    TExamSession* GetExamSession(int AIndex) const;
    // An empty session appended to the list.
    TExamSession* NewExamSession();
    // Takes a session that never reached the database off the list.
    void ForgetUnsaved(TExamSession* AExamSession);
    // False when the program runs without its database: nothing can be
    // stored, and the store methods raise instead of doing nothing.
    bool CanStore() const { return FSQLiteDatabaseLink != nullptr; }

    // Stores a new row with its record and sets the session's id; the row
    // and its record land together or not at all. Database errors raise
    // ESQLiteException; without a database EZELException.
    void InsertToDataBase(TExamSession* AExamSession, TStream& AFullExamInfo);
    // Rewrites the session's row, record included. Raises as above.
    void Update(TExamSession* AExamSession, TStream& AFullExamInfo);
    // The stored record of the session; null when there is none or the
    // database cannot be read (shown: a database another program holds in
    // the program's own words, other failures in the "SQLite Exception" box).
    std::unique_ptr<class TMemoryStream> FullExamInfo(const TExamSession* AExamSession);
    // Deletes the row, then removes the session; on a database error the
    // box is shown and the session stays. True when it was deleted.
    bool DeleteSession(TExamSession* AExamSession);
    // Deletes every row (errors shown), then empties the list in any case.
    void Clear();

private:
    void CreateTableAndLoad();
    void LoadFromDataBase();

    std::vector<std::unique_ptr<TExamSession>> FExamSessions;
    TSQLiteDatabase* FSQLiteDatabaseLink;
};

}  // namespace zel
