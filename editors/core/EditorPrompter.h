#pragma once

// The editors' rules ask the author through this, so that they run without a
// window: the designer installs boxes, tests answer for the author.

#include <QString>

namespace zel {

class TEditorPrompter {
public:
    virtual ~TEditorPrompter() = default;
    virtual void ShowWarning(const QString& AText) = 0;
    // True for Yes.
    virtual bool AskYesNo(const QString& AText) = 0;
};

// The integer warning of grid rows, filled with the range.
QString IntegerPropertyWarning(int AMin, int AMax);

}  // namespace zel
