#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QScreen>

#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "model/ZELStream.h"
#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerProgram.h"
#include "player/ScoreReportFrameUnit.h"
#include "player/ScoreReportViewerFormUnit.h"
#include "platform/richtext/RichRTF.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/TreeViewEx.h"
#include "session/ExamSessionsContainer.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerOptions.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"
#include "views/controls/ZELLabels.h"

namespace zel::player::test {
namespace {


void Choose(TExamForm& AExam, int AChoice) {
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(AExam.VisibleFrame());
    ASSERT_NE(frame, nullptr);
    frame->ChoiceControl(AChoice)->click();
}

void ClickRow(THistoryForm& AForm, int ARow) {
    TZELDrawGrid* grid = AForm.HistoryListView();
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, grid->FixedRows() + ARow).center());
    QCoreApplication::processEvents();
}

void ClickFirstRow(THistoryForm& AForm) { ClickRow(AForm, 0); }

QByteArray ReadAll(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The candidates of the history rows, top to bottom.
QStringList ListedCandidates(THistoryForm& AForm) {
    QStringList names;
    TZELHistoryList* grid = AForm.HistoryListView();
    for (int i = 0; i < grid->ItemCount(); ++i)
        names << grid->GetZELListItem(i)->SubItems.value(0);
    return names;
}

// A two-question exam taken from the command line by ACandidate, one answer
// wrong, ended with a score (AAtEnd looks at it then) and closed.
void TakeAndEndAnExam(TPlayerProgram& AProgram, const QString& AExamFile, const QString& ACandidate,
                      const std::function<void()>& AAtEnd = {}) {
    TExamForm& exam = AProgram.ExamForm();
    TZELExamLaunchOptions launch;
    launch.CandidateName = ACandidate;
    ASSERT_TRUE(exam.LoadExamFileFromCommandLine(AExamFile, launch));
    AProgram.MainForm().LaunchExamWindow();
    Choose(exam, 1);  // wrong
    exam.NextItem();
    Choose(exam, 0);  // right
    exam.End();
    ASSERT_TRUE(exam.ExamFinished());
    if (AAtEnd)
        AAtEnd();
    exam.close();
    QCoreApplication::processEvents();
}

// A copy of stored answers with random bytes from 70 on, the answers checked
// to be long enough that the file name and the checksum end before the cut.
QByteArray GarbledFrom70(const QByteArray& ARecord, const QString& AFile, unsigned ASeed) {
    TMemoryStream head;
    WriteStreamString(AFile, head);
    WriteStreamInteger(0, head);
    EXPECT_LT(head.Size(), 70);
    EXPECT_GT(ARecord.size(), 130);
    QByteArray garbled = ARecord;
    std::mt19937 random(ASeed);
    for (qsizetype i = 70; i < garbled.size(); ++i)
        garbled[i] = char(random() & 0xFF);
    return garbled;
}

// The stored answers of the first row of ATable.
QByteArray StoredAnswers(TSQLiteDatabase& ADatabase, const QString& ATable) {
    const std::unique_ptr<TMemoryStream> blob =
        ADatabase.GetTable(QStringLiteral("SELECT full_exam_info FROM ") + ATable).FieldAsBlob(0);
    return blob ? blob->Bytes() : QByteArray();
}

// A record of an earlier run, without a session record.
void StoreOldRecord(TSQLiteDatabase* ADatabase, const QString& ACandidate, QDate ADate) {
    const TZELHistoryManager earlierRun(ADatabase);
    TZELHistoryItem item(ADatabase);
    item.ExamName = QStringLiteral("Earlier");
    item.CandidateName = ACandidate;
    item.ExamDate = item.ExamTime = QDateTime(ADate, QTime(10, 0));
    item.PassingScore = 700;
    item.CandidateScore = 800;
    item.Grade = true;
    ASSERT_TRUE(item.InsertToDataBase(nullptr));
}

class HistoryRoundTrip : public TPlayerShellTest {
protected:
    // The program shown with answers open to review, every box answered
    // Yes; with AOldRecords the history holds two records of earlier runs
    // (Zed's of 2020 and Amy's of 2021) before it starts.
    std::unique_ptr<TPlayerProgram> StartProgram(bool AOldRecords) {
        FBoxAnswer = IDYES;
        if (AOldRecords) {
            StoreOldRecord(FServices->Database(), QStringLiteral("Zed"), QDate(2020, 5, 1));
            StoreOldRecord(FServices->Database(), QStringLiteral("Amy"), QDate(2021, 5, 1));
        }
        std::unique_ptr<TPlayerProgram> program = MakeProgram();
        program->MainForm().ManagerOptions().EnableViewAnswersButton = true;
        ShowAndSettle(program->MainForm());
        return program;
    }
    QString ExamFile() { return WriteFile(QStringLiteral("two.zel"), zel::test::ChoiceExamFile({5, 5})); }
};

// From the history window: Answers and its Close come back to the same
// history window; a retake that ends with a score closes it, and the next
// history window lists the new record too.
TEST_F(HistoryRoundTrip, TheHistoryWindowComesBackOnlyWhileItsRowsHold) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(false);
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    TakeAndEndAnExam(*program, ExamFile(), QStringLiteral("Ann"));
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

// The start reads none of the stored history, nor does the end of an exam,
// which only adds its own record; the first look at the history reads the
// stored records, and the history window lists them all, this run's last.
TEST_F(HistoryRoundTrip, StoredRecordsWaitForTheirFirstUseAndComeBeforeThisRunsOwn) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(true);
    TZELManagerMainForm& main = program->MainForm();
    EXPECT_TRUE(main.HistoryManager().LoadPending());
    TakeAndEndAnExam(*program, ExamFile(), QStringLiteral("Kim"));
    EXPECT_TRUE(main.HistoryManager().LoadPending());
    ASSERT_EQ(main.HistoryManager().HistoryItemCount(), 3);
    EXPECT_FALSE(main.HistoryManager().LoadPending());
    EXPECT_EQ(main.HistoryManager().GetHistoryItem(0)->CandidateName, QStringLiteral("Zed"));
    EXPECT_EQ(main.HistoryManager().GetHistoryItem(2)->CandidateName, QStringLiteral("Kim"));

    QStringList listed;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr);
        listed = ListedCandidates(*history);
        history->reject();
    });
    main.ShowHistoryForm();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Amy"), QStringLiteral("Kim"), QStringLiteral("Zed")}));
}

