#include "PlayerTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <cmath>

#include "platform/Streams.h"
#include "player/StartExamFormUnit.h"
#include "session/ZELManagerExamList.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperRichView.h"

using namespace zel;
using namespace zel::test;

namespace exam_window_rules_test {

// The bottom and command buttons of the window as one line: < previous,
// > next, V review, I print item, K score report, W print report, X retake,
// E end, v save session; a '-' after a letter: shown but disabled.
QString Buttons(TExamForm& AForm) {
    static const struct {
        const char* Name;
        QChar Letter;
    } buttons[] = {{"PreviousButton", u'<'},    {"NextButton", u'>'},        {"ReviewPopupButton", u'V'},
                   {"PrintItemButton", u'I'},   {"ScoreReportButton", u'K'}, {"PrintReportButton", u'W'},
                   {"RetakePopupButton", u'X'}, {"EndButton", u'E'},         {"SaveSessionButton", u'v'}};
    QString line;
    for (const auto& button : buttons) {
        QWidget* control = AForm.Button(QLatin1String(button.Name));
        if (!control) {
            line += u'?';
            continue;
        }
        if (!control->isVisible())
            continue;
        line += button.Letter;
        if (!control->isEnabled())
            line += u'-';
    }
    return line;
}

class ExamWindowRulesTest : public ExamWindowTest {};

}  // namespace exam_window_rules_test
using namespace exam_window_rules_test;

// The administrator's options decide which buttons a candidate sees; a
// move, a new caption or a changed enabled state never brings a hidden one
// back. Each row walks one session through the real window by its buttons.
TEST_F(ExamWindowRulesTest, ButtonsFollowTheOptionsAfterEveryMove) {
    const struct {
        const char* Name;
        bool PreviousAndReview;
        bool DisablePrint;
        bool ViewAnswers;
        // question 1, 2, 3 (the last), the score report
        const char* Q1;
        const char* Q2;
        const char* Q3;
        const char* Report;
        // the finished session's answers (Review > View answers): question
        // 1, 2, back on the report; empty: not offered
        const char* Answers1;
        const char* Answers2;
        const char* ReportAgain;
        // the stored record's answers, then its report
        const char* Stored1;
        const char* StoredReport;
    } rows[] = {
        {"everything allowed", true, false, true, "<->VEv", "<>VEv", "<>-VEv", "<VWXE", "<->VIKE", "<>VIKE", "<VWXE",
         "<->VIKE", "<-VWXE"},
        {"nothing allowed", false, true, false, ">Ev", ">Ev", ">-Ev", "<XE", "", "", "", "<->KE", "<-XE"},
        {"no way back, printing allowed", false, false, true, ">Ev", ">Ev", ">-Ev", "<VWXE", "<->VIKE", "<>VIKE",
         "<VWXE", "<->VIKE", "<-VWXE"},
        {"review, no printing", true, true, false, "<->VEv", "<>VEv", "<>-VEv", "<XE", "", "", "", "<->KE", "<-XE"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        SetUp();
        ViewBoxes() = {};
        FOptions->EnablePreviousAndReviewButtons = row.PreviousAndReview;
        FOptions->DisablePrintScoreReport = row.DisablePrint;
        FOptions->EnableViewAnswersButton = row.ViewAnswers;
        FOptions->EnableShowAnswerButton = false;
        int printerAsked = 0;
        FForm->OnSetupPrinter = [&](QPrinter&) {
            ++printerAsked;
            return false;
        };
        ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        EXPECT_EQ(Buttons(*FForm), QLatin1String(row.Q1));
        ChooseAnswer(0);
        Click("NextButton");
        ASSERT_EQ(FForm->CurrentPlace(), 1);
        EXPECT_EQ(Buttons(*FForm), QLatin1String(row.Q2));
        // Marking changes the actions' states: still nothing comes back.
        FForm->SetMarked(true);
        EXPECT_EQ(Buttons(*FForm), QLatin1String(row.Q2));
        ChooseAnswer(1);
        Click("NextButton");
        ASSERT_EQ(FForm->CurrentPlace(), 2);
        EXPECT_EQ(Buttons(*FForm), QLatin1String(row.Q3));
        if (!row.PreviousAndReview) {
            // Not even the command behind the hidden button goes back.
            FForm->Action(QStringLiteral("acPreviousItem"))->trigger();
            EXPECT_EQ(FForm->CurrentPlace(), 2);
        }
        ChooseAnswer(0);
        ViewBoxes().Answers = {IDYES};
        Click("EndButton");
        ASSERT_EQ(FForm->ViewState(), vsScoreReport);
        EXPECT_EQ(Buttons(*FForm), QLatin1String(row.Report));

        if (*row.Answers1) {
            FForm->Action(QStringLiteral("acViewAnswers"))->trigger();
            ASSERT_EQ(FForm->ViewState(), vsQuestion);
            EXPECT_EQ(Buttons(*FForm), QLatin1String(row.Answers1));
            Click("NextButton");
            EXPECT_EQ(Buttons(*FForm), QLatin1String(row.Answers2));
            Click("ScoreReportButton");
            ASSERT_EQ(FForm->ViewState(), vsScoreReport);
            EXPECT_EQ(Buttons(*FForm), QLatin1String(row.ReportAgain));
        }
        if (row.DisablePrint) {
            FForm->Action(QStringLiteral("acPrintReport"))->trigger();
            FForm->Action(QStringLiteral("acPrintItem"))->trigger();
            EXPECT_EQ(printerAsked, 0);
        }

        // The history window's Answers: the first question, read-only.
        ASSERT_TRUE(ViewStoredAnswers());
        EXPECT_EQ(FForm->ViewState(), vsQuestion);
        EXPECT_EQ(FForm->CurrentPlace(), 0);
        EXPECT_EQ(Buttons(*FForm), QLatin1String(row.Stored1));
        EXPECT_EQ(FForm->Action(QStringLiteral("acEnd"))->text(), English("CloseButton"));
        Click("ScoreReportButton");
        ASSERT_EQ(FForm->ViewState(), vsScoreReport);
        EXPECT_EQ(Buttons(*FForm), QLatin1String(row.StoredReport));
        // The end's question only: no print was tried.
        EXPECT_EQ(BoxTexts(), QStringList{English("END_EXAM_MESSAGE")});
        TearDown();
    }
}

// The answers of a stored record show every question as answered, one
// after the other, whatever the options allow during an exam.
TEST_F(ExamWindowRulesTest, StoredAnswersOpenOnTheFirstQuestionWithTheAnswerShown) {
    FOptions->EnablePreviousAndReviewButtons = false;
    FOptions->EnableViewAnswersButton = false;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5})));
    ChooseAnswer(2);
    FForm->NextItem();
    ChooseAnswer(0);
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_TRUE(ViewStoredAnswers());
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->AnswerIsVisible());
    EXPECT_TRUE(frame->GetChoiceChecked(2));
    EXPECT_FALSE(FForm->ScoreReport()->Widget()->isVisible());
    Click("NextButton");
    EXPECT_EQ(FForm->CurrentPlace(), 1);
    frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetChoiceChecked(0));
}

