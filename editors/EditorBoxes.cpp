/*
 * Shows the editors' warnings and yes/no questions as message boxes owned by the owner widget.
 */
#include "editors/EditorBoxes.h"

#include "services/base/MessageBoxes.h"

namespace zel {

void TBoxPrompter::ShowWarning(const QString& AText) { zel::ShowWarning(FOwner, AText); }

bool TBoxPrompter::AskYesNo(const QString& AText) { return ShowWarningYesNo(FOwner, AText) == IDYES; }

}  // namespace zel
