/*
 * Splits the player's command-line parameters into an exam file name and the switches that follow
 * it, and reads those switches. JoinFileNameParameters finds where the name ends.
 * ParseCommandLineSwitches then starts at that index and writes into the caller's launch options.
 * The five ON/OFF switches are collected as overrides, which ApplyTo later lays over the player
 * options. ClassifyCommandLine decides only whether there is anything to do at all.
 */
#include "session/PlayerCommandLine.h"

#include "session/ZELManagerOptions.h"

#include <QRegularExpression>

#include <algorithm>

namespace zel {

const QString UpdateSuccessParameter = QStringLiteral("update_success");

// Parameters are joined until the upper-cased name so far contains ".ZEL". For example, "C:\My",
// "Exams\a.zel", "\T", "30" gives the name "C:\My Exams\a.zel " (with a trailing blank) and
// FirstSwitch 2.
TJoinedFileName JoinFileNameParameters(const QStringList& AParameters) {
    TJoinedFileName result;
    int index = 0;
    while (index < AParameters.size()) {
        result.FileName += AParameters[index] + QLatin1Char(' ');
        ++index;
        if (result.FileName.toUpper().contains(QStringLiteral(".ZEL")))
            break;
    }
    // This is the index of the first parameter not used in the name; it equals the parameter count
    // when the whole list went into the name.
    result.FirstSwitch = index;
    return result;
}

bool TCommandLineOptionOverrides::Any() const {
    return RandomQuestions || RandomChoices || EnablePreviousAndReviewButtons || EnableShowAnswerButton ||
           EnablePauseButton;
}

// Each override is applied only when its switch appeared, so options no switch named keep their
// current values.
void TCommandLineOptionOverrides::ApplyTo(TManagerOptions& AOptions) const {
    if (RandomQuestions)
        AOptions.RandomQuestions = *RandomQuestions;
    if (RandomChoices)
        AOptions.RandomChoices = *RandomChoices;
    if (EnablePreviousAndReviewButtons)
        AOptions.EnablePreviousAndReviewButtons = *EnablePreviousAndReviewButtons;
    if (EnableShowAnswerButton)
        AOptions.EnableShowAnswerButton = *EnableShowAnswerButton;
    if (EnablePauseButton)
        AOptions.EnablePauseButton = *EnablePauseButton;
}

namespace {

// A whole number of the value, or nothing (blanks, signs and digits only,
// within int).
std::optional<int> WholeNumber(const QString& AValue) {
    bool ok = false;
    // Trimming allows blanks around the number, and toInt accepts a sign. So " +5 " gives 5, while
    // "5x" or a value beyond int gives nothing.
    const int number = AValue.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

}  // namespace

TCommandLineSwitches ParseCommandLineSwitches(const QStringList& AParameters, int AFirstSwitch,
                                              TZELExamLaunchOptions& ALaunchOptions,
                                              const TCommandLineRestrictions& ARestrictions) {
    TCommandLineSwitches result;
    const int count = int(AParameters.size());
    // When nothing follows the file name, the returned result keeps Start false and ALaunchOptions
    // is left untouched.
    if (AFirstSwitch < 0 || AFirstSwitch >= count)
        return result;
    static const QRegularExpression rangePattern(QStringLiteral("([0-9]+)-([0-9]+)"));
    static const QRegularExpression digitRuns(QStringLiteral("([0-9]+),?"));
    // Switches read before the failing one have already written ALaunchOptions. The returned copy
    // carries Start false with the error, switch and value.
    auto fail = [&](TCommandLineError AError, const QString& ASwitch, const QString& AValue) {
        result.Error = AError;
        result.BadSwitch = ASwitch;
        result.BadValue = AValue;
        return result;
    };
    int index = AFirstSwitch;
    while (index < count) {
        const QString name = AParameters[index].trimmed().toUpper();
        static const QStringList known = {
            QStringLiteral("\\EXAM"), QStringLiteral("\\SECTION"), QStringLiteral("\\RANGE"),
            QStringLiteral("\\TAKE"), QStringLiteral("\\T"),       QStringLiteral("\\RQ"),
            QStringLiteral("\\RC"),   QStringLiteral("\\PR"),      QStringLiteral("\\SA"),
            QStringLiteral("\\PS")};
        // A known switch always takes the next parameter as its value, even when that parameter is
        // itself a switch. So "\RQ \RC ON" sets RandomQuestions off from the value "\RC", and "ON"
        // is then skipped as unknown.
        if (!known.contains(name) || index + 1 >= count) {
            ++index;
            continue;
        }
        const QString value = AParameters[index + 1].trimmed().toUpper();
        index += 2;
        const bool modeSwitch = name == QStringLiteral("\\EXAM") || name == QStringLiteral("\\SECTION") ||
                                name == QStringLiteral("\\RANGE") || name == QStringLiteral("\\TAKE");
        // The lock is checked before the value is parsed, so a locked switch fails with Locked
        // even when its value is invalid.
        if ((modeSwitch && ARestrictions.QuestionSetModeLocked) ||
            (name == QStringLiteral("\\T") && ARestrictions.TimerLocked))
            return fail(TCommandLineError::Locked, name, value);
        if (name == QStringLiteral("\\EXAM")) {
            const auto number = WholeNumber(value);
            if (!number || *number < 1)
                return fail(TCommandLineError::BadExamNumber, name, value);
            ALaunchOptions.QuestionSetMode = TQuestionSetMode::emSelectedExam;
            // The switch counts exams from 1 and the stored index from 0, so \EXAM 3 stores
            // ExamIndex 2.
            ALaunchOptions.ExamIndex = *number - 1;
        } else if (name == QStringLiteral("\\SECTION")) {
            ALaunchOptions.QuestionSetMode = TQuestionSetMode::emSelectedSection;
            ALaunchOptions.SelectedSections.clear();
            // Every run of digits becomes a section ID, whatever separates the runs. So "1,4,7"
            // and "1 4 7" both give 1, 4, 7, and a run too long for int is dropped.
            auto runs = digitRuns.globalMatch(value);
            while (runs.hasNext()) {
                bool ok = false;
                const int id = runs.next().captured(1).toInt(&ok);
                if (ok)
                    ALaunchOptions.SelectedSections.append(id);
            }
        } else if (name == QStringLiteral("\\RANGE")) {
            ALaunchOptions.QuestionSetMode = TQuestionSetMode::emQuestionRange;
            // The mode is set even when the value does not match. In that case the previous range
            // bounds stay as they were.
            const auto match = rangePattern.match(value);
            if (match.hasMatch()) {
                bool fromOk = false;
                bool toOk = false;
                const int from = match.captured(1).toInt(&fromOk);
                const int to = match.captured(2).toInt(&toOk);
                if (fromOk && toOk) {
                    ALaunchOptions.QuestionRangeFrom = from;
                    ALaunchOptions.QuestionRangeTo = to;
                }
            }
        } else if (name == QStringLiteral("\\TAKE")) {
            const auto number = WholeNumber(value);
            if (!number)
                return fail(TCommandLineError::BadNumber, name, value);
            ALaunchOptions.QuestionSetMode = TQuestionSetMode::emNumberOfQuestions;
            // Zero and negative counts are raised to CommandLineMinQuestions, so \TAKE 0 takes 1
            // question.
            ALaunchOptions.QuestionNumberLimit = std::max(*number, CommandLineMinQuestions);
        } else if (name == QStringLiteral("\\T")) {
            if (value == QStringLiteral("OFF")) {
                ALaunchOptions.TimerOn = false;
            } else {
                // A whole number past int is still a limit out of range.
                bool ok = false;
                // Parsing as a 64-bit value lets a number like 99999999999 fail with BadTimeLimit
                // rather than BadNumber.
                const qint64 number = value.toLongLong(&ok);
                if (!ok)
                    return fail(TCommandLineError::BadNumber, name, value);
                if (number < MinTimeLimitMin || number > MaxTimeLimitMin)
                    return fail(TCommandLineError::BadTimeLimit, name, value);
                ALaunchOptions.TimerOn = true;
                ALaunchOptions.TimeLimitMin = int(number);
            }
        } else {
            // Any value other than ON, including OFF or a misspelling, sets the option off.
            const bool on = value == QStringLiteral("ON");
            if (name == QStringLiteral("\\RQ"))
                result.Options.RandomQuestions = on;
            else if (name == QStringLiteral("\\RC"))
                result.Options.RandomChoices = on;
            else if (name == QStringLiteral("\\PR"))
                result.Options.EnablePreviousAndReviewButtons = on;
            else if (name == QStringLiteral("\\SA"))
                result.Options.EnableShowAnswerButton = on;
            else
                result.Options.EnablePauseButton = on;
        }
    }
    // Start is true whenever the scan reaches the end without an error, even if every parameter
    // after the name was unknown.
    result.Start = true;
    return result;
}

TCommandLineAction ClassifyCommandLine(const QStringList& AParameters) {
    if (AParameters.isEmpty())
        return TCommandLineAction::None;
    // The comparison is exact and case-sensitive against the first parameter only.
    if (AParameters.first() == UpdateSuccessParameter)
        return TCommandLineAction::UpdateSuccess;
    return TCommandLineAction::AddFile;
}

}  // namespace zel
