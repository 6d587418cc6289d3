#pragma once

// A selected word dragged out of a text view or editor by a person, the
// pointer going through the window system: a press on the word, a first
// move in one jump out of the view, on (or back over the view for a rest)
// to the drop, and the release. Qt's offscreen platform ends every drag at
// once, before the pointer moves on: the tests of drags run again in a
// child of their program on Qt's minimal platform, whose drag runs in a
// loop of its own until the release, as a desktop's does.

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QProcess;
class QTextEdit;
class QTimer;

namespace zel::test {

// True on the platform where drags run.
bool OnDragPlatform();
// Runs the running test again in a child on that platform (at most 120 s);
// the test's result is the child's.
void RunInDragChild();
// The same on an X server of its own (xvfb-run), whose drags are a
// desktop's; on the minimal platform where there is none.
void RunInDesktopChild();

// Held: the button held still on the word past the drag's start time,
// then out of the view upwards.
enum class TFirstMove { Up, Down, Left, Right, Held };

struct TTextDrag {
    // A text view or editor (its viewport takes the pointer) or a label.
    QWidget* Source = nullptr;
    // On the selected word, in the source's viewport.
    QPoint Press;
    // Out of the source's viewport on that side, in one jump.
    TFirstMove First = TFirstMove::Down;
    // Back over the source, resting there about 0.2 s, before the drop.
    bool RestOverSource = false;
    // The drop, at DropAt of DropOn; outside the window when DropOn is none,
    // or at DropOnScreen when that is set (another program's window).
    QWidget* DropOn = nullptr;
    QPoint DropAt;
    std::optional<QPoint> DropOnScreen;
    // The pointer held still at the drop's place this long before the
    // release (or Escape).
    int HoldAtDropMs = 0;
    // When set, the pointer stays at the drop's place after HoldAtDropMs
    // until this says so (at most a minute): the other program answers the
    // drag in its own time, however loaded the machine.
    std::function<bool()> HoldUntil;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    // Escape pressed at the drop's place before the release: the drag is
    // given up.
    bool Escape = false;
    // Drags still running after the release are ended by a release outside
    // the window, so that the test goes on.
    bool EndStrayDrags = true;
};

struct TTextDragResult {
    // Drags started from the source's view between the press and the end
    // of the watch after the release.
    int Drags = 0;
    // Drags found running after the release.
    int StrayDrags = 0;
    // Timer ticks of the source within 0.4 s after the release.
    int TicksAfter = 0;
};

// The first word of four letters or more that AView shows, and where its
// middle stands in the view; empty when there is none.
QString FirstLongWord(QTextEdit* AView, QPoint& AAt);

// Where ASource takes the pointer: a scroll area's viewport, else itself.
QWidget* PointerSurface(QWidget* ASource);

// Runs the drag and watches what follows the release. With EndStrayDrags
// off it returns right after the release, without the watch.
TTextDragResult DragText(const TTextDrag& ADrag);

// While it lives, a drag found running in a loop above ALevel (the loop
// level where the test waits) is counted and ended by a release outside
// AWindow, where nothing takes a drop; from AAfterMs on, so that what a
// person does meanwhile meets the drag as it would.
class TStrayDragEnder {
public:
    TStrayDragEnder(QWidget* AWindow, int ALevel, int AAfterMs = 0);
    ~TStrayDragEnder();
    int Ended() const { return FEnded; }

private:
    QTimer* FTimer;
    int FEnded = 0;
};

// Counts the drags made children of a widget (Qt makes its text drags
// children of the view's viewport, or of a label).
class TDragCounter : public QObject {
public:
    TDragCounter(QWidget* AViewport, int& ACount);
    ~TDragCounter() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPointer<QWidget> FViewport;
    int& FCount;
};

// Counts the timer ticks of the objects it filters.
class TTickCounter : public QObject {
public:
    int Ticks = 0;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Timer)
            ++Ticks;
        return QObject::eventFilter(AWatched, AEvent);
    }
};

// AData dragged in from another program and dropped at ALocal of AOver
// (a view's viewport), as the window system brings it: the drag enters the
// window there, moves, and is released. True when the drop was taken.
bool DropFromAnotherProgram(QWidget* AOver, const QPoint& ALocal, const QMimeData& AData);

// AData dragged by another program over AOver (a field or a view's
// viewport) and released at ALocal, the drag offering AActions: the drag's
// own loop runs, as a desktop's does, until the release. The window gets
// the keys back, as a desktop gives them where the drop went. What the
// drop did to the drag comes back.
Qt::DropAction DragInFromAnotherProgram(QWidget* AOver, const QPoint& ALocal, QMimeData* AData,
                                        Qt::DropActions AActions);

// The pointer at a point of the screen while a drag of this program holds
// it: a desktop gives it to the drag's own picture window when one shows,
// so it reaches the drag also while a box blocks the other windows; else it
// goes to AWindow.
void DragPointerAt(QWidget* AWindow, QEvent::Type AType, const QPoint& AGlobal, Qt::MouseButtons AButtons,
                   Qt::MouseButton AButton = Qt::NoButton);

// The test ATest of this test program run as another program, its
// environment this one's with AVariables added, while this program goes on
// answering its clipboard and its drags.
class TAnotherProgram {
public:
    TAnotherProgram(const QString& ATest, const QList<QPair<QString, QString>>& AVariables);
    ~TAnotherProgram();
    // Waits, this program's loop running, for a line of the other's output
    // that starts with APrefix and a space (at most AMs); the rest of the
    // line, or nothing with a failure.
    std::optional<QString> WaitForLine(const QString& APrefix, int AMs = 30000);
    // Whether a whole line starting with APrefix and a space came yet; does
    // not wait.
    bool HasLine(const QString& APrefix);
    // Waits for its end (at most AMs, then it is killed). The test must have
    // passed; its output comes back whole.
    QString Finish(int AMs = 60000);

private:
    std::unique_ptr<QProcess> FProcess;
    QString FOutput;
};

// Runs the test ATest as another program to its end (at most 60 s); its
// output comes back.
QString RunAnotherProgram(const QString& ATest, const QList<QPair<QString, QString>>& AVariables);

// In the other program: its user drags what AEdit has selected, pressed at
// APress of its viewport, to AGlobal on the screen and releases it there.
// The way runs on timers, since the drag holds its own loop. False when
// the release did not come.
bool DragSelectionToScreenPoint(QTextEdit* AEdit, const QPoint& APress, const QPoint& AGlobal);

// A press and release of the left button at ALocal of AOver through the
// window system, then a pause longer than a double click's.
void ClickAt(QWidget* AOver, const QPoint& ALocal);
// A double click at ALocal of AOver, its presses stamped a moment apart as
// the window system stamps them, then the same pause.
void DoubleClickAt(QWidget* AOver, const QPoint& ALocal);

// While it lives, the double-click interval is AMs, as a person with a quick
// hand sets it: a test of many clicks, each followed by a wait past the
// interval, waits less. Its double clicks must be DoubleClickAt's, whose
// presses fall within any interval however loaded the machine.
class TQuickDoubleClicks {
public:
    explicit TQuickDoubleClicks(int AMs = 200);
    ~TQuickDoubleClicks();
    TQuickDoubleClicks(const TQuickDoubleClicks&) = delete;
    TQuickDoubleClicks& operator=(const TQuickDoubleClicks&) = delete;

private:
    int FWas;
};

}  // namespace zel::test
