#pragma once

#include <QString>
#include <QStringList>

namespace zel {

// Every "%20" of the text turned back into a blank; callers encode blanks so
// a path travels as one argument.
QString DecodeSpaces(const QString& AText);

// Starts the path: a program directly, anything else with the desktop's
// default opener. Always an argument vector, never a shell.
bool OpenPath(const QString& APath);

// The whole program: with at least one argument (after the program name),
// waits ADelayMs, decodes the first and opens it. Further arguments are
// ignored. Returns whether something was started.
bool RunHandoff(const QStringList& AArguments, int ADelayMs = 1000);

}  // namespace zel
