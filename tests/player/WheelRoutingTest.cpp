#include "PlayerShellTestSupport.h"

#include "player/HistoryFormUnit.h"
#include "player/PlayerProgram.h"
#include "player/ScoreReportFrameUnit.h"
#include "player/StartExamFormUnit.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace zel::player::test {
namespace {

// A widget of a window nobody routes: counts what reaches it.
class TPlainWheelTarget : public QWidget {
public:
    int Seen = 0;

protected:
    void wheelEvent(QWheelEvent* AEvent) override {
        ++Seen;
        AEvent->accept();
    }
};

// One notch turned over the middle of AWidget, delivered to it as the
// window system delivers it to the widget under the pointer.
void Wheel(QWidget* AWidget, int ADelta, QPoint AAt = {-1, -1}) {
    const QPointF at = AAt.x() < 0 ? QPointF(AWidget->rect().center()) : QPointF(AAt);
    QWheelEvent event(at, AWidget->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(AWidget, &event);
}

class WheelRouting : public TPlayerShellTest {
protected:
    void SetUp() override {
        TPlayerShellTest::SetUp();
        FBoxAnswer = IDYES;
        Program = std::make_unique<TPlayerProgram>(FServices->Database(), QStringList{});
        // What a real start does after its first paint, at once: the
        // samples are listed before the tests reach for them.
        Program->MainForm().FinishFirstStart();
        Program->MainForm().Localize();
        Program->ExamForm().Localize();
    }
    void TearDown() override {
        Program.reset();
        TPlayerShellTest::TearDown();
    }
    TZELManagerMainForm& Main() { return Program->MainForm(); }
    // The list holds the samples and ACopies more exams, more than it shows.
    void FillList(int ACopies) {
        const int listed = Main().ExamList().Count();
        QStringList files;
        for (int i = 0; i < ACopies; ++i)
            files << CopyOfSample(QStringLiteral("exam %1.zel").arg(i, 2, 10, QLatin1Char('0')));
        Main().AddExamFiles(files);
        ASSERT_EQ(Main().ExamList().Count(), listed + ACopies);
    }
    int TopRow() { return Main().Grid()->TopRow(); }

    std::unique_ptr<TPlayerProgram> Program;
};

TEST_F(WheelRouting, TheListScrollsUnderThePointerOnly) {
    FillList(14);
    ShowAndSettle(Main());
    TZELExamListDrawGrid* grid = Main().Grid();
    const int top = TopRow();
    Wheel(grid, -120);
    EXPECT_EQ(TopRow(), top + 1);
    Wheel(grid, -120);
    EXPECT_EQ(TopRow(), top + 2);
    Wheel(grid, 120);
    EXPECT_EQ(TopRow(), top + 1);
    // A fine wheel's small steps count once they make a notch.
    Wheel(grid, 60);
    EXPECT_EQ(TopRow(), top + 1);
    Wheel(grid, 60);
    EXPECT_EQ(TopRow(), top);
    // Over the window but not over the list: nothing scrolls.
    QWidget* label = Main().findChild<QWidget*>(QStringLiteral("VersionLabel"));
    ASSERT_NE(label, nullptr);
    Wheel(label, -120);
    EXPECT_EQ(TopRow(), top);
}

TEST_F(WheelRouting, StaysOutWhileTheAddFileDialogIsOpen) {
    FillList(14);
    ShowAndSettle(Main());
    const int top = TopRow();
    bool dialog = false;
    WhenModal([&](QWidget* AModal) {
        dialog = qobject_cast<QFileDialog*>(AModal) != nullptr;
        EXPECT_TRUE(Main().AddFileDialogExecuted());
        Wheel(Main().Grid(), -120);
        EXPECT_EQ(TopRow(), top) << "the list does not scroll behind the dialog";
        static_cast<QDialog*>(AModal)->reject();
    });
    Main().AddExamDialog();
    EXPECT_TRUE(dialog);
    EXPECT_FALSE(Main().AddFileDialogExecuted());
    Wheel(Main().Grid(), -120);
    EXPECT_EQ(TopRow(), top + 1);
}

TEST_F(WheelRouting, TheHistoryWindowTakesTheWheelWhileOpen) {
    for (int i = 0; i < 30; ++i) {
        TZELHistoryItem* item = Main().HistoryManager().NewHistoryItem();
        item->ExamName = QStringLiteral("Networking");
        item->CandidateName = QStringLiteral("Candidate %1").arg(i);
        item->ExamDate = item->ExamTime = QDateTime(QDate(2024, 1, 1).addDays(i), QTime(10, 0), Qt::UTC);
        item->PassingScore = 700;
        item->CandidateScore = 650;
        ASSERT_TRUE(item->InsertToDataBase(nullptr));
    }
    FillList(14);
    ShowAndSettle(Main());
    const int listTop = TopRow();
    bool shown = false;
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        shown = true;
        EXPECT_EQ(Main().CurrentHistoryForm(), history);
        TZELHistoryList* grid = history->HistoryListView();
        const int top = grid->TopRow();
        Wheel(grid, -120);
        EXPECT_EQ(grid->TopRow(), top + 1);
        Wheel(grid, 120);
        EXPECT_EQ(grid->TopRow(), top);
        // The list behind it stays where it was, even with the pointer on it.
        Wheel(Main().Grid(), -120);
        EXPECT_EQ(TopRow(), listTop);
        history->reject();
    });
    Main().ShowHistoryForm();
    ASSERT_TRUE(shown);
    EXPECT_EQ(Main().CurrentHistoryForm(), nullptr);
    Wheel(Main().Grid(), -120);
    EXPECT_EQ(TopRow(), listTop + 1);
}

