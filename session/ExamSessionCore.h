#pragma once

// Everything the player's exam window knows about a session that needs no
// screen: opening the exam file, building the question table for the
// launch options, the session record (FullExamInfo) that keeps a whole
// session, scoring and recording a finished session, saving an unfinished
// one, and starting again from a stored record (resume, view answers,
// retakes). The window drives it, shows what it reports through
// OnShowMessage and keeps the place in front and the clock in it.

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/ZELReader.h"
#include "services/md5.h"
#include "session/ExamFileWalk.h"
#include "session/QuestionTableItem.h"
#include "session/ZELExamLaunchOptions.h"

namespace zel {

class TExamSession;
class TExamSessionsContainer;
class TIncorrectQuestionsSQLiteTable;
class TManagerOptions;
class TZELHistoryItem;
class TZELHistoryManager;
enum class TSessionItemFlag;

enum class TSessionMessageKind { smError, smWarning };

// What a retake keeps of a finished session.
enum class TRetakeKind { rkIncorrect = 0, rkMarked = 1, rkIncomplete = 2 };

// What the window shows first once a table is built.
enum class TFirstScreen { fsQuestions, fsDescription };

// A candidate name left at the Exam Mode dialog's default (in English, in
// Russian or in the language in use) is stored empty.
QString StoredCandidateName(const QString& ACandidateName);

class TExamSessionCore {
public:
    TExamSessionCore();
    ~TExamSessionCore();
    TExamSessionCore(const TExamSessionCore&) = delete;
    TExamSessionCore& operator=(const TExamSessionCore&) = delete;

    // ---- links the window sets ----

    // The player options, read whenever they are needed (never copied).
    TManagerOptions* ManagerOptionsLink = nullptr;
    TExamSessionsContainer* ExamSessionsContainerLink = nullptr;
    TIncorrectQuestionsSQLiteTable* IncorrectQuestionsSQLiteTableLink = nullptr;
    TZELHistoryManager* HistoryManagerLink = nullptr;
    // The saved session being continued; null for a new session.
    TExamSession* CurrentSession = nullptr;
    // Shows a message (the window's boxes; tests record them).
    std::function<void(TSessionMessageKind AKind, const QString& AText)> OnShowMessage;
    // The clock of the records; the current time when unset.
    std::function<QDateTime()> NowLink;
    // Asks whether a result the database refused is to be stored again (the
    // text says why); without it the refusal is only shown.
    std::function<bool(const QString& AText)> OnAskRetry;
    // Put before the cause of a failed open or start that is neither a
    // damaged nor a locked file (the command-line start names itself).
    QString ErrorLead;
    // Called for every reader the session opens, before its scan (the
    // window gives it its style sheets and description view).
    std::function<void(TZELReader& AReader)> OnReaderCreated;

    // ---- the session ----

    TQuestionTableItemCollection& QuestionTable() { return FQuestionTable; }
    TZELExamLaunchOptions& ExamLaunchOptions() { return FExamLaunchOptions; }
    TZELReader* Reader() const { return FReader.get(); }
    const TMD5Digest& ExamMD5() const { return FExamMD5; }
    QString ExamMD5Hex() const { return MD5DigestToHex(FExamMD5); }
    bool IsCaseStudyFile() const;

    // The session record's own flags (a viewed session shows its choices
    // as they were shuffled then).
    bool RandomizeChoices = false;
    bool RandomizeQuestions = false;
    bool EnableCalculatorButton = false;
    bool ExamFinishedFlag = false;
    bool JustViewResults = false;
    bool ExamIsEnd = false;
    // The place in front (-1: none) and the clock, kept by the window.
    int CurrentQuestionIndex = -1;
    int ElapsedTimeSec = 0;
    int TimeLimitSec = 0;
    int CurrentExamIndex = -1;
    int CurrentQuestionSetIndex = -1;
    TFirstScreen FirstScreen = TFirstScreen::fsQuestions;
    int RemainingTimeSec() const { return TimeLimitSec - ElapsedTimeSec; }
    // The record of the finished session (owned by the history manager).
    TZELHistoryItem* HistoryItem = nullptr;

    // ---- opening and starting ----

    // Opens the exam (from AStream when given, else the file), takes its
    // digest and scans it. False, with the message shown, for a missing,
    // locked, damaged or foreign file and for a file without questions.
    bool OpenExam(const QString& AFileName, TStream* ASourceStream = nullptr);
    // A new session (null stream) or a finished one to view (a stream
    // standing after the session options of a record).
    bool StartSession(TStream* AStream);
    // Ends everything of the last session.
    void ClearState();

    // ---- table builders ----

