#pragma once

#include "services/base/ZELUIStateForm.h"

#include <QPoint>

namespace zel {

// Base of the windows a question view opens over the exam (exhibits, case
// study). While the exam window holds its own wheel handling back, it hands
// each wheel turn to the open window with the cursor's screen position.
class TOpenedWindow : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TOpenedWindow(QWidget* AOwner = nullptr, Qt::WindowFlags AFlags = {}) : TZELUIStateForm(AOwner, AFlags) {}

    virtual void ProcessMouseWheel(const QPoint& /*APoint*/, int /*AWheelDelta*/) {}
};

}  // namespace zel
