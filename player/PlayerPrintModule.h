#pragma once

// The player's print module, "zelplayer-print.so": printing the score
// report, the question in front and a history entry, the code that calls
// Qt's print support. The windows' print commands reach it through these
// entries; it is opened on the first of them.

#include "platform/ProgramModule.h"

namespace zel {

class TExamForm;
class THistoryForm;

struct TPlayerPrintEntries {
    // TExamForm::PrintReportOnPrinter and PrintItemOnPrinter,
    // THistoryForm::PrintOnPrinter.
    bool (*PrintReport)(TExamForm& AForm);
    bool (*PrintItem)(TExamForm& AForm);
    void (*PrintHistory)(THistoryForm& AForm);
};

TProgramModule<TPlayerPrintEntries>& PlayerPrintModule();

}  // namespace zel