    // Empties the table and fills it by the question-set mode; with a
    // record stream, from the record's body. Raises EReadError on a damaged
    // record.
    void BuildStandardTable(TQuestionTableItemCollection& ATable, TStream* AStream);
    bool BuildCaseStudyTable(TStream* AStream, int AKind);
    bool ReadCaseStudySelection(TStream& AStream, int AKind);
    // The first question at the position in file order: its exam, its set
    // (case-study files; AQuestionSetIndex is left alone in a standard
    // file) and its index within exam or set. False, with exam and question
    // 0, when no question starts there.
    bool LocateQuestion(qint64 AStreamPos, int& AExamIndex, int& AQuestionSetIndex, int& AQuestionIndex);
    void SelectQuestionSet(int AIndex);

    // ---- the session record ----

    // The record of the current session. Sets the launch options' mode to
    // emSelectedQuestions, as every record written now holds.
    void WriteFullExamInfo(TMemoryStream& ADest);
    // Random choices, random questions, launch options and calculator, the
    // fields behind the file name and CRC.
    void ReadSessionOptions(TStream& AStream);

    // ---- ending ----

    // A history record filled from the session (from the history manager,
    // or owned by the caller when there is none: see FOwnHistoryItem).
    TZELHistoryItem* BuildHistoryItem();
    // Stores the record with the session record and adds the incorrect
    // flags to the exam's counters, all in one transaction. True when it
    // landed. A database that refuses it is offered again (OnAskRetry); a
    // result not kept leaves the history and the counters as they were and
    // leaves the manager's list (the core owns it from then on). Counters
    // found damaged are shown and left alone; the record lands all the same.
    bool StoreResults(TZELHistoryItem* AHistoryItem);
    // Scores, records and, once the history record landed, deletes the
    // saved session this one was resumed from. Returns the record.
    TZELHistoryItem* FinishExam();
    // FinishExam in its two halves, for a window that shows the score
    // before storing it: the session ends and is scored into HistoryItem,
    // then the record is stored and the saved session goes.
    TZELHistoryItem* ScoreFinishedExam();
    void RecordFinishedExam();
    // Saves the unfinished session for later (a resumed one in its own
    // row). Errors of the sessions store reach the caller, with the session
    // as it was.
    void SaveSession();

    // ---- stored sessions ----

    // Every start from a stored record (resume, view answers, the retakes)
    // is built aside and taken only when whole: one that fails, for any
    // reason, leaves the session in front as it was (its table, its
    // finished state, its record and its reader), so that nothing more of
    // it is stored.

    // Continues a saved session from its record (stream at its start).
    // A record whose exam file changed since is refused with a message.
    bool ResumeExam(TExamSession* AExamSession, TStream& AFullExamInfoStream);
    // Shows a finished session read-only (stream after the file CRC).
    bool ViewAnswers(TZELHistoryItem* AHistoryItem, const QString& AExamFileName, TStream& AFullExamInfoStream);
    // The marked or incomplete items of a finished session's record (stream
    // at its start), rebuilt as ViewAnswers rebuilds them. Nothing, and no
    // message, when the exam file is gone, changed since or unreadable, or
    // the record is damaged. Leaves the core cleared.
    std::optional<int> CountStoredItems(TStream& AFullExamInfoStream, TSessionItemFlag AFlag);
    bool TakeIncorrectOnly(const QString& AExamFileName, TStream& AFullExamInfoStream, TZELHistoryItem* AHistoryItem);
    bool TakeMarkedOnly(const QString& AExamFileName, TStream& AFullExamInfoStream, TZELHistoryItem* AHistoryItem);
    bool TakeIncompleteOnly(const QString& AExamFileName, TStream& AFullExamInfoStream, TZELHistoryItem* AHistoryItem);
    // The retake commands of the score report: from the record of the
    // finished session with the reader that is open. Without a stored
    // record, or with one that cannot be read, nothing changes.
    bool RetakeFromHistoryItem(TRetakeKind AKind);
    bool FullExamInfoIsSaved() const;

