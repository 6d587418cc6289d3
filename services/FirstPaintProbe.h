#pragma once

// A switch for measuring start-up from outside: with the environment
// variable ZEL_QUIT_AFTER_FIRST_PAINT set to 1, a program ends (exit code 0)
// as soon as its main window has been painted for the first time. Without
// it nothing changes.

#include <functional>

class QObject;
class QWidget;

namespace zel {

// Runs AThen once, from the event loop, when the first paint of AWindow (or
// of any widget in it) is over; filters installed later are asked first, so
// their calls queue ahead of this one.
void AfterFirstPaint(QWidget* AWindow, std::function<void()> AThen);
// Runs AThen at once when the first paint of any window of the program
// begins, ahead of everything AfterFirstPaint queues; AThen must be quick
// and paint nothing. Nothing runs once AOwner is gone.
void AtFirstPaint(QObject* AOwner, std::function<void()> AThen);

// Name of the environment variable.
extern const char* const QuitAfterFirstPaintVariable;

// Watches AWindow when the variable asks for it; true when it does.
bool QuitAfterFirstPaintWhenAsked(QWidget* AWindow);

}  // namespace zel
