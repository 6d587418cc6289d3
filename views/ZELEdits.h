#pragma once

// The player's edits.

#include <QLineEdit>

namespace zel {

// The question navigator's number field: text centred.
class TMyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMyEdit(QWidget* AOwner = nullptr) : QLineEdit(AOwner) { setAlignment(Qt::AlignCenter); }
};

}  // namespace zel
