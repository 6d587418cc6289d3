/*
 * Opens an exam file through a shared reader, builds the question table for a new, resumed, viewed
 * or retaken session, scores a finished exam into a history item and stores it, and saves an
 * unfinished session for later. A session starts with OpenExam and then StartSession. It ends
 * either with FinishExam, which scores and then records, or with SaveSession, which writes a
 * record and clears the state. Saved sessions and history records carry the record written by
 * WriteFullExamInfo and are replayed on a throwaway stage built by StartAside, so a failed start
 * leaves the current session untouched. The reader, the cached CRC and the position index belong
 * together: CreateReader and ClearState reset all of them at once.
 */
#include "session/ExamSessionCore.h"

#include <optional>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>

#include "model/CRC32Fast.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"
#include "session/ExamSessionsContainer.h"
#include "session/IncorrectQuestionsSQLiteTable.h"
#include "session/SessionScoring.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerOptions.h"

namespace zel {

// Both history items and saved sessions pass the name through here, so a placeholder name is
// stored as an empty one and any other text is kept unchanged.
QString StoredCandidateName(const QString& ACandidateName) {
    // The placeholder of the language in use too: a custom language words
    // it its own way, and it is no more a name than the two built in.
    if (ACandidateName == QStringLiteral("Candidate Name") || ACandidateName == QStringLiteral("Имя кандидата") ||
        ACandidateName == LocalizedText(QStringLiteral("DEFAULT_CANDIDATE_NAME")))
        return QString();
    return ACandidateName;
}

TExamSessionCore::TExamSessionCore() = default;
TExamSessionCore::~TExamSessionCore() = default;

// False when no reader is open, so this is safe to ask before any file is opened.
bool TExamSessionCore::IsCaseStudyFile() const {
    return FReader && FReader->ZELFileProperties().FileType == vftCaseStudy;
}

// Without a handler the message is dropped; CountStoredItems relies on this to run silently.
void TExamSessionCore::ShowMessage(TSessionMessageKind AKind, const QString& AText) const {
    if (OnShowMessage)
        OnShowMessage(AKind, AText);
}

// NowLink lets a caller fix the clock; otherwise the local current time stamps history items and
// saved sessions.
QDateTime TExamSessionCore::Now() const { return NowLink ? NowLink() : QDateTime::currentDateTime(); }

// Without manager options each of these three options reads as false.
bool TExamSessionCore::OptionRandomQuestions() const { return ManagerOptionsLink && ManagerOptionsLink->RandomQuestions; }
bool TExamSessionCore::OptionRandomChoices() const { return ManagerOptionsLink && ManagerOptionsLink->RandomChoices; }
bool TExamSessionCore::OptionEnableCalculatorButton() const {
    return ManagerOptionsLink && ManagerOptionsLink->EnableCalculatorButton;
}

// Turns the three exception kinds below into a shown error and a false result, so callers only
// test the bool; any other exception type still reaches the caller.
bool TExamSessionCore::Guarded(const std::function<bool()>& AOperation) {
    try {
        return AOperation();
    } catch (const EReadError&) {
        // A record or a file cut short or damaged.
        ShowError(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    } catch (const EFOpenError& error) {
        // A file that cannot be opened is shown without ErrorLead.
        ShowError(error.Message());
    } catch (const EZELException& error) {
        // ErrorLead, when set, prefixes only the general EZELException message, separated by a
        // blank line.
        ShowError(ErrorLead.isEmpty() ? error.Message() : ErrorLead + QStringLiteral("\n\n") + error.Message());
    }
    return false;
}

// Computed once per reader over its content stream, starting from a CRC of 0; CreateReader and
// ClearState drop the cached value. The reader must already exist.
quint32 TExamSessionCore::FileCRC() {
    // The file is held against writers while it is open, so its CRC-32
    // cannot change under the reader.
    if (!FFileCRCKnown) {
        FFileCRC = CRC32OfStream(*FReader->ContentStream(), 0);
        FFileCRCKnown = true;
    }
    return FFileCRC;
}

// ---- opening ----

void TExamSessionCore::CreateReader(const QString& AFileName, TStream* ASourceStream) {
    // Everything tied to the previous reader goes first, so a cached CRC or position index never
    // describes another file.
    FReader.reset();
    FInfoStream.reset();
    FPlacesByPosition.clear();
    FPlacesIndexed = false;
    FFileCRCKnown = false;
    // A given stream wins over the file name; only a file read from disk is checked for existence,
    // and a missing one throws a localized error naming the file.
    if (ASourceStream) {
        FReader = std::make_shared<TZELReader>(ASourceStream);
    } else {
        if (!QFileInfo::exists(AFileName))
            throw EZELException(FormatText(LocalizedText(QStringLiteral("FILE_NOT_FOUND_MESSAGE")), {AFileName}));
        FReader = std::make_shared<TZELReader>(AFileName);
    }
    // The handler sees each new reader before it is scanned.
    if (OnReaderCreated)
        OnReaderCreated(*FReader);
}

bool TExamSessionCore::ScanOpenedFile() {
    // The MD5 is taken before the scan, over the content stream, and identifies the exam in
    // history rows, counters and saved sessions.
    FExamMD5 = MD5OfStream(*FReader->ContentStream());
    if (!FReader->Scan())
        return false;
    // Any file type whose value is above 1 is refused by throwing, which Guarded then shows.
    if (static_cast<int>(FReader->ZELFileProperties().FileType) > 1)
        throw EZELUnknownExamType();
    // A file with no questions warns and fails rather than starting an empty session.
    if (FReader->TotalQuestionCount() < 1) {
        ShowMessage(TSessionMessageKind::smWarning, LocalizedText(QStringLiteral("EXAM_FILE_CONTAIN_NO_ONE_QUESTION")));
        return false;
    }
    return true;
}

bool TExamSessionCore::OpenExam(const QString& AFileName, TStream* ASourceStream) {
    // Both flags are reset before opening, so a failed open never leaves a view-only state behind.
    ExamFinishedFlag = false;
    JustViewResults = false;
    const bool opened = Guarded([&] {
        CreateReader(AFileName, ASourceStream);
        return ScanOpenedFile();
    });
    // On failure, whether a false scan or a caught exception, all state is cleared so no
    // half-opened reader remains.
    if (!opened)
        ClearState();
    return opened;
}

bool TExamSessionCore::StartSession(TStream* AStream) {
    return Guarded([&] { return StartSessionUnguarded(AStream); });
}

bool TExamSessionCore::StartSessionUnguarded(TStream* AStream) {
    CurrentExamIndex = -1;
    CurrentQuestionSetIndex = -1;
    // A stream means a stored record is being replayed to show results, so the session starts
    // finished and view-only.
    if (AStream) {
        ExamFinishedFlag = true;
        JustViewResults = true;
    }
    // A case-study file returns here, and its table builder handles its own timing; the time limit
    // and first screen below apply only to standard files.
    if (IsCaseStudyFile())
        return BuildCaseStudyTable(AStream, 0);
    BuildStandardTable(FQuestionTable, AStream);
    if (FQuestionTable.Count() == 0) {
        ShowError(LocalizedText(QStringLiteral("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS")));
        return false;
    }
    SetTimeLimitFromOptions();
    // The description screen is shown only for a live exam whose file asks for it, never when
    // viewing results.
    FirstScreen = FReader->ZELFileProperties().ShowDescription && !ExamFinishedFlag ? TFirstScreen::fsDescription
                                                                                     : TFirstScreen::fsQuestions;
    return true;
}

namespace {

// Minutes as the clock's seconds, saturated: a limit from a damaged file or
// record never wraps the clock.
int LimitInSeconds(qint64 AMinutes) {
    // With a 32-bit int the cap is 2147483647 / 60 = 35791394 minutes, which gives 2147483640
    // seconds; 90 minutes gives 5400 seconds and negative minutes give 0.
    return int(std::clamp<qint64>(AMinutes, 0, std::numeric_limits<int>::max() / 60) * 60);
}

}  // namespace

void TExamSessionCore::SetTimeLimitFromOptions() {
    // With the timer off, TimeLimitSec keeps whatever it held before, which after ClearState is 0.
    if (FExamLaunchOptions.TimerOn)
        TimeLimitSec = LimitInSeconds(FExamLaunchOptions.TimeLimitMin);
}

void TExamSessionCore::ClearState() {
    // FOwnHistoryItem is not released here, so a history item this core owns outlives the cleared
    // state even though HistoryItem is nulled.
    ExamFinishedFlag = false;
    JustViewResults = false;
    ElapsedTimeSec = 0;
    TimeLimitSec = 0;
    FExamLaunchOptions.Clear();
    FQuestionTable.Clear();
    CurrentQuestionIndex = -1;
    HistoryItem = nullptr;
    // A session that ended no longer continues a saved one.
    CurrentSession = nullptr;
    FReader.reset();
    FInfoStream.reset();
    FPlacesByPosition.clear();
    FPlacesIndexed = false;
    FFileCRCKnown = false;
}

// The index is always stored; the time limit changes only for a running exam with the timer on.
void TExamSessionCore::SelectQuestionSet(int AIndex) {
    CurrentQuestionSetIndex = AIndex;
    if (ExamFinishedFlag || !FExamLaunchOptions.TimerOn)
        return;
    // In case-study mode each set has its own limit; an unknown exam or set gives a limit of 0.
    if (FExamLaunchOptions.ExamMode == TExamMode::emCaseStudy) {
        const TCaseStudyExamRef* exam = FReader->GetCaseStudyExamRef(FExamLaunchOptions.ExamIndex);
        const TQuestionSetRef* set = exam ? exam->GetQuestionSetRef(AIndex) : nullptr;
        TimeLimitSec = set ? LimitInSeconds(set->TimeLimitMin) : 0;
    } else {
        TimeLimitSec = LimitInSeconds(FExamLaunchOptions.TimeLimitMin);
    }
}

// ---- locating questions ----

const std::unordered_map<qint64, TQuestionPlace>& TExamSessionCore::PlacesByPosition() {
    // Built lazily once per reader; a reader-less core gets an empty index that still counts as
    // built until CreateReader resets the flag.
    if (!FPlacesIndexed) {
        FPlacesByPosition.clear();
        if (FReader)
            ForEachQuestion(*FReader, [&](const TQuestionPlace& APlace) {
                // emplace keeps the first place found when two questions share a stream position.
                FPlacesByPosition.emplace(APlace.QuestionRef->StreamPos(), APlace);  // the first one wins
            });
        FPlacesIndexed = true;
    }
    return FPlacesByPosition;
}

// On a miss the exam and question indexes become 0, the set index is left alone, and false is
// returned.
bool TExamSessionCore::LocateQuestion(qint64 AStreamPos, int& AExamIndex, int& AQuestionSetIndex,
                                      int& AQuestionIndex) {
    const auto& places = PlacesByPosition();
    const auto found = places.find(AStreamPos);
    if (found == places.end()) {
        AExamIndex = 0;
        AQuestionIndex = 0;
        return false;
    }
    AExamIndex = found->second.ExamIndex;
    // Questions outside a set have a negative set index, so the caller's set index is left as it
    // was.
    if (found->second.QuestionSetIndex >= 0)
        AQuestionSetIndex = found->second.QuestionSetIndex;
    AQuestionIndex = found->second.QuestionIndex;
    return true;
}

// ---- the session record ----

void TExamSessionCore::WriteFullExamInfo(TMemoryStream& ADest) {
    // The record is written in this order: file name, CRC as a signed 32-bit value, random
    // choices, random questions, launch options, calculator flag, then the table.
    // ReadSessionOptions reads the middle part back in the same order.
    ADest.Clear();
    WriteStreamString(FReader->FileName, ADest);
    WriteStreamInteger(static_cast<qint32>(FileCRC()), ADest);
    // Read once, so the flag written below and whether an order list follows always agree.
    const bool randomQuestions = OptionRandomQuestions();
    WriteStreamBoolean(OptionRandomChoices(), ADest);
    WriteStreamBoolean(randomQuestions, ADest);
    // This also changes the live launch options, not only the saved copy.
    FExamLaunchOptions.QuestionSetMode = TQuestionSetMode::emSelectedQuestions;
    FExamLaunchOptions.SaveToStream(ADest, FReader->SectionCollection());
    WriteStreamBoolean(OptionEnableCalculatorButton(), ADest);
    const int count = FQuestionTable.Count();
    const std::vector<int>& order = FQuestionTable.QuestionOrder();
    // Standard layout: count, then each item's stream position and data, then the question order
    // after all items when questions are random.
    if (!IsCaseStudyFile()) {
        WriteStreamInteger(count, ADest);
        for (int i = 0; i < count; ++i) {
            const TQuestionTableItem& item = *FQuestionTable.GetQuestionTableItem(i);
            WriteStreamInt64(item.StreamPos, ADest);
            item.SaveToStream(ADest);
        }
        if (randomQuestions)
            for (int i = 0; i < count; ++i)
                WriteStreamInteger(order[static_cast<size_t>(i)], ADest);
        return;
    }
    // Case-study layout: the constant 1, the set index, the count and a zero byte, then for each
    // item its order entry, when random, before its position and data.
    WriteStreamInteger(1, ADest);
    WriteStreamInteger(FQuestionTable.QuestionSetIndex, ADest);
    WriteStreamInteger(count, ADest);
    WriteStreamByte(0, ADest);
    for (int i = 0; i < count; ++i) {
        const TQuestionTableItem& item = *FQuestionTable.GetQuestionTableItem(i);
        if (randomQuestions)
            WriteStreamInteger(order[static_cast<size_t>(i)], ADest);
        WriteStreamInt64(item.StreamPos, ADest);
        item.SaveToStream(ADest);
    }
}

// Expects the stream to be just past the file name and CRC. The options land in the Randomize
// fields and the launch options, not in the manager options. A reader must be open for its
// sections.
void TExamSessionCore::ReadSessionOptions(TStream& AStream) {
    RandomizeChoices = ReadStreamBoolean(AStream);
    RandomizeQuestions = ReadStreamBoolean(AStream);
    FExamLaunchOptions.ReadFromStream(AStream, FReader->SectionCollection());
    EnableCalculatorButton = ReadStreamBoolean(AStream);
}

// ---- ending ----

TZELHistoryItem* TExamSessionCore::BuildHistoryItem() {
    // When a history manager is linked it creates the item; otherwise this core owns the item
    // through FOwnHistoryItem, which replaces any item it owned before.
    const int score = ComputeScore(FQuestionTable);
    TZELHistoryItem* item;
    if (HistoryManagerLink) {
        item = HistoryManagerLink->NewHistoryItem();
    } else {
        FOwnHistoryItem = std::make_unique<TZELHistoryItem>(nullptr);
        item = FOwnHistoryItem.get();
    }
    item->IncompleteCount = FQuestionTable.IncompleteCount();
    item->IncorrectCount = CountIncorrect(FQuestionTable);
    item->MarkedCount = FQuestionTable.MarkedCount();
    const TZELFileProperties& properties = FReader->ZELFileProperties();
    item->ExamName = properties.ExamTitle;
    item->ExamNumber = properties.ExamNumber;
    item->PassingScore = properties.PassingScore;
    // A sub-exam name is set only when a single exam was chosen and its index exists in the file.
    if (FExamLaunchOptions.QuestionSetMode == TQuestionSetMode::emSelectedExam) {
        if (const TExamRef* exam = FReader->GetExamRef(FExamLaunchOptions.ExamIndex))
            item->SubExamName = exam->GetExamTitle();
    }
    const QDateTime now = Now();
    item->ExamDate = now;
    item->ExamTime = now;
    item->CandidateName = StoredCandidateName(FExamLaunchOptions.CandidateName);
    item->CandidateScore = score;
    item->ElapsedSec = ElapsedTimeSec;
    // A pass needs at least the passing score: with a passing score of 700, a score of 700 passes
    // and 699 fails.
    item->Grade = score >= properties.PassingScore;
    const TZELSectionCollection& sections = FReader->SectionCollection();
    // One row per file section in file order, plus one row for questions without a section, added
    // only when some question has none.
    for (int i = 0; i < sections.Count(); ++i) {
        const TZELSection* section = sections.GetSection(i);
        TSectionHistoryItem* result = item->NewSectionHistoryItem();
        result->SectionTitle = section->SectionTitle;
        result->QuestionCount = CountSectionQuestions(FQuestionTable, section->SectionID);
        result->PercentCorrect = ComputeSectionPercent(FQuestionTable, section->SectionID);
    }
    const int withoutSection = CountSectionQuestions(FQuestionTable, NoSectionID);
    if (withoutSection > 0) {
        TSectionHistoryItem* result = item->NewSectionHistoryItem();
        result->SectionTitle = LocalizedText(QStringLiteral("WITHOUT_SECTION"));
        result->QuestionCount = withoutSection;
        result->PercentCorrect = ComputeSectionPercent(FQuestionTable, NoSectionID);
    }
    return item;
}

bool TExamSessionCore::StoreResults(TZELHistoryItem* AHistoryItem) {
    TMemoryStream fullExamInfo;
    WriteFullExamInfo(fullExamInfo);
    AHistoryItem->ExamMD5 = FExamMD5;
    // The mode is stored as 1 for case study and 0 otherwise; StartFromHistoryRecord reads it back
    // the same way.
    AHistoryItem->CaseStudyMode = FExamLaunchOptions.ExamMode == TExamMode::emCaseStudy ? 1 : 0;
    TMemoryStream flags;
    WriteIncorrectFlags(FQuestionTable, *FReader, flags);
    // An explicit counters table wins over the history manager's table; with neither, wrong
    // answers are not counted.
    TIncorrectQuestionsSQLiteTable* counters = IncorrectQuestionsSQLiteTableLink;
    if (!counters && HistoryManagerLink)
        counters = HistoryManagerLink->IncorrectQuestionsSQLiteTable();
    // The wrong answers are counted in the record's own transaction: a
    // program stopped between the two would keep a result whose wrong
    // answers no retake of incorrect questions ever sees. Counters found
    // damaged are left as they are and the record lands all the same.
    QString countersDamaged;
    const auto countWrongAnswers = [&] {
        // Cleared on each call, because every retry of the store runs this callback again and only
        // the last attempt's damage should be shown.
        countersDamaged.clear();
        if (!counters)
            return;
        counters->CandidateName = FExamLaunchOptions.CandidateName;
        counters->ExamMD5 = ExamMD5Hex();
        try {
            counters->InsertToDataBase(flags);
        } catch (const EReadError& error) {
            countersDamaged = error.Message();
        }
    };
    bool stored = false;
    // A missing database is reported, yet the store is still attempted so its outcome decides the
    // result.
    if (HistoryManagerLink && !AHistoryItem->SQLiteDatabaseLink())
        ShowError(LocalizedText(QStringLiteral("HISTORY_NO_DATABASE")));
    // The result stays in memory while the candidate may try again: a
    // database another program holds is free again a moment later.
    for (;;) {
        try {
            stored = AHistoryItem->StoreToDataBase(&fullExamInfo, countWrongAnswers);
            break;
        } catch (const ESQLiteException& error) {
            const QString text =
                error.DatabaseIsBusy()
                    ? LocalizedText(QStringLiteral("HISTORY_STORE_BUSY"))
                    : FormatText(LocalizedText(QStringLiteral("HISTORY_STORE_FAILED")), {error.Message()});
            if (!OnAskRetry) {
                ShowError(text);
                break;
            }
            // A result the candidate gave up on changes nothing: neither
            // the history nor the counters of its wrong answers.
            if (!OnAskRetry(text))
                break;
        }
    }
    // Damaged counters are reported only after the store ends, whatever its outcome.
    if (!countersDamaged.isEmpty())
        ShowError(countersDamaged);
    // A result not kept is not listed either, as its box says: the score
    // report in front keeps it until the window moves on.
    if (!stored && HistoryManagerLink)
        if (std::unique_ptr<TZELHistoryItem> taken = HistoryManagerLink->TakeUnstoredHistoryItem(AHistoryItem))
            FOwnHistoryItem = std::move(taken);
    return stored;
}

// Both steps may also be called apart, so scoring can be shown before recording.
TZELHistoryItem* TExamSessionCore::FinishExam() {
    ScoreFinishedExam();
    RecordFinishedExam();
    return HistoryItem;
}

TZELHistoryItem* TExamSessionCore::ScoreFinishedExam() {
    // Both flags are set before scoring, so the exam counts as ended even if storing later fails.
    ExamIsEnd = true;
    ExamFinishedFlag = true;
    HistoryItem = BuildHistoryItem();
    return HistoryItem;
}

void TExamSessionCore::RecordFinishedExam() {
    // Nothing is recorded before ScoreFinishedExam has built an item.
    if (!HistoryItem)
        return;
    const bool stored = StoreResults(HistoryItem);
    // The saved session goes only once its result is safe in the history.
    if (stored && CurrentSession && ExamSessionsContainerLink)
        ExamSessionsContainerLink->DeleteSession(CurrentSession);
    // CurrentSession is dropped whether or not the store succeeded.
    CurrentSession = nullptr;
}

void TExamSessionCore::FillMultipleChoiceStates() {
    for (int i = 0; i < FQuestionTable.Count(); ++i) {
        TQuestionTableItem& item = *FQuestionTable.GetQuestionTableItem(i);
        // The top bit of QuestionType is masked off before the type is compared.
        const quint8 type = item.QuestionType & 0x7F;
        // Only choice questions without a state yet get one; existing shuffles are kept, so saving
        // twice never reshuffles.
        if (item.State || (type != qtSingleChoice && type != qtMultipleChoice))
            continue;
        // The question is loaded only to learn its choice count, and anything that is not a
        // multiple-choice object is skipped.
        const std::unique_ptr<TQuestion> question = FReader->GetQuestion(item.StreamPos);
        const auto* choice = dynamic_cast<const TMultipleChoiceQuestion*>(question.get());
        if (!choice)
            continue;
        item.State = NewShuffledChoiceState(choice->ChoiceCount);
    }
}

void TExamSessionCore::SaveSession() {
    // Without a store the session would end unsaved: the caller says so
    // and the exam goes on.
    if (!ExamSessionsContainerLink || !ExamSessionsContainerLink->CanStore())
        throw EZELException(LocalizedText(QStringLiteral("SAVE_SESSION_NO_DATABASE")));
    // A resumed session rewrites its own entry; otherwise the container makes a new one.
    TExamSession* session = CurrentSession ? CurrentSession : ExamSessionsContainerLink->NewExamSession();
    // A resumed session listed as saved again while its row was not
    // rewritten would show a progress that resuming does not give.
    std::optional<TExamSession> listed;
    // A copy of the listed entry, restored when the update fails, so the list matches the stored
    // row.
    if (CurrentSession)
        listed = *CurrentSession;
    session->ExamMD5 = ExamMD5Hex();
    const QDateTime now = Now();
    session->ExamDate = now;
    session->ExamTime = now;
    session->QuestionIndex = CurrentQuestionIndex;
    session->ExamName = FReader->ZELFileProperties().ExamTitle;
    session->ElapsedSec = ElapsedTimeSec;
    session->TrainingMode = FExamLaunchOptions.TrainingMode;
    session->CandidateName = StoredCandidateName(FExamLaunchOptions.CandidateName);
    const int count = FQuestionTable.Count();
    int incomplete = 0;
    // Standard files take the table's count, and random choices get fixed shuffles before the
    // record is written. Case-study files count an item as incomplete when it has no review text
    // and a zero user score.
    if (!IsCaseStudyFile()) {
        if (OptionRandomChoices())
            FillMultipleChoiceStates();
        incomplete = FQuestionTable.IncompleteCount();
    } else {
        session->QuestionSetIndex = CurrentQuestionSetIndex;
        for (int i = 0; i < count; ++i) {
            const TQuestionTableItem& item = *FQuestionTable.GetQuestionTableItem(i);
            incomplete += item.ReviewString.isEmpty() && item.UserScore == 0;
        }
    }
    session->PercentComplete = ComputePercentComplete(count, incomplete);
    TMemoryStream fullExamInfo;
    WriteFullExamInfo(fullExamInfo);
    // Update and insert both rethrow after undoing their change to the list, so the caller sees
    // the failure and the exam goes on.
    if (CurrentSession) {
        try {
            ExamSessionsContainerLink->Update(session, fullExamInfo);
        } catch (...) {
            *session = *listed;
            throw;
        }
    } else {
        try {
            ExamSessionsContainerLink->InsertToDataBase(session, fullExamInfo);
        } catch (...) {
            // No row: the sessions list must not show one either.
            ExamSessionsContainerLink->ForgetUnsaved(session);
            throw;
        }
    }
    // Only a saved session is cleared, and it is then marked finished; ClearState also drops
    // CurrentSession.
    ClearState();
    ExamFinishedFlag = true;
}

// ---- stored sessions ----

bool TExamSessionCore::OpenStoredFile(const QString& AFileName, const std::optional<quint32>& AStoredCRC) {
    // The CRC is checked before scanning, so a changed file is refused without reading its
    // questions; std::nullopt skips the check. CreateReader may throw here, since nothing is
    // guarded at this point.
    CurrentExamIndex = -1;
    CurrentQuestionSetIndex = -1;
    ExamFinishedFlag = false;
    JustViewResults = false;
    CreateReader(AFileName, nullptr);
    // On a mismatch the reader stays open and the caller gets false.
    if (AStoredCRC && *AStoredCRC != FileCRC()) {
        ShowMessage(TSessionMessageKind::smWarning,
                    FormatText(LocalizedText(QStringLiteral("MESSAGE_EXAM_CRC_MISMATCH")), {AFileName}));
        return false;
    }
    return ScanOpenedFile();
}

namespace {

// Only EReadError becomes a localized error under the given key; any other exception passes
// through unchanged.
bool ReadStoredRecord(const std::function<bool()>& ARead, const QString& ADamagedKey) {
    try {
        return ARead();
    } catch (const EReadError&) {
        throw EZELException(LocalizedText(ADamagedKey));
    }
}

// A record names its exam file by its full path; anything else is the
// record's damage, not a file to look for.
bool IsRecordedFileName(const QString& AFileName) {
    // An empty name fails because it is not absolute, and any character below a space also fails.
    return QDir::isAbsolutePath(AFileName) &&
           std::none_of(AFileName.cbegin(), AFileName.cend(), [](QChar AChar) { return AChar < u' '; });
}

}  // namespace

bool TExamSessionCore::ReadHistoryRecord(const std::function<bool()>& ARead) {
    return ReadStoredRecord(ARead, QStringLiteral("HISTORY_ANSWERS_DAMAGED"));
}

bool TExamSessionCore::ReadSavedSession(const std::function<bool()>& ARead) {
    return ReadStoredRecord(ARead, QStringLiteral("SAVED_SESSION_DAMAGED"));
}

// The stage gets the same links and callbacks and a copy of the session state. With AShareReader
// it also shares the open reader, its facts and the position index; without it the stage has no
// reader until AStart opens one. Errors are shown through the stage's Guarded. On failure the
// stage dies and this object is untouched; on success its session is taken over.
bool TExamSessionCore::StartAside(bool AShareReader, const std::function<bool(TExamSessionCore& AStage)>& AStart) {
    TExamSessionCore stage;
    stage.ManagerOptionsLink = ManagerOptionsLink;
    stage.ExamSessionsContainerLink = ExamSessionsContainerLink;
    stage.IncorrectQuestionsSQLiteTableLink = IncorrectQuestionsSQLiteTableLink;
    stage.HistoryManagerLink = HistoryManagerLink;
    stage.OnShowMessage = OnShowMessage;
    stage.NowLink = NowLink;
    stage.OnAskRetry = OnAskRetry;
    stage.ErrorLead = ErrorLead;
    stage.OnReaderCreated = OnReaderCreated;
    stage.CopySessionState(*this);
    if (AShareReader) {
        stage.CopyFileFacts(*this);
        stage.FPlacesByPosition = FPlacesByPosition;
    }
    if (!stage.Guarded([&] { return AStart(stage); }))
        return false;
    TakeSession(stage);
    return true;
}

void TExamSessionCore::TakeSession(TExamSessionCore& AStage) {
    // The session given up goes with the stage.
    FQuestionTable.Swap(AStage.FQuestionTable);
    CopySessionState(AStage);
    CopyFileFacts(AStage);
    FPlacesByPosition.swap(AStage.FPlacesByPosition);
    FInfoStream.swap(AStage.FInfoStream);
}

// HistoryItem and CurrentSession are copied as plain pointers; nothing is owned by the copy.
void TExamSessionCore::CopySessionState(const TExamSessionCore& AFrom) {
    FExamLaunchOptions = AFrom.FExamLaunchOptions;
    RandomizeChoices = AFrom.RandomizeChoices;
    RandomizeQuestions = AFrom.RandomizeQuestions;
    EnableCalculatorButton = AFrom.EnableCalculatorButton;
    ExamFinishedFlag = AFrom.ExamFinishedFlag;
    JustViewResults = AFrom.JustViewResults;
    ExamIsEnd = AFrom.ExamIsEnd;
    CurrentQuestionIndex = AFrom.CurrentQuestionIndex;
    ElapsedTimeSec = AFrom.ElapsedTimeSec;
    TimeLimitSec = AFrom.TimeLimitSec;
    CurrentExamIndex = AFrom.CurrentExamIndex;
    CurrentQuestionSetIndex = AFrom.CurrentQuestionSetIndex;
    FirstScreen = AFrom.FirstScreen;
    HistoryItem = AFrom.HistoryItem;
    CurrentSession = AFrom.CurrentSession;
}

void TExamSessionCore::CopyFileFacts(const TExamSessionCore& AFrom) {
    // The reader is shared, not duplicated, so both cores read the same open file.
    FReader = AFrom.FReader;
    FExamMD5 = AFrom.FExamMD5;
    FPlacesIndexed = AFrom.FPlacesIndexed;
    FFileCRC = AFrom.FFileCRC;
    FFileCRCKnown = AFrom.FFileCRCKnown;
}

bool TExamSessionCore::ResumeExam(TExamSession* AExamSession, TStream& AFullExamInfoStream) {
    TStream& stream = AFullExamInfoStream;
    return StartAside(false, [&](TExamSessionCore& AStage) {
        // A resumed exam starts without a result, whatever the copied state held.
        AStage.HistoryItem = nullptr;
        QString fileName;
        quint32 storedCRC = 0;
        // A cut-off name or CRC counts as a damaged saved session.
        AStage.ReadSavedSession([&] {
            fileName = ReadStreamString(stream);
            storedCRC = static_cast<quint32>(ReadStreamInteger(stream));
            return true;
        });
        if (!IsRecordedFileName(fileName))
            throw EZELException(LocalizedText(QStringLiteral("SAVED_SESSION_DAMAGED")));
        // The saved session's own training mode, whatever the exam list holds.
        AStage.FExamLaunchOptions.TrainingMode = AExamSession->TrainingMode;
        // A CRC mismatch returns false after its warning, with no damage error.
        if (!AStage.OpenStoredFile(fileName, storedCRC))
            return false;
        // The file matched the session's checksum: what fails to read from
        // here on is the saved session.
        return AStage.ReadSavedSession([&] { return AStage.StartResume(AExamSession, stream); });
    });
}

// ReadSessionOptions runs first and leaves the stream at the table. For case studies the builder
// is told 1 where StartSession passes 0.
bool TExamSessionCore::StartResume(TExamSession* AExamSession, TStream& AStream) {
    ReadSessionOptions(AStream);
    ExamFinishedFlag = false;
    JustViewResults = false;
    if (IsCaseStudyFile()) {
        if (!BuildCaseStudyTable(&AStream, 1))
            return false;
        // When the rebuilt table's set differs from the saved one, set 0 is chosen, which also
        // resets its time limit.
        if (CurrentQuestionSetIndex != AExamSession->QuestionSetIndex)
            SelectQuestionSet(0);
    } else {
        BuildStandardTable(FQuestionTable, &AStream);
        if (FQuestionTable.Count() == 0) {
            ShowError(LocalizedText(QStringLiteral("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS")));
            return false;
        }
        SetTimeLimitFromOptions();
    }
    // The saved place brings a question to the front, description or not.
    FirstScreen = TFirstScreen::fsQuestions;
    const int place = AExamSession->QuestionIndex;
    // An out-of-range saved place falls back to the first question: a saved 12 with a table of 10
    // gives 0.
    CurrentQuestionIndex = place >= 0 && place < FQuestionTable.Count() ? place : 0;
    // A negative saved time counts as 0 seconds.
    ElapsedTimeSec = std::max(0, AExamSession->ElapsedSec);
    CurrentSession = AExamSession;
    return true;
}

bool TExamSessionCore::StartFromHistoryRecord(const QString& AExamFileName, TStream& AStream,
                                              TZELHistoryItem* AHistoryItem,
                                              const std::function<bool(TExamSessionCore& AStage)>& AStart) {
    return StartAside(false, [&](TExamSessionCore& AStage) {
        // Only a history item whose mode is 1 reopens as a case study; a null item means standard.
        AStage.FExamLaunchOptions.ExamMode = AHistoryItem && AHistoryItem->CaseStudyMode == 1 ? TExamMode::emCaseStudy
                                                                                              : TExamMode::emStandard;
        // No CRC check is made here, and AStream must already be past the file name and CRC,
        // because reading starts at the options.
        return AStage.OpenStoredFile(AExamFileName, std::nullopt) && AStage.ReadHistoryRecord([&] {
                   AStage.ReadSessionOptions(AStream);
                   return AStart(AStage);
               });
    });
}

bool TExamSessionCore::ViewAnswers(TZELHistoryItem* AHistoryItem, const QString& AExamFileName,
                                   TStream& AFullExamInfoStream) {
    return StartFromHistoryRecord(AExamFileName, AFullExamInfoStream, AHistoryItem, [&](TExamSessionCore& AStage) {
        // The result is attached before the start, which then marks the session finished and
        // view-only because a stream is given.
        AStage.HistoryItem = AHistoryItem;
        return AStage.StartSessionUnguarded(&AFullExamInfoStream);
    });
}

std::optional<int> TExamSessionCore::CountStoredItems(TStream& AFullExamInfoStream, TSessionItemFlag AFlag) {
    // Messages are silenced for the count and restored afterwards, even when reading fails.
    const auto onShowMessage = std::exchange(OnShowMessage, nullptr);
    std::optional<int> count;
    try {
        const QString fileName = ReadStreamString(AFullExamInfoStream);
        const quint32 storedCRC = static_cast<quint32>(ReadStreamInteger(AFullExamInfoStream));
        // Checking for an existing file first means a missing one just yields no count, with no
        // error.
        if (QFileInfo(fileName).isFile() && OpenStoredFile(fileName, storedCRC)) {
            ReadSessionOptions(AFullExamInfoStream);
            if (StartSessionUnguarded(&AFullExamInfoStream))
                count = AFlag == TSessionItemFlag::sfMarked ? FQuestionTable.MarkedCount()
                                                            : FQuestionTable.IncompleteCount();
        }
    } catch (const EZELException&) {
        // The count stays as it was.
    }
    // This runs on this object rather than a stage, so any session open here is cleared as well.
    ClearState();
    OnShowMessage = onShowMessage;
    return count;
}

bool TExamSessionCore::TakeOnly(const QString& AExamFileName, TStream& AStream, TZELHistoryItem* AHistoryItem,
                                TRetakeKind AKind) {
    return StartFromHistoryRecord(AExamFileName, AStream, AHistoryItem, [&](TExamSessionCore& AStage) {
        return AStage.StartRetakeUnguarded(AStream, AKind);
    });
}

bool TExamSessionCore::TakeIncorrectOnly(const QString& AExamFileName, TStream& AFullExamInfoStream,
                                         TZELHistoryItem* AHistoryItem) {
    return TakeOnly(AExamFileName, AFullExamInfoStream, AHistoryItem, TRetakeKind::rkIncorrect);
}

bool TExamSessionCore::TakeMarkedOnly(const QString& AExamFileName, TStream& AFullExamInfoStream,
                                      TZELHistoryItem* AHistoryItem) {
    return TakeOnly(AExamFileName, AFullExamInfoStream, AHistoryItem, TRetakeKind::rkMarked);
}

bool TExamSessionCore::TakeIncompleteOnly(const QString& AExamFileName, TStream& AFullExamInfoStream,
                                          TZELHistoryItem* AHistoryItem) {
    return TakeOnly(AExamFileName, AFullExamInfoStream, AHistoryItem, TRetakeKind::rkIncomplete);
}

bool TExamSessionCore::FullExamInfoIsSaved() const { return HistoryItem && HistoryItem->FullExamInfoIsSaved; }

// Uses the record kept in the current history item and the reader already open, so the file is
// neither reopened nor checked against its CRC.
bool TExamSessionCore::RetakeFromHistoryItem(TRetakeKind AKind) {
    // Without a stored record there is nothing to retake: the table stays.
    if (!FReader || !FullExamInfoIsSaved())
        return false;
    const std::unique_ptr<TMemoryStream> stream = HistoryItem->FullExamInfo();
    if (!stream)
        return false;
    // The record may have been damaged since the report came up: the
    // finished session stays in front, whole, until the retake is.
    QString fileName;
    const bool started = StartAside(true, [&](TExamSessionCore& AStage) {
        AStage.JustViewResults = false;
        AStage.ExamFinishedFlag = false;
        return AStage.ReadHistoryRecord([&] {
            fileName = ReadStreamString(*stream);
            // The CRC is skipped because the shared reader already holds the file.
            SkipStreamInteger(*stream);
            AStage.ReadSessionOptions(*stream);
            return AStage.StartRetakeUnguarded(*stream, AKind);
        });
    });
    // The recorded file name goes onto the shared reader only once the retake has started.
    if (started)
        FReader->FileName = fileName;
    return started;
}

bool TExamSessionCore::StartRetake(TStream& AStream, TRetakeKind AKind) {
    return Guarded([&] { return StartRetakeUnguarded(AStream, AKind); });
}

bool TExamSessionCore::StartRetakeUnguarded(TStream& AStream, TRetakeKind AKind) {
    // Both indexes are reset so the table builders pick their own exam and set.
    CurrentExamIndex = -1;
    CurrentQuestionSetIndex = -1;
    return IsCaseStudyFile() ? ReadCaseStudyRetake(AStream, AKind) : RetakeStandard(AStream, AKind);
}

bool TExamSessionCore::RetakeStandard(TStream& AStream, TRetakeKind AKind) {
    // The full table is built first and then reduced to the kind asked for.
    BuildStandardTable(FQuestionTable, &AStream);
    switch (AKind) {
    case TRetakeKind::rkIncorrect:
        FQuestionTable.DeleteCorrectQuestions();
        break;
    case TRetakeKind::rkMarked:
        FQuestionTable.DeleteUnMarkedQuestions();
        break;
    case TRetakeKind::rkIncomplete:
        FQuestionTable.DeleteCompleteQuestions();
        break;
    }
    // States and order are cleared so the retake starts unanswered and in file order.
    FQuestionTable.ClearQuestionStates();
    FQuestionTable.ResetQuestionOrder();
    if (FQuestionTable.Count() == 0) {
        ShowError(LocalizedText(QStringLiteral("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS")));
        return false;
    }
    SetTimeLimitFromOptions();
    // A retake skips the description and goes straight to the questions.
    FirstScreen = TFirstScreen::fsQuestions;
    return true;
}

}  // namespace zel
