/*
 * Records which of the two programs is running, the designer until SetProgramKind is called, and
 * derives the box caption and the custom_language name from it.
 */
#include "services/base/ProgramGlobals.h"

namespace zel {

namespace {
TProgramKind gProgramKind = TProgramKind::pkDesigner;
}

// Stays 96 until the main window sets it.
int MainFormPixelsPerInch = 96;

TProgramKind ProgramKind() { return gProgramKind; }

void SetProgramKind(TProgramKind AKind) { gProgramKind = AKind; }

QString ProgramName() {
    return gProgramKind == TProgramKind::pkPlayer ? QStringLiteral("ZEL Player") : QStringLiteral("ZEL Designer");
}

QString ProgramAppName() {
    return gProgramKind == TProgramKind::pkPlayer ? QStringLiteral("MANAGER") : QStringLiteral("DESIGNER");
}

}  // namespace zel