// History > Answers > Close reads the rows again: they come back in the
// order the header's arrow shows, by date and by a column the user chose.
TEST_F(HistoryRoundTrip, RowsComeBackFromAnswersInTheOrderTheArrowShows) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(true);
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    TakeAndEndAnExam(*program, ExamFile(), QStringLiteral("Kim"));

    struct TRound {
        int HeaderClicked;
        QStringList Order;
    };
    // A new window lists the newest first; a click on the date's header
    // turns that to the oldest first, and a first click on the candidate's
    // header sorts by name, descending.
    const std::vector<TRound> rounds = {
        {0, {QStringLiteral("Zed"), QStringLiteral("Amy"), QStringLiteral("Kim")}},
        {1, {QStringLiteral("Zed"), QStringLiteral("Kim"), QStringLiteral("Amy")}},
    };
    size_t round = 0;
    QStringList before, after;
    std::vector<std::pair<int, int>> arrows;  // (column, direction) before and after
    std::function<void(QWidget*)> step = [&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        TZELHistoryList* grid = history->HistoryListView();
        if (round > 0) {
            // Back from Answers > Close.
            after << ListedCandidates(*history).join(QLatin1Char(','));
            arrows.emplace_back(grid->OrderCol, grid->GetCurrentSortDirection());
        }
        if (round == rounds.size()) {
            history->reject();
            return;
        }
        const TRound& now = rounds[round++];
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(now.HeaderClicked, 0).center());
        QCoreApplication::processEvents();
        before << ListedCandidates(*history).join(QLatin1Char(','));
        EXPECT_EQ(ListedCandidates(*history), now.Order);
        arrows.emplace_back(grid->OrderCol, grid->GetCurrentSortDirection());
        ClickRow(*history, int(now.Order.indexOf(QStringLiteral("Kim"))));
        ASSERT_TRUE(history->acAnswers->isEnabled());
        history->acAnswers->trigger();
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(exam.isVisible());
            WhenModal(step);
            exam.close();
        });
    };
    WhenModal(step);
    main.ShowHistoryForm();
    QCoreApplication::processEvents();
    ASSERT_EQ(round, rounds.size());
    EXPECT_EQ(after, before);
    ASSERT_EQ(arrows.size(), 4u);
    EXPECT_EQ(arrows[1], arrows[0]) << "date, ascending";
    EXPECT_EQ(arrows[0], std::make_pair(0, 0));
    EXPECT_EQ(arrows[3], arrows[2]) << "candidate, descending";
    EXPECT_EQ(arrows[2], std::make_pair(1, 1));
}

// The report at the end of an exam draws its picture only: the rich-text
// form is built when the history saves the record as RTF, after the viewer
// showed it, and holds what a report built for RTF at once holds.
TEST_F(HistoryRoundTrip, TheRichTextReportIsBuiltWhenSavedAndSavesTheSameContent) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(false);
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    TakeAndEndAnExam(*program, ExamFile(), QStringLiteral("Kim"), [&] {
        auto* endFrame = qobject_cast<TScoreReportFrame*>(exam.ScoreReport()->Widget());
        ASSERT_NE(endFrame, nullptr);
        ASSERT_TRUE(endFrame->isVisibleTo(&exam));
        auto* hidden = endFrame->findChild<TRichView*>(QStringLiteral("ScoreReportRichView"));
        ASSERT_NE(hidden, nullptr);
        EXPECT_TRUE(hidden->Document().IsEmpty()) << "built at the end of the exam";
    });

    const QString saved = WriteFile(QStringLiteral("report.rtf"), {});
    bool viewerShown = false;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr);
        ClickFirstRow(*history);
        QTimer::singleShot(0, [&] {
            TScoreReportViewerForm* viewer = history->ScoreReportViewerForm();
            viewerShown = viewer->isVisible();
            auto* viewerHidden =
                viewer->ScoreReportFrame()->findChild<TRichView*>(QStringLiteral("ScoreReportRichView"));
            EXPECT_TRUE(viewerHidden && viewerHidden->Document().IsEmpty()) << "built for the viewer";
            viewer->accept();
        });
        history->acScoreReport->trigger();
        history->OnSaveFileName = [&](const QString&, const QString&, const QString&, const QString&) {
            return saved;
        };
        history->acSaveAs->trigger();
        history->reject();
    });
    main.ShowHistoryForm();
    EXPECT_TRUE(viewerShown);

    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    ASSERT_TRUE(rtf.startsWith("{\\rtf"));
    ASSERT_EQ(main.HistoryManager().HistoryItemCount(), 1);
    TScoreReportFrame fresh;
    fresh.LoadScoreInfo(main.HistoryManager().GetHistoryItem(0));
    fresh.CreateScoreReport(true);
    fresh.DecreaseDiagramSize();
    EXPECT_EQ(rtf, WriteRTF(fresh.ScoreReportRichView()->Document(), fresh.ScoreReportStyle()));
    EXPECT_TRUE(rtf.contains("Kim"));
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