    bool StartRetake(TStream& AStream, TRetakeKind AKind);
    bool RetakeStandard(TStream& AStream, TRetakeKind AKind);
    bool ReadCaseStudyRetake(TStream& AStream, TRetakeKind AKind);

private:
    void ShowMessage(TSessionMessageKind AKind, const QString& AText) const;
    void ShowError(const QString& AText) const { ShowMessage(TSessionMessageKind::smError, AText); }
    QDateTime Now() const;
    bool OptionRandomQuestions() const;
    bool OptionRandomChoices() const;
    bool OptionEnableCalculatorButton() const;
    // The reader on the file of a stored session; false when the session
    // cannot go on. A stored CRC-32 that differs from the file's refuses the
    // file.
    bool OpenStoredFile(const QString& AFileName, const std::optional<quint32>& AStoredCRC);
    // Reads the body of a history record once its exam file is open: the
    // file matched the record's checksum, so what fails to read now is the
    // record, and it is told as the record's damage, not the file's.
    bool ReadHistoryRecord(const std::function<bool()>& ARead);
    // The same for a saved session being resumed.
    bool ReadSavedSession(const std::function<bool()>& ARead);
    // The resumed session's table and place from the record's body, once
    // its exam file is open.
    bool StartResume(TExamSession* AExamSession, TStream& AStream);
    void CreateReader(const QString& AFileName, TStream* ASourceStream);
    bool ScanOpenedFile();
    bool StartSessionUnguarded(TStream* AStream);
    bool StartRetakeUnguarded(TStream& AStream, TRetakeKind AKind);
    // Runs AStart, guarded, on a core of its own that begins as this one
    // without its table (with this core's reader when AShareReader is set,
    // else with none), and takes that core's session when AStart returns
    // true.
    bool StartAside(bool AShareReader, const std::function<bool(TExamSessionCore& AStage)>& AStart);
    void TakeSession(TExamSessionCore& AStage);
    // A start from a history record, built aside: the record's exam file
    // opened in the record's mode and its options read, then AStart goes on
    // from the record's body.
    bool StartFromHistoryRecord(const QString& AExamFileName, TStream& AStream, TZELHistoryItem* AHistoryItem,
                                const std::function<bool(TExamSessionCore& AStage)>& AStart);
    // One list of what a start sets up, for both ways between this core and
    // its stage: the session's state, and what is known of the open file
    // (its places aside, which the callers copy or swap).
    void CopySessionState(const TExamSessionCore& AFrom);
    void CopyFileFacts(const TExamSessionCore& AFrom);
    void SetTimeLimitFromOptions();
    quint32 FileCRC();
    bool TakeOnly(const QString& AExamFileName, TStream& AStream, TZELHistoryItem* AHistoryItem, TRetakeKind AKind);
    // Runs an operation that reads outside input; a damaged record, a
    // refused file and a failed open end in a message and false.
    bool Guarded(const std::function<bool()>& AOperation);

    // Items of new sessions.
    std::unique_ptr<TQuestionTableItem> NewItemAt(const TQuestionPlace& APlace);
    // A new session's table of either kind of file, by the mode.
    void BuildFromFile(TQuestionTableItemCollection& ATable, bool ACaseStudy);
    // An item read from a question position of a record; EReadError when no
    // question of the file starts there.
    std::unique_ptr<TQuestionTableItem> ItemFromPosition(qint64 AStreamPos);
    void ReadSelectedQuestionsBody(TQuestionTableItemCollection& ATable, TStream& AStream);
    // Walks the blocks of a case-study selection body: each stored item, read
    // with its answer, goes to the visitor with its place in its block and
    // its stored order entry; AOnBlockEnd follows each block not skipped.
    using TSelectionItemVisitor =
        std::function<void(std::unique_ptr<TQuestionTableItem> AItem, int APlace, qint32 AOrderEntry)>;
    void WalkCaseStudySelection(TStream& AStream, const TSelectionItemVisitor& AOnItem,
                                const std::function<void()>& AOnBlockEnd);
    void ReadOlderStandardBody(TQuestionTableItemCollection& ATable, TStream& AStream);
    void ReadOlderCaseStudyBody(TStream& AStream);
    // The record's stored order (N entries) into the table, or the shuffle
    // the player options ask for.
    void ApplyStoredOrder(TQuestionTableItemCollection& ATable, TStream& AStream, qint32 AEntries);
    std::vector<qint32> ReadIncorrectCounters();
    void FillMultipleChoiceStates();
    const std::unordered_map<qint64, TQuestionPlace>& PlacesByPosition();

    TQuestionTableItemCollection FQuestionTable;
    TZELExamLaunchOptions FExamLaunchOptions;
    // Shared with a retake built aside from the report, which reads the
    // same open file.
    std::shared_ptr<TZELReader> FReader;
    // The reader's file as the question table reads it: the few bytes of
    // each question's header come from one block read instead of a read
    // each (see NewItemAt). Made anew with each reader.
    std::unique_ptr<TBufferedReadStream> FInfoStream;
    TMD5Digest FExamMD5{};
    std::unordered_map<qint64, TQuestionPlace> FPlacesByPosition;
    bool FPlacesIndexed = false;
    quint32 FFileCRC = 0;
    bool FFileCRCKnown = false;
    // A record built without a history manager.
    std::unique_ptr<TZELHistoryItem> FOwnHistoryItem;
};

}  // namespace zel
