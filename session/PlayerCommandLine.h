#pragma once

// The player's command line, without a screen: which parameters form the
// exam file's name, and what the switches after it ask for. The main window
// adds the file to its list and starts it; these functions only read.

#include "session/ZELExamLaunchOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zel {

class TManagerOptions;

// The argument the outside updater passes after an update.
extern const QString UpdateSuccessParameter;

// The exam file's name and where the switches begin. The name is the
// parameters from the first on, each followed by one blank, up to and
// including the first one after which the upper-cased text holds ".ZEL"
// (so an unquoted path with blanks comes back whole); FirstSwitch is the
// index of the parameter after it (AParameters.size() when none follows).
// When no parameter holds ".ZEL", every parameter is in the name.
struct TJoinedFileName {
    QString FileName;
    int FirstSwitch = 0;
};
// AParameters without the program's own name. The name is not trimmed.
TJoinedFileName JoinFileNameParameters(const QStringList& AParameters);

// The player options the five ON/OFF switches set for the command-line exam
// alone; options no switch named stay unset.
struct TCommandLineOptionOverrides {
    std::optional<bool> RandomQuestions;
    std::optional<bool> RandomChoices;
    std::optional<bool> EnablePreviousAndReviewButtons;
    std::optional<bool> EnableShowAnswerButton;
    std::optional<bool> EnablePauseButton;

    bool Any() const;
    // Sets the named options in memory (nothing is saved).
    void ApplyTo(TManagerOptions& AOptions) const;
    bool operator==(const TCommandLineOptionOverrides&) const = default;
};

// Why the switches do not start the exam.
enum class TCommandLineError {
    None,
    BadExamNumber,  // \EXAM with a value that is no whole number of 1 or more
    BadNumber,      // \TAKE or \T with a value that is no whole number (nor OFF)
    BadTimeLimit,   // \T with a whole number outside the time limits a candidate may choose
    Locked,         // a switch for a choice the administrator has locked
};

// The choices the administrator locks in the Exam Mode dialog, which the
// command line may not make either.
struct TCommandLineRestrictions {
    bool TimerLocked = false;            // \T
    bool QuestionSetModeLocked = false;  // \EXAM, \SECTION, \RANGE, \TAKE
};

struct TCommandLineSwitches {
    // The switches were read to their end: the exam starts at once.
    bool Start = false;
    TCommandLineError Error = TCommandLineError::None;
    // The switch and value that stopped the scan, for the message.
    QString BadSwitch;
    QString BadValue;
    TCommandLineOptionOverrides Options;
};

// A number of questions of at least 1 (the exam's own count caps it when the
// session is built). A time limit must lie in MinTimeLimitMin to
// MaxTimeLimitMin, as in the Exam Mode dialog, or the exam is not started.
constexpr int CommandLineMinQuestions = 1;

// Reads the switches from AParameters[AFirstSwitch] on into ALaunchOptions
// (the entry's command-line launch options) and the returned overrides.
// Switches and values are matched upper-cased; an unknown parameter is
// skipped; a known switch takes the next parameter as its value, and a
// switch without one is skipped. Nothing follows the file name: nothing is
// read and Start is false (the file is only listed). A switch that
// ARestrictions lock stops the scan with Locked.
TCommandLineSwitches ParseCommandLineSwitches(const QStringList& AParameters, int AFirstSwitch,
                                              TZELExamLaunchOptions& ALaunchOptions,
                                              const TCommandLineRestrictions& ARestrictions = {});

// What the first start of the main window does with its command line.
enum class TCommandLineAction {
    None,           // no parameters: nothing
    UpdateSuccess,  // "update_success": the update message, nothing listed
    AddFile,        // an exam file to list (and perhaps start)
};
TCommandLineAction ClassifyCommandLine(const QStringList& AParameters);

}  // namespace zel