// History > Saved Sessions > Resume leaves the window hidden, and a resumed
// session that ends with a score never shows it again: the sort the
// candidate chose before Resume comes back in the next history window.
TEST_F(HistoryRoundTrip, TheSortChosenBeforeResumeComesBack) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(false);
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    TakeAndEndAnExam(*program, ExamFile(), QStringLiteral("Ann"));
    TZELExamLaunchOptions launch;
    launch.CandidateName = QStringLiteral("Bob");
    ASSERT_TRUE(exam.LoadExamFileFromCommandLine(ExamFile(), launch));
    main.LaunchExamWindow();
    Choose(exam, 0);
    exam.SaveSession();
    QCoreApplication::processEvents();
    ASSERT_FALSE(exam.isVisible());
    ASSERT_EQ(main.ExamSessionsContainer().Count(), 1);

    std::pair<int, int> historySort, sessionSort;
    bool resumed = false;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        // The candidate's column in both grids, then Resume.
        TZELDrawGrid* grid = history->HistoryListView();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, 0).center());
        historySort = {history->HistoryListView()->OrderCol, history->HistoryListView()->GetCurrentSortDirection()};
        history->SetActiveTab(1);
        QCoreApplication::processEvents();
        TZELDrawGrid* sessions = history->ExamSessionsListView();
        QTest::mouseClick(sessions, Qt::LeftButton, {}, sessions->CellRect(2, 0).center());
        sessionSort = {history->ExamSessionsListView()->OrderCol,
                       history->ExamSessionsListView()->GetCurrentSortDirection()};
        QTest::mouseClick(sessions, Qt::LeftButton, {}, sessions->CellRect(1, sessions->FixedRows()).center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(history->acResumeExam->isEnabled());
        history->acResumeExam->trigger();
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(exam.isVisible());
            resumed = true;
            exam.End();
            ASSERT_TRUE(exam.ExamFinished());
            exam.close();
        });
    });
    main.ShowHistoryForm(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(resumed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(historySort, std::make_pair(1, 1));
    EXPECT_EQ(sessionSort.first, 2);

    std::pair<int, int> historyAgain, sessionAgain;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr);
        historyAgain = {history->HistoryListView()->OrderCol, history->HistoryListView()->GetCurrentSortDirection()};
        sessionAgain = {history->ExamSessionsListView()->OrderCol,
                        history->ExamSessionsListView()->GetCurrentSortDirection()};
        history->reject();
    });
    main.ShowHistoryForm();
    EXPECT_EQ(historyAgain, historySort);
    EXPECT_EQ(sessionAgain, sessionSort);
}

