#pragma once

// How one exam is started: the candidate, the question-set mode with its
// sections, number or range, the timer, the training and the exam mode.
// Two stream forms: the per-section form inside the session record (one
// flag per section of the file) and the database form of the exam list (the
// section ids themselves). Neither holds the exam mode nor the training
// mode: the exam list keeps those in columns of their own.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace zel {

class TStream;
class TZELSectionCollection;

// Stored as their ordinal numbers.
enum class TQuestionSetMode : quint8 {
    emSelectedExam = 0,       // one exam of the file
    emSelectedSection = 1,    // chosen sections
    emNumberOfQuestions = 2,  // a number of questions
    emQuestionRange = 3,      // a range of question numbers
    emSelectedQuestions = 4,  // a saved selection
    emIncorrectOnly = 5,      // questions answered wrongly at least IncorrectCount times
};
constexpr int QuestionSetModeCount = 6;

enum class TExamMode : quint8 { emStandard = 0, emCaseStudy = 1 };

// The pseudo section id of the questions without a section.
constexpr int NoSectionSelectionID = -1;

// The time limits a candidate may choose, in minutes (the Exam Mode dialog's
// range, which the command line keeps too).
constexpr int MinTimeLimitMin = 1;
constexpr int MaxTimeLimitMin = 999;
// A stored time limit as a session may use it: anything above the range
// comes back as its top and anything below 0 as 0, so no record, however
// damaged, gives a clock that cannot be counted in seconds.
int SaturatedTimeLimitMin(qint64 AStored);

class TZELExamLaunchOptions {
public:
    bool TimerOn = false;
    int ExamIndex = 0;
    TExamMode ExamMode = TExamMode::emStandard;
    QString CandidateName;
    bool TrainingMode = false;
    int TimeLimitMin = 0;
    int IncorrectCount = 0;
    // Section ids chosen in emSelectedSection; -1 stands for the questions
    // without a section.
    QList<int> SelectedSections;
    int QuestionRangeTo = 0;
    int QuestionRangeFrom = 0;
    int QuestionNumberLimit = 0;
    TQuestionSetMode QuestionSetMode = TQuestionSetMode::emSelectedExam;

    void Assign(const TZELExamLaunchOptions& AOther) { *this = AOther; }
    // Empties the candidate name and the sections; the rest stays.
    void Clear();

    // The per-section form: candidate, mode byte, exam index, the -1 flag,
    // int32 N and one flag per section of ACollection, question number
    // limit, timer flag, time limit.
    void SaveToStream(TStream& ADest, const TZELSectionCollection& ACollection) const;
    // Clears, then reads the per-section form: flag i adds the id of section
    // i while i is inside ACollection (flags beyond it are read and
    // ignored); -1 comes after the ids. Range, incorrect count, training and
    // exam mode are left alone. The time limit is saturated
    // (SaturatedTimeLimitMin). Raises EReadError on a short or damaged
    // record (a count larger than the bytes left, an unknown mode); the
    // object may then hold part of it.
    void ReadFromStream(TStream& ASource, const TZELSectionCollection& ACollection);

    // The database form: candidate, mode byte, exam index, the -1 flag,
    // int32 N and the N ids in list order, question number limit, range
    // from, range to, incorrect count, timer flag, time limit.
    void SaveToStreamForDB(TStream& ADest) const;
    // Clears, then reads the database form; -1 is added after the ids when
    // its flag is set and the ids do not hold it already; the time limit is
    // saturated. Raises EReadError
    // as ReadFromStream does.
    void ReadFromStreamForDB(TStream& ASource);

    // One flag per section of the collection, in its order: the section's
    // id is selected.
    std::vector<bool> GetSectionSelectionFlags(const TZELSectionCollection& ACollection) const;
    bool IncludesQuestionsWithoutSection() const { return SelectedSections.contains(NoSectionSelectionID); }

    bool operator==(const TZELExamLaunchOptions&) const = default;
};

}  // namespace zel
