/*
 * Exercises the exam window at the end of an exam and around it: printing the score report and a
 * single item to PDF, failures while printing, the exit prompt's four buttons, saving and resuming
 * a session with its timer, command-line runs and the administrator password guard, the
 * instructions and labs dialogs, zoom, the description page, the score report layout and PDF file
 * naming. Most tests drive FForm through Start and ChooseAnswer from the ExamWindowTest base.
 * Before any call that asks a question, they queue message-box answers in ViewBoxes().Answers,
 * then read back the questions asked from ViewBoxes().Requests. Dialogs that open modally are
 * inspected and closed from a callback registered with OnNextModal before the triggering call.
 */
#include "PlayerTestSupport.h"
#include "support/ProgramModuleMissing.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "player/ExamExitPromptFormUnit.h"
#include "views/controls/ZELPanels.h"
#include "player/InstructionsFormUnit.h"
#include "player/LabViewerFormUnit.h"
#include "player/PlayerPrintModule.h"
#include "player/ScoreReportFrameUnit.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/ZELCaptionPanel.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QLabel>

using namespace zel;
using namespace zel::test;

namespace exam_window_end_test {

// Fixture adding two shortcuts: one brings a three-question exam to its score report, the other
// sends the next print to a chosen PDF file.
class ExamWindowEndTest : public ExamWindowTest {
protected:
    // Answers the first two of three questions and ends the exam.
    void FinishThree() {
        ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
        ChooseAnswer(0);
        FForm->NextItem();
        ChooseAnswer(1);
        // End asks one confirmation; the queued IDYES lets it reach the score report, and that
        // question stays the first entry in Requests for the tests that count messages later.
        ViewBoxes().Answers.push_back(IDYES);
        FForm->End();
        ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    }
    // Each call replaces the OnSetupPrinter hook, so successive prints go to different files.
    // Returning true tells the form a printer was set up; a hook returning false makes a print do
    // nothing.
    void PrintTo(const QString& APath) {
        FForm->OnSetupPrinter = [APath](QPrinter& APrinter) {
            APrinter.setOutputFormat(QPrinter::PdfFormat);
            APrinter.setOutputFileName(APath);
            return true;
        };
    }
};

}  // namespace exam_window_end_test
using namespace exam_window_end_test;

TEST_F(ExamWindowEndTest, TheReportAndAnItemPrintToAPdfWithInkOnItsFirstPage) {
    FinishThree();
    const QString report = FDir.filePath(QStringLiteral("report.pdf"));
    PrintTo(report);
    ASSERT_TRUE(FForm->PrintReport());
    // Switching to the finished exam's answers is what enables acPrintItem; on the score report
    // alone the item has nothing to print.
    FForm->ViewAnswersOfFinished();
    ASSERT_TRUE(FForm->Action(QStringLiteral("acPrintItem"))->isEnabled());
    const QString item = FDir.filePath(QStringLiteral("item.pdf"));
    PrintTo(item);
    ASSERT_TRUE(FForm->PrintItem());
    // Both prints succeeded without a message, so End's confirmation is still the only request.
    EXPECT_TRUE(ViewBoxes().Requests.size() == 1u);  // the end question only
    for (const QString& pdf : {report, item}) {
        ASSERT_TRUE(QFileInfo(pdf).size() > 0) << pdf.toStdString();
        const QImage page = FirstPage(pdf, FDir.path());
        if (page.isNull())
            GTEST_SKIP() << "no PDF renderer installed";
        // More than 100 inked pixels on the first page shows that something was drawn, not just
        // that an empty PDF was written.
        EXPECT_GT(InkedPixels(page), 100) << pdf.toStdString();
    }
}

TEST_F(ExamWindowEndTest, APrintThatCannotBeWrittenSaysSoAndKeepsTheSession) {
    FinishThree();
    // The folders in this path do not exist, so the PDF cannot be written and PrintReport must
    // fail.
    PrintTo(FDir.filePath(QStringLiteral("no/such/folder/report.pdf")));
    EXPECT_FALSE(FForm->PrintReport());
    // The failure adds exactly one message after End's confirmation, and the window keeps its
    // state and the recorded score.
    ASSERT_EQ(ViewBoxes().Requests.size(), 2u);
    EXPECT_EQ(ViewBoxes().Requests[1].Text, English("PRINTER_NOT_FOUND"));
    EXPECT_EQ(FForm->ViewState(), vsScoreReport);
    EXPECT_EQ(FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0)->UserScore, 5);
    // No printer chosen: nothing happens.
    FForm->OnSetupPrinter = [](QPrinter&) { return false; };
    // A cancelled printer setup returns false without a message, so the request count stays at 2.
    EXPECT_FALSE(FForm->PrintReport());
    EXPECT_EQ(ViewBoxes().Requests.size(), 2u);
}