// A record whose stored exam data keep the exam file's name and checksum
// but are cut or garbled after them: Answers and each retake of the History
// window, clicked, say that the record's answers are damaged, not that the
// exam file is; nothing opens, and the record and the file stay as they were.
TEST_F(HistoryRoundTrip, AnswersAndRetakesOfADamagedRecordBlameTheRecord) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(false);
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    const QString file = WriteFile(QStringLiteral("three.zel"), zel::test::ChoiceExamFile({5, 5, 5}));
    const QByteArray fileBytes = ReadAll(file);
    // One answer wrong, one right and marked, one left: every retake has
    // questions to take.
    TZELExamLaunchOptions launch;
    launch.CandidateName = QStringLiteral("Ann");
    ASSERT_TRUE(exam.LoadExamFileFromCommandLine(file, launch));
    main.LaunchExamWindow();
    Choose(exam, 1);
    exam.NextItem();
    Choose(exam, 0);
    QTest::mouseClick(exam.MarkCheckBox(), Qt::LeftButton, {}, exam.MarkCheckBox()->rect().center());
    exam.NextItem();
    exam.End();
    ASSERT_TRUE(exam.ExamFinished());
    exam.close();
    QCoreApplication::processEvents();

    TSQLiteDatabase& database = *FServices->Database();
    auto storedRecord = [&] { return StoredAnswers(database, QStringLiteral("history_items")); };
    const QByteArray record = storedRecord();
    const QByteArray garbled = GarbledFrom70(record, file, 7);
    ASSERT_FALSE(HasFailure());
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"cut at 70", record.left(70)},
        {"cut at 120", record.left(120)},
        {"random bytes after 70", garbled},
    };
    const QString damaged = LocalizedText(QStringLiteral("HISTORY_ANSWERS_DAMAGED"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        database.ExecSQL(QStringLiteral("UPDATE history_items SET full_exam_info = ?"), {c.Bytes});
        FBoxes.clear();
        QStringList commands;
        bool done = false;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
            ClickFirstRow(*history);
            auto* answers = history->findChild<QWidget*>(QStringLiteral("AnswersZELLabel"));
            ASSERT_NE(answers, nullptr);
            ASSERT_TRUE(answers->isEnabled());
            QTest::mouseClick(answers, Qt::LeftButton, {}, answers->rect().center());
            commands << QStringLiteral("Answers");
            QCoreApplication::processEvents();
            EXPECT_FALSE(exam.isVisible());
            ASSERT_TRUE(history->isVisible());
            // Each retake from the menu its label opens.
            QMenu* menu = history->RetakePopupMenu();
            for (QAction* retake : menu->actions()) {
                ASSERT_TRUE(retake->isEnabled()) << retake->text().toStdString();
                TZELPopupLabel* label = history->RetakeZELLabel();
                QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
                ASSERT_TRUE(menu->isVisible());
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(retake).center());
                commands << retake->text();
                QCoreApplication::processEvents();
                EXPECT_FALSE(menu->isVisible());
                EXPECT_FALSE(exam.isVisible());
                ASSERT_TRUE(history->isVisible());
            }
            EXPECT_EQ(history->HistoryListView()->ItemCount(), 1);
            done = true;
            QTest::keyClick(history, Qt::Key_Escape);
        });
        auto* historyButton = main.findChild<QWidget*>(QStringLiteral("HistoryButton"));
        ASSERT_NE(historyButton, nullptr);
        QTest::mouseClick(historyButton, Qt::LeftButton, {}, historyButton->rect().center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(done);
        ASSERT_EQ(commands.size(), 4);
        EXPECT_EQ(FBoxes, QStringList(4, damaged)) << commands.join(u'|').toStdString();
        EXPECT_FALSE(FBoxes.contains(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"))));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(storedRecord(), c.Bytes);
        EXPECT_EQ(ReadAll(file), fileBytes);
    }
}

// The list window maximized: the History window opens centred on it, after
// an exam as before one, and whole on the screen; History > Answers > Close
// brings the list window back maximized, not as a normal window. The window
// manager forgets the state of a window it unmaps (as X11 window managers
// do); the filter below does the same.
class TForgetStateWhenHidden : public QObject {
public:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Hide)
            static_cast<QWidget*>(AWatched)->setWindowState(Qt::WindowNoState);
        return false;
    }
};

TEST_F(HistoryRoundTrip, AMaximizedListWindowStaysTheOwnerHistoryCentresOn) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(false);
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    QScreen* screen = main.screen();
    ASSERT_NE(screen, nullptr);
    const QRect work = screen->availableGeometry();
    main.showMaximized();
    QTest::qWait(20);
    ASSERT_TRUE(main.isMaximized());
    TForgetStateWhenHidden windowManager;
    main.installEventFilter(&windowManager);
    // An exam taken from the list and ended first.
    TakeAndEndAnExam(*program, ExamFile(), QStringLiteral("Ann"));
    QTest::qWait(20);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isMaximized()) << "back from the exam";
    EXPECT_EQ(main.frameGeometry(), work);

    // Where the History window stands against its owner and the screen.
    auto placement = [&](THistoryForm& AForm) {
        const QRect frame = AForm.frameGeometry();
        const QPoint off = frame.center() - main.frameGeometry().center();
        return std::make_tuple(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1, work.contains(frame),
                               main.isMaximized());
    };
    const auto expected = std::make_tuple(true, true, true);
    std::tuple<bool, bool, bool> first{}, back{};
    bool answersShown = false;
    bool cameBack = false;
    QObject watches;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        QTest::qWait(20);
        first = placement(*history);
        ClickFirstRow(*history);
        auto* answers = history->findChild<QWidget*>(QStringLiteral("AnswersZELLabel"));
        ASSERT_NE(answers, nullptr);
        QTest::mouseClick(answers, Qt::LeftButton, {}, answers->rect().center());
        answersShown = exam.isVisible();
        if (!answersShown) {
            QTest::keyClick(AModal, Qt::Key_Escape);
            return;
        }
        QTimer::singleShot(0, &watches, [&] {
            zel::test::OnNextModal(&watches, [&](QWidget* AAgain) {
                auto* again = qobject_cast<THistoryForm*>(AAgain);
                if (again) {
                    cameBack = true;
                    QTest::qWait(20);
                    back = placement(*again);
                }
                QTest::keyClick(AAgain, Qt::Key_Escape);
            });
            QTest::qWait(20);
            auto* close = exam.Button(QStringLiteral("EndButton"));
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        });
    });
    auto* historyButton = main.findChild<QWidget*>(QStringLiteral("HistoryButton"));
    ASSERT_NE(historyButton, nullptr);
    QTest::mouseClick(historyButton, Qt::LeftButton, {}, historyButton->rect().center());
    QTest::qWait(20);
    ASSERT_TRUE(answersShown);
    ASSERT_TRUE(cameBack);
    EXPECT_EQ(first, expected) << "centred, on the screen, owner maximized";
    EXPECT_EQ(back, expected) << "after Answers";
    EXPECT_FALSE(exam.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isMaximized());
    EXPECT_EQ(main.frameGeometry(), work);
    main.removeEventFilter(&windowManager);
}

