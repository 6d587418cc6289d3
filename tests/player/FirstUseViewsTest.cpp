#include "PlayerTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "platform/widgets/richtext/RichView.h"
#include "views/FillInTheBlankViewFrameUnit.h"

using namespace zel;
using namespace zel::test;

namespace {

// Set in the child process that runs a first-use case alone.
constexpr char kFreshProcessVariable[] = "ZEL_TEST_FRESH_PROCESS";

bool InFreshProcess() { return qEnvironmentVariableIsSet(kFreshProcessVariable); }

// Runs one test of this program in a process of its own, where the frames it
// shows are made for the first time, and reports the child's output on
// failure.
void RunAloneInFreshProcess(const QString& ATestName) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFreshProcessVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + ATestName});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace

// The first fill-in-the-blank question of a process: its response box shows
// on the response row, a click puts the caret in it and typing answers.
TEST_F(ExamWindowTest, FreshProcessFirstFillInTheBlankTakesAClickAndTyping) {
    if (!InFreshProcess())
        GTEST_SKIP() << "runs from FirstUseViews.FillInTheBlankInAFreshProcess";
    TWindowExamPlan plan;
    plan.Questions = {{8, 3, -1}, {0, 2, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    QApplication::processEvents();
    auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    QLineEdit* edit = frame->UserResponseEdit();
    ASSERT_TRUE(edit->isVisible());
    // Wholly inside the question view, beside its caption.
    QWidget* viewport = edit->parentWidget();
    EXPECT_TRUE(viewport->rect().contains(edit->geometry())) << edit->geometry().x() << "," << edit->geometry().y();
    const QRect row = frame->QuestionRichView()->ItemRect(frame->UserResponseTableItemNo());
    EXPECT_EQ(edit->y(), row.top());
    EXPECT_GT(edit->x(), row.left());
    // The click lands on the box, found the way the window finds it.
    const QPoint centre = edit->mapTo(FForm.get(), edit->rect().center());
    EXPECT_EQ(FForm->childAt(centre), edit);
    QTest::mouseClick(FForm->childAt(centre), Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Paris"));
    EXPECT_EQ(edit->text(), QStringLiteral("Paris"));
    FForm->NextItem();
    const TQuestionTableItem& first = *FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0);
    EXPECT_EQ(first.UserScore, 3);
    EXPECT_FALSE(first.Incomplete);
}

TEST(FirstUseViews, FillInTheBlankInAFreshProcess) {
    if (InFreshProcess())
        GTEST_SKIP();
    RunAloneInFreshProcess(QStringLiteral("ExamWindowTest.FreshProcessFirstFillInTheBlankTakesAClickAndTyping"));
}
