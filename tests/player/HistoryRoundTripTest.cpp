#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "platform/SQLite.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerProgram.h"
#include "session/ZELManagerOptions.h"
#include "services/TreeViewEx.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELHistoryList.h"

namespace zel::player::test {
namespace {

using HistoryRoundTrip = TPlayerShellTest;

void Choose(TExamForm& AExam, int AChoice) {
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(AExam.VisibleFrame());
    ASSERT_NE(frame, nullptr);
    frame->ChoiceControl(AChoice)->click();
}

void ClickFirstRow(THistoryForm& AForm) {
    TZELDrawGrid* grid = AForm.HistoryListView();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, grid->FixedRows()).center());
    QCoreApplication::processEvents();
}

// From the history window: Answers and its Close come back to the same
// history window; a retake that ends with a score closes it, and the next
// history window lists the new record too.
TEST_F(HistoryRoundTrip, TheHistoryWindowComesBackOnlyWhileItsRowsHold) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();

    const QString path = WriteFile(QStringLiteral("two.zel"), zel::test::ChoiceExamFile({5, 5}));
    TZELExamLaunchOptions launch;
    launch.CandidateName = QStringLiteral("Ann");
    ASSERT_TRUE(exam.LoadExamFileFromCommandLine(path, launch));
    main.LaunchExamWindow();
    Choose(exam, 1);  // wrong
    exam.NextItem();
    Choose(exam, 0);  // right
    exam.End();
    ASSERT_TRUE(exam.ExamFinished());
    exam.close();
    QCoreApplication::processEvents();
    auto records = [&] {
        return FServices->Database()->GetTable(QStringLiteral("SELECT count(*) FROM history_items")).FieldAsInteger(0);
    };
    ASSERT_EQ(records(), 1);

    // Each step runs once the history window is modal again; what happens
    // in the exam window runs while the history window waits hidden.
    bool answersChecked = false;
    bool cameBack = false;
    bool retakeEnded = false;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        ASSERT_EQ(history->HistoryListView()->ItemCount(), 1);
        ClickFirstRow(*history);
        history->acAnswers->trigger();
        EXPECT_FALSE(history->isVisible());
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(exam.isVisible());
            EXPECT_EQ(exam.ViewState(), vsQuestion);
            EXPECT_EQ(exam.CurrentPlace(), 0);
            EXPECT_EQ(exam.Action(QStringLiteral("acEnd"))->text(), QStringLiteral("Close"));
            answersChecked = true;
            // Answers > Close: the same history window again.
            WhenModal([&](QWidget* AAgain) {
                auto* again = qobject_cast<THistoryForm*>(AAgain);
                ASSERT_NE(again, nullptr) << AAgain->metaObject()->className();
                cameBack = again->isVisible() && !exam.isVisible();
                // A retake that ends with a score: the history window goes.
                ClickFirstRow(*again);
                again->acTakeIncorrectOnly->trigger();
                QTimer::singleShot(0, [&] {
                    ASSERT_TRUE(exam.isVisible());
                    ASSERT_EQ(exam.PlaceCount(), 1);
                    Choose(exam, 0);
                    exam.End();
                    ASSERT_TRUE(exam.ExamFinished());
                    retakeEnded = true;
                    exam.close();
                });
            });
            exam.close();
        });
    });
    main.ShowHistoryForm();
    QCoreApplication::processEvents();
    EXPECT_TRUE(answersChecked);
    EXPECT_TRUE(cameBack);
    ASSERT_TRUE(retakeEnded);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(exam.isVisible());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(records(), 2);

    int listed = -1;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr);
        listed = history->HistoryListView()->ItemCount();
        history->reject();
    });
    main.ShowHistoryForm();
    EXPECT_EQ(listed, 2);
}

