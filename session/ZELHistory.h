#pragma once

// The results history: one record per finished exam (who took which exam
// when, the score against the passing score, the time, each section's
// result, the counts of incorrect, marked and incomplete questions and, as
// a rule, the whole session record for later reviews and retakes), in the
// table history_items. The manager owns every record of the run, runs the
// schema upgrade and owns the incorrect-question counters.

#include "services/md5.h"
#include "session/IncorrectQuestionsSQLiteTable.h"
#include "session/ManagerDBVersion.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QXmlStreamWriter;

namespace zel {

class TMemoryStream;
class TSQLiteDatabase;
class TSQLiteTable;
class TStream;

class TSectionHistoryItem {
public:
    QString SectionTitle;
    int QuestionCount = 0;
    // -1 for a section whose questions carry no points.
    int PercentCorrect = 0;
};

// Which flag of a session's answered items a recount counts.
enum class TSessionItemFlag { sfMarked, sfIncomplete };

// Counts the items of a stored session record whose flag is set, when the
// record's exam file is still there unchanged; nothing when it cannot (the
// count then stays as it was). The session core does it
// (TExamSessionCore::CountStoredItems); tests put in their own, and an empty
// counter puts the core's back.
using TSessionFlagCounter = std::function<std::optional<int>(TStream& AFullExamInfo, TSessionItemFlag AFlag)>;
void SetSessionFlagCounter(TSessionFlagCounter ACounter);

// The columns the history loads, in the order LoadFromSQLiteTable reads them.
QString HistorySelectColumns();

class TZELHistoryItem {
public:
    explicit TZELHistoryItem(TSQLiteDatabase* ASQLiteDatabaseLink);
    TZELHistoryItem(const TZELHistoryItem&) = delete;
    TZELHistoryItem& operator=(const TZELHistoryItem&) = delete;

    int ID = 0;
    bool FromDB = false;
    QString ExamName;
    QString ExamNumber;
    TMD5Digest ExamMD5{};
    int PassingScore = 0;
    bool NotFinish = false;
    // When the exam ended: the date part of ExamDate, the time of ExamTime.
    QDateTime ExamDate;
    QDateTime ExamTime;
    QString ComputerName;
    QString CandidateName;
    QString SubExamName;
    int CaseStudyMode = 1;
    int CandidateScore = 0;
    bool Grade = false;
    int ElapsedSec = 0;
    int MarkedCount = 0;
    int IncorrectCount = 0;
    int IncompleteCount = 0;
    bool FullExamInfoIsSaved = false;
    TSQLiteDatabase* SQLiteDatabaseLink() const { return FSQLiteDatabaseLink; }

    TSectionHistoryItem* NewSectionHistoryItem();
    int SectionHistoryItemCount() const { return int(FSectionHistoryItems.size()); }
    TSectionHistoryItem* GetSectionHistoryItem(int AIndex) const;

    // Stores the record as a new row, its sections and its session record
    // (AFullExamInfoStream may be null) in one transaction. A database error
    // is shown in the "SQLite Exception" box and nothing is stored; FromDB
    // tells whether it was. Returns FromDB.
    bool InsertToDataBase(TStream* AFullExamInfoStream);
    // The same, raising the database error (ESQLiteException) instead of
    // showing it, so the caller may offer to try again. AAlongside, when
    // given, runs inside the same transaction after the row is written: what
    // belongs to the record (the exam's wrong-answer counters) lands with it
    // or not at all. Without a database it stores nothing and returns false.
    bool StoreToDataBase(TStream* AFullExamInfoStream, const std::function<void()>& AAlongside = {});
    // Fills the record from the current row of a query of
    // HistorySelectColumns. A damaged sections blob raises EReadError after
    // the rest of the row was read; the record then has no sections.
    void LoadFromSQLiteTable(const TSQLiteTable& ASQLiteTable);
    // The stored session record at position 0; null when none was saved,
    // the row is gone, or the database failed. A failure is shown (a
    // database another program holds with the program's own word on what to
    // do), and AFailureShown, when given, tells whether one was.
    std::unique_ptr<TMemoryStream> FullExamInfo(bool* AFailureShown = nullptr) const;
    void UpdateIncompleteAndMarked();
    void CalcMarkedCount(TStream& AFullExamStream);
    void CalcIncompleteCount(TStream& AFullExamStream);