// A saved session of an earlier run, without answers.
void StoreOldSession(TSQLiteDatabase* ADatabase, const QString& ACandidate, QDate ADate) {
    TExamSessionsContainer earlierRun(ADatabase);
    TExamSession* session = earlierRun.NewExamSession();
    session->ExamName = QStringLiteral("Earlier");
    session->CandidateName = ACandidate;
    session->ExamDate = session->ExamTime = QDateTime(ADate, QTime(10, 0));
    TMemoryStream nothing;
    earlierRun.InsertToDataBase(session, nothing);
}

// The sort chosen in one History window holds in the next, in the same run
// and after a restart; the next window opens with the first row shown of
// each grid selected (not the newest record, which the sort put last) and
// the keys in the History grid.
TEST_F(HistoryRoundTrip, AKeptSortSelectsAndFocusesTheFirstRowShown) {
    // Amy's are the newest; by candidate, Z to A, they come last.
    StoreOldRecord(FServices->Database(), QStringLiteral("Kim"), QDate(2021, 5, 1));
    StoreOldRecord(FServices->Database(), QStringLiteral("Zed"), QDate(2020, 5, 1));
    StoreOldRecord(FServices->Database(), QStringLiteral("Amy"), QDate(2022, 5, 1));
    StoreOldSession(FServices->Database(), QStringLiteral("Zed"), QDate(2020, 5, 1));
    StoreOldSession(FServices->Database(), QStringLiteral("Amy"), QDate(2022, 5, 1));
    std::unique_ptr<TPlayerProgram> program = StartProgram(false);
    auto openHistory = [&](const std::function<void(THistoryForm&)>& AStep) {
        bool done = false;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
            QTest::qWait(20);
            AStep(*history);
            done = true;
            QTest::keyClick(history, Qt::Key_Escape);
        });
        auto* historyButton = program->MainForm().findChild<QWidget*>(QStringLiteral("HistoryButton"));
        ASSERT_NE(historyButton, nullptr);
        QTest::mouseClick(historyButton, Qt::LeftButton, {}, historyButton->rect().center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(done);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    };
    auto clickTab = [](THistoryForm& AForm, int ATab) {
        QTest::mouseClick(AForm.FlatTabControl(), Qt::LeftButton, {}, AForm.FlatTabControl()->TabRect(ATab).center());
        QCoreApplication::processEvents();
    };
    // The candidate's column of both grids, once: Z to A.
    openHistory([&](THistoryForm& AForm) {
        TZELDrawGrid* grid = AForm.HistoryListView();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, 0).center());
        clickTab(AForm, 1);
        TZELDrawGrid* sessions = AForm.ExamSessionsListView();
        QTest::mouseClick(sessions, Qt::LeftButton, {}, sessions->CellRect(1, 0).center());
        clickTab(AForm, 0);
    });
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "opened again in the same run");
        if (restarted) {
            program.reset();
            Restart();
            program = StartProgram(false);
        }
        QStringList candidates;
        QString selected;
        int selectedCount = -1;
        QWidget* focused = nullptr;
        QWidget* historyGrid = nullptr;
        QStringList sessionCandidates;
        QString selectedSession;
        int selectedSessions = -1;
        openHistory([&](THistoryForm& AForm) {
            TZELHistoryList* grid = AForm.HistoryListView();
            historyGrid = grid;
            focused = QApplication::focusWidget();
            candidates = ListedCandidates(AForm);
            selectedCount = grid->SelCount();
            if (TZELListItem* row = grid->FirstSelected())
                selected = row->SubItems.value(0);
            clickTab(AForm, 1);
            TZELDrawGrid* sessions = AForm.ExamSessionsListView();
            for (int i = 0; i < sessions->ItemCount(); ++i)
                sessionCandidates << sessions->GetZELListItem(i)->SubItems.value(0);
            selectedSessions = sessions->SelCount();
            if (TZELListItem* row = sessions->FirstSelected())
                selectedSession = row->SubItems.value(0);
        });
        EXPECT_EQ(candidates, (QStringList{QStringLiteral("Zed"), QStringLiteral("Kim"), QStringLiteral("Amy")}));
        EXPECT_EQ(selectedCount, 1);
        EXPECT_EQ(selected, QStringLiteral("Zed"));
        EXPECT_EQ(focused, historyGrid);
        EXPECT_EQ(sessionCandidates, (QStringList{QStringLiteral("Zed"), QStringLiteral("Amy")}));
        EXPECT_EQ(selectedSessions, 1);
        EXPECT_EQ(selectedSession, QStringLiteral("Zed"));
    }
}