// History > Answers of a create-a-tree answer: with the correct answer
// hidden, Alt+M, Alt+R and Delete move and remove nothing, and the tree's
// buttons are off; the next session's tree answers again.
TEST_F(HistoryRoundTrip, AnswersShownFromTheHistoryTakeNoKeys) {
    std::unique_ptr<TPlayerProgram> program = ShownProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();

    zel::test::TWindowExamPlan plan;
    plan.Questions = {{qtCreateATree, 6}};
    const QString path = WriteFile(QStringLiteral("tree.zel"), zel::test::WindowExamFile(plan));
    main.AddExamFiles({path});
    StartListedExam(main, path);
    ASSERT_TRUE(exam.isVisible());
    auto treeOf = [&exam]() -> TCreateATreeAnswerFrame* {
        auto* frame = dynamic_cast<TCreateATreeViewFrame*>(exam.VisibleFrame());
        return frame ? frame->TreeFrame() : nullptr;
    };
    // The first choice placed under the first node that takes one with the
    // Move button.
    auto place = [&exam](TCreateATreeAnswerFrame& ATree) {
        exam.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&exam));
        TTreeViewEx* target = ATree.TargetTree();
        for (TTreeNode* node = target->Nodes().GetFirst(); node; node = target->Nodes().GetNext(node))
            if (TCustomTreeViewEx::GetNodeRecord(node)->CanAcceptNode) {
                target->SetFocusedNode(node);
                break;
            }
        ATree.SourceTree()->SetFocusedNode(ATree.SourceTree()->Nodes().GetFirst());
        target->setFocus();
        QTest::mouseClick(ATree.MoveButton(), Qt::LeftButton);
    };
    TCreateATreeAnswerFrame* tree = treeOf();
    ASSERT_NE(tree, nullptr);
    place(*tree);
    const QString placed = exam.VisibleFrame()->ReviewString();
    ASSERT_FALSE(placed.isEmpty());
    exam.End();
    ASSERT_TRUE(exam.ExamFinished());
    exam.close();
    QCoreApplication::processEvents();

    bool checked = false;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        ClickFirstRow(*history);
        history->acAnswers->trigger();
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(exam.isVisible());
            exam.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&exam));
            // The candidate hides the correct answer to see their own.
            auto* showAnswer = exam.findChild<TRectButton*>(QStringLiteral("ShowAnswerCheckButton"));
            ASSERT_NE(showAnswer, nullptr);
            showAnswer->DoButtonClick();
            TCreateATreeAnswerFrame* shown = treeOf();
            ASSERT_NE(shown, nullptr);
            EXPECT_FALSE(exam.VisibleFrame()->AnswerIsVisible());
            EXPECT_EQ(exam.VisibleFrame()->ReviewString(), placed);
            TTreeViewEx* target = shown->TargetTree();
            for (TTreeNode* node = target->Nodes().GetFirst(); node; node = target->Nodes().GetNext(node))
                if (!TCustomTreeViewEx::GetNodeRecord(node)->IsStructureNode)
                    target->SetFocusedNode(node);
            shown->SourceTree()->SetFocusedNode(shown->SourceTree()->Nodes().GetFirst());
            target->setFocus();
            for (const QKeySequence& key : {QKeySequence(Qt::ALT | Qt::Key_M), QKeySequence(Qt::ALT | Qt::Key_R),
                                            QKeySequence(Qt::Key_Delete)}) {
                QTest::keySequence(target, key);
                QCoreApplication::processEvents();
                EXPECT_EQ(exam.VisibleFrame()->ReviewString(), placed) << key.toString().toStdString();
            }
            EXPECT_FALSE(shown->MoveButton()->isEnabled());
            EXPECT_FALSE(shown->RemoveButton()->isEnabled());
            checked = true;
            WhenModal([](QWidget* AAgain) { qobject_cast<QDialog*>(AAgain)->reject(); });
            exam.close();
        });
    });
    main.ShowHistoryForm();
    QCoreApplication::processEvents();
    EXPECT_TRUE(checked);

    // A new session of the same run answers again.
    StartListedExam(main, path);
    tree = treeOf();
    ASSERT_NE(tree, nullptr);
    place(*tree);
    EXPECT_EQ(exam.VisibleFrame()->ReviewString(), placed);
    exam.End();
    exam.close();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace zel::player::test
