#include "PlayerTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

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

namespace {

class ExamWindowCaseStudyTest : public ExamWindowTest {
protected:
    QWidget* ButtonsPanel() const { return FForm->findChild<QWidget*>(QStringLiteral("CaseStudyButtonsPanel")); }
    void Click(const char* AButton) {
        TRectButton* button = FForm->Button(QLatin1String(AButton));
        ASSERT_NE(button, nullptr) << AButton;
        ASSERT_TRUE(button->isVisible()) << AButton;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    bool Shows(const char* AButton) const {
        TRectButton* button = FForm->Button(QLatin1String(AButton));
        return button && button->isVisible();
    }
    QString PanelNumber() const { return FForm->QuestionPanel()->NumberField()->text(); }
    bool ChoiceChecked(int AChoice) const {
        auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
        return frame && frame->isVisible() && frame->ChoiceControl(AChoice)->isChecked();
    }
    QColor PopupColor(QPalette::ColorRole ARole) const { return FForm->TestletChangePopup()->palette().color(ARole); }
};

QColor BGR(unsigned AValue) {
    return QColor(int(AValue & 0xFF), int((AValue >> 8) & 0xFF), int((AValue >> 16) & 0xFF));
}

}  // namespace

// Through the real window: the case-study buttons come with the testlets,
// each page shows its part of the testlet with the question's answer kept
// aside, Next never asks, and the change popup marks the move from one
// testlet into another only.
TEST_F(ExamWindowCaseStudyTest, PagesOfATestletAndTheChangePopup) {
    FOptions->EnablePreviousAndReviewButtons = false;
    ASSERT_TRUE(Start(CaseStudyWindowFile()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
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
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QLatin1Char('|')).toStdString();

    // Into the second testlet: the popup, white on 9536885, fading after
    // 50 ticks and gone at 65.
    ASSERT_EQ(FForm->CurrentPlace(), 3);
    EXPECT_EQ(cases->Testlet(), nullptr) << "the frame let go of the testlet that left";
    QLabel* popup = FForm->TestletChangePopup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(FForm->TestletChangeTimer()->isActive());
    EXPECT_EQ(PopupColor(QPalette::Window), BGR(9536885));
    EXPECT_EQ(PopupColor(QPalette::WindowText), QColor(Qt::white));
    EXPECT_GE(popup->x(), 0);
    EXPECT_LE(popup->geometry().right(), ButtonsPanel()->width());
    EXPECT_FALSE(Shows("ExhibitsButton")) << "Fabrikam has no exhibits";
    for (int tick = 1; tick <= 64; ++tick) {
        FForm->TestletChangeTick();
        ASSERT_TRUE(popup->isVisible()) << tick;
        if (tick == 50 || tick == 57 || tick == 64) {
            const TTestletPopupColors colors = TestletPopupColorsAt(tick);
            EXPECT_EQ(PopupColor(QPalette::Window), BGR(colors.Background)) << tick;
            EXPECT_EQ(PopupColor(QPalette::WindowText), BGR(colors.Text)) << tick;
        }
    }
    EXPECT_NE(PopupColor(QPalette::Window), BGR(9536885));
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
    EXPECT_EQ(FForm->Core().HistoryItem->CandidateScore, 250);
    EXPECT_FALSE(ButtonsPanel()->isVisible());
}

// Leaving a testlet for a plain set and coming back into the same testlet
// is no change of testlet.
TEST_F(ExamWindowCaseStudyTest, ThePopupMarksOnlyAMoveBetweenTwoTestlets) {
    ASSERT_TRUE(Start(CaseStudyWindowFile()));
    const struct {
        int Place;
        bool Popup;
    } moves[] = {{1, false}, {2, false}, {0, false}, {1, false}, {3, true}, {2, true}};
    for (const auto& move : moves) {
        FForm->TestletChangePopup()->hide();
        FForm->GoToItem(move.Place, true);
        EXPECT_EQ(FForm->TestletChangePopup()->isVisible(), move.Popup) << "to place " << move.Place;
    }
}