// A saved session whose stored data are cut or garbled while its exam file
// is whole: Resume, clicked on the Saved Sessions tab, says that the saved
// session is damaged, not that the file is; nothing opens, the History
// window stays, and the session and the file stay as they were.
TEST_F(HistoryRoundTrip, ResumeOfADamagedSavedSessionBlamesTheSession) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(false);
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    const QString file = WriteFile(QStringLiteral("three.zel"), zel::test::ChoiceExamFile({5, 5, 5}));
    const QByteArray fileBytes = ReadAll(file);
    TZELExamLaunchOptions launch;
    launch.CandidateName = QStringLiteral("Bob");
    ASSERT_TRUE(exam.LoadExamFileFromCommandLine(file, launch));
    main.LaunchExamWindow();
    Choose(exam, 0);
    exam.NextItem();
    Choose(exam, 1);
    exam.SaveSession();
    QCoreApplication::processEvents();
    ASSERT_FALSE(exam.isVisible());

    TSQLiteDatabase& database = *FServices->Database();
    auto storedSession = [&] { return StoredAnswers(database, QStringLiteral("exam_sessions")); };
    const QByteArray record = storedSession();
    const QByteArray garbled = GarbledFrom70(record, file, 11);
    ASSERT_FALSE(HasFailure());
    QByteArray nameGarbled = record;
    nameGarbled[8] = '\x01';
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"cut in the file name", record.left(10)},
        {"a control character in the file name", nameGarbled},
        {"cut at 70", record.left(70)},
        {"cut at 120", record.left(120)},
        {"random bytes after 70", garbled},
    };
    const QString damaged = LocalizedText(QStringLiteral("SAVED_SESSION_DAMAGED"));
    ASSERT_FALSE(damaged.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        database.ExecSQL(QStringLiteral("UPDATE exam_sessions SET full_exam_info = ?"), {c.Bytes});
        FBoxes.clear();
        bool done = false;
        WhenModal([&](QWidget* AModal) {
            auto* history = qobject_cast<THistoryForm*>(AModal);
            ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
            QTest::mouseClick(history->FlatTabControl(), Qt::LeftButton, {},
                              history->FlatTabControl()->TabRect(1).center());
            TZELExamSessionList* sessions = history->ExamSessionsListView();
            ASSERT_EQ(sessions->ItemCount(), 1);
            QTest::mouseClick(sessions, Qt::LeftButton, {}, sessions->CellRect(1, sessions->FixedRows()).center());
            QCoreApplication::processEvents();
            auto* resume = history->findChild<QWidget*>(QStringLiteral("ResumeExamZELLabel"));
            ASSERT_NE(resume, nullptr);
            ASSERT_TRUE(resume->isVisible());
            ASSERT_TRUE(resume->isEnabled());
            QTest::mouseClick(resume, Qt::LeftButton, {}, resume->rect().center());
            QCoreApplication::processEvents();
            EXPECT_FALSE(exam.isVisible());
            EXPECT_TRUE(history->isVisible());
            EXPECT_EQ(sessions->ItemCount(), 1);
            done = true;
            QTest::keyClick(history, Qt::Key_Escape);
        });
        auto* historyButton = main.findChild<QWidget*>(QStringLiteral("HistoryButton"));
        ASSERT_NE(historyButton, nullptr);
        QTest::mouseClick(historyButton, Qt::LeftButton, {}, historyButton->rect().center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(done);
        EXPECT_EQ(FBoxes, QStringList{damaged});
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(storedSession(), c.Bytes);
        EXPECT_EQ(main.ExamSessionsContainer().Count(), 1);
        EXPECT_EQ(ReadAll(file), fileBytes);
    }
}

}  // namespace
}  // namespace zel::player::test

// A retake read from a history record that was damaged while its score
// report was in front says so and changes nothing: the finished session
// stays in front with its report, its buttons and its answers, and no
// command that follows stores a second, false result.

// The helpers have a namespace of their own: the tests are compiled a few
// files to a unit.
namespace zel::player::test::damaged_record {

using zel::test::ChoiceExamFile;

void Click(QWidget* AWidget) {
    ASSERT_NE(AWidget, nullptr);
    ASSERT_TRUE(AWidget->isVisible()) << AWidget->objectName().toStdString();
    QTest::mouseClick(AWidget, Qt::LeftButton, {}, AWidget->rect().center());
    QTest::qWait(20);
}

void ClickChoice(TExamForm& AExam, int AChoice) {
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(AExam.VisibleFrame());
    ASSERT_NE(frame, nullptr);
    Click(frame->ChoiceControl(AChoice));
}

using zel::test::ChooseFromMenu;
using zel::test::PopupButton;

// Ann's exam of three questions, in the window by clicks: the first
// answered wrongly, the second rightly and marked, the third left; ended
// with End and the Yes that the boxes give. Every retake has questions.
void TakeByClicks(TExamForm& AExam) {
    ASSERT_EQ(AExam.PlaceCount(), 3);
    ClickChoice(AExam, 1);
    Click(AExam.Button(QStringLiteral("NextButton")));
    ClickChoice(AExam, 0);
    Click(AExam.MarkCheckBox());
    Click(AExam.Button(QStringLiteral("NextButton")));
    ASSERT_EQ(AExam.CurrentPlace(), 2);
    Click(AExam.Button(QStringLiteral("EndButton")));
    ASSERT_TRUE(AExam.ExamFinished());
    ASSERT_EQ(AExam.ViewState(), vsScoreReport);
}

int Rows(TSQLiteDatabase& ADatabase, const QString& ATable) {
    return ADatabase.GetTable(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ATable)).FieldAsInteger(0);
}

