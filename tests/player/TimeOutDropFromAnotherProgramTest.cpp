// A word moved from another program's editor onto the typed response while
// the time runs, released under the box that says the time is up: the
// response keeps the answer given in time, and the other program keeps its
// word, since the response took nothing. The other program is a child
// process on the same X server, dragging with Qt's own editor, as the
// designer's cells do.

#include "PlayerTestSupport.h"

#include "player/ExamFormUnit.h"
#include "support/TextDrags.h"
#include "views/FillInTheBlankViewFrameUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace zel::test {
namespace time_out_other_program_test {

const char* const kDropVariable = "ZEL_TEST_TIMEOUT_DROP";
const char* const kFlagVariable = "ZEL_TEST_TIMEOUT_FLAG";
const QString kSourceText = QStringLiteral("Paris is the capital of France.");

// The other program: an editor at the screen's lower right whose first
// word its user drags to the point given, holding it there until the flag
// file shows, then letting go. It says when the drag is answered with a
// move, when it let go, and, once the flag's ".done" file shows, what its
// editor holds.
TEST(TimeOutDropOtherProgram, DragsAWordOntoTheResponse) {
    const QStringList drop = qEnvironmentVariable(kDropVariable).split(QLatin1Char(','));
    const QString flag = qEnvironmentVariable(kFlagVariable);
    if (drop.size() != 2 || flag.isEmpty())
        GTEST_SKIP() << "run by AWordMovedInFromAnotherProgramUnderTheTimeOutBoxStaysThere";
    QTextEdit source;
    source.setPlainText(kSourceText);
    source.setGeometry(1000, 760, 380, 200);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    QApplication::setActiveWindow(&source);
    QPoint word;
    ASSERT_EQ(FirstLongWord(&source, word), QStringLiteral("Paris"));
    DoubleClickAt(source.viewport(), word);
    ASSERT_EQ(source.textCursor().selectedText(), QStringLiteral("Paris"));

    // Qt's drag shows the move cursor once the window under it takes a move.
    QTimer carrying;
    bool told = false;
    QObject::connect(&carrying, &QTimer::timeout, [&told] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (!told && cursor && cursor->shape() == Qt::DragMoveCursor) {
            told = true;
            std::printf("CARRYING word\n");
            std::fflush(stdout);
        }
    });
    carrying.start(20);
    TTextDrag drag;
    drag.Source = &source;
    drag.Press = word;
    drag.First = TFirstMove::Up;
    drag.DropOnScreen = QPoint(drop[0].toInt(), drop[1].toInt());
    drag.HoldAtDropMs = 100;
    drag.HoldUntil = [&flag] { return QFile::exists(flag); };
    EXPECT_EQ(DragText(drag).Drags, 1);
    carrying.stop();
    std::printf("RELEASED word\n");
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(flag + QStringLiteral(".done")) && clock.elapsed() < 60000)
        QTest::qWait(50);
    std::printf("SOURCE %s\n", qPrintable(source.toPlainText()));
    std::fflush(stdout);
}

// Notes the drag events that come to a widget and its window (a drop under
// a box comes to the window, whose widgets may not see it).
class TDragWatch : public QObject {
public:
    explicit TDragWatch(QWidget* AWidget) {
        AWidget->installEventFilter(this);
        AWidget->window()->windowHandle()->installEventFilter(this);
    }
    bool Over = false;
    bool Dropped = false;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::DragEnter || AEvent->type() == QEvent::DragMove)
            Over = true;
        if (AEvent->type() == QEvent::Drop)
            Dropped = true;
        return false;
    }
};

class TimeOutDropFromAnotherProgram : public ExamWindowTest {};

