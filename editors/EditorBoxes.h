#pragma once

// The editors' questions to the author as the designer's message boxes.

#include "editors/core/EditorPrompter.h"

#include <QPointer>
#include <QWidget>

namespace zel {

class TBoxPrompter final : public TEditorPrompter {
public:
    explicit TBoxPrompter(QWidget* AOwner = nullptr) : FOwner(AOwner) {}
    void ShowWarning(const QString& AText) override;
    bool AskYesNo(const QString& AText) override;

private:
    QPointer<QWidget> FOwner;
};

}  // namespace zel
