/*
 * Tests the player's command-line handling and small formatting helpers. JoinFileNameParameters
 * rejoins space-split parameters into a file name, up to the part holding ".zel", and reports the
 * index of the first switch. ParseCommandLineSwitches reads backslash switches from that index
 * into TZELExamLaunchOptions and returns the start flag, the error, the refused switch or value,
 * and the option overrides. TCommandLineRestrictions can lock the timer or question-set mode. The
 * remaining tests cover command classification, duration, percent and size formatting, truncation
 * and the scramble round trip.
 */
#include "support/ZelTest.h"

#include "platform/Streams.h"
#include "services/ProgramLocalizationStores.h"
#include "session/ManagerRoutines.h"
#include "session/PlayerCommandLine.h"
#include "session/ZELManagerOptions.h"

namespace zel {
namespace {

// Splits on single spaces and drops empty parts, so repeated blanks collapse and an empty string
// gives an empty list, as a real argument list would.
QStringList Split(const char* AText) { return QString::fromUtf8(AText).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Each joined part keeps a trailing blank. The three-part path gives FirstSwitch 3, the index of
// "\T". Without ".zel" every part is joined and FirstSwitch equals the part count, so no switch is
// read. The empty list gives "" and 0.
TEST(PlayerCommandLine, JoinFileNameParameters) {
    struct TCase {
        const char* Parameters;
        const char* FileName;
        int FirstSwitch;
    } cases[] = {
        {"exam.zel", "exam.zel ", 1},
        {"exam.zel \\TAKE 10", "exam.zel ", 1},
        // An unquoted path with blanks comes back whole before the switches.
        {"/home/ann/My Exams/net 101.zel \\T off", "/home/ann/My Exams/net 101.zel ", 3},
        // The extension is found in any case, and inside a parameter.
        {"/tmp/A.ZeL.backup \\RQ ON", "/tmp/A.ZeL.backup ", 1},
        // Without ".zel" everything is the name and no switch follows.
        {"notes.txt \\TAKE 3", "notes.txt \\TAKE 3 ", 3},
        {"", "", 0},
    };
    for (const TCase& c : cases) {
        const TJoinedFileName joined = JoinFileNameParameters(Split(c.Parameters));
        EXPECT_EQ(joined.FileName, QString::fromUtf8(c.FileName)) << c.Parameters;
        EXPECT_EQ(joined.FirstSwitch, c.FirstSwitch) << c.Parameters;
    }
}

// Traced examples: \TAKE 0 and -5 are raised to 1, while "ten" gives BadNumber and no start. \T
// 999 is lowered to MaxTimeLimitMin and 1 is raised to MinTimeLimitMin, but 1000, 0, -30 and
// values past int give BadTimeLimit and leave the limit unset. \EXAM 2 becomes index 1, so the
// index counts from zero. \SECTION x7y,,8 keeps 7 and 8. \EXAM x is stored upper-cased as "X".
TEST(PlayerCommandLine, SwitchesTable) {
    using M = TQuestionSetMode;
    struct TCase {
        const char* Parameters;
        bool Start;
        TCommandLineError Error;
        M Mode;
        // What the case checks besides the mode.
        std::function<void(const TZELExamLaunchOptions&, const TCommandLineSwitches&)> Check;
    } cases[] = {
        {"exam.zel", false, TCommandLineError::None, M::emSelectedExam, {}},
        {"exam.zel \\TAKE 10", true, TCommandLineError::None, M::emNumberOfQuestions,
         [](const auto& O, const auto&) { EXPECT_EQ(O.QuestionNumberLimit, 10); }},
        // At least one question; the exam's own count caps it later.
        {"exam.zel \\TAKE 0", true, TCommandLineError::None, M::emNumberOfQuestions,
         [](const auto& O, const auto&) { EXPECT_EQ(O.QuestionNumberLimit, 1); }},
        {"exam.zel \\take -5", true, TCommandLineError::None, M::emNumberOfQuestions,
         [](const auto& O, const auto&) { EXPECT_EQ(O.QuestionNumberLimit, 1); }},
        {"exam.zel \\TAKE ten", false, TCommandLineError::BadNumber, M::emSelectedExam, {}},
        {"exam.zel \\T off", true, TCommandLineError::None, M::emSelectedExam,
         [](const auto& O, const auto&) { EXPECT_FALSE(O.TimerOn); }},
        {"exam.zel \\T 90", true, TCommandLineError::None, M::emSelectedExam,
         [](const auto& O, const auto&) {
             EXPECT_TRUE(O.TimerOn);
             EXPECT_EQ(O.TimeLimitMin, 90);
         }},
        // The dialog's own range bounds the switch; outside it nothing starts
        // and the stored limit stays.
        {"exam.zel \\T 999", true, TCommandLineError::None, M::emSelectedExam,
         [](const auto& O, const auto&) { EXPECT_EQ(O.TimeLimitMin, MaxTimeLimitMin); }},
        {"exam.zel \\T 1", true, TCommandLineError::None, M::emSelectedExam,
         [](const auto& O, const auto&) { EXPECT_EQ(O.TimeLimitMin, MinTimeLimitMin); }},
        {"exam.zel \\T 1000 \\TAKE 3", false, TCommandLineError::BadTimeLimit, M::emSelectedExam,
         [](const auto& O, const auto&) { EXPECT_EQ(O.TimeLimitMin, 0); }},
        {"exam.zel \\T 40000000 \\TAKE 3", false, TCommandLineError::BadTimeLimit, M::emSelectedExam,
         [](const auto& O, const auto&) { EXPECT_FALSE(O.TimerOn); }},
        {"exam.zel \\T 0", false, TCommandLineError::BadTimeLimit, M::emSelectedExam, {}},
        {"exam.zel \\T -30", false, TCommandLineError::BadTimeLimit, M::emSelectedExam, {}},
        {"exam.zel \\T 99999999999", false, TCommandLineError::BadTimeLimit, M::emSelectedExam, {}},
        {"exam.zel \\T soon", false, TCommandLineError::BadNumber, M::emSelectedExam, {}},
        {"exam.zel \\SECTION 12,3", true, TCommandLineError::None, M::emSelectedSection,
         [](const auto& O, const auto&) { EXPECT_EQ(O.SelectedSections, (QList<int>{12, 3})); }},
        {"exam.zel \\SECTION x7y,,8", true, TCommandLineError::None, M::emSelectedSection,
         [](const auto& O, const auto&) { EXPECT_EQ(O.SelectedSections, (QList<int>{7, 8})); }},
        {"exam.zel \\RANGE 5-9", true, TCommandLineError::None, M::emQuestionRange,
         [](const auto& O, const auto&) {
             EXPECT_EQ(O.QuestionRangeFrom, 5);
             EXPECT_EQ(O.QuestionRangeTo, 9);
         }},
        // A range that does not match keeps the stored bounds.
        {"exam.zel \\RANGE five", true, TCommandLineError::None, M::emQuestionRange,
         [](const auto& O, const auto&) { EXPECT_EQ(O.QuestionRangeFrom, 2); }},
        {"exam.zel \\EXAM 2", true, TCommandLineError::None, M::emSelectedExam,
         [](const auto& O, const auto&) { EXPECT_EQ(O.ExamIndex, 1); }},
        // \EXAM x stops the scan: the switches after it are not read.
        {"exam.zel \\EXAM x \\TAKE 4", false, TCommandLineError::BadExamNumber, M::emSelectedExam,
         [](const auto& O, const auto& S) {
             EXPECT_EQ(O.QuestionNumberLimit, 0);
             EXPECT_EQ(S.BadValue, QStringLiteral("X"));
         }},
        {"exam.zel \\EXAM 0", false, TCommandLineError::BadExamNumber, M::emSelectedExam, {}},
        {"exam.zel \\RQ on \\RC off \\PR ON \\SA yes \\PS On", true, TCommandLineError::None, M::emSelectedExam,
         [](const auto&, const auto& S) {
             EXPECT_EQ(S.Options.RandomQuestions, std::optional<bool>(true));
             EXPECT_EQ(S.Options.RandomChoices, std::optional<bool>(false));
             EXPECT_EQ(S.Options.EnablePreviousAndReviewButtons, std::optional<bool>(true));
             EXPECT_EQ(S.Options.EnableShowAnswerButton, std::optional<bool>(false));
             EXPECT_EQ(S.Options.EnablePauseButton, std::optional<bool>(true));
         }},
        // Unknown parameters are skipped; a switch without a value too.
        {"exam.zel /fast \\TAKE 3 \\T", true, TCommandLineError::None, M::emNumberOfQuestions,
         [](const auto& O, const auto& S) {
             EXPECT_EQ(O.QuestionNumberLimit, 3);
             EXPECT_FALSE(O.TimerOn);
             EXPECT_FALSE(S.Options.Any());
         }},
        // The last of two switches wins.
        {"exam.zel \\TAKE 3 \\RANGE 1-2", true, TCommandLineError::None, M::emQuestionRange, {}},
    };
    // QuestionRangeFrom is preset to 2, so a \RANGE value that does not match shows the stored
    // bound kept. The scan starts at the index that the name join reports.
    for (const TCase& c : cases) {
        const QStringList parameters = Split(c.Parameters);
        TZELExamLaunchOptions options;
        options.QuestionRangeFrom = 2;
        const TJoinedFileName joined = JoinFileNameParameters(parameters);
        // The overload without restrictions is used here, so no switch is refused as locked.
        const TCommandLineSwitches switches = ParseCommandLineSwitches(parameters, joined.FirstSwitch, options);
        SCOPED_TRACE(c.Parameters);
        EXPECT_EQ(switches.Start, c.Start);
        EXPECT_EQ(switches.Error, c.Error);
        EXPECT_EQ(options.QuestionSetMode, c.Mode);
        // Cases with an empty Check only test start, error and mode.
        if (c.Check)
            c.Check(options, switches);
    }
}

// The choices the administrator locks in the Exam Mode dialog are locked on
// the command line too: the switch that makes one stops the scan, names
// itself and leaves the launch options as they were.
TEST(PlayerCommandLine, LockedChoicesRefuseTheirSwitches) {
    struct TCase {
        const char* Parameters;
        bool TimerLocked;
        bool ModeLocked;
        const char* Locked;  // the switch refused, or none
    } cases[] = {
        {"a.zel \\T 90", true, false, "\\T"},
        {"a.zel \\T off", true, false, "\\T"},
        {"a.zel \\RQ ON \\t 90", true, false, "\\T"},
        {"a.zel \\TAKE 10", false, true, "\\TAKE"},
        {"a.zel \\section 12,3", false, true, "\\SECTION"},
        {"a.zel \\RANGE 5-9", false, true, "\\RANGE"},
        {"a.zel \\EXAM 2", false, true, "\\EXAM"},
        // What the other lock leaves free still starts.
        {"a.zel \\T 90", false, true, nullptr},
        {"a.zel \\TAKE 10 \\RQ ON", true, false, nullptr},
        {"a.zel \\RQ ON \\PS OFF", true, true, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Parameters);
        TZELExamLaunchOptions options;
        // The timer is preset on at 60 minutes, and the copy in before lets a refused switch be
        // shown to leave every launch field as it was.
        options.TimerOn = true;
        options.TimeLimitMin = 60;
        const TZELExamLaunchOptions before = options;
        TCommandLineRestrictions restrictions;
        restrictions.TimerLocked = c.TimerLocked;
        restrictions.QuestionSetModeLocked = c.ModeLocked;
        // The scan starts at index 1, since each file name here is a single part.
        const TCommandLineSwitches switches = ParseCommandLineSwitches(Split(c.Parameters), 1, options, restrictions);
        // For an unlocked line, only the start flag and the absence of an error are checked.
        if (!c.Locked) {
            EXPECT_TRUE(switches.Start);
            EXPECT_EQ(switches.Error, TCommandLineError::None);
            continue;
        }
        EXPECT_FALSE(switches.Start);
        EXPECT_EQ(switches.Error, TCommandLineError::Locked);
        // BadSwitch holds the upper-case switch name even when it was written "\t" or "\section".
        EXPECT_EQ(switches.BadSwitch, QString::fromUtf8(c.Locked));
        EXPECT_EQ(options.QuestionSetMode, before.QuestionSetMode);
        EXPECT_EQ(options.TimerOn, before.TimerOn);
        EXPECT_EQ(options.TimeLimitMin, before.TimeLimitMin);
        EXPECT_EQ(options.QuestionNumberLimit, before.QuestionNumberLimit);
    }
}

TEST(PlayerCommandLine, OverridesTouchOnlyTheNamedOptions) {
    // A null database is enough here, because only the in-memory fields are used.
    TManagerOptions options(nullptr);
    options.RandomQuestions = false;
    options.EnableShowAnswerButton = true;
    options.EnablePauseButton = true;
    TCommandLineOptionOverrides overrides;
    overrides.RandomQuestions = true;
    overrides.EnableShowAnswerButton = false;
    // Only overrides that hold a value are applied; EnablePauseButton was left unset and stays
    // true.
    overrides.ApplyTo(options);
    EXPECT_TRUE(options.RandomQuestions);
    EXPECT_FALSE(options.EnableShowAnswerButton);
    EXPECT_TRUE(options.EnablePauseButton);
}

TEST(PlayerCommandLine, Classify) {
    // An empty list gives None, the literal update_success gives UpdateSuccess, and a .zel name
    // gives AddFile.
    EXPECT_EQ(ClassifyCommandLine({}), TCommandLineAction::None);
    EXPECT_EQ(ClassifyCommandLine({QStringLiteral("update_success")}), TCommandLineAction::UpdateSuccess);
    EXPECT_EQ(ClassifyCommandLine({QStringLiteral("a.zel")}), TCommandLineAction::AddFile);
}

// 3725 seconds are 1×3600 + 2×60 + 5. Hours are not wrapped, and in the colon form they take at
// least two digits, so 360000 seconds print as "100:00:00".
TEST(PlayerRoutines, FormatDuration) {
    struct TCase {
        qint64 Seconds;
        const char* Words;
        const char* Colons;
    } cases[] = {
        {3725, "1 hr 2 min 5 sec", "01:02:05"},
        {0, "0 hr 0 min 0 sec", "00:00:00"},
        {59, "0 hr 0 min 59 sec", "00:00:59"},
        {36000 + 600 + 10, "10 hr 10 min 10 sec", "10:10:10"},
        {360000, "100 hr 0 min 0 sec", "100:00:00"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FormatDuration(c.Seconds, false), QString::fromUtf8(c.Words));
        EXPECT_EQ(FormatDuration(c.Seconds, true), QString::fromUtf8(c.Colons));
    }
}

// A text exactly at the limit is unchanged, and one character over gives the first 40 characters
// plus "...". A count of 0 turns a non-empty text into "..." alone but leaves an empty text empty.
TEST(PlayerRoutines, TruncateWithEllipsis) {
    const QString forty(40, QLatin1Char('x'));
    struct TCase {
        QString Text;
        int Count;
        QString Expected;
    } cases[] = {
        {forty, 40, forty},
        {forty + QLatin1Char('y'), 40, forty + QStringLiteral("...")},
        {QString(), 0, QString()},
        {QStringLiteral("ab"), 0, QStringLiteral("...")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TruncateWithEllipsis(c.Text, c.Count), c.Expected);
}

TEST(PlayerRoutines, FormatTenthsPercent) {
    struct TCase {
        int Tenths;
        const char* Expected;
    } cases[] = {{1000, "100%"}, {7, "0.7%"}, {123, "12.3%"}, {120, "12%"}, {5, "0.5%"}, {0, "0%"}, {-15, "-1.5%"}};
    for (const TCase& c : cases)
        EXPECT_EQ(FormatTenthsPercent(c.Tenths), QString::fromUtf8(c.Expected)) << c.Tenths;
}

TEST(PlayerRoutines, FormatFileSize) {
    // "KB" comes from the player's own English pack.
    TManagerLocalizationStore store(nullptr);
    // The global store supplies the unit text. It is reset to nullptr at the end so later tests do
    // not see it.
    SetGlobalLocalizationStore(&store);
    struct TCase {
        qint64 Size;
        const char* Expected;
    } cases[] = {{0, "0 bytes"}, {1023, "1023 bytes"}, {1024, "1 KB"}, {2047, "1 KB"}, {5LL << 30, "5242880 KB"}};
    for (const TCase& c : cases)
        EXPECT_EQ(FormatFileSize(c.Size), QString::fromUtf8(c.Expected)) << c.Size;
    SetGlobalLocalizationStore(nullptr);
}

TEST(PlayerRoutines, ScrambleStreamBytesRoundTrips) {
    const QByteArray cases[] = {QByteArray(), QByteArray(1, '\0'), QByteArray("options blob"),
                                QByteArray(4096, '\xff')};
    for (const QByteArray& bytes : cases) {
        TMemoryStream stream(bytes);
        ScrambleStreamBytes(stream, true);
        EXPECT_EQ(stream.Size(), bytes.size());
        EXPECT_EQ(stream.Position(), 0);
        // Only streams longer than four bytes are required to change, so the short cases check
        // just length, position and the round trip.
        if (bytes.size() > 4) {
            EXPECT_NE(stream.Bytes(), bytes);
        }
        ScrambleStreamBytes(stream, false);
        EXPECT_EQ(stream.Bytes(), bytes);
        EXPECT_EQ(stream.Position(), 0);
    }
}

}  // namespace
}  // namespace zel