TEST_F(ExamWindowEndTest, WithoutThePrintModuleAPrintSaysSoAndKeepsTheSession) {
    FinishThree();
    bool asked = false;
    FForm->OnSetupPrinter = [&](QPrinter&) {
        asked = true;
        return false;
    };
    // The print module is reported missing through this helper for the rest of the test.
    test::TProgramModuleMissing missing(PlayerPrintModule());
    EXPECT_FALSE(FForm->PrintReport());
    EXPECT_EQ(FForm->ViewState(), vsScoreReport);
    FForm->ViewAnswersOfFinished();
    EXPECT_FALSE(FForm->PrintItem());
    // The hook was never called: without the module, both prints fail before any printer is set
    // up.
    EXPECT_FALSE(asked);
    // One message from End, then one PRINTER_NOT_FOUND for each of the two failed prints.
    ASSERT_EQ(ViewBoxes().Requests.size(), 3u);
    EXPECT_EQ(ViewBoxes().Requests[1].Text, English("PRINTER_NOT_FOUND"));
    EXPECT_EQ(ViewBoxes().Requests[2].Text, English("PRINTER_NOT_FOUND"));
    EXPECT_EQ(FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0)->UserScore, 5);
}

TEST_F(ExamWindowEndTest, TheExitPromptClosesSavesEndsOrCancels) {
    struct TCase {
        const char* Button;
        bool Closes;
        TViewState After;
    };
    // Counts the save rounds run so far; the sessions database outlives each round, so the
    // expected count is 0, 0, 1, 1 across the four cases in this order.
    int saved = 0;
    for (const TCase& c : {TCase{"CancelButton", false, vsQuestion}, TCase{"EndExamButton", false, vsScoreReport},
                           TCase{"SaveSessionButton", true, vsEmpty}, TCase{"CloseButton", true, vsEmpty}}) {
        saved += QLatin1String(c.Button) == QLatin1String("SaveSessionButton");
        // Each round builds a fresh fixture by calling SetUp and TearDown inside the loop rather
        // than relying on gtest.
        SetUp();
        ASSERT_TRUE(Start(ChoiceExamFile({5, 5})));
        ChooseAnswer(0);
        // Counts Closed emissions, so the test can tell a real close from a window that only
        // changed view.
        QSignalSpy closed(FForm.get(), &TExamForm::Closed);
        QString message;
        std::vector<int> order;
        // The exit prompt opens modally from close(), so it is checked and clicked from inside
        // this callback.
        OnNextModal([&](QWidget* ADialog) {
            auto* prompt = qobject_cast<TExamExitPromptForm*>(ADialog);
            ASSERT_NE(prompt, nullptr);
            message = prompt->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text();
            // The warning sign at the top left of the work area, drawn.
            auto* icon = prompt->findChild<QLabel*>(QStringLiteral("WarningImage"));
            ASSERT_NE(icon, nullptr);
            EXPECT_TRUE(icon->isVisible());
            EXPECT_EQ(icon->pos(), QPoint(13, 40 + 13));
            const QColor sign = prompt->grab().toImage().pixelColor(icon->pos() + QPoint(12, 40));
            // The pixel sampled inside the drawn icon must be a warm warning colour: red above
            // 200, green above 150, blue below 120.
            EXPECT_TRUE(sign.red() > 200 && sign.green() > 150 && sign.blue() < 120) << sign.name().toStdString();
            // The header shows the program's name, drawn in its caption colour.
            auto* header = prompt->findChild<TZELWorkPanel*>(QStringLiteral("ZELHeaderWorkPanel"));
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->Caption(), QStringLiteral("ZEL Player"));
            const QImage top = header->grab().toImage();
            int ink = 0;
            // Counts pixels in the left third of the header that exactly match the caption colour;
            // more than 20 means caption text was painted.
            for (int y = 0; y < top.height(); ++y)
                for (int x = 0; x < top.width() / 3; ++x)
                    ink += top.pixelColor(x, y) == header->CanvasFontColor();
            EXPECT_GT(ink, 20) << "the caption is drawn";
            // Button x positions are collected in the order Close, Save, End, Cancel; is_sorted
            // later requires them to lie left to right in that order.
            for (TRectButton* button : {prompt->CloseButton(), prompt->SaveSessionButton(), prompt->EndExamButton(),
                                        prompt->CancelButton()})
                order.push_back(button->x());
            prompt->findChild<TRectButton*>(QLatin1String(c.Button))->DoButtonClick();
        });
        // Answers yes to any confirmation the chosen button leads to, such as End's question in
        // the EndExamButton round.
        ViewBoxes().Answers = {IDYES};
        FForm->close();
        // Several passes of the event loop let work queued by the prompt's button run before the
        // checks.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(message, English("EXAM_EXIT_PROMPT"));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        // Cancel and End keep the window open with no Closed signal; Save and Close close it once
        // and leave an empty view.
        EXPECT_EQ(FForm->isVisible(), !c.Closes) << c.Button;
        EXPECT_EQ(closed.count(), c.Closes ? 1 : 0) << c.Button;
        EXPECT_EQ(FForm->ViewState(), c.After) << c.Button;
        // One database for every round: the saved session stays.
        EXPECT_EQ(FSessions->Count(), saved) << c.Button;
        TearDown();
    }
}

