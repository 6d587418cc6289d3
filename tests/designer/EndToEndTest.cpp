// An exam made through the real main window and its editor pages, saved,
// and taken in the player's session core with every answer right.

#include "designer/MainFormUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "model/MultipleChoiceKind.h"
#include "model/QuestionKinds.h"
#include "model/ZELQuestion.h"
#include "services/ProgramLocalizationStores.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "session/ExamSessionCore.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerOptions.h"
#include "support/ZelTest.h"
#include "PlayerSessionTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zel {
namespace {

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        FPrevious = GlobalLocalizationStore();
        FStore = std::make_unique<TDesignerLocalizationStore>(nullptr);
        FStore->SetCurrentLanguage(QStringLiteral("English"));
        SetGlobalLocalizationStore(FStore.get());
        // Unlike DialogsTest, no reply queue: every box is recorded and answered No.
        SetMessageBoxAnswerer([this](const TMessageBoxRequest& ARequest) {
            Boxes << ARequest.Text;
            return IDNO;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerer({});
        SetGlobalLocalizationStore(FPrevious);
    }

    // The visible choice controls of the page on show, in row order.
    static QList<QAbstractButton*> ChoiceButtons(QWidget* APage) {
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : APage->findChildren<QAbstractButton*>())
            if ((qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button)) && button->isVisibleTo(APage))
                buttons << button;
        // findChildren gives no row order, so the buttons are sorted by the height of their
        // top-left corner in page coordinates.
        std::sort(buttons.begin(), buttons.end(), [APage](QAbstractButton* A, QAbstractButton* B) {
            return A->mapTo(APage, QPoint()).y() < B->mapTo(APage, QPoint()).y();
        });
        return buttons;
    }

    QStringList Boxes;
    // The saved file lives in a temporary directory that goes away with the fixture.
    QTemporaryDir Dir;

private:
    TLocalizationStore* FPrevious = nullptr;
    std::unique_ptr<TDesignerLocalizationStore> FStore;
};

TEST_F(EndToEndTest, AnExamMadeInTheDesignerScoresFullMarksInThePlayer) {
    const QString path = Dir.filePath(QStringLiteral("made.zel"));
    {
        TZELDesignerMainForm window(nullptr);
        // Saving takes this path instead of asking for a name.
        window.OnAskSaveFileName = [&](const QString&) { return path; };
        window.resize(1100, 760);
        // Shown and active so that the simulated mouse clicks reach the page's controls.
        window.show();
        QApplication::setActiveWindow(&window);
        window.Action(QStringLiteral("acFileNew"))->trigger();
        TTreeNode* exam = window.ExamFile().ExamTree().FirstTop()->Child(0);

        // Question 1, single select: choice B is right.
        window.SelectNodes({exam->Child(0)}, exam->Child(0));
        QWidget* page = window.FrameCollection().VisibleDesignFrame();
        // Lets the page finish laying out before its buttons are looked up and clicked.
        QApplication::processEvents();
        ASSERT_EQ(page, window.FrameCollection().Page(TPageKind::pkMultipleChoice));
        QList<QAbstractButton*> buttons = ChoiceButtons(page);
        ASSERT_GE(buttons.size(), 4);
        // The second row, choice B.
        QTest::mouseClick(buttons[1], Qt::LeftButton);

        // Question 2, multiple select: A and D are right.
        window.NewQuestion(1, false);
        ASSERT_EQ(exam->ChildCount(), 2);
        page = window.FrameCollection().VisibleDesignFrame();
        QApplication::processEvents();
        buttons = ChoiceButtons(page);
        ASSERT_GE(buttons.size(), 4);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        // Rows 0 and 3, choices A and D.
        QTest::mouseClick(buttons[3], Qt::LeftButton);

        // Leaving the question saves it; then the file.
        window.SelectNodes({exam}, exam);
        window.Action(QStringLiteral("acFileSave"))->trigger();
        // A file that still needs saving fails here, printing every box shown on the way.
        ASSERT_FALSE(window.ExamFile().NeedSaving()) << Boxes.join(QLatin1Char('\n')).toStdString();

        // While the designer holds the file the player refuses it.
        TExamSessionCore refused;
        // The options object lives only in this scope, as long as the refused session core.
        TManagerOptions options{nullptr};
        refused.ManagerOptionsLink = &options;
        QStringList messages;
        refused.OnShowMessage = [&](TSessionMessageKind, const QString& AText) { messages << AText; };
        // The open fails while the window still has the file, and the core reports at least one
        // message.
        EXPECT_FALSE(refused.OpenExam(path));
        EXPECT_FALSE(messages.isEmpty());
        // Closing the file lets the player open it once the window's scope ends.
        window.ExamFile().CloseFile();
    }

    test::TInOrderSession session;
    ASSERT_TRUE(session.Start(path));
    TExamSessionCore& core = session.Core;
    TQuestionTableItemCollection& table = core.QuestionTable();
    ASSERT_EQ(table.Count(), 2);
    QStringList rightLetters;
    for (int i = 0; i < table.Count(); ++i) {
        TQuestionTableItem& item = *table.GetQuestionTableItem(i);
        // Each question is read back from the saved file at its stream position, and its right
        // letters are decoded from it.
        std::unique_ptr<TQuestion> question = core.Reader()->GetQuestion(item.StreamPos);
        auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question.get());
        ASSERT_NE(choice, nullptr);
        const TMultipleChoiceCorrectAnswer correct = TMultipleChoiceCorrectAnswer::Decode(*choice);
        rightLetters << correct.Letters;
        // An unanswered answer sized to the question's choices, with the right letters as its
        // response, so scoring should give it full credit.
        TMultipleChoiceAnswer answer = TMultipleChoiceAnswer::Unanswered(choice->ChoiceCount);
        answer.Response = correct.Letters;
        item.UserScore = ScoreStoredAnswer(*question, answer.Encode());
        // Marked complete so the history item counts the question as answered.
        item.Incomplete = false;
    }
    // Confirms that the clicks were saved as B for the first question and AD for the second.
    EXPECT_EQ(rightLetters, (QStringList{QStringLiteral("B"), QStringLiteral("AD")}));
    TZELHistoryItem* result = core.BuildHistoryItem();
    ASSERT_NE(result, nullptr);
    // 1000 is the score for every answer right, and Grade is set.
    EXPECT_EQ(result->CandidateScore, 1000);
    EXPECT_TRUE(result->Grade);
}

}  // namespace
}  // namespace zel