TEST_F(WheelRouting, TheExamWindowTakesTheWheelWhileItShows) {
    ShowAndSettle(Main());
    TExamItem* sample = Main().ExamList().GetExam(0);
    sample->ListItem->SetSelected(true);
    Main().UpdateActions();
    WhenModal([](QWidget* AModal) { qobject_cast<TStartExamForm*>(AModal)->OkButton()->click(); });
    Main().StartExam();
    TExamForm& exam = Program->ExamForm();
    ASSERT_TRUE(exam.isVisible());
    exam.End();
    QCoreApplication::processEvents();
    ASSERT_EQ(exam.ViewState(), vsScoreReport);
    QWidget* report = exam.ScoreReport()->Widget();
    ASSERT_TRUE(report->isVisible());
    auto* frame = qobject_cast<TScoreReportFrame*>(report);
    ASSERT_NE(frame, nullptr);
    // A box low enough that the report scrolls.
    frame->resize(frame->width(), 200);
    ASSERT_TRUE(frame->SuperScrollBar()->isVisibleTo(frame)) << "the report is longer than its box";
    Wheel(frame->ScoreReportPaintBox(), -120);
    EXPECT_EQ(frame->SuperScrollBar()->Position(), 10);
    Wheel(frame->ScoreReportPaintBox(), 120);
    EXPECT_EQ(frame->SuperScrollBar()->Position(), 0);

    // A window the exam did not open keeps its own wheel.
    TPlainWheelTarget other;
    other.resize(50, 50);
    other.show();
    Wheel(&other, -120);
    EXPECT_EQ(other.Seen, 1);
    exam.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Main().isVisible());
}

// A start that only lists the exams builds no exam window: the list takes
// the wheel without one, and the first exam started makes it, once.
TEST_F(WheelRouting, TheExamWindowIsMadeWhenTheFirstExamStarts) {
    Program.reset();
    Program = std::make_unique<TPlayerProgram>(FServices->Database(), QStringList{});
    Main().FinishFirstStart();
    Main().Localize();
    EXPECT_EQ(Program->MadeExamForm(), nullptr);
    FillList(14);
    ShowAndSettle(Main());
    const int top = TopRow();
    Wheel(Main().Grid(), -120);
    EXPECT_EQ(TopRow(), top + 1);
    EXPECT_EQ(Program->MadeExamForm(), nullptr);

    for (int i = 0; i < Main().ExamList().Count(); ++i)
        Main().ExamList().GetExam(i)->ListItem->SetSelected(i == 0);
    Main().UpdateActions();
    WhenModal([](QWidget* AModal) { qobject_cast<TStartExamForm*>(AModal)->OkButton()->click(); });
    Main().StartExam();
    TExamForm* exam = Program->MadeExamForm();
    ASSERT_NE(exam, nullptr);
    EXPECT_TRUE(exam->isVisible());
    EXPECT_EQ(exam->ViewState(), vsQuestion);
    EXPECT_EQ(&Program->ExamForm(), exam);
    exam->End();
    QCoreApplication::processEvents();
    EXPECT_EQ(exam->ViewState(), vsScoreReport);
}

}  // namespace
}  // namespace zel::player::test
