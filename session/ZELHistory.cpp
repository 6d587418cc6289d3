/*
 * Keeps the exam history in memory and in the SQLite table history_items. TZELHistoryItem stands
 * for one row: it stores itself inside a transaction, loads itself from a result row by column
 * position, packs its section results into a blob, fetches its saved session record on demand and
 * renders itself for text and XML export. TZELHistoryManager creates its tables when it is built,
 * loads the rows on first use, and loads again when a busy database stopped the last load. It
 * recounts marked and incomplete items from the session records when the database version asks for
 * it. It also deletes, clears and exports. Many entry points catch database errors and show them
 * instead of letting them through.
 */
#include "session/ZELHistory.h"

#include "model/ZELStream.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/ApplicationServices.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"
#include "session/ExamSessionCore.h"
#include "session/ManagerRoutines.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <unordered_map>

namespace zel {

const QString TZELHistoryManager::TableName = QStringLiteral("history_items");

namespace {

// The session core's own recount unless a test put another in.
std::optional<int> CountWithSessionCore(TStream& AFullExamInfo, TSessionItemFlag AFlag) {
    // A fresh core for every call; an empty result means the record could not be counted.
    TExamSessionCore core;
    return core.CountStoredItems(AFullExamInfo, AFlag);
}

TSessionFlagCounter& FlagCounter() {
    // Built at first use and shared by every history item; SetSessionFlagCounter replaces it.
    static TSessionFlagCounter counter = CountWithSessionCore;
    return counter;
}

// The user's long time format without the time zone, which a stored time
// does not have.
QString LongTimeText(const QTime& ATime) {
    // Example: a format "HH:mm:ss t" becomes "HH:mm:ss" once the pattern and the trim have removed
    // the zone letter with the space before it.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return QLocale().toString(ATime, format.trimmed());
}

// A field of an export line, quoted only where it holds the separator, a
// quote or a line break.
QString ExportField(const QString& AText) {
    // Example: a;b becomes "a;b", and a"b becomes "a""b"; any other text is written unquoted.
    if (!AText.contains(QLatin1Char(';')) && !AText.contains(QLatin1Char('"')) &&
        !AText.contains(QLatin1Char('\r')) && !AText.contains(QLatin1Char('\n')))
        return AText;
    QString quoted = AText;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A database another program holds is told in the program's own words.
void ShowDatabaseError(const EZELException& E) { ShowStoreError(E); }

}  // namespace

// LoadFromSQLiteTable reads these columns by position, so changing their order means changing
// both; sections sits at 13, away from its neighbours in the table.
QString HistorySelectColumns() {
    return QStringLiteral("id, exam_name, exam_number, candidate_name, exam_datetime, elapsed_sec, passing_score, "
                          "candidate_score, computer_name, exam_md5, grade, not_finish, full_exam_info_is_saved, "
                          "sections, incorrect_count, marked_count, incomplete_count, casestudy_mode, sub_exam_name");
}

void SetSessionFlagCounter(TSessionFlagCounter ACounter) {
    // An empty function brings back the session core's counter.
    FlagCounter() = ACounter ? std::move(ACounter) : TSessionFlagCounter(CountWithSessionCore);
}

// ---- TZELHistoryItem ----

TZELHistoryItem::TZELHistoryItem(TSQLiteDatabase* ASQLiteDatabaseLink) : FSQLiteDatabaseLink(ASQLiteDatabaseLink) {}

// The item owns its sections; the returned pointer lives until ReadSectionsBlob replaces the list
// or the item is destroyed.
TSectionHistoryItem* TZELHistoryItem::NewSectionHistoryItem() {
    FSectionHistoryItems.push_back(std::make_unique<TSectionHistoryItem>());
    return FSectionHistoryItems.back().get();
}

TSectionHistoryItem* TZELHistoryItem::GetSectionHistoryItem(int AIndex) const {
    return AIndex >= 0 && AIndex < SectionHistoryItemCount() ? FSectionHistoryItems[size_t(AIndex)].get() : nullptr;
}

QString TZELHistoryItem::ExamDateTimeText() const { return DatabaseDateTimeText(ExamDate, ExamTime); }

// Layout: int32 count, then per section the xored title and two int32 numbers, in the order
// ReadSectionsBlob reads them.
QByteArray TZELHistoryItem::SectionsBlob() const {
    TMemoryStream stream;
    WriteStreamInteger(SectionHistoryItemCount(), stream);
    for (const auto& section : FSectionHistoryItems) {
        WriteStreamStringXor(section->SectionTitle, stream);
        WriteStreamInteger(section->QuestionCount, stream);
        WriteStreamInteger(section->PercentCorrect, stream);
    }
    return stream.Bytes();
}

void TZELHistoryItem::ReadSectionsBlob(const QByteArray& ABlob) {
    TMemoryStream stream(ABlob);
    // Built aside, so a read that raises partway leaves the item's current list in place.
    std::vector<std::unique_ptr<TSectionHistoryItem>> sections;
    // An empty blob, as a null column gives, yields no sections rather than an error.
    if (!ABlob.isEmpty()) {
        const qint32 count = ReadStreamInteger(stream);
        // A negative count raises as a short read.
        if (count < 0)
            scramble::RaiseShortRead();
        // The smallest section: an empty title and two numbers.
        scramble::CheckCount(stream, count, 12);
        for (qint32 i = 0; i < count; ++i) {
            auto section = std::make_unique<TSectionHistoryItem>();
            section->SectionTitle = ReadStreamStringXor(stream);
            section->QuestionCount = ReadStreamInteger(stream);
            section->PercentCorrect = ReadStreamInteger(stream);
            sections.push_back(std::move(section));
        }
    }
    FSectionHistoryItems = std::move(sections);
}

bool TZELHistoryItem::InsertToDataBase(TStream* AFullExamInfoStream) {
    try {
        // Errors are shown here; the result is then FromDB, so an item stored before still counts
        // as stored and a new one returns false.
        return StoreToDataBase(AFullExamInfoStream);
    } catch (const EZELException& E) {
        ShowDatabaseError(E);
    }
    return FromDB;
}

bool TZELHistoryItem::StoreToDataBase(TStream* AFullExamInfoStream, const std::function<void()>& AAlongside) {
    if (!FSQLiteDatabaseLink)
        return false;
    QVariant fullExamInfo;
    if (AFullExamInfoStream) {
        // The whole stream is copied from position 0 and rewound afterwards for the caller.
        QByteArray bytes(AFullExamInfoStream->Size(), Qt::Uninitialized);
        AFullExamInfoStream->SetPosition(0);
        AFullExamInfoStream->ReadBuffer(bytes.data(), bytes.size());
        AFullExamInfoStream->SetPosition(0);
        fullExamInfo = bytes;
    }
    // The row, its sections and its session record land together.
    TStoreTransaction transaction(*FSQLiteDatabaseLink);
    // full_exam_info stays null when no stream is given, and full_exam_info_is_saved then records
    // 0.
    FSQLiteDatabaseLink->ExecSQL(
        QStringLiteral("INSERT INTO %1 (exam_name, exam_number, candidate_name, exam_datetime, elapsed_sec, "
                       "passing_score, candidate_score, computer_name, exam_md5, grade, not_finish, "
                       "full_exam_info_is_saved, incorrect_count, marked_count, incomplete_count, "
                       "casestudy_mode, sub_exam_name, sections, full_exam_info) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(TZELHistoryManager::TableName),
        {ExamName, ExamNumber, CandidateName, ExamDateTimeText(), ElapsedSec, PassingScore, CandidateScore,
         ComputerName, MD5DigestToHex(ExamMD5), int(Grade), int(NotFinish), int(AFullExamInfoStream != nullptr),
         IncorrectCount, MarkedCount, IncompleteCount, CaseStudyMode, SubExamName, SectionsBlob(),
         fullExamInfo});
    // The id is read before AAlongside runs, so rows that it inserts cannot change which id is
    // taken.
    const int id = int(FSQLiteDatabaseLink->GetLastInsertRowID());
    if (AAlongside)
        AAlongside();
    transaction.Commit();
    // ID, FullExamInfoIsSaved and FromDB change only after Commit returns, so a throw anywhere
    // before leaves the item unstored.
    ID = id;
    FullExamInfoIsSaved = AFullExamInfoStream != nullptr;
    FromDB = true;
    return FromDB;
}

void TZELHistoryItem::LoadFromSQLiteTable(const TSQLiteTable& ASQLiteTable) {
    // Columns by position in the loader's query (HistorySelectColumns).
    const TSQLiteTable& t = ASQLiteTable;
    FromDB = true;
    ID = int(t.FieldAsInteger(0));
    ExamName = t.FieldAsString(1);
    ExamNumber = t.FieldAsString(2);
    CandidateName = t.FieldAsString(3);
    // One parsed value fills both the date and the time field.
    ExamDate = ParseDatabaseDateTime(t.FieldAsString(4));
    ExamTime = ExamDate;
    ElapsedSec = int(t.FieldAsInteger(5));
    PassingScore = int(t.FieldAsInteger(6));
    CandidateScore = int(t.FieldAsInteger(7));
    ComputerName = t.FieldAsString(8);
    // Nothing reads a loaded record's digest; it is kept when well-formed.
    const QByteArray digest = QByteArray::fromHex(t.FieldAsBytes(9));
    // A digest of the wrong length leaves ExamMD5 as it was.
    if (digest.size() == int(ExamMD5.size()))
        std::copy(digest.begin(), digest.end(), ExamMD5.begin());
    Grade = t.FieldAsInteger(10) != 0;
    NotFinish = t.FieldAsInteger(11) != 0;
    FullExamInfoIsSaved = t.FieldAsInteger(12) != 0;
    IncorrectCount = int(t.FieldAsInteger(14));
    MarkedCount = int(t.FieldAsInteger(15));
    IncompleteCount = int(t.FieldAsInteger(16));
    CaseStudyMode = int(t.FieldAsInteger(17));
    SubExamName = t.FieldAsString(18);
    // Cleared first, so when ReadSectionsBlob raises, the record keeps the fields read above but
    // no sections from an earlier load.
    FSectionHistoryItems.clear();
    ReadSectionsBlob(t.FieldAsBytes(13));
}

std::unique_ptr<TMemoryStream> TZELHistoryItem::FullExamInfo(bool* AFailureShown) const {
    // AFailureShown tells a caller whether a null result came with an error already shown or
    // simply means there is no record.
    if (AFailureShown)
        *AFailureShown = false;
    // Without a saved record nothing is queried.
    if (!FSQLiteDatabaseLink || !FullExamInfoIsSaved)
        return nullptr;
    try {
        TSQLiteTable row = FSQLiteDatabaseLink->GetTable(
            QStringLiteral("SELECT full_exam_info FROM %1 WHERE id = ?").arg(TZELHistoryManager::TableName), {ID});
        // A row deleted in the meantime gives null as well.
        if (row.Eof())
            return nullptr;
        return row.FieldAsBlob(0);
    } catch (const EZELException& E) {
        ShowDatabaseError(E);
        if (AFailureShown)
            *AFailureShown = true;
    }
    return nullptr;
}

void TZELHistoryItem::UpdateIncompleteAndMarked() {
    if (!FSQLiteDatabaseLink)
        return;
    // Errors are not caught here; they pass to the caller.
    FSQLiteDatabaseLink->ExecSQL(
        QStringLiteral("UPDATE %1 SET marked_count = ?, incomplete_count = ? WHERE id = ?")
            .arg(TZELHistoryManager::TableName),
        {MarkedCount, IncompleteCount, ID});
}

void TZELHistoryItem::CalcMarkedCount(TStream& AFullExamStream) {
    // An empty count leaves MarkedCount as it was.
    if (const std::optional<int> count = FlagCounter()(AFullExamStream, TSessionItemFlag::sfMarked))
        MarkedCount = *count;
}

void TZELHistoryItem::CalcIncompleteCount(TStream& AFullExamStream) {
    if (const std::optional<int> count = FlagCounter()(AFullExamStream, TSessionItemFlag::sfIncomplete))
        IncompleteCount = *count;
}

QString TZELHistoryItem::GetStringResult() const {
    // Order: name, number, candidate, passing score, score, date and time, elapsed seconds
    // followed by " sec;". The numbers need no quoting, since they never hold the separator.
    return ExportField(ExamName) + QLatin1Char(';') + ExportField(ExamNumber) + QLatin1Char(';') +
           ExportField(CandidateName) + QLatin1Char(';') + QString::number(PassingScore) + QLatin1Char(';') +
           QString::number(CandidateScore) + QLatin1Char(';') +
           ExportField(ExamDate.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                       LongTimeText(ExamTime.time())) +
           QLatin1Char(';') + QString::number(ElapsedSec) + QStringLiteral(" sec;");
}

void TZELHistoryItem::FillXMLNode(QXmlStreamWriter& AWriter) const {
    AWriter.writeAttribute(QStringLiteral("exam_name"), ExamName);
    AWriter.writeAttribute(QStringLiteral("exam_number"), ExamNumber);
    AWriter.writeAttribute(QStringLiteral("candidate_name"), CandidateName);
    AWriter.writeAttribute(QStringLiteral("passing_score"), QString::number(PassingScore));
    AWriter.writeAttribute(QStringLiteral("candidate_score"), QString::number(CandidateScore));
    // The same date and time text as the export line, left to the writer to escape.
    AWriter.writeAttribute(QStringLiteral("exam_time"), ExamDate.date().toString(QStringLiteral("yyyy-MM-dd")) +
                                                            QLatin1Char(' ') + LongTimeText(ExamTime.time()));
    AWriter.writeAttribute(QStringLiteral("elapsed_sec"), QString::number(ElapsedSec));
}

// ---- TZELHistoryManager ----

TZELHistoryManager::TZELHistoryManager(TSQLiteDatabase* ASQLiteDatabaseLink)
    : FSQLiteDatabaseLink(ASQLiteDatabaseLink) {
    // Without a database the manager stays empty and every load returns at once.
    if (!FSQLiteDatabaseLink)
        return;
    // A database another program holds locked, or a damaged file, costs the
    // history its start, not the program.
    try {
        // Each step has its own try, so one failure does not skip the others; FManagerDBVersion
        // may stay null, which turns the recount off.
        FManagerDBVersion = std::make_unique<TManagerDBVersion>(FSQLiteDatabaseLink);
    } catch (const EZELException& E) {
        ShowDatabaseError(E);
    }
    try {
        FSQLiteDatabaseLink->CreateTableIfMissing(
            TableName,
            QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,exam_name TEXT,exam_number TEXT,"
                           "candidate_name TEXT,exam_datetime TEXT,elapsed_sec INTEGER,passing_score INTEGER,"
                           "candidate_score INTEGER,computer_name TEXT,exam_md5 TEXT,grade INTEGER,not_finish "
                           "INTEGER,sections BLOB,full_exam_info_is_saved INTEGER,full_exam_info BLOB,"
                           "incorrect_count INTEGER,marked_count INTEGER,incomplete_count INTEGER,casestudy_mode "
                           "INTEGER,sub_exam_name TEXT)")
                .arg(TableName));
    } catch (const EZELException& E) {
        ShowDatabaseError(E);
    }
    try {
        // FIncorrectQuestions may stay null when this fails.
        FIncorrectQuestions = std::make_unique<TIncorrectQuestionsSQLiteTable>(FSQLiteDatabaseLink);
    } catch (const EZELException& E) {
        ShowDatabaseError(E);
    }
}

TZELHistoryManager::~TZELHistoryManager() = default;

void TZELHistoryManager::EnsureLoaded() {
    // Loads once; only a load stopped by a busy database sets the flag again.
    if (FLoadPending)
        LoadFromDataBase();
}

void TZELHistoryManager::LoadFromDataBase(bool AReportBusy) {
    // Cleared before anything else, so an early return or any error other than a busy database
    // does not load again on every call.
    FLoadPending = false;
    if (!FSQLiteDatabaseLink)
        return;
    // Records already in memory (stored by this run, or read by a load that
    // stopped early) keep their objects, which others may point at; every
    // row takes its place in table order, and records not stored follow.
    std::vector<std::unique_ptr<TZELHistoryItem>> held = std::move(FHistoryItems);
    FHistoryItems.clear();
    std::unordered_map<int, size_t> heldByID;
    for (size_t i = 0; i < held.size(); ++i)
        if (held[i]->FromDB)
            heldByID.emplace(held[i]->ID, i);
    auto takeHeld = [&](int AID) -> std::unique_ptr<TZELHistoryItem> {
        const auto found = heldByID.find(AID);
        // The moved-out slot becomes null, which the loop at the end skips.
        return found == heldByID.end() ? nullptr : std::move(held[found->second]);
    };
    int damagedSections = 0;
    try {
        TSQLiteTable rows = FSQLiteDatabaseLink->GetTable(
            QStringLiteral("SELECT %1 FROM %2").arg(HistorySelectColumns(), TableName));
        FHistoryItems.reserve(held.size() + size_t(rows.RowCount()));
        // The recount runs only when the database version asks for it.
        const bool recount = FManagerDBVersion && FManagerDBVersion->NeedCalcMarkedAndIncomplete();
        for (rows.MoveFirst(); !rows.Eof(); rows.Next()) {
            if (std::unique_ptr<TZELHistoryItem> known = takeHeld(int(rows.FieldAsInteger(0)))) {
                FHistoryItems.push_back(std::move(known));
                continue;
            }
            FHistoryItems.push_back(std::make_unique<TZELHistoryItem>(FSQLiteDatabaseLink));
            TZELHistoryItem* item = FHistoryItems.back().get();
            try {
                item->LoadFromSQLiteTable(rows);
            } catch (const EReadError&) {
                // Damaged section results: the record shows without them;
                // the row itself is left as it is.
                ++damagedSections;
            }
            if (!recount)
                continue;
            // FullExamInfo shows its own errors; without a record both counts become 0.
            std::unique_ptr<TMemoryStream> info = item->FullExamInfo();
            if (!info) {
                item->MarkedCount = 0;
                item->IncompleteCount = 0;
                continue;
            }
            try {
                // Each count reads the stream from its start, so it is rewound before each.
                info->SetPosition(0);
                item->CalcMarkedCount(*info);
                info->SetPosition(0);
                item->CalcIncompleteCount(*info);
            } catch (const EReadError&) {
                // A damaged session record keeps the counts as loaded.
            }
            // The new counts are written back to the row. A database error from this write leaves
            // the loop for the outer handler, so the rows after it wait for a later load.
            item->UpdateIncompleteAndMarked();
        }
    } catch (const EZELException& E) {
        // A file another program holds is free again a moment later: the
        // next use reads the rest.
        const auto* sqlite = dynamic_cast<const ESQLiteException*>(&E);
        // Rows read before the stop stay in FHistoryItems; on the next use, held matching keeps
        // those objects.
        const bool busy = sqlite && sqlite->DatabaseIsBusy();
        if (busy)
            FLoadPending = true;
        // A busy database is shown only when the caller asks for it; any other error is always
        // shown.
        if (!busy || AReportBusy)
            ShowDatabaseError(E);
    }
    // New records follow the rows, and so does a stored record whose row is gone.
    for (auto& item : held)
        if (item)
            FHistoryItems.push_back(std::move(item));
    // One warning counts all rows whose sections were damaged.
    if (damagedSections > 0)
        ShowWarning(nullptr, FormatText(LocalizedText(QStringLiteral("HISTORY_SECTIONS_DAMAGED")),
                                        {QString::number(damagedSections)}));
}

TZELHistoryItem* TZELHistoryManager::NewHistoryItem() {
    // No read here: the end of an exam stores its record without one, so a
    // database another program holds meets it only where the candidate is
    // asked to try again. The rows stored before come first once they load.
    FHistoryItems.push_back(std::make_unique<TZELHistoryItem>(FSQLiteDatabaseLink));
    // The pointer stays valid while the manager owns the item; TakeUnstoredHistoryItem can hand
    // ownership back.
    return FHistoryItems.back().get();
}

std::unique_ptr<TZELHistoryItem> TZELHistoryManager::TakeUnstoredHistoryItem(TZELHistoryItem* AZELHistoryItem) {
    // Stored records are never handed out; they stay with the manager.
    if (!AZELHistoryItem || AZELHistoryItem->FromDB)
        return nullptr;
    const auto found = std::find_if(FHistoryItems.begin(), FHistoryItems.end(),
                                    [AZELHistoryItem](const std::unique_ptr<TZELHistoryItem>& AItem) {
                                        return AItem.get() == AZELHistoryItem;
                                    });
    if (found == FHistoryItems.end())
        return nullptr;
    std::unique_ptr<TZELHistoryItem> taken = std::move(*found);
    FHistoryItems.erase(found);
    return taken;
}

int TZELHistoryManager::HistoryItemCount() {
    EnsureLoaded();
    return int(FHistoryItems.size());
}

TZELHistoryItem* TZELHistoryManager::GetHistoryItem(int AIndex) {
    EnsureLoaded();
    // HistoryItemCount calls EnsureLoaded once more, which does nothing after the first load.
    return AIndex >= 0 && AIndex < HistoryItemCount() ? FHistoryItems[size_t(AIndex)].get() : nullptr;
}

bool TZELHistoryManager::DeleteHistoryItem(TZELHistoryItem* AZELHistoryItem) {
    EnsureLoaded();
    if (!AZELHistoryItem)
        return false;
    // Without a database the record is only dropped from memory.
    if (FSQLiteDatabaseLink) {
        try {
            FSQLiteDatabaseLink->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(TableName),
                                         {AZELHistoryItem->ID});
        } catch (const EZELException& E) {
            ShowDatabaseError(E);
            // When the row cannot be deleted, the record stays in memory and the pointer stays
            // valid.
            return false;
        }
    }
    // After this the caller's pointer no longer points at a live item.
    std::erase_if(FHistoryItems, [AZELHistoryItem](const std::unique_ptr<TZELHistoryItem>& AItem) {
        return AItem.get() == AZELHistoryItem;
    });
    return true;
}

void TZELHistoryManager::ClearHistory() {
    // Nothing stays to be loaded after the table is emptied.
    FLoadPending = false;
    FHistoryItems.clear();
    if (!FSQLiteDatabaseLink)
        return;
    // Each table is emptied on its own, so a failure on the first still tries the second; memory
    // is cleared either way.
    for (const QString& table : {TableName, TIncorrectQuestionsSQLiteTable::TableName}) {
        try {
            FSQLiteDatabaseLink->ExecSQL(QStringLiteral("DELETE FROM %1").arg(table));
        } catch (const EZELException& E) {
            ShowDatabaseError(E);
        }
    }
}

bool TZELHistoryManager::ExportResults(const QString& AFileName) {
    EnsureLoaded();
    // The extension is compared in lower case, so .XML and .Csv work too.
    const QString extension = QFileInfo(AFileName).suffix().toLower();
    QByteArray content;
    if (extension == QStringLiteral("xml")) {
        QXmlStreamWriter writer(&content);
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        writer.writeStartElement(QStringLiteral("exam_history"));
        for (const auto& item : FHistoryItems) {
            writer.writeStartElement(QStringLiteral("history_item"));
            item->FillXMLNode(writer);
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndDocument();
    } else if (extension == QStringLiteral("txt") || extension == QStringLiteral("csv")) {
        // txt and csv both start with the UTF-8 byte order mark and end each record with CR LF.
        content = QByteArray("\xEF\xBB\xBF");
        for (const auto& item : FHistoryItems)
            content += item->GetStringResult().toUtf8() + "\r\n";
    } else {
        ShowError(nullptr, LocalizedText(QStringLiteral("UNKNOWN_EXPORT_FORMAT")));
        return false;
    }
    // Written aside and renamed over the target, so a failed export leaves
    // an older file whole.
    QSaveFile file(AFileName);
    // A failed open, a short write and a failed commit all show the same error and leave the
    // target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        ShowError(nullptr, FormatText(LocalizedText(QStringLiteral("EXPORT_WRITE_ERROR")), {AFileName}));
        return false;
    }
    return true;
}

}  // namespace zel