TEST_F(ExamWindowEndTest, ASavedSessionResumesAtItsQuestionAndTime) {
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 10;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5}), launch));
    // Stopping the QTimer means only the explicit TimerTick calls below advance the clock.
    FForm->Timer()->stop();
    ChooseAnswer(0);
    FForm->NextItem();
    ChooseAnswer(2);
    // 42 ticks stand for 42 elapsed seconds, which the saved session must record.
    for (int i = 0; i < 42; ++i)
        FForm->TimerTick();
    // No to the save question keeps everything running.
    FForm->SaveSession();
    EXPECT_EQ(FSessions->Count(), 0);
    EXPECT_EQ(FForm->ViewState(), vsQuestion);
    ViewBoxes().Answers = {IDYES};
    FForm->SaveSession();
    ASSERT_EQ(FSessions->Count(), 1);
    // A confirmed save hides the window and records the place as index 1, the second question,
    // where the candidate stopped.
    EXPECT_FALSE(FForm->isVisible());
    TExamSession* session = FSessions->GetExamSession(0);
    EXPECT_EQ(session->QuestionIndex, 1);
    EXPECT_EQ(session->ElapsedSec, 42);

    std::unique_ptr<TMemoryStream> record = FSessions->FullExamInfo(session);
    ASSERT_NE(record, nullptr);
    // The stored record from FullExamInfo rebuilds the exam at the saved question and time.
    ASSERT_TRUE(FForm->ResumeExam(session, *record));
    FForm->show();
    FForm->Timer()->stop();
    EXPECT_EQ(FForm->CurrentPlace(), 1);
    // The ten-minute limit minus 42 seconds leaves 9:18 on the restored countdown.
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:09:18"));
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    // Choice 2, picked on the second question before saving, comes back checked.
    EXPECT_TRUE(frame->GetChoiceChecked(2));
    FForm->TimerTick();
    // One more tick counts down from the restored time, 9:18 to 9:17.
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:09:17"));
    // Finishing it removes the saved row.
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    EXPECT_EQ(FSessions->Count(), 0);
}

TEST_F(ExamWindowEndTest, ACloseDuringABoxWaitsAndLosesNothing) {
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 5;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5}), launch));
    ChooseAnswer(0);
    // Starts true, so the check below fails unless the answerer actually ran and close() returned
    // false.
    bool closedDuringBox = true;
    SetMessageBoxAnswerer([&](const TMessageBoxRequest&) {
        // Closing while Pause's message box is open must be refused rather than tearing the window
        // down under the box.
        closedDuringBox = FForm->close();
        return IDOK;
    });
    FForm->Pause();
    EXPECT_FALSE(closedDuringBox);
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_EQ(FForm->ViewState(), vsQuestion);
    FForm->StoreCurrentAnswer();
    // Choice 0 of the first question is stored as the review string "A".
    EXPECT_EQ(FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0)->ReviewString, QStringLiteral("A"));
}

