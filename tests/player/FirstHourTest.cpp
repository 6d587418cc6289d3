#include "PlayerTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "views/FillInTheBlankViewFrameUnit.h"

using namespace zel;
using namespace zel::test;

// The exam window opens on a blank: the candidate types the answer at once,
// without first clicking into the box. The keys do not go to the question
// number above it.
TEST_F(ExamWindowTest, TheFirstQuestionsBlankTakesTheKeysAsTheWindowOpens) {
    TWindowExamPlan plan;
    plan.Questions = {{qtFillInTheBlank, 3}, {qtSingleChoice, 5}};
    const TZELExamLaunchOptions launch;
    TZELExamLaunchOptions options = launch;
    options.CandidateName = QStringLiteral("Ann");
    ASSERT_TRUE(FForm->LoadExamFileFromCommandLine(WriteFile(WindowExamFile(plan)), options));
    FForm->showMaximized();
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    QTest::qWait(100);
    auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, frame->UserResponseEdit()) << (focus ? focus->metaObject()->className() : "none");
    QTest::keyClicks(focus ? focus : FForm.get(), QStringLiteral("Paris"));
    EXPECT_EQ(frame->UserResponseEdit()->text(), QStringLiteral("Paris"));
}
