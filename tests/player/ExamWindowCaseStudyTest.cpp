/*
 * Drives the real exam window over a case-study file. The tests click the overview, case-study,
 * exhibit and question pages and check the view state, page, navigator number and the action that
 * each page disables. They follow the testlet change popup tick by tick against
 * TestletPopupColorsAt, and carry a two-exam session through save, resume, end and the stored
 * record's replays. The fixture helpers need Start to have run. TestletsOfEveryPlace walks the
 * form from place 0 to the end, returning to the question page after each overview so that the
 * next NextItem leaves from a question.
 */
#include "PlayerTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <functional>

#include "model/ZELStream.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/ExamFormLayout.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/casestudy/CaseStudyViewFrameUnit.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/ZELEdits.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/ZELQuestionPanel.h"

using namespace zel;
using namespace zel::test;

namespace exam_window_case_study_test {

class ExamWindowCaseStudyTest : public ExamWindowTest {
protected:
    // The panel is found by object name. The tests dereference the result without a null check.
    QWidget* ButtonsPanel() const { return FForm->findChild<QWidget*>(QStringLiteral("CaseStudyButtonsPanel")); }
    // A fatal assertion inside this void helper returns only from the helper. The calling test
    // goes on, carrying the recorded failure.
    void Click(const char* AButton) {
        TRectButton* button = FForm->Button(QLatin1String(AButton));
        ASSERT_NE(button, nullptr) << AButton;
        ASSERT_TRUE(button->isVisible()) << AButton;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Returns false both when the button is absent and when it is hidden, so a false result does
    // not show which of the two happened.
    bool Shows(const char* AButton) const {
        TRectButton* button = FForm->Button(QLatin1String(AButton));
        return button && button->isVisible();
    }
    // The navigator's number field reads -1 on the overview page, 0 on the case-study page, and
    // the question's number on a question.
    QString PanelNumber() const { return FForm->QuestionPanel()->NumberField()->text(); }
    // The dynamic_cast yields null for a frame that is not multiple choice. The short circuit then
    // returns false before ChoiceControl is called.
    bool ChoiceChecked(int AChoice) const {
        auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
        return frame && frame->isVisible() && frame->ChoiceControl(AChoice)->isChecked();
    }
    QColor PopupColor(QPalette::ColorRole ARole) const { return FForm->TestletChangePopup()->palette().color(ARole); }
};

// Unpacks the low byte as red, the next as green and the third as blue, matching how the popup
// colour values are packed.
QColor ColorOfBGR(unsigned AValue) {
    return QColor(int(AValue & 0xFF), int((AValue >> 8) & 0xFF), int((AValue >> 16) & 0xFF));
}

}  // namespace exam_window_case_study_test
using namespace exam_window_case_study_test;

// Through the real window: the case-study buttons come with the testlets,
// each page shows its part of the testlet with the question's answer kept
// aside, Next never asks, and the change popup marks the move from one
// testlet into another only.
TEST_F(ExamWindowCaseStudyTest, PagesOfATestletAndTheChangePopup) {
    // Next on an unanswered question asks only when Previous and Review are off, so this setting
    // lets the test show that Next never asks inside a testlet.
    FOptions->EnablePreviousAndReviewButtons = false;
    ASSERT_TRUE(Start(CaseStudyWindowFile()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    // Place 0 is a plain question, places 1 and 2 belong to the first testlet, and place 3 belongs
    // to the second.
    ASSERT_EQ(FForm->PlaceCount(), 4);

    // The plain set: no case-study buttons.
    EXPECT_EQ(FForm->ViewState(), vsCaseStudyQuestion);
    EXPECT_EQ(FForm->CaseStudyPage(), cvsQuestion);
    EXPECT_FALSE(ButtonsPanel()->isVisible());
    ChooseAnswer(0);
    FForm->NextItem();

    // The first testlet: its buttons, but no popup.
    ASSERT_EQ(FForm->CurrentPlace(), 1);
    EXPECT_TRUE(ButtonsPanel()->isVisible());
    EXPECT_FALSE(FForm->TestletChangePopup()->isVisible());
    for (const char* button : {"OverviewButton", "CaseStudyButton", "QuestionButton", "ExhibitsButton"})
        EXPECT_TRUE(Shows(button)) << button;
    // Each page disables its own action while it is shown: acQuestion here, then acOverview,
    // acCaseStudy and acExhibits below.
    EXPECT_FALSE(FForm->Action(QStringLiteral("acQuestion"))->isEnabled());
    ChooseAnswer(2);

    Click("OverviewButton");
    EXPECT_EQ(FForm->ViewState(), vsCaseStudyOverview);
    EXPECT_EQ(FForm->CaseStudyPage(), cvsOverview);
    EXPECT_TRUE(FForm->OverviewView()->isVisible());
    EXPECT_EQ(FForm->OverviewView()->RichView()->toPlainText().trimmed(), QStringLiteral("Contoso overview"));
    EXPECT_FALSE(FForm->VisibleFrame()->isVisible());
    EXPECT_FALSE(FForm->MarkCheckBox()->isEnabled());
    EXPECT_EQ(PanelNumber(), QStringLiteral("-1"));  // the navigator reads "Overview"
    EXPECT_FALSE(FForm->Action(QStringLiteral("acOverview"))->isEnabled());
    // Leaving the question stored its answer.
    EXPECT_FALSE(FForm->PlaceItem(1)->ReviewString.isEmpty());
    // Choice 2 is a wrong answer, so the score stored when the question was left is 0.
    EXPECT_EQ(FForm->PlaceItem(1)->UserScore, 0);

    Click("CaseStudyButton");
    EXPECT_EQ(FForm->ViewState(), vsCaseStudy);
    EXPECT_EQ(FForm->CaseStudyPage(), cvsCaseStudy);
    EXPECT_FALSE(FForm->OverviewView()->isVisible());
    TCaseStudyViewFrame* cases = FForm->CaseStudyFrame();
    EXPECT_TRUE(cases->isVisible());
    EXPECT_EQ(cases->CaseViewMode(), cvmCase);
    EXPECT_EQ(cases->PageCount(), 2);
    EXPECT_EQ(PanelNumber(), QStringLiteral("0"));  // "Case Study"
    EXPECT_FALSE(FForm->Action(QStringLiteral("acCaseStudy"))->isEnabled());

    Click("ExhibitsButton");
    EXPECT_EQ(FForm->ViewState(), vsCaseStudy);
    EXPECT_EQ(FForm->CaseStudyPage(), cvsExhibit);
    EXPECT_EQ(cases->CaseViewMode(), cvmExhibit);
    EXPECT_EQ(cases->ExhibitCount(), 1);
    EXPECT_FALSE(FForm->Action(QStringLiteral("acExhibits"))->isEnabled());

    // Back to the question: the answer given before the pages.
    Click("QuestionButton");
    EXPECT_EQ(FForm->ViewState(), vsCaseStudyQuestion);
    EXPECT_EQ(FForm->CaseStudyPage(), cvsQuestion);
    EXPECT_FALSE(cases->isVisible());
    // Returning from the pages restores the choice that was made before the overview was opened.
    EXPECT_TRUE(ChoiceChecked(2));
    EXPECT_EQ(PanelNumber(), QStringLiteral("2"));
    EXPECT_TRUE(FForm->MarkCheckBox()->isEnabled());

    // Next goes on without asking, and stays in the testlet, whose pages
    // the case-study frame keeps.
    FForm->NextItem();
    ASSERT_EQ(FForm->CurrentPlace(), 2);
    EXPECT_FALSE(FForm->TestletChangePopup()->isVisible()) << "same testlet";
    ASSERT_NE(cases->Testlet(), nullptr);
    EXPECT_EQ(cases->Testlet()->Title, QStringLiteral("Contoso"));
    EXPECT_TRUE(Shows("ExhibitsButton"));
    FForm->NextItem();
    // Leaving place 2 unanswered raises no box, even though Previous and Review are off.
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QLatin1Char('|')).toStdString();

    // Into the second testlet: the popup, white on 9536885, fading after
    // 50 ticks and gone at 65.
    ASSERT_EQ(FForm->CurrentPlace(), 3);
    EXPECT_EQ(cases->Testlet(), nullptr) << "the frame let go of the testlet that left";
    QLabel* popup = FForm->TestletChangePopup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(FForm->TestletChangeTimer()->isActive());
    EXPECT_EQ(PopupColor(QPalette::Window), ColorOfBGR(9536885));
    EXPECT_EQ(PopupColor(QPalette::WindowText), QColor(Qt::white));
    EXPECT_GE(popup->x(), 0);
    // The popup must lie horizontally within the case-study buttons panel.
    EXPECT_LE(popup->geometry().right(), ButtonsPanel()->width());
    EXPECT_FALSE(Shows("ExhibitsButton")) << "Fabrikam has no exhibits";
    // Ticks 1 to 64 keep the popup visible. Ticks 50, 57 and 64 are compared with the pure
    // function, so the window and the function must agree.
    for (int tick = 1; tick <= 64; ++tick) {
        FForm->TestletChangeTick();
        ASSERT_TRUE(popup->isVisible()) << tick;
        if (tick == 50 || tick == 57 || tick == 64) {
            const TTestletPopupColors colors = TestletPopupColorsAt(tick);
            EXPECT_EQ(PopupColor(QPalette::Window), ColorOfBGR(colors.Background)) << tick;
            EXPECT_EQ(PopupColor(QPalette::WindowText), ColorOfBGR(colors.Text)) << tick;
        }
    }
    EXPECT_NE(PopupColor(QPalette::Window), ColorOfBGR(9536885));
    // The 65th tick hides the popup and stops its timer.
    FForm->TestletChangeTick();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(FForm->TestletChangeTimer()->isActive());

    // The pages follow the testlet in front.
    Click("OverviewButton");
    EXPECT_EQ(FForm->OverviewView()->RichView()->toPlainText().trimmed(), QStringLiteral("Fabrikam overview"));
    Click("CaseStudyButton");
    ASSERT_NE(cases->Testlet(), nullptr);
    EXPECT_EQ(cases->Testlet()->Title, QStringLiteral("Fabrikam"));
    EXPECT_EQ(cases->ExhibitCount(), 0);

    // The end scores the one right answer of four.
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    ASSERT_NE(FForm->Core().HistoryItem, nullptr);
    // One right answer of four gives 250.
    EXPECT_EQ(FForm->Core().HistoryItem->CandidateScore, 250);
    EXPECT_FALSE(ButtonsPanel()->isVisible());
}

// Leaving a testlet for a plain set and coming back into the same testlet
// is no change of testlet.
TEST_F(ExamWindowCaseStudyTest, ThePopupMarksOnlyAMoveBetweenTwoTestlets) {
    // Default options are used so that GoToItem can also move backward.
    ASSERT_TRUE(Start(CaseStudyWindowFile()));
    const struct {
        int Place;
        bool Popup;
    } moves[] = {{1, false}, {2, false}, {0, false}, {1, false}, {3, true}, {2, true}};
    for (const auto& move : moves) {
        // Hiding the popup before each move makes its visibility reflect that move alone.
        FForm->TestletChangePopup()->hide();
        FForm->GoToItem(move.Place, true);
        EXPECT_EQ(FForm->TestletChangePopup()->isVisible(), move.Popup) << "to place " << move.Place;
    }
}

namespace {

// The testlet in front at every place of the window, as the overview page
// names it: each place shown through the Overview button, then back to the
// question and on.
QStringList TestletsOfEveryPlace(TExamForm& AForm) {
    QStringList names;
    for (int place = 0; place < AForm.PlaceCount(); ++place) {
        if (place > 0)
            AForm.NextItem();
        TRectButton* overview = AForm.Button(QStringLiteral("OverviewButton"));
        // A wrong place or a missing overview button is recorded as a readable entry, so the list
        // comparison fails and shows which place went wrong.
        if (AForm.CurrentPlace() != place || !overview || !overview->isVisible()) {
            names << QStringLiteral("place %1 without an overview").arg(place);
            continue;
        }
        QTest::mouseClick(overview, Qt::LeftButton, {}, overview->rect().center());
        // An overview text of the form "<title> overview" is reduced to the title alone.
        names << AForm.OverviewView()->RichView()->toPlainText().trimmed().remove(QStringLiteral(" overview"));
        TRectButton* question = AForm.Button(QStringLiteral("QuestionButton"));
        // The question button is not checked for null; the walk relies on it being present
        // wherever the overview button is.
        QTest::mouseClick(question, Qt::LeftButton, {}, question->rect().center());
    }
    return names;
}

}  // namespace

// A session over two case-study exams whose testlets stand at the same place
// in each: the stored record brings every question back with its own
// testlet, whether its answers are viewed, the session resumed or retaken.
TEST_F(ExamWindowCaseStudyTest, ASessionOverTwoExamsKeepsEachQuestionsTestlet) {
    const QByteArray file = CaseStudyWindowFile({{{true, QStringLiteral("Contoso"), 2, false}},
                                                 {{true, QStringLiteral("Fabrikam"), 2, false}}});
    TZELExamLaunchOptions launch;
    launch.QuestionSetMode = TQuestionSetMode::emQuestionRange;
    launch.QuestionRangeFrom = 1;
    // The range 1 to 4 takes all four questions, two from each exam's testlet.
    launch.QuestionRangeTo = 4;
    const QStringList all{QStringLiteral("Contoso"), QStringLiteral("Contoso"), QStringLiteral("Fabrikam"),
                          QStringLiteral("Fabrikam")};

    // Saved at once and resumed.
    ASSERT_TRUE(Start(file, launch));
    // IDYES answers the box that SaveSession raises.
    ViewBoxes().Answers = {IDYES};
    FForm->SaveSession();
    ASSERT_EQ(FSessions->Count(), 1);
    TExamSession* session = FSessions->GetExamSession(0);
    std::unique_ptr<TMemoryStream> saved = FSessions->FullExamInfo(session);
    ASSERT_NE(saved, nullptr);
    // The session is resumed from its saved stream, and the walk below checks that every question
    // kept its testlet.
    ASSERT_TRUE(FForm->ResumeExam(session, *saved));
    FForm->show();
    ASSERT_EQ(FForm->CurrentPlace(), 0);

    // Walked with answers: right, wrong, wrong and marked, none.
    EXPECT_EQ(TestletsOfEveryPlace(*FForm), all) << "resumed";
    // Returns to place 0 after the walk before the answers are given.
    FForm->GoToItem(0, false);
    ChooseAnswer(0);
    FForm->NextItem();
    ChooseAnswer(2);
    FForm->NextItem();
    ChooseAnswer(2);
    // Place 2 is answered wrong and marked, and place 3 is left unanswered, so only place 0
    // scores.
    QTest::mouseClick(FForm->MarkCheckBox(), Qt::LeftButton, {}, FForm->MarkCheckBox()->rect().center());
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    TZELHistoryItem* record = FForm->Core().HistoryItem;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CandidateScore, 250);

    struct TUse {
        const char* Name;
        std::function<bool(TExamForm&, const QString&, TStream&, TZELHistoryItem*)> Open;
        QStringList Testlets;
    };
    // Replaying everything lists all four places. Incorrect-only drops place 0, the one right
    // answer, which leaves three. Marked-only keeps place 2, and incomplete-only keeps place 3;
    // both of those belong to the second testlet.
    const TUse uses[] = {
        {"view answers",
         [](TExamForm& AForm, const QString& AFile, TStream& AStream, TZELHistoryItem* ARecord) {
             if (!AForm.ViewAnswers(ARecord, AFile, AStream))
                 return false;
             AForm.ViewAnswersOfFinished();
             return true;
         },
         all},
        {"incorrect only",
         [](TExamForm& AForm, const QString& AFile, TStream& AStream, TZELHistoryItem* ARecord) {
             return AForm.TakeIncorrectOnly(AFile, AStream, ARecord);
         },
         all.mid(1)},
        {"marked only",
         [](TExamForm& AForm, const QString& AFile, TStream& AStream, TZELHistoryItem* ARecord) {
             return AForm.TakeMarkedOnly(AFile, AStream, ARecord);
         },
         {QStringLiteral("Fabrikam")}},
        {"incomplete only",
         [](TExamForm& AForm, const QString& AFile, TStream& AStream, TZELHistoryItem* ARecord) {
             return AForm.TakeIncompleteOnly(AFile, AStream, ARecord);
         },
         {QStringLiteral("Fabrikam")}},
    };
    for (const TUse& use : uses) {
        SCOPED_TRACE(use.Name);
        // Each use gets a stream of its own, so no replay starts reading where the previous one
        // stopped.
        std::unique_ptr<TMemoryStream> stored = record->FullExamInfo();
        ASSERT_NE(stored, nullptr);
        const QString fileName = ReadRecordFileName(*stored);
        // A new form is linked to the fixture's managers, so it reads the same history, sessions
        // and exam list.
        TExamForm other;
        other.ManagerOptionsLink = FOptions.get();
        other.HistoryManagerLink = FHistory.get();
        other.ExamSessionsContainerLink = FSessions.get();
        other.ExamListLink = FExamList.get();
        other.resize(1150, 675);
        ASSERT_TRUE(use.Open(other, fileName, *stored, record)) << BoxTexts().join(QLatin1Char('|')).toStdString();
        other.show();
        EXPECT_EQ(TestletsOfEveryPlace(other), use.Testlets);
        other.Core().ExamFinishedFlag = true;  // closes without asking
    }
}
