/*
 * Keeps the saved, unfinished sessions in memory as owned TExamSession objects, each mirrored by a
 * row of the exam_sessions table. The constructor creates the table when needed and loads each
 * row's summary fields. It leaves out the full_exam_info blob, which FullExamInfo fetches by id
 * only when a session is needed. InsertToDataBase gives a new session its row and id, and Update
 * rewrites the row matched by that id. DeleteSession and Clear both try the database before they
 * touch the list.
 */
#include "session/ExamSessionsContainer.h"

#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/ApplicationServices.h"
#include "services/base/MessageBoxes.h"
#include "session/ManagerRoutines.h"

#include <algorithm>

namespace zel {

const QString TExamSessionsContainer::TableName = QStringLiteral("exam_sessions");

TExamSessionsContainer::TExamSessionsContainer(TSQLiteDatabase* ASQLiteDatabaseLink)
    : FSQLiteDatabaseLink(ASQLiteDatabaseLink) {
    // Without a database the list stays empty and no table is touched.
    if (!FSQLiteDatabaseLink)
        return;
    // A database another program holds locked, or a damaged file, costs the
    // list its sessions for this run, not the program its start.
    try {
        CreateTableAndLoad();
    } catch (const ESQLiteException& E) {
        // A load that failed part way may already have appended some sessions. Clearing them keeps
        // the list all or nothing.
        FExamSessions.clear();
        ShowStoreError(E);
    }
}

void TExamSessionsContainer::CreateTableAndLoad() {
    // The table is created only when it is missing, so an existing table keeps its columns. The
    // version upgrade adds training_mode to an older one.
    FSQLiteDatabaseLink->CreateTableIfMissing(
        TableName, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,exam_date TEXT,"
                                  "candidate_name TEXT,exam_name TEXT,percent_complete INTEGER,elapsed_sec INTEGER,"
                                  "exam_md5 TEXT,question_index INTEGER,question_set_index INTEGER,full_exam_info "
                                  "BLOB,training_mode INTEGER)")
                       .arg(TableName));
    LoadFromDataBase();
}

TExamSessionsContainer::~TExamSessionsContainer() = default;

void TExamSessionsContainer::LoadFromDataBase() {
    // The blob is left out so that loading stays light; FullExamInfo reads it per session. The
    // field indexes below follow this column order.
    TSQLiteTable rows = FSQLiteDatabaseLink->GetTable(
        QStringLiteral("SELECT id, exam_date, candidate_name, exam_name, percent_complete, elapsed_sec, exam_md5, "
                       "question_index, question_set_index, training_mode FROM %1")
            .arg(TableName));
    for (rows.MoveFirst(); !rows.Eof(); rows.Next()) {
        TExamSession* session = NewExamSession();
        session->ID = int(rows.FieldAsInteger(0));
        session->ExamDate = ParseDatabaseDateTime(rows.FieldAsString(1));
        // Both fields hold the whole stored date and time, read from the one text column.
        session->ExamTime = session->ExamDate;
        session->CandidateName = rows.FieldAsString(2);
        session->ExamName = rows.FieldAsString(3);
        session->PercentComplete = int(rows.FieldAsInteger(4));
        session->ElapsedSec = int(rows.FieldAsInteger(5));
        session->ExamMD5 = rows.FieldAsString(6);
        session->QuestionIndex = int(rows.FieldAsInteger(7));
        session->QuestionSetIndex = int(rows.FieldAsInteger(8));
        session->TrainingMode = rows.FieldAsInteger(9) != 0;
    }
}

TExamSession* TExamSessionsContainer::GetExamSession(int AIndex) const {
    // An index that is negative or at least Count gives null instead of failing.
    return AIndex >= 0 && AIndex < Count() ? FExamSessions[size_t(AIndex)].get() : nullptr;
}

TExamSession* TExamSessionsContainer::NewExamSession() {
    FExamSessions.push_back(std::make_unique<TExamSession>());
    return FExamSessions.back().get();
}

void TExamSessionsContainer::ForgetUnsaved(TExamSession* AExamSession) {
    // Only a session without a row (ID 0 or below) is removed. One that was already stored stays,
    // so the list keeps matching the table.
    std::erase_if(FExamSessions, [&](const std::unique_ptr<TExamSession>& ASession) {
        return ASession.get() == AExamSession && ASession->ID <= 0;
    });
}

namespace {

// A session "saved" without a database would be lost without a word.
void RaiseNoDatabase() { throw EZELException(LocalizedText(QStringLiteral("SAVE_SESSION_NO_DATABASE"))); }

}  // namespace

