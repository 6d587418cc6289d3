#pragma once

#include <QString>

namespace zel {

// The two programs share this library; the few places where they differ
// (box captions, registry keys, which custom languages are theirs) ask
// which one is running. Set once at start-up, before any service.
enum class TProgramKind { pkDesigner, pkPlayer };

TProgramKind ProgramKind();
void SetProgramKind(TProgramKind AKind);

// "ZEL Designer" or "ZEL Player": the caption of message boxes.
QString ProgramName();

// The running program's name in the custom_language table ("DESIGNER" or
// "MANAGER").
QString ProgramAppName();

// Pixels per inch of the main window, set when the main window is created.
// Choice tables and button captions size themselves by it.
extern int MainFormPixelsPerInch;

}  // namespace zel