// The record's session data cut to 70 bytes: the exam file's name and
// checksum are whole, the rest is gone.
void DamageRecord(TSQLiteDatabase& ADatabase, int AID, const QString& AExamFile) {
    TMemoryStream head;
    WriteStreamString(AExamFile, head);
    WriteStreamInteger(0, head);
    ASSERT_LT(head.Size(), 70);
    const std::unique_ptr<TMemoryStream> blob =
        ADatabase.GetTable(QStringLiteral("SELECT full_exam_info FROM history_items WHERE id = %1").arg(AID)).FieldAsBlob(0);
    ASSERT_NE(blob, nullptr);
    ASSERT_GT(blob->Size(), 130);
    ADatabase.ExecSQL(QStringLiteral("UPDATE history_items SET full_exam_info = ? WHERE id = %1").arg(AID),
                      {blob->Bytes().left(70)});
}

const char* const kRetakes[] = {"acTakeIncorrectOnly", "acTakeMarkedOnly", "acTakeIncompleteOnly"};

std::vector<const TQuestionTableItem*> Items(TExamForm& AExam) {
    std::vector<const TQuestionTableItem*> items;
    for (int i = 0; i < AExam.Core().QuestionTable().Count(); ++i)
        items.push_back(AExam.Core().QuestionTable().GetQuestionTableItem(i));
    return items;
}

}  // namespace zel::player::test::damaged_record

namespace zel::test {

namespace helpers = player::test::damaged_record;

// The exam ends in the window; its record is damaged under the report. Each
// retake (incorrect, marked, incomplete) shows the damaged-record box and
// leaves the finished session: the same items, the report as drawn, Exit on
// the End button and no Save Session. Exit then closes the window without a
// question, and so does the End button after Review All; the history keeps
// the one record of each exam.
TEST_F(ExamWindowTest, ARetakeOfARecordDamagedUnderTheReportLeavesTheFinishedSession) {
    QStringList boxes;
    SetMessageBoxAnswerer([&boxes](const TMessageBoxRequest& ARequest) {
        boxes << ARequest.Text;
        return IDYES;
    });
    const QString damaged = LocalizedText(QStringLiteral("HISTORY_ANSWERS_DAMAGED"));
    const QString exit = LocalizedText(QStringLiteral("EXIT_BUTTON_CAPTION"));
    const struct {
        const char* Name;
        bool ReviewFirst;
    } endings[] = {{"Exit on the report", false}, {"Review All, then the End button", true}};
    int records = 0;
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.Name);
        ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        helpers::TakeByClicks(*FForm);
        ++records;
        ASSERT_EQ(helpers::Rows(*FDatabase, QStringLiteral("history_items")), records);
        ASSERT_NE(FForm->Core().HistoryItem, nullptr);
        helpers::DamageRecord(*FDatabase, FForm->Core().HistoryItem->ID, FDir.filePath(QStringLiteral("exam.zel")));

        const std::vector<const TQuestionTableItem*> items = helpers::Items(*FForm);
        const TZELHistoryItem* record = FForm->Core().HistoryItem;
        QWidget* report = FForm->ScoreReport()->Widget();
        const QImage drawn = report->grab().toImage();
        for (const char* retake : helpers::kRetakes) {
            SCOPED_TRACE(retake);
            QAction* action = FForm->Action(QString::fromLatin1(retake));
            const QString caption = action->text();
            boxes.clear();
            ASSERT_TRUE(helpers::ChooseFromMenu(helpers::PopupButton(*FForm, "RetakePopupButton"), action));
            EXPECT_EQ(boxes, QStringList{damaged});
            EXPECT_TRUE(FForm->isVisible());
            EXPECT_EQ(FForm->ViewState(), vsScoreReport);
            EXPECT_TRUE(FForm->ExamFinished());
            EXPECT_EQ(helpers::Items(*FForm), items);
            EXPECT_EQ(FForm->Core().HistoryItem, record);
            EXPECT_TRUE(report->isVisible());
            EXPECT_EQ(report->grab().toImage(), drawn) << "the report as it was drawn";
            EXPECT_TRUE(helpers::PopupButton(*FForm, "RetakePopupButton")->isVisible());
            EXPECT_FALSE(FForm->Button(QStringLiteral("SaveSessionButton"))->isVisible());
            EXPECT_EQ(FForm->Action(QStringLiteral("acEnd"))->text(), exit);
            EXPECT_EQ(action->text(), caption);
            EXPECT_TRUE(action->isEnabled());
        }

        boxes.clear();
        if (ending.ReviewFirst) {
            ASSERT_TRUE(helpers::ChooseFromMenu(helpers::PopupButton(*FForm, "ReviewPopupButton"),
                                                FForm->Action(QStringLiteral("acReviewAll"))));
            EXPECT_EQ(FForm->ViewState(), vsQuestion);
            EXPECT_TRUE(FForm->ExamFinished());
            EXPECT_EQ(FForm->PlaceCount(), 3);
            ASSERT_NE(FForm->VisibleFrame(), nullptr);
            EXPECT_TRUE(FForm->VisibleFrame()->AnswerIsVisible()) << "the finished session's answers";
            EXPECT_FALSE(FForm->Button(QStringLiteral("SaveSessionButton"))->isVisible());
            EXPECT_EQ(FForm->Action(QStringLiteral("acEnd"))->text(), exit);
        }
        helpers::Click(FForm->Button(QStringLiteral("EndButton")));
        EXPECT_EQ(boxes, QStringList()) << "an exam that has ended is not ended again";
        EXPECT_EQ(helpers::Rows(*FDatabase, QStringLiteral("history_items")), records);
        EXPECT_EQ(helpers::Rows(*FDatabase, QStringLiteral("exam_sessions")), 0);
        ASSERT_FALSE(FForm->isVisible());
    }
}

}  // namespace zel::test