void TExamSessionsContainer::InsertToDataBase(TExamSession* AExamSession, TStream& AFullExamInfo) {
    if (!FSQLiteDatabaseLink)
        RaiseNoDatabase();
    // The insert and the read of its new row id sit in one transaction. The session's ID is set
    // only after Commit, so a failure leaves its old ID and ForgetUnsaved can still remove it.
    TStoreTransaction transaction(*FSQLiteDatabaseLink);
    // The blob binds to the first placeholder and the list fills the rest in column order. The
    // date text takes its date from ExamDate and its time from ExamTime.
    FSQLiteDatabaseLink->UpdateBlob(
        QStringLiteral("INSERT INTO %1 (full_exam_info, exam_date, candidate_name, exam_name, percent_complete, "
                       "elapsed_sec, exam_md5, question_index, question_set_index, training_mode) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(TableName),
        AFullExamInfo,
        {DatabaseDateTimeText(AExamSession->ExamDate, AExamSession->ExamTime), AExamSession->CandidateName,
         AExamSession->ExamName, AExamSession->PercentComplete, AExamSession->ElapsedSec, AExamSession->ExamMD5,
         AExamSession->QuestionIndex, AExamSession->QuestionSetIndex, int(AExamSession->TrainingMode)});
    // Read before Commit, inside the transaction, so the id is the one this insert produced.
    const int id = int(FSQLiteDatabaseLink->GetLastInsertRowID());
    transaction.Commit();
    AExamSession->ID = id;
}

void TExamSessionsContainer::Update(TExamSession* AExamSession, TStream& AFullExamInfo) {
    if (!FSQLiteDatabaseLink)
        RaiseNoDatabase();
    // A single statement with no transaction of its own, matched by the session's ID, which is
    // bound last. Errors raise to the caller.
    FSQLiteDatabaseLink->UpdateBlob(
        QStringLiteral("UPDATE %1 SET full_exam_info = ?, exam_date = ?, candidate_name = ?, exam_name = ?, "
                       "percent_complete = ?, elapsed_sec = ?, exam_md5 = ?, question_index = ?, "
                       "question_set_index = ?, training_mode = ? WHERE id = ?")
            .arg(TableName),
        AFullExamInfo,
        {DatabaseDateTimeText(AExamSession->ExamDate, AExamSession->ExamTime), AExamSession->CandidateName,
         AExamSession->ExamName, AExamSession->PercentComplete, AExamSession->ElapsedSec, AExamSession->ExamMD5,
         AExamSession->QuestionIndex, AExamSession->QuestionSetIndex, int(AExamSession->TrainingMode),
         AExamSession->ID});
}

std::unique_ptr<TMemoryStream> TExamSessionsContainer::FullExamInfo(const TExamSession* AExamSession) {
    if (!FSQLiteDatabaseLink || !AExamSession)
        return nullptr;
    try {
        TSQLiteTable row = FSQLiteDatabaseLink->GetTable(
            QStringLiteral("SELECT full_exam_info FROM %1 WHERE id = ?").arg(TableName), {AExamSession->ID});
        // A session whose row is gone gives null, just as a missing database or session does.
        if (row.Eof())
            return nullptr;
        return row.FieldAsBlob(0);
    } catch (const ESQLiteException& E) {
        ShowStoreError(E);
    }
    return nullptr;
}

bool TExamSessionsContainer::DeleteSession(TExamSession* AExamSession) {
    if (!AExamSession)
        return false;
    if (FSQLiteDatabaseLink) {
        try {
            // The row goes first; on failure the message is shown and the list entry is kept, so
            // the list and the table still agree.
            FSQLiteDatabaseLink->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(TableName),
                                         {AExamSession->ID});
        } catch (const ESQLiteException& E) {
            ShowStoreError(E);
            return false;
        } catch (const EZELException& E) {
            ShowError(nullptr, E.Message());
            return false;
        }
    }
    // Without a database only the list entry goes, and the result is still true.
    std::erase_if(FExamSessions,
                  [AExamSession](const std::unique_ptr<TExamSession>& ASession) { return ASession.get() == AExamSession; });
    return true;
}

void TExamSessionsContainer::Clear() {
    if (FSQLiteDatabaseLink) {
        try {
            FSQLiteDatabaseLink->ExecSQL(QStringLiteral("DELETE FROM %1").arg(TableName));
        } catch (const ESQLiteException& E) {
            ShowStoreError(E);
        } catch (const EZELException& E) {
            ShowError(nullptr, E.Message());
        }
    }
    // The list is emptied even when the delete failed, so rows left in the table are loaded again
    // at the next start.
    FExamSessions.clear();
}

}  // namespace zel
