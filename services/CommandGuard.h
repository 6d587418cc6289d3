#pragma once

// User commands (slots of actions, buttons, menus, timers) run through one
// guard: whatever a command raises is reported in a box and the program
// goes on, so no exception ever reaches Qt's event loop.
//   - the program's own exceptions (EZELException) show their message in an
//     error box captioned with the program's name;
//   - a database error (ESQLiteException) shows in the "SQLite Exception"
//     box and the command is abandoned;
//   - anything else shows a plain error box saying the command could not
//     be completed, with the exception's own text when it has one.

#include "services/base/ProgramGlobals.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace zel {

class TApplicationServices;

// Reports the exception in AError as above, in a box owned by AOwner (the
// active window when null).
void ShowCommandError(QWidget* AOwner, std::exception_ptr AError);

// Runs ACommand; true when it ran to its end, false when it raised (the
// error is shown).
bool RunCommand(QWidget* AOwner, const std::function<void()>& ACommand);

namespace command_detail {
// Calls ACallable with the arguments when it takes them, else with none. A function template, so that the
// branch not taken is never compiled: inside the connecting lambda it would
// not depend on anything and clang would check it.
template <class TCallable, class... TArguments>
void Invoke(const TCallable& ACallable, const TArguments&... AArguments) {
    if constexpr (std::is_invocable_v<const TCallable&, const TArguments&...>)
        std::invoke(ACallable, AArguments...);
    else
        std::invoke(ACallable);
}
}  // namespace command_detail

// Connects ASignal of ASender to ACommand through the guard. AContext (the
// form the command belongs to) owns the boxes and ends the connection when
// it is destroyed; a context that is no widget leaves the boxes to the
// active window. ACommand takes all of the signal's arguments or none.
template <class TSender, class TSignal, class TCommand>
QMetaObject::Connection ConnectCommand(TSender* ASender, TSignal ASignal, QObject* AContext, TCommand ACommand) {
    QPointer<QObject> context(AContext);
    return QObject::connect(ASender, ASignal, AContext,
                            // Constrained with a plain return type: Qt probes how many of the
                            // signal's arguments the slot takes, and a probe must not reach a
                            // body that cannot compile for it.
                            [context, command = std::move(ACommand)](const auto&... AArguments) -> void
                                requires(std::is_invocable_v<const TCommand&, decltype(AArguments)...> ||
                                         std::is_invocable_v<const TCommand&>)
                            {
                                RunCommand(qobject_cast<QWidget*>(context.data()),
                                           [&] { command_detail::Invoke(command, AArguments...); });
                            });
}

// The same with a member function of the context's class as the command:
// it takes all of the signal's arguments or none.
template <class TSender, class TSignal, class TContext, class TClass, class TResult, class... TParameters>
QMetaObject::Connection ConnectCommand(TSender* ASender, TSignal ASignal, TContext* AContext,
                                       TResult (TClass::*AMember)(TParameters...)) {
    static_assert(std::is_base_of_v<TClass, TContext> && std::is_base_of_v<QObject, TContext>);
    return ConnectCommand(ASender, ASignal, static_cast<QObject*>(AContext),
                          [AContext, AMember](const auto&... AArguments) -> void
                              requires(std::is_invocable_v<decltype(AMember), TContext*, decltype(AArguments)...> ||
                                       std::is_invocable_v<decltype(AMember), TContext*>)
                          {
                              command_detail::Invoke(std::bind_front(AMember, AContext), AArguments...);
                          });
}

// The body of each program's main: starts the application services of
// AKind, then runs AMain (its forms and message loop; it returns the exit
// code). Services that cannot open the shared database show why in the
// "SQLite Exception" box, and whatever start-up raises is shown in a box;
// either way the program ends with 1 instead of aborting.
int RunProgramMain(TProgramKind AKind, const std::function<int(TApplicationServices&)>& AMain);

}  // namespace zel