namespace zel::player::test::damaged_record {
namespace {

// From the History window: Answers opens the record; the record is damaged
// while its answers are in front; the exam window's Score Report and each
// retake show the damaged-record box and the viewed session stays; Review
// All and Close go back to the History window, which lists the one record.
TEST_F(HistoryRoundTrip, ARetakeFromAnswersOfARecordDamagedSinceLeavesTheViewedSession) {
    std::unique_ptr<TPlayerProgram> program = StartProgram(false);
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    const QString file = WriteFile(QStringLiteral("three.zel"), ChoiceExamFile({5, 5, 5}));
    TZELExamLaunchOptions launch;
    launch.CandidateName = QStringLiteral("Ann");
    ASSERT_TRUE(exam.LoadExamFileFromCommandLine(file, launch));
    main.LaunchExamWindow();
    exam.showMaximized();
    TakeByClicks(exam);
    Click(exam.Button(QStringLiteral("EndButton")));
    ASSERT_FALSE(exam.isVisible());
    ASSERT_TRUE(main.isVisible());
    TSQLiteDatabase& database = *FServices->Database();
    ASSERT_EQ(Rows(database, QStringLiteral("history_items")), 1);
    const int id = database.GetTable(QStringLiteral("SELECT id FROM history_items")).FieldAsInteger(0);

    const QString damaged = LocalizedText(QStringLiteral("HISTORY_ANSWERS_DAMAGED"));
    // Timers owned here go with the test, whatever it left waiting.
    QObject watches;
    bool answersShown = false;
    bool retakesDone = false;
    int listedAfter = -1;
    // 3. The History window is back: it lists the one record.
    const auto backInHistory = [&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        if (history)
            listedAfter = history->HistoryListView()->ItemCount();
        QTest::keyClick(AModal, Qt::Key_Escape);
    };
    // 2. The answers are in front: the record is damaged, then the report
    // and each retake.
    const auto inTheExamWindow = [&] {
        EXPECT_TRUE(exam.isVisible());
        EXPECT_TRUE(exam.ExamFinished());
        DamageRecord(database, id, file);
        Click(exam.Button(QStringLiteral("ScoreReportButton")));
        EXPECT_EQ(exam.ViewState(), vsScoreReport);
        const std::vector<const TQuestionTableItem*> items = Items(exam);
        EXPECT_EQ(items.size(), 3u);
        for (const char* retake : kRetakes) {
            SCOPED_TRACE(retake);
            FBoxes.clear();
            EXPECT_TRUE(ChooseFromMenu(PopupButton(exam, "RetakePopupButton"), exam.Action(QString::fromLatin1(retake))));
            EXPECT_EQ(FBoxes, QStringList{damaged});
            EXPECT_EQ(exam.ViewState(), vsScoreReport);
            EXPECT_TRUE(exam.ExamFinished());
            EXPECT_TRUE(exam.Core().JustViewResults);
            EXPECT_EQ(Items(exam), items);
            EXPECT_TRUE(exam.ScoreReport()->Widget()->isVisible());
            EXPECT_FALSE(exam.Button(QStringLiteral("SaveSessionButton"))->isVisible());
        }
        FBoxes.clear();
        EXPECT_TRUE(ChooseFromMenu(PopupButton(exam, "ReviewPopupButton"), exam.Action(QStringLiteral("acReviewAll"))));
        EXPECT_EQ(exam.ViewState(), vsQuestion);
        EXPECT_EQ(exam.PlaceCount(), 3);
        EXPECT_FALSE(exam.Button(QStringLiteral("SaveSessionButton"))->isVisible());
        retakesDone = true;
        zel::test::OnNextModal(&watches, backInHistory);
        Click(exam.Button(QStringLiteral("EndButton")));
        // Whatever the End button did, the window is left closed.
        if (exam.isVisible())
            Click(exam.Button(QStringLiteral("EndButton")));
    };
    // 1. The History window: the record's Answers.
    zel::test::OnNextModal(&watches, [&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        TZELDrawGrid* grid = history->HistoryListView();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(1, grid->FixedRows()).center());
        QTest::qWait(20);
        auto* answers = history->findChild<QWidget*>(QStringLiteral("AnswersZELLabel"));
        ASSERT_NE(answers, nullptr);
        QTest::mouseClick(answers, Qt::LeftButton, {}, answers->rect().center());
        answersShown = exam.isVisible();
        if (!answersShown) {
            QTest::keyClick(AModal, Qt::Key_Escape);
            return;
        }
        // The exam window runs once this window has handed over.
        QTimer::singleShot(0, &watches, inTheExamWindow);
    });
    Click(main.findChild<QWidget*>(QStringLiteral("HistoryButton")));
    ASSERT_TRUE(answersShown);
    EXPECT_TRUE(retakesDone);
    EXPECT_FALSE(exam.isVisible());
    EXPECT_EQ(listedAfter, 1) << "the History window comes back after the answers";
    EXPECT_EQ(Rows(database, QStringLiteral("history_items")), 1);
    EXPECT_EQ(Rows(database, QStringLiteral("exam_sessions")), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace zel::player::test::damaged_record
