// Long texts met for the first time: the description, the question of every
// kind and a testlet's overview and pages open at their first line,
// whichever view of the exam window shows them first, History > Answers
// of a later run too.

#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include "model/ZELQuestion.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/ExamFormUnit.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerProgram.h"
#include "views/ViewFrameUnit.h"
#include "views/casestudy/CaseStudyViewFrameUnit.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/ZELHistoryList.h"
#include "views/controls/ZELLabels.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QScrollBar>
#include <QTest>

#include <string>

namespace zel::player::test {
namespace long_text_first_show_test {

class LongTextFirstShow : public TPlayerShellTest {
protected:
    TExamForm& Exam() { return FProgram->ExamForm(); }
    void ClickButton(const char* AName) {
        auto* button = Exam().findChild<TRectButton*>(QLatin1String(AName));
        ASSERT_NE(button, nullptr) << AName;
        ASSERT_TRUE(button->isVisible()) << AName;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTest::qWait(30);
    }
    // The view shows its document from the first line: there is more below
    // than it shows, and its bar stands at the top.
    static void ExpectAtTop(TRichView* AView, const std::string& AWhat) {
        ASSERT_NE(AView, nullptr) << AWhat;
        ASSERT_TRUE(AView->isVisible()) << AWhat;
        const QScrollBar* bar = AView->verticalScrollBar();
        ASSERT_GT(bar->maximum(), bar->minimum()) << AWhat << ": too short to scroll";
        EXPECT_EQ(bar->value(), bar->minimum()) << AWhat << " stands at " << bar->value() << " of " << bar->maximum();
    }

    std::unique_ptr<TPlayerProgram> FProgram;
};

// A 320-line description and every kind with a 61-line question, started
// from the list: the description, then each question, also once its answer
// shows below it.
TEST_F(LongTextFirstShow, TheDescriptionAndEveryKindOpenAtTheirFirstLine) {
    zel::test::TWindowExamPlan plan;
    plan.ShowDescription = true;
    plan.DescriptionLines = 320;
    const std::pair<quint8, const char*> kinds[] = {
        {qtSingleChoice, "single choice"},   {qtMultipleChoice, "multiple choice"},
        {qtSelectAndPlace, "select and place"}, {qtPointAndShoot, "point and shoot"},
        {qtCreateATree, "create a tree"},    {qtBuildListAndReorder, "build a list"},
        {qtDropAndConnect, "drop and connect"}, {qtFillInTheBlank, "fill in the blank"},
        {qtHotArea, "hot area"},
    };
    for (const auto& [type, name] : kinds)
        plan.Questions.push_back({type, 5, -1, {}, 61});
    FProgram = ShownProgram();
    TZELManagerMainForm& main = FProgram->MainForm();
    const QString path = WriteFile(QStringLiteral("long.zel"), zel::test::WindowExamFile(plan));
    main.AddExamFiles({path});
    ASSERT_NO_FATAL_FAILURE(StartListedExam(main, path));
    TExamForm& exam = Exam();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exam));
    QTest::qWait(30);
    ASSERT_EQ(exam.ViewState(), vsDescription);
    ExpectAtTop(exam.DescriptionView()->RichView(), "the description");

    ClickButton("PreviousButton");  // Begin
    for (const auto& [type, name] : kinds) {
        ASSERT_EQ(exam.ViewState(), vsQuestion) << name;
        TViewFrame* frame = exam.VisibleFrame();
        ASSERT_NE(frame, nullptr) << name;
        ASSERT_EQ(frame->QuestionType(), type) << name;
        ExpectAtTop(frame->QuestionRichView(), std::string(name) + "'s question");
        ClickButton("ShowAnswerCheckButton");
        ASSERT_TRUE(frame->AnswerIsVisible()) << name;
        ExpectAtTop(frame->QuestionRichView(), std::string(name) + "'s question with its answer");
        ClickButton("ShowAnswerCheckButton");
        ClickButton("NextButton");
    }
}