// A case-study file that shows its description opens on it, with Begin
// below; Begin brings the first question. A viewed record skips it.
TEST_F(ExamWindowRulesTest, ACaseStudyFileOpensOnItsDescription) {
    FOptions->EnablePreviousAndReviewButtons = false;
    ASSERT_TRUE(Start(CaseStudyWindowFile(true)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    EXPECT_EQ(FForm->ViewState(), vsDescription);
    EXPECT_TRUE(FForm->DescriptionView()->isVisible());
    EXPECT_EQ(FForm->VisibleFrame() ? FForm->VisibleFrame()->isVisible() : false, false);
    EXPECT_EQ(Buttons(*FForm), QStringLiteral("<"));
    EXPECT_EQ(FForm->Button(QStringLiteral("PreviousButton"))->Caption(), English("BEGIN_EXAM_BUTTON_CAPTION"));
    Click("PreviousButton");
    EXPECT_EQ(FForm->ViewState(), vsCaseStudyQuestion);
    EXPECT_EQ(FForm->CurrentPlace(), 0);
    EXPECT_FALSE(FForm->DescriptionView()->isVisible());
    ASSERT_NE(FForm->VisibleFrame(), nullptr);
    EXPECT_TRUE(FForm->VisibleFrame()->isVisible());
    for (int place = 0; place < FForm->PlaceCount(); ++place) {
        ChooseAnswer(0);
        if (place + 1 < FForm->PlaceCount())
            FForm->NextItem();
    }
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    ASSERT_TRUE(ViewStoredAnswers());
    EXPECT_EQ(FForm->ViewState(), vsCaseStudyQuestion);
    EXPECT_EQ(FForm->CurrentPlace(), 0);
    EXPECT_FALSE(FForm->DescriptionView()->isVisible());
}

// The Exam Mode dialog of a case-study file: the file's time limit is
// proposed and accepted, a default name clears on the first click, and once
// choices are stored the file's sections can be chosen; the dialog opens
// whole on the screen, not at its corner.
TEST_F(ExamWindowRulesTest, ExamModeOfACaseStudyFileOffersItsSectionsOnceChoicesAreStored) {
    FOptions->CandidateName = QStringLiteral("Candidate Name");
    const QString path = WriteFile(CaseStudyWindowFile(false, true), QStringLiteral("cases.zel"));
    TExamItem* item = FExamList->AddExam(true, path, QStringLiteral("Cases"), QString(), true, false, false);
    FForm->ExamItem = item;

    bool first = false;
    OnNextModal([&](QWidget* ADialog) {
        auto* dialog = qobject_cast<TStartExamForm*>(ADialog);
        ASSERT_NE(dialog, nullptr);
        first = true;
        const QRect area = dialog->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(dialog->frameGeometry())) << dialog->frameGeometry().x() << ","
                                                            << dialog->frameGeometry().y();
        if (dialog->frameGeometry().width() < area.width() - 20 && dialog->frameGeometry().height() < area.height() - 20) {
            EXPECT_LE((dialog->frameGeometry().center() - area.center()).manhattanLength(), 2);
        }
        EXPECT_FALSE(dialog->ModeRadio(TQuestionSetMode::emSelectedSection)->isEnabled());
        ASSERT_EQ(dialog->SectionListBox()->count(), 1);
        EXPECT_EQ(dialog->SectionListBox()->item(0)->text(), English("NOT_ALLOWED_FOR_CASE_STUDY"));
        EXPECT_EQ(dialog->TimeLimitEdit()->text(), QStringLiteral("30"));
        QLineEdit* name = dialog->CandidateNameEdit();
        EXPECT_EQ(name->text(), QStringLiteral("Candidate Name"));
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        EXPECT_TRUE(name->text().isEmpty());
        QTest::keyClicks(name, QStringLiteral("Ann"));
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        EXPECT_EQ(name->text(), QStringLiteral("Ann"));
        dialog->TimerOnCheckBox()->setChecked(true);
        dialog->OkButton()->click();
    });
    ASSERT_TRUE(FForm->LoadExamFile(path));
    ASSERT_TRUE(first);
    EXPECT_TRUE(BoxTexts().isEmpty()) << BoxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(FForm->Core().TimeLimitSec, 30 * 60);
    EXPECT_EQ(FForm->PlaceCount(), 4);
    ASSERT_TRUE(item->ExamLaunchOptionsIsLoaded);
    EXPECT_EQ(item->ZELExamLaunchOptions().CandidateName, QStringLiteral("Ann"));
    FForm->ClearState();

    bool second = false;
    OnNextModal([&](QWidget* ADialog) {
        auto* dialog = qobject_cast<TStartExamForm*>(ADialog);
        ASSERT_NE(dialog, nullptr);
        second = true;
        QRadioButton* sections = dialog->ModeRadio(TQuestionSetMode::emSelectedSection);
        ASSERT_TRUE(sections->isEnabled());
        QListWidget* list = dialog->SectionListBox();
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Design\t1"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Security\t3"));
        sections->click();
        ASSERT_TRUE(list->isEnabled());
        list->item(1)->setCheckState(Qt::Checked);
        dialog->OkButton()->click();
    });
    ASSERT_TRUE(FForm->LoadExamFile(path));
    ASSERT_TRUE(second);
    EXPECT_EQ(FForm->PlaceCount(), 3);
    EXPECT_EQ(item->ZELExamLaunchOptions().SelectedSections, QList<int>{2});
}