TEST_F(TimeOutDropFromAnotherProgram, AWordMovedInFromAnotherProgramUnderTheTimeOutBoxStaysThere) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "another program's drag needs an X server";
        return RunInDesktopChild();
    }
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 1;
    TWindowExamPlan plan;
    plan.Questions = {{qtFillInTheBlank, 5, -1, {}}};
    ASSERT_TRUE(Start(WindowExamFile(plan), launch));
    FForm->Timer()->stop();
    FForm->move(0, 0);
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    auto* blank = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(blank, nullptr);
    QLineEdit* response = blank->UserResponseEdit();
    // In time: a start typed.
    ClickAt(response, response->rect().center());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Par"));
    ASSERT_EQ(response->text(), QStringLiteral("Par"));
    TMemoryStream inTime;
    FForm->VisibleFrame()->SaveState(&inTime);

    // The word is held at the response's end away from the window's middle,
    // where the box leaves it in sight.
    const QRect ends(response->mapToGlobal(QPoint(4, response->height() / 2)),
                     response->mapToGlobal(QPoint(response->width() - 4, response->height() / 2)));
    const int middle = FForm->frameGeometry().center().x();
    const QPoint over = std::abs(ends.left() - middle) > std::abs(ends.right() - middle) ? ends.topLeft() : ends.topRight();
    ASSERT_FALSE(QRect(1000, 760, 380, 200).contains(over)) << "the other program's window hides the response";
    const QString flag = FDir.filePath(QStringLiteral("release"));
    TAnotherProgram other(QStringLiteral("TimeOutDropOtherProgram.DragsAWordOntoTheResponse"),
                          {{QString::fromLatin1(kDropVariable), QStringLiteral("%1,%2").arg(over.x()).arg(over.y())},
                           {QString::fromLatin1(kFlagVariable), flag}});
    TDragWatch watch(response);
    ASSERT_TRUE(other.WaitForLine(QStringLiteral("CARRYING"), 60000));
    ASSERT_TRUE(watch.Over);

    // The time runs out while the word is held; it is let go under the box,
    // and OK answered once the drop has come.
    while (FForm->Core().TimeLimitSec - FForm->Core().ElapsedTimeSec > 1)
        FForm->TimerTick();
    const TRealPlayerBoxes boxes;
    bool inSight = false;
    bool droppedUnderBox = false;
    QString shownUnderBox;
    OnNextModal([&](QWidget* ADialog) {
        inSight = !ADialog->frameGeometry().contains(over);
        QFile release(flag);
        release.open(QIODevice::WriteOnly);
        auto* wait = new QTimer(ADialog);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(wait, &QTimer::timeout, ADialog, [&, wait, clock, ADialog] {
            if (!watch.Dropped && clock.elapsed() < 60000)
                return;
            wait->stop();
            droppedUnderBox = watch.Dropped;
            shownUnderBox = response->text();
            ClickBoxButton(ADialog, QStringLiteral("OkButton"));
        });
        wait->start(30);
    });
    FForm->Timer()->start();
    QElapsedTimer clock;
    clock.start();
    while (FForm->ViewState() != vsScoreReport && clock.elapsed() < 70000)
        QTest::qWait(30);
    ASSERT_TRUE(inSight) << "the box hides where the word is held";
    EXPECT_TRUE(droppedUnderBox);
    EXPECT_EQ(shownUnderBox, QStringLiteral("Par")) << "the response under the box";
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    const TQuestionTableItem* item = FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0);
    ASSERT_TRUE(item && item->State);
    EXPECT_EQ(item->State->Bytes(), inTime.Bytes()) << "the stored answer";

    QFile done(flag + QStringLiteral(".done"));
    done.open(QIODevice::WriteOnly);
    const QString output = other.Finish(60000);
    const qsizetype at = output.indexOf(QStringLiteral("SOURCE "));
    ASSERT_GE(at, 0) << output.toStdString();
    EXPECT_EQ(output.mid(at + 7).section(QLatin1Char('\n'), 0, 0).toStdString(), kSourceText.toStdString())
        << "the other program lost the word the response never took";
}

}  // namespace time_out_other_program_test
}  // namespace zel::test