// A testlet whose overview and pages run to 80 lines, started from the
// list: its overview, then each of its pages.
TEST_F(LongTextFirstShow, ATestletsOverviewAndPagesOpenAtTheirFirstLine) {
    FProgram = ShownProgram();
    TZELManagerMainForm& main = FProgram->MainForm();
    const QString path = WriteFile(QStringLiteral("cases.zel"),
                                   zel::test::CaseStudyWindowFile({{{true, QStringLiteral("Contoso"), 1, false, 80}}}));
    main.AddExamFiles({path});
    ASSERT_NO_FATAL_FAILURE(StartListedExam(main, path));
    TExamForm& exam = Exam();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exam));
    QTest::qWait(30);
    ASSERT_EQ(exam.ViewState(), vsCaseStudyQuestion);

    ClickButton("OverviewButton");
    ASSERT_EQ(exam.ViewState(), vsCaseStudyOverview);
    ExpectAtTop(exam.OverviewView()->RichView(), "the overview");

    ClickButton("CaseStudyButton");
    TCaseStudyViewFrame* cases = exam.CaseStudyFrame();
    ASSERT_TRUE(cases->isVisible());
    ASSERT_EQ(cases->PageCount(), 2);
    TFlatTabControl* tabs = cases->PageControl();
    for (int i = 0; i < cases->PageCount(); ++i) {
        // The tabs lead with the testlet's overview.
        const int tab = tabs->Tabs().indexOf(i == 0 ? QStringLiteral("Company") : QStringLiteral("Plans"));
        ASSERT_GE(tab, 0) << tabs->Tabs().join(QLatin1Char('|')).toStdString();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->DrawnTabRect(tab).center());
        QTest::qWait(30);
        ASSERT_EQ(tabs->ActiveTab(), tab);
        ExpectAtTop(cases->GetPage(i)->PageEditor(), "page " + std::to_string(i + 1));
    }
}

// A session of a long first question taken and ended, then History >
// Answers in a later run: the exam window's first show there is the stored
// question, from its first line.
TEST_F(LongTextFirstShow, AnswersFromTheHistoryOfALaterRunOpenAtTheFirstLine) {
    zel::test::TWindowExamPlan plan;
    plan.Questions = {{qtSingleChoice, 5, -1, {}, 61}, {qtSingleChoice, 5, -1, {}, 61}};
    const QString path = WriteFile(QStringLiteral("long.zel"), zel::test::WindowExamFile(plan));
    {
        FProgram = ShownProgram();
        FProgram->MainForm().AddExamFiles({path});
        ASSERT_NO_FATAL_FAILURE(StartListedExam(FProgram->MainForm(), path));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Exam()));
        ClickButton("EndButton");  // the box that asks is answered Yes
        ASSERT_TRUE(Exam().ExamFinished());
        Exam().close();
        QCoreApplication::processEvents();
        FProgram.reset();
    }
    Restart();
    FProgram = ShownProgram();
    TExamForm& exam = Exam();
    bool checked = false;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        TZELDrawGrid* grid = history->HistoryListView();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, grid->FixedRows()).center());
        QCoreApplication::processEvents();
        auto* answers = history->findChild<QWidget*>(QStringLiteral("AnswersZELLabel"));
        ASSERT_NE(answers, nullptr);
        ASSERT_TRUE(answers->isEnabled());
        QTest::mouseClick(answers, Qt::LeftButton, {}, answers->rect().center());
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(exam.isVisible());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&exam));
            QTest::qWait(30);
            TViewFrame* frame = exam.VisibleFrame();
            ASSERT_NE(frame, nullptr);
            ExpectAtTop(frame->QuestionRichView(), "the stored first question");
            checked = true;
            WhenModal([](QWidget* AAgain) { qobject_cast<QDialog*>(AAgain)->reject(); });
            exam.close();
        });
    });
    auto* historyButton = FProgram->MainForm().findChild<QWidget*>(QStringLiteral("HistoryButton"));
    ASSERT_NE(historyButton, nullptr);
    QTest::mouseClick(historyButton, Qt::LeftButton, {}, historyButton->rect().center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(checked);
}

}  // namespace long_text_first_show_test
}  // namespace zel::player::test
