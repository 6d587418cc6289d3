#pragma once

// Printing, print preview, Page Setup, File Properties, About, the
// Formatting tool bar and Insert Picture, wired into the designer's main
// window through its feature seam.

#include <functional>

class QDialog;

namespace zel {

class TZELDesignerMainForm;

// Runs the File Properties and About dialogs (tests answer for them).
extern std::function<int(QDialog&)> RunDesignerFeatureDialog;

// Connects the commands of these features to the window; registered once
// at start-up with RegisterMainFormFeature.
void InstallDesignerPrintFeatures(TZELDesignerMainForm& AWindow);
// Registers the above (once).
void RegisterDesignerPrintFeatures();

}  // namespace zel