TEST_F(ExamWindowEndTest, CommandLineSwitchesHoldForThisRunOnly) {
    FOptions->EnableShowAnswerButton = false;
    FOptions->RandomChoices = false;
    // Command-line switches turn on two options that the saved options have off.
    auto switches = [](TManagerOptions& AOptions) {
        AOptions.EnableShowAnswerButton = true;
        AOptions.RandomChoices = true;
    };
    TZELExamLaunchOptions launch;
    launch.CandidateName = QStringLiteral("Ann");
    // A failed start leaves the options as they were.
    EXPECT_FALSE(FForm->LoadExamFileFromCommandLine(FDir.filePath(QStringLiteral("missing.zel")), launch, switches));
    EXPECT_FALSE(FOptions->EnableShowAnswerButton);
    EXPECT_FALSE(FOptions->RandomChoices);
    // A run that starts has them until the window closes.
    ASSERT_TRUE(FForm->LoadExamFileFromCommandLine(WriteFile(ChoiceExamFile({5})), launch, switches));
    FForm->show();
    EXPECT_TRUE(FOptions->EnableShowAnswerButton);
    EXPECT_TRUE(FForm->RunFromCommandLine());
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    FForm->close();
    // After End and close, both options are back to their saved values and the window no longer
    // counts as a command-line run.
    EXPECT_FALSE(FOptions->EnableShowAnswerButton);
    EXPECT_FALSE(FOptions->RandomChoices);
    EXPECT_FALSE(FForm->RunFromCommandLine());
}

