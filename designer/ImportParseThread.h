#pragma once

// A source is parsed on a thread of its own while the window that waits for
// it keeps its event loop: the window repaints and its progress moves. What
// the parse tells on the way reaches the window's thread as queued calls.

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zel {

// Runs AWork on a new thread and returns when it has ended, running this
// thread's event loop meanwhile; what AWork raised is raised here. When the
// loop ends first (the program quits), AStop asks the work to end and it is
// waited for.
void RunOnParseThread(const std::function<void()>& AWork, const std::function<void()>& AStop);

// An event that may be told from any thread: AApply gets the value on
// AContext's thread. Values told while one is still on its way replace it,
// so a fast parse never floods the window with calls; nothing arrives once
// AContext is gone.
template <class TValue>
std::function<void(const TValue&)> LatestOnThreadOf(QObject* AContext, std::function<void(const TValue&)> AApply) {
    struct TState {
        QMutex Lock;
        std::optional<TValue> Pending;
    };
    auto state = std::make_shared<TState>();
    QPointer<QObject> context = AContext;
    auto apply = std::make_shared<std::function<void(const TValue&)>>(std::move(AApply));
    return [state, context, apply](const TValue& AValue) {
        {
            QMutexLocker guard(&state->Lock);
            const bool onItsWay = state->Pending.has_value();
            state->Pending = AValue;
            if (onItsWay)
                return;
        }
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context.data(),
            [state, context, apply] {
                std::optional<TValue> value;
                {
                    QMutexLocker guard(&state->Lock);
                    value.swap(state->Pending);
                }
                if (context && value)
                    (*apply)(*value);
            },
            Qt::QueuedConnection);
    };
}

}  // namespace zel