namespace {

// Contrast of two colours as readers of a screen judge it: 1 (none) to 21.
double Contrast(const QColor& AOne, const QColor& ATwo) {
    auto luminance = [](const QColor& AColor) {
        auto channel = [](double AValue) {
            AValue /= 255.0;
            return AValue <= 0.03928 ? AValue / 12.92 : std::pow((AValue + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(AColor.red()) + 0.7152 * channel(AColor.green()) + 0.0722 * channel(AColor.blue());
    };
    const double a = luminance(AOne) + 0.05;
    const double b = luminance(ATwo) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

}  // namespace

// The countdown and the Mark caption read clearly on the status line, in
// the second session of a run as in the first.
TEST_F(ExamWindowRulesTest, TheCountdownAndMarkReadAlikeInEverySessionOfARun) {
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 30;
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        ASSERT_TRUE(Start(ChoiceExamFile({5, 5}), launch));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        QCoreApplication::processEvents();
        const QImage shot = FForm->grab().toImage();
        auto* timer = FForm->findChild<QLabel*>(QStringLiteral("TimerStaticText"));
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->isVisible());
        EXPECT_EQ(FForm->TimerColor(), QColor(0x4E, 0x4E, 0x4E));
        EXPECT_EQ(timer->palette().color(QPalette::WindowText), FForm->TimerColor());
        const QColor behindTimer = shot.pixelColor(timer->mapTo(FForm.get(), QPoint(2, 2)));
        EXPECT_GE(Contrast(FForm->TimerColor(), behindTimer), 4.5) << behindTimer.name().toStdString();
        QWidget* mark = FForm->MarkCheckBox();
        const QColor behindMark = shot.pixelColor(mark->mapTo(FForm.get(), QPoint(mark->width() - 2, 1)));
        EXPECT_GE(Contrast(mark->palette().color(QPalette::WindowText), behindMark), 4.5)
            << behindMark.name().toStdString();
        ViewBoxes().Answers = {IDYES};
        FForm->End();
        ASSERT_EQ(FForm->ViewState(), vsScoreReport);
        FForm->ClearState();
    }
}