TEST_F(ExamWindowEndTest, AGuardedStartAsksTheAdministratorPasswordFirst) {
    FOptions->UseAdminPassword = true;
    FOptions->RequestAdminPasswordOnBeginExam = true;
    FOptions->SetAdminPassword(QStringLiteral("s3cret"));
    const QString path = WriteFile(ChoiceExamFile({5}));
    TZELExamLaunchOptions launch;
    launch.CandidateName = QStringLiteral("Ann");
    // No one to ask: refused. A wrong password: refused, nothing switched.
    EXPECT_FALSE(FForm->LoadExamFileFromCommandLine(path, launch));
    int asked = 0;
    // The comma expression counts the call and then returns false, a refused password.
    FForm->OnAskAdminPassword = [&] { return ++asked, false; };
    EXPECT_FALSE(FForm->LoadExamFileFromCommandLine(
        path, launch, [](TManagerOptions& AOptions) { AOptions.RequestAdminPasswordOnBeginExam = false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(FOptions->RequestAdminPasswordOnBeginExam);
    // A null reader shows that no exam was loaded.
    EXPECT_EQ(FForm->Core().Reader(), nullptr);
    FForm->OnAskAdminPassword = [&] { return ++asked, true; };
    EXPECT_TRUE(FForm->LoadExamFileFromCommandLine(path, launch));
    EXPECT_EQ(asked, 2);
}

TEST_F(ExamWindowEndTest, InstructionsFollowTheStoredTypeByte) {
    // Maps each stored type byte to its instructions text key; types 0 and 1 share one text, and
    // bytes with an empty key must produce empty instructions.
    const std::vector<std::pair<quint8, const char*>> table = {
        {0, "MULTIPLE_CHOICE_INSTRUCTION_HTML"}, {1, "MULTIPLE_CHOICE_INSTRUCTION_HTML"},
        {2, "SELECT_AND_PLACE_INSTRUCTION_HTML"}, {3, "POINT_AND_SHOOT_INSTRUCTION_HTML"},
        {4, "CREATE_TREE_INSTRUCTION_HTML"}, {5, "BUILD_LIST_AND_REORDER_INSTRUCTION_HTML"},
        {7, "DROP_AND_CONNECT_INSTRUCTION_HTML"}, {8, "FILL_IN_THE_BLANK_INSTRUCTION_HTML"},
        {9, "HOT_AREA_INSTRUCTIONS_HTML"}, {6, ""}, {0x80, ""}, {0x85, ""}};
    TRVStyle style = MakeStyleMain();
    for (const auto& [type, key] : table) {
        // InstructionsKeyOfType returns the key as a string, empty for bytes without instructions.
        EXPECT_EQ(InstructionsKeyOfType(type), QLatin1String(key)) << int(type);
        TInstructionsForm form;
        form.SetStyle(&style);
        form.Fill(type);
        const QString text = form.RichView()->toPlainText();
        // A non-empty C string means this type has instructions.
        if (*key) {
            EXPECT_FALSE(English(key).isEmpty()) << key;
            // The expected prefix is the text between the first '>' and the next '<' of the
            // English HTML: for "<h1>Steps</h1>..." it is "Steps", the first visible words.
            EXPECT_TRUE(text.startsWith(English(key).section(QLatin1Char('>'), 1).section(QLatin1Char('<'), 0, 0)))
                << key << ": " << text.left(40).toStdString();
        } else {
            EXPECT_TRUE(text.trimmed().isEmpty()) << int(type);
        }
    }
    // Escape closes the window.
    TInstructionsForm form;
    form.SetStyle(&style);
    form.Fill(5);
    form.show();
    // Escape pressed in the rich view hides the form.
    QTest::keyClick(form.RichView(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// The exam file's own list styles take the numbers above the standard
// three, where the instructions keep theirs: the instructions show their
// own numbered steps whatever lists the open file brought.
TEST_F(ExamWindowEndTest, InstructionsKeepTheirListsOverTheFilesListStyles) {
    // Lists each list line as its marker text followed by the number of its list style, so a first
    // decimal step reads "1." plus the value of ListDecimal.
    const auto markers = [](TRVStyle& AStyle) {
        TInstructionsForm form;
        form.SetStyle(&AStyle);
        form.Fill(4);
        QStringList shown;
        for (QTextBlock block = form.RichView()->document()->begin(); block.isValid(); block = block.next())
            if (QTextList* list = block.textList())
                shown << list->itemText(block) + QString::number(int(list->format().style()));
        return shown;
    };
    TRVStyle standard = MakeStyleMain();
    const QStringList expected = markers(standard);
    // Type 4's instructions have three list lines.
    ASSERT_EQ(expected.size(), 3);
    EXPECT_EQ(expected.front(), QStringLiteral("1.") + QString::number(int(QTextListFormat::ListDecimal)));
    TRVStyle withFileLists = MakeStyleMain();
    // Adds three list styles of two levels each, as an exam file's own lists would, after the
    // standard three.
    for (const TRVListType type : {rvlstUpperRoman, rvlstLowerAlpha, rvlstUpperAlpha}) {
        TRVListLevel level;
        level.ListType = type;
        level.FormatString = QStringLiteral("(%s)");
        TRVListInfo list;
        list.Levels = {level, level};
        withFileLists.AddListStyle(list);
    }
    EXPECT_EQ(markers(withFileLists), expected);
    // Six styles are the standard three plus the three added, while the instructions' markers stay
    // the same as without them.
    EXPECT_EQ(withFileLists.ListStyleCount(), 6);
}

TEST_F(ExamWindowEndTest, TheInstructionsOfTheQuestionInFrontOpenFromTheWindow) {
    TWindowExamPlan plan;
    // A single question of type 8, whose instructions begin with "Fill in the Blank".
    plan.Questions = {{8, 5, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    QString shown;
    int markPixels = -1;
    int lightPixels = -1;
    OnNextModal([&](QWidget* ADialog) {
        auto* form = qobject_cast<TInstructionsForm*>(ADialog);
        ASSERT_NE(form, nullptr);
        shown = form->RichView()->toPlainText();
        // The close mark is grey ink on the window's own light colour.
        auto* close = form->findChild<TCloseCaptionBtn*>();
        ASSERT_NE(close, nullptr);
        const QImage mark = close->grab().toImage();
        const QColor window = form->palette().color(QPalette::Window);
        // markPixels counts pixels of exactly 0x808080 grey; lightPixels counts pixels that differ
        // from the window colour and are brighter than it.
        markPixels = lightPixels = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x) {
                const QColor pixel = mark.pixelColor(x, y);
                markPixels += pixel == QColor(0x80, 0x80, 0x80) ? 1 : 0;
                lightPixels += pixel != window && qGray(pixel.rgb()) > qGray(window.rgb()) ? 1 : 0;
            }
        form->reject();
    });
    FForm->Action(QStringLiteral("acInstructions"))->trigger();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Fill in the Blank")));
    EXPECT_GT(markPixels, 12);
    EXPECT_EQ(lightPixels, 0) << "nothing lighter than the window: no white mark";
}

TEST_F(ExamWindowEndTest, TheLabsViewerListsTheLabsAndSaysTheyCannotPlay) {
    // The lab id is wrapped unchanged inside the InitExternalDisplay request.
    EXPECT_EQ(LabInitializeRequest(QStringLiteral("4711")),
              QStringLiteral("<KVRREQUEST><InitExternalDisplay showCorrect=\"true\" lockControls=\"false\">4711"
                             "</InitExternalDisplay></KVRREQUEST>"));
    EXPECT_EQ(LabShowRequest(), QStringLiteral("<KVRREQUEST><ShowExternalDisplay></ShowExternalDisplay></KVRREQUEST>"));
    // With one lab the combo box is hidden; with three it shows unless the second argument is
    // true.
    EXPECT_FALSE(LabComboVisible(1, false));
    EXPECT_TRUE(LabComboVisible(3, false));
    EXPECT_FALSE(LabComboVisible(3, true));

    TWindowExamPlan plan;
    plan.Questions = {{0, 5, -1}};
    // Three labs make the lab button visible and fill the viewer's combo box with Lab_01.swf to
    // Lab_03.swf.
    plan.Labs = 3;
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    EXPECT_TRUE(FForm->Button(QStringLiteral("LabRectButton"))->isVisible());
    QStringList entries;
    QString message;
    bool comboVisible = false;
    OnNextModal([&](QWidget* ADialog) {
        auto* viewer = qobject_cast<TLabViewerForm*>(ADialog);
        ASSERT_NE(viewer, nullptr);
        for (int i = 0; i < viewer->LabComboBox()->count(); ++i)
            entries << viewer->LabComboBox()->itemText(i);
        comboVisible = viewer->LabComboBox()->isVisible();
        message = viewer->MessageLabel()->text();
        viewer->accept();
    });
    // Opens the labs viewer modally; the callback above reads it and accepts it.
    FForm->ShowLabs(false);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Lab_01.swf"), QStringLiteral("Lab_02.swf"), QStringLiteral("Lab_03.swf")}));
    EXPECT_TRUE(comboVisible);
    EXPECT_EQ(message, English("LABS_CANNOT_PLAY"));
}

TEST_F(ExamWindowEndTest, ZoomStopsAtFiveStepsAndResetsEveryStyle) {
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5})));
    // Records every text style's size before zooming so the reset can be checked style by style.
    std::vector<int> sizes;
    for (const TFontInfo& style : FForm->StyleMain().TextStyles)
        sizes.push_back(style.Size);
    ChooseAnswer(1);
    // Six zoom-ins stop at step 5; the first text style grows one point per step, five in all.
    for (int i = 0; i < 6; ++i)
        FForm->ZoomText(1);
    EXPECT_EQ(FForm->ZoomStep(), 5);
    EXPECT_EQ(FForm->StyleMain().TextStyles[0].Size, sizes[0] + 5);
    // The question is shown again at the new size with its answer.
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    // The question is rebuilt at the new size and still shows the answer chosen before zooming.
    EXPECT_TRUE(frame->GetChoiceChecked(1));
    // Zoom 0 resets the step to 0 and every style to its recorded size.
    FForm->ZoomText(0);
    EXPECT_EQ(FForm->ZoomStep(), 0);
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(FForm->StyleMain().TextStyles[i].Size, sizes[i]);
}

TEST_F(ExamWindowEndTest, ADescriptionPageComesFirstWithTheTimerRunning) {
    TWindowExamPlan plan;
    plan.Questions = {{0, 5, -1}, {0, 5, -1}};
    plan.ShowDescription = true;
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 2;
    ASSERT_TRUE(Start(WindowExamFile(plan), launch));
    EXPECT_EQ(FForm->ViewState(), vsDescription);
    EXPECT_TRUE(FForm->DescriptionView()->isVisible());
    EXPECT_TRUE(FForm->Timer()->isActive());
    // On the description page the previous-item action is relabelled to begin the exam, and
    // marking and review are hidden.
    EXPECT_EQ(FForm->Action(QStringLiteral("acPreviousItem"))->text(), English("BEGIN_EXAM_BUTTON_CAPTION"));
    EXPECT_FALSE(FForm->MarkCheckBox()->isVisible());
    EXPECT_FALSE(FForm->ReviewPanel()->isVisible());
    FForm->Timer()->stop();
    FForm->TimerTick();
    // One tick from a two-minute limit leaves 1:59.
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:01:59"));
    // Begin restarts the countdown from the full limit.
    FForm->Action(QStringLiteral("acPreviousItem"))->trigger();
    EXPECT_EQ(FForm->ViewState(), vsQuestion);
    // Beginning resets the countdown to the full two minutes rather than carrying on from 1:59.
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:02:00"));
    // Leaving from the description asks first.
    SetUp();
    ASSERT_TRUE(Start(WindowExamFile(plan), launch));
    FForm->close();
    // No answer is queued for the exit question, so the window stays open after asking.
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_EQ(ViewBoxes().Requests.back().Text, English("EXAM_EXIT_PROMPT"));
}

// The score line keeps its three fields apart: the passing score, the
// candidate's score and the grade, on the report the window shows at the
// end, narrow or wide.
TEST_F(ExamWindowEndTest, TheScoreLineFieldsDoNotRunTogether) {
    FinishThree();
    auto* frame = qobject_cast<TScoreReportFrame*>(FForm->ScoreReport()->Widget());
    ASSERT_NE(frame, nullptr);
    // The fonts as a system with other faces or larger text gives them.
    const QFont bold = frame->BoldFont;
    const QFont title = frame->TitleFont;
    // Each pair is a frame width and a number of points added to both fonts, covering narrow and
    // wide frames and larger text.
    for (const auto& [width, grow] : std::initializer_list<std::pair<int, int>>{{640, 0}, {800, 0}, {1200, 0},
                                                                                {800, 8}, {1200, 10}}) {
        frame->BoldFont.setPointSize(bold.pointSize() + grow);
        frame->TitleFont.setPointSize(title.pointSize() + grow);
        frame->resize(width, frame->height());
        // Lets the resize take effect before the report is drawn.
        QCoreApplication::processEvents();
        QImage picture;
        // Drawing the report records the positions of the score line fields, read back through
        // LastScreenLayout.
        frame->DrawScoreReport(picture, false);
        const TScoreReportLayout& layout = frame->LastScreenLayout();
        // Each field must end more than 6 pixels before the next one starts.
        EXPECT_LT(layout.PassingScoreEnd + 6, layout.YourScoreLeft) << width << " +" << grow;
        EXPECT_LT(layout.YourScoreEnd + 6, layout.GradeLeft) << width << " +" << grow;
    }
}

TEST(PrintFileNameTest, TheDocumentNameMadeSafeForAFile) {
    const struct {
        const char* Doc;
        const char* File;
    } cases[] = {{"NB-101 Networking Basics - Examination Score Report", "NB-101 Networking Basics - Examination Score Report.pdf"},
                 {"A/B 1:2\\3", "A_B 1_2_3.pdf"},
                 {"  ", "ZEL.pdf"},
                 {"..", "ZEL...pdf"}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintFileName(QString::fromUtf8(c.Doc)), QString::fromUtf8(c.File)) << c.Doc;
}

// Without a printer the report goes to a PDF file: the save dialog proposes
// the exam's name, and the page keeps a margin above and beside the report.
TEST_F(ExamWindowEndTest, WithoutAPrinterTheReportGoesToANamedPdfWithMargins) {
    // With a printer installed the window would not offer a PDF file, so the test only runs
    // without one.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up";
    FinishThree();
    // Clearing the hook makes the form set up printing itself, which here opens a file dialog.
    FForm->OnSetupPrinter = nullptr;  // the window's own way
    const QString title = FForm->Core().Reader()->ZELFileProperties().ExamTitle;
    const QString target = FDir.filePath(QStringLiteral("chosen.pdf"));
    QString proposed;
    OnNextModal([&](QWidget* ADialog) {
        auto* dialog = qobject_cast<QFileDialog*>(ADialog);
        ASSERT_NE(dialog, nullptr);
        // The file name the dialog proposes before the test picks its own target.
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(FForm->PrintReport());
    EXPECT_TRUE(proposed.contains(title)) << proposed.toStdString();
    // The proposed name ends with the English score report title plus ".pdf", after the exam
    // title.
    EXPECT_TRUE(proposed.endsWith(English("EXAMINATION_SCORE_REPORT") + QStringLiteral(".pdf"))) << proposed.toStdString();
    ASSERT_TRUE(QFileInfo::exists(target));
    const QImage page = FirstPage(target, FDir.path());
    if (page.isNull())
        GTEST_SKIP() << "no PDF renderer installed";
    QRect ink;
    // Builds the bounding rectangle of every pixel darker than grey 200.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // 15 mm of a sheet about 210 by 280-297 mm.
    EXPECT_GE(ink.top(), page.height() * 4 / 100);
    EXPECT_GE(ink.left(), page.width() * 6 / 100);
    EXPECT_LE(ink.right(), page.width() * 94 / 100);
}

// The instructions' list lines are drawn with their markers, for every
// kind: bullets before the items of a bulleted list, 1., 2., ... before
// those of a numbered one. A marker is ink left of where the item's text
// starts.
TEST_F(ExamWindowEndTest, TheInstructionsDrawTheirListMarkers) {
    TWindowExamPlan plan;
    // Every type that has instructions; type 6 has none.
    for (quint8 type : {0, 1, 2, 3, 4, 5, 7, 8, 9})
        plan.Questions.push_back({type, 5, -1});
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    int numbered = 0;
    int allLines = 0;
    for (size_t place = 0; place < plan.Questions.size(); ++place) {
        SCOPED_TRACE(int(plan.Questions[place].Type));
        FForm->GoToItem(int(place), true);
        int listLines = 0;
        int marked = 0;
        QStringList markers;
        OnNextModal([&](QWidget* ADialog) {
            auto* form = qobject_cast<TInstructionsForm*>(ADialog);
            ASSERT_NE(form, nullptr);
            // A fixed 700 by 700 size makes the text layout, and so the pixel positions, the same
            // on every run.
            form->resize(700, 700);
            QCoreApplication::processEvents();
            TRichView* view = form->RichView();
            const QImage image = view->viewport()->grab().toImage();
            QTextDocument* document = view->document();
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                if (!block.textList())
                    continue;
                ++listLines;
                const QString marker = block.textList()->itemText(block);
                markers << marker;
                if (block.textList()->format().style() == QTextListFormat::ListDecimal) {
                    ++numbered;
                    // A numbered marker is its item number plus one and a dot: item 0 shows "1.".
                    EXPECT_EQ(marker, QStringLiteral("%1.").arg(block.textList()->itemNumber(block) + 1));
                }
                const QRectF box = document->documentLayout()->blockBoundingRect(block);
                const QTextLine line = block.layout()->lineAt(0);
                // Document coordinates are moved into the viewport by subtracting the scroll
                // offsets.
                const int textLeft = int(box.left() + line.x()) - view->horizontalScrollBar()->value();
                const int top = int(box.top() + line.y()) - view->verticalScrollBar()->value();
                int ink = 0;
                // Scans the first line's rows left of the text, keeping a 2-pixel gap; more than 3
                // pixels darker than grey 128 count as a drawn marker.
                for (int y = std::max(top, 0); y < top + int(line.height()) && y < image.height(); ++y)
                    for (int x = 0; x < textLeft - 2 && x < image.width(); ++x)
                        ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
                marked += ink > 3 ? 1 : 0;
            }
            form->reject();
        });
        FForm->Action(QStringLiteral("acInstructions"))->trigger();
        allLines += listLines;
        // Every list line must have a marker drawn.
        EXPECT_EQ(marked, listLines) << markers.join(QLatin1Char('|')).toStdString();
    }
    // More than three decimal lines in total, and more lines than decimal ones, so bulleted lists
    // were checked too.
    EXPECT_GT(numbered, 3) << "the numbered steps have their numbers";
    EXPECT_GT(allLines, numbered) << "and the bulleted ones their bullets";
}
