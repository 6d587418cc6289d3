// Writes the seed corpus of the session-record fuzz target: records our own
// session core wrote for both fuzz files, and older bodies made by hand.
//
//   zel_session_fuzz_seeds <corpus folder>
//
// The corpus in tests/fuzz/corpus/fuzz_session_record was made with it; run
// it again when the record's layout or the fuzz files change.

#include <QGuiApplication>

#include <cstdio>

#include "fuzz/SessionFuzzing.h"
#include "model/ZELStream.h"
#include "session/ExamSessionCore.h"
#include "session/ZELManagerOptions.h"
#include "tools/SeedFile.h"

using namespace zel;
using namespace zel::test;

namespace {

// A seed is one selector byte followed by the record. main sets bit 0 for the case-study file and
// bit 1 for random questions.
QByteArray Seed(quint8 ASelector, const QByteArray& ARecord) { return QByteArray(1, char(ASelector)) + ARecord; }

// A session of the mode on the fuzz file, answered in part, written out.
QByteArray WrittenRecord(const QByteArray& AFile, TQuestionSetMode AMode, bool ARandomQuestions) {
    TMemoryStream file(AFile);
    TManagerOptions options(nullptr);
    options.RandomQuestions = ARandomQuestions;
    TExamSessionCore core;
    core.ManagerOptionsLink = &options;
    // An empty result means the exam did not open or the session did not start; main then stops
    // with 1.
    if (!core.OpenExam(QString(), &file))
        return {};
    core.ExamLaunchOptions().QuestionSetMode = AMode;
    // The same sections and number limit go with every mode.
    core.ExamLaunchOptions().SelectedSections = {1, -1};
    core.ExamLaunchOptions().QuestionNumberLimit = 4;
    if (!core.StartSession(nullptr))
        return {};
    TQuestionTableItemCollection& table = core.QuestionTable();
    // Every second row (0, 2, 4, ...) gets full marks, review text "A" and a shuffled-choice state
    // of 3. Rows 0, 4, 8, ... are also marked, so the record mixes answered, marked and untouched
    // rows.
    for (int i = 0; i < table.Count(); i += 2) {
        TQuestionTableItem& item = *table.GetQuestionTableItem(i);
        item.UserScore = item.Complexity;
        item.ReviewString = QStringLiteral("A");
        item.Incomplete = false;
        item.Marked = i % 4 == 0;
        item.State = NewShuffledChoiceState(3);
    }
    TMemoryStream record;
    core.WriteFullExamInfo(record);
    return record.Bytes();
}

// The prefix an older writer made, for the older bodies.
QByteArray OlderPrefix(TQuestionSetMode AMode) {
    // The fields come in writer order and hold no answers; OlderAnswers supplies those.
    TMemoryStream record;
    WriteStreamString(QStringLiteral("C:/Exams/old.zel"), record);
    WriteStreamInteger(0, record);
    WriteStreamBoolean(false, record);
    WriteStreamBoolean(false, record);
    WriteStreamString(QStringLiteral("Candidate"), record);
    WriteStreamByte(quint8(AMode), record);
    WriteStreamInteger(0, record);  // exam index
    WriteStreamBoolean(true, record);  // questions without a section
    WriteStreamInteger(2, record);
    WriteStreamBoolean(true, record);
    WriteStreamBoolean(false, record);
    WriteStreamInteger(3, record);  // number limit
    WriteStreamBoolean(true, record);
    WriteStreamInteger(30, record);
    WriteStreamBoolean(true, record);  // calculator
    return record.Bytes();
}

// Writes ACount rows. With AWithExamAndIndex, each row starts with byte 8 and four int32s: i % 2,
// i / 2, 0, 0. E.g. row 1 gets 8, 1, 0, 0, 0, then 1, "B", false, true, false.
QByteArray OlderAnswers(int ACount, bool AWithExamAndIndex) {
    TMemoryStream body;
    WriteStreamInteger(ACount, body);
    for (int i = 0; i < ACount; ++i) {
        if (AWithExamAndIndex) {
            WriteStreamByte(8, body);
            WriteStreamInteger(i % 2, body);
            WriteStreamInteger(i / 2, body);
            WriteStreamInteger(0, body);
            WriteStreamInteger(0, body);
        }
        WriteStreamInteger(i, body);
        WriteStreamString(i % 2 ? QStringLiteral("B") : QString(), body);
        WriteStreamBoolean(i % 2 == 0, body);
        WriteStreamBoolean(i == 1, body);
        WriteStreamBoolean(false, body);
    }
    return body.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel_session_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // Uses the offscreen platform unless the caller chose one, so the tool runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/fuzz_session_record");
    // Indexed by the case-study flag: files[0] is made with false, files[1] with true.
    const QByteArray files[2] = {fuzz::SessionExamFile(false), fuzz::SessionExamFile(true)};
    bool ok = true;
    const struct {
        const char* Name;
        bool CaseStudy;
        TQuestionSetMode Mode;
        bool Random;
    } written[] = {
        {"standard_exam", false, TQuestionSetMode::emSelectedExam, false},
        {"standard_random", false, TQuestionSetMode::emNumberOfQuestions, true},
        {"standard_sections", false, TQuestionSetMode::emSelectedSection, true},
        {"case_study", true, TQuestionSetMode::emSelectedExam, false},
        {"case_study_random", true, TQuestionSetMode::emSelectedExam, true},
    };
    for (const auto& seed : written) {
        const bool caseStudy = seed.CaseStudy;
        const QByteArray record = WrittenRecord(files[caseStudy], seed.Mode, seed.Random);
        // A written seed that cannot be made stops the run at once. A failed write, by contrast,
        // only clears ok.
        if (record.isEmpty()) {
            std::fprintf(stderr, "no session for %s\n", seed.Name);
            return 1;
        }
        // E.g. case_study_random gives 1 | 2 = 3, and standard_random gives 2.
        const quint8 selector = (caseStudy ? 1 : 0) | (seed.Random ? 2 : 0);
        ok &= WriteSeed(folder, QString::fromLatin1(seed.Name), Seed(selector, record));
    }
    ok &= WriteSeed(folder, QStringLiteral("older_exam"),
                    Seed(0, OlderPrefix(TQuestionSetMode::emSelectedExam) + OlderAnswers(3, false)));
    ok &= WriteSeed(folder, QStringLiteral("older_sections"),
                    Seed(0, OlderPrefix(TQuestionSetMode::emSelectedSection) + OlderAnswers(4, false)));
    ok &= WriteSeed(folder, QStringLiteral("older_numbered"),
                    Seed(0, OlderPrefix(TQuestionSetMode::emNumberOfQuestions) + OlderAnswers(4, true)));
    // Only the prefix, with no answer count at all, under selector 2.
    ok &= WriteSeed(folder, QStringLiteral("older_range"), Seed(2, OlderPrefix(TQuestionSetMode::emQuestionRange)));
    QByteArray olderCase = OlderPrefix(TQuestionSetMode::emSelectedExam);
    {
        TMemoryStream ignored;
        WriteStreamInteger(0, ignored);
        olderCase += ignored.Bytes() + OlderAnswers(3, false);
    }
    ok &= WriteSeed(folder, QStringLiteral("older_case_study"), Seed(1, olderCase));
    return ok ? 0 : 1;
}
