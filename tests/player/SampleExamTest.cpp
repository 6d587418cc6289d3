// The samples every new player lists: they load, hold a question of every
// kind between them, and a candidate who knows every answer scores full
// points on each question and 1000 on each exam through the session core.

#include "PlayerShellTestSupport.h"
#include "RightAnswers.h"

#include "model/QuestionKinds.h"
#include "session/ExamSessionCore.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerOptions.h"

#include <QDir>
#include <QFileInfo>

#include <set>

namespace zel::player::test {
namespace {

TEST(SampleExams, EveryKindLoadsAndScoresFullPoints) {
    // Both samples are looked up in the folder that holds the built sample exam.
    const QString folder = QFileInfo(BuiltSampleExam()).absolutePath();
    struct TCase {
        QString File;
        bool CaseStudy;
        int Questions;
    };
    const TCase cases[] = {
        {QStringLiteral("Exam Sample.zel"), false, 10},
        {QStringLiteral("Case Study Sample.zel"), true, 3},
    };
    // Kinds are gathered across both files, so the check after the loop passes when each kind
    // appears in either file.
    std::set<int> kinds;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        TExamSessionCore core;
        TManagerOptions options{nullptr};
        // Random question and choice order is switched off, so each session's table follows the
        // file.
        options.RandomQuestions = false;
        options.RandomChoices = false;
        core.ManagerOptionsLink = &options;
        QStringList messages;
        // Every message the core shows is collected. Failed asserts print them, and any message at
        // all fails the check after scoring.
        core.OnShowMessage = [&](TSessionMessageKind, const QString& AText) { messages << AText; };
        ASSERT_TRUE(core.OpenExam(QDir(folder).filePath(c.File))) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(core.IsCaseStudyFile(), c.CaseStudy);
        ASSERT_TRUE(core.StartSession(nullptr)) << messages.join(QLatin1Char('\n')).toStdString();
        TQuestionTableItemCollection& table = core.QuestionTable();
        ASSERT_EQ(table.Count(), c.Questions);
        for (int i = 0; i < table.Count(); ++i) {
            TQuestionTableItem& item = *table.GetQuestionTableItem(i);
            std::unique_ptr<TQuestion> question = core.Reader()->GetQuestion(item.StreamPos);
            ASSERT_NE(question, nullptr);
            SCOPED_TRACE(i + 1);
            question->Check();
            kinds.insert(question->ObjectTypeByte() & 0x7F);
            // Empty bytes stand for an unanswered question and must score zero.
            EXPECT_EQ(ScoreStoredAnswer(*question, QByteArray()), 0) << "no answer earns nothing";
            item.UserScore = ScoreStoredAnswer(*question, RightAnswerState(*question));
            // A question's full points equal its item's Complexity, which must be positive.
            EXPECT_EQ(item.UserScore, item.Complexity);
            EXPECT_GT(item.Complexity, 0);
            // Each item is marked complete before the history item is built from the table.
            item.Incomplete = false;
        }
        TZELHistoryItem* result = core.BuildHistoryItem();
        ASSERT_NE(result, nullptr);
        // With every question at full points, the exam score comes to 1000 and passes.
        EXPECT_EQ(result->CandidateScore, 1000);
        EXPECT_TRUE(result->Grade);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(kinds, (std::set<int>{qtSingleChoice, qtMultipleChoice, qtSelectAndPlace, qtPointAndShoot,
                                    qtCreateATree, qtBuildListAndReorder, qtDropAndConnect, qtFillInTheBlank,
                                    qtHotArea}));
}

}  // namespace
}  // namespace zel::player::test