    // "yyyy-MM-dd HH:mm:ss" as stored in exam_datetime.
    QString ExamDateTimeText() const;
    // The sections as stored: int32 count, then per section the scrambled
    // title, int32 question count and int32 percent.
    QByteArray SectionsBlob() const;
    // Replaces the sections by those of a stored blob; raises EReadError on
    // a damaged one (the sections are then as before).
    void ReadSectionsBlob(const QByteArray& ABlob);

    // One export line: name;number;candidate;passing;score;date time;N sec;
    QString GetStringResult() const;
    // The attributes of one history_item element of the XML export.
    void FillXMLNode(QXmlStreamWriter& AWriter) const;

private:
    std::vector<std::unique_ptr<TSectionHistoryItem>> FSectionHistoryItems;
    TSQLiteDatabase* FSQLiteDatabaseLink;
};

class TZELHistoryManager {
public:
    static const QString TableName;

    // Runs the schema upgrade, creates history_items and the counter table.
    // A locked or damaged database is shown in the "SQLite Exception" box
    // and the manager is created all the same (its operations then fail
    // one by one, each with its box).
    explicit TZELHistoryManager(TSQLiteDatabase* ASQLiteDatabaseLink);
    ~TZELHistoryManager();
    TZELHistoryManager(const TZELHistoryManager&) = delete;
    TZELHistoryManager& operator=(const TZELHistoryManager&) = delete;

    TManagerDBVersion* ManagerDBVersion() const { return FManagerDBVersion.get(); }
    TIncorrectQuestionsSQLiteTable* IncorrectQuestionsSQLiteTable() const { return FIncorrectQuestions.get(); }
    TSQLiteDatabase* SQLiteDatabaseLink() const { return FSQLiteDatabaseLink; }

    // Loads every row in table order; after the schema upgrade's first step
    // also recounts marked and incomplete questions of the old records.
    // Records already in memory keep their objects and take their rows'
    // places; those not stored follow. Errors are shown; the records read
    // before the failing row stay, and a database another program holds
    // leaves the load to the next use. With AReportBusy false such a
    // database is not reported: the caller asks (LoadPending stays true).
    void LoadFromDataBase(bool AReportBusy = true);
    // Leaves the loading to the first operation below that lists the
    // records (a count or record, a delete, an export): a long history then
    // costs the program's start nothing, and nothing at all in a run that
    // never looks at it. A new record needs no load.
    void LoadFromDataBaseOnFirstUse() { FLoadPending = true; }
    bool LoadPending() const { return FLoadPending; }
    TZELHistoryItem* NewHistoryItem();
    // Takes a record that was never stored out of the list (its result was
    // not kept): it is not listed, and the caller owns it from now on. Null
    // for a stored record or one the manager does not hold.
    std::unique_ptr<TZELHistoryItem> TakeUnstoredHistoryItem(TZELHistoryItem* AZELHistoryItem);
    int HistoryItemCount();
    TZELHistoryItem* GetHistoryItem(int AIndex);
    // Deletes the row, then the record; on a database error the box is
    // shown and the record stays. True when it was deleted.
    bool DeleteHistoryItem(TZELHistoryItem* AZELHistoryItem);
    // Empties the list, then the table and the incorrect-question counters.
    void ClearHistory();
    // Writes every record to AFileName by its extension (letter case
    // ignored): ".xml", or ".txt" and ".csv" (the same lines). Any other
    // extension writes nothing and is reported with "UNKNOWN_EXPORT_FORMAT";
    // a file that cannot be written is reported too. True when written.
    bool ExportResults(const QString& AFileName);

private:
    // Runs a pending load.
    void EnsureLoaded();

    std::vector<std::unique_ptr<TZELHistoryItem>> FHistoryItems;
    bool FLoadPending = false;
    std::unique_ptr<TManagerDBVersion> FManagerDBVersion;
    std::unique_ptr<TIncorrectQuestionsSQLiteTable> FIncorrectQuestions;
    TSQLiteDatabase* FSQLiteDatabaseLink;
};

}  // namespace zel
