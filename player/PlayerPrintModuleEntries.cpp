// The entries of the player's print module, registered when it is loaded.

#include "player/ExamFormUnit.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerPrintModule.h"

namespace zel {

namespace {

const TPlayerPrintEntries kEntries{
    [](TExamForm& AForm) { return AForm.PrintReportOnPrinter(); },
    [](TExamForm& AForm) { return AForm.PrintItemOnPrinter(); },
    [](THistoryForm& AForm) { AForm.PrintOnPrinter(); },
};

[[maybe_unused]] const bool kRegistered = (PlayerPrintModule().Register(&kEntries), true);

}  // namespace

}  // namespace zel
