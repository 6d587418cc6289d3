#pragma once

// A switch for measuring start-up from outside: with the environment
// variable ZEL_QUIT_AFTER_FIRST_PAINT set to 1, a program ends (exit code 0)
// as soon as its main window has been painted for the first time. Without
// it nothing changes.

class QWidget;

namespace zel {

// Name of the environment variable.
extern const char* const QuitAfterFirstPaintVariable;

// Watches AWindow when the variable asks for it; true when it does.
bool QuitAfterFirstPaintWhenAsked(QWidget* AWindow);

}  // namespace zel
