#pragma once

#include <QObject>

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QMouseEvent;
class QWidget;

namespace zel {

// A text view that ends a press past what it adds to a click of its own
// (a view that takes a click on a link as a jump, a cell that reports its
// presses) gives the control the release here, as Qt's handler takes it.
class TPressEndTarget {
public:
    virtual ~TPressEndTarget() = default;
    virtual void EndPressAfterDrag(QMouseEvent* ARelease) = 0;
    // The press's end, caret kept, runs here: a view that follows the
    // caret of keys and commands takes it as pointer input.
    virtual void AsPointerInput(const std::function<void()>& AWork) { AWork(); }
};

// A press of the left button over a text widget starts at most one drag,
// and the drag's return ends the press. Qt's drag eats the release of the
// press that started it, and Qt's text control (inside every QTextEdit,
// QPlainTextEdit and selectable QLabel) goes on as if the button were still
// down: its auto-scroll timer, started when the pointer left the view with
// the button down or passed over it during the drag, makes a move with the
// button held at every tick, and each such move starts the drag again.
//
// One rule for the whole program, so that every text widget keeps it, Qt's
// own in dialogs included: the rule notes each object made a child of a
// text widget's pointer surface (Qt makes its text drags so). A drag runs
// a loop of its own (and a box that opens meanwhile one above it): a child
// seen whole in a loop above the one it was made in is known as a drag,
// even when the platform deletes it on its return. Once control is back in
// the loop the child was made from, the drag has returned, and the
// widget's control takes a release where nothing is linked. The caret, the selection and every scroll position
// stay as the drag left them: ending a press never moves the view.
class TTextPressEnd : public QObject {
    Q_OBJECT
public:
    // Installs the rule on the running application, once.
    static void Install();
    // Ends the press over AText (a QTextEdit, QPlainTextEdit or QLabel).
    static void EndPress(QWidget* AText);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TNewChild {
        QPointer<QWidget> Text;
        QPointer<QObject> Child;
        // The loop level the child was made in.
        int Level = 0;
        bool Drag = false;
    };

    explicit TTextPressEnd(QObject* AParent);
    void Watch(QWidget* AText, QObject* AChild);

    // Children made and not yet known to be over.
    std::vector<std::shared_ptr<TNewChild>> FNewChildren;
};

}  // namespace zel
