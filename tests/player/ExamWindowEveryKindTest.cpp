#include "PlayerTestSupport.h"

#include <QAbstractButton>
#include <QTest>

#include "model/ZELStream.h"
#include "session/SessionScoring.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"

using namespace zel;
using namespace zel::test;

// A session answered through the views from start to record: the history
// record's score follows the scoring rule, and the stored session record
// gives every answer back when the finished session is viewed again.
TEST_F(ExamWindowTest, AnsweredThroughTheViewsEndedAndViewedAgain) {
    TWindowExamPlan plan;
    plan.Sections = {QStringLiteral("Routing")};
    plan.Questions = {{0, 5, 1}, {1, 4, 1}, {8, 3, -1}, {0, 2, 1}, {8, 6, -1}, {1, 1, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    auto type = [this](const QString& AText) {
        auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
        ASSERT_NE(frame, nullptr);
        frame->UserResponseEdit()->setFocus();
        QTest::keyClicks(frame->UserResponseEdit(), AText);
    };
    ChooseAnswer(0);                       // right: 5
    FForm->NextItem();
    ChooseAnswer(0);                       // right: 4
    FForm->NextItem();
    type(QStringLiteral("Paris"));         // right: 3
    FForm->NextItem();
    ChooseAnswer(3);                       // wrong
    FForm->NextItem();
    type(QStringLiteral("Rome"));          // wrong
    FForm->NextItem();                     // the last one left unanswered
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);

    TZELHistoryItem* record = FForm->Core().HistoryItem;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CandidateScore, ExtendedRatioRound(5 + 4 + 3, 21, 1000));
    EXPECT_EQ(record->CandidateScore, 571);
    EXPECT_EQ(record->IncompleteCount, 1);
    EXPECT_EQ(record->IncorrectCount, 3);
    ASSERT_EQ(record->SectionHistoryItemCount(), 2);
    EXPECT_EQ(record->GetSectionHistoryItem(0)->PercentCorrect, ExtendedRatioRound(9, 11, 100));
    EXPECT_EQ(record->GetSectionHistoryItem(1)->QuestionCount, 3);

    // The stored record shows the same answers in a fresh window.
    const TQuestionTableItemCollection& table = FForm->Core().QuestionTable();
    std::unique_ptr<TMemoryStream> stored = record->FullExamInfo();
    ASSERT_NE(stored, nullptr);
    const QString fileName = ReadStreamString(*stored);
    ReadStreamInteger(*stored);
    TExamForm viewer;
    viewer.ManagerOptionsLink = FOptions.get();
    ASSERT_TRUE(viewer.ViewAnswers(record, fileName, *stored));
    const TQuestionTableItemCollection& viewed = viewer.Core().QuestionTable();
    ASSERT_EQ(viewed.Count(), table.Count());
    for (int i = 0; i < table.Count(); ++i) {
        const TQuestionTableItem& before = *table.GetQuestionTableUsingOrder(i);
        const TQuestionTableItem& after = *viewed.GetQuestionTableUsingOrder(i);
        EXPECT_EQ(after.ReviewString, before.ReviewString) << i;
        EXPECT_EQ(after.UserScore, before.UserScore) << i;
        EXPECT_EQ(after.Incomplete, before.Incomplete) << i;
        ASSERT_EQ(bool(after.State), bool(before.State)) << i;
        if (before.State)
            EXPECT_EQ(after.State->Bytes(), before.State->Bytes()) << i;
    }
    EXPECT_EQ(viewer.ViewState(), vsScoreReport);
    viewer.ViewAnswersOfFinished();
    viewer.NextItem();
    viewer.NextItem();
    auto* blank = dynamic_cast<TFillInTheBlankViewFrame*>(viewer.VisibleFrame());
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->UserResponseEdit()->text(), QStringLiteral("Paris"));
    EXPECT_TRUE(blank->AnswerIsVisible());
}
