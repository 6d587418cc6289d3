#pragma once

// The Insert Hyperlink dialog: the link's text and target. OK answers 1,
// Cancel 2 and Clear 3 (the text stays, its link goes).

#include "services/base/ZELUIStateForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace zel {

class TInsertHyperLinkForm : public TZELUIStateForm {
    Q_OBJECT
public:
    static constexpr int mrClear = 3;

    explicit TInsertHyperLinkForm(QWidget* AOwner = nullptr);

    QLabel* TextLabel;
    QLineEdit* TextEdit;
    QLabel* HyperlinkLabel;
    QLineEdit* HyperlinkEdit;
    QFrame* BottomBevel;
    QPushButton* ClearButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

protected:
    void AfterLocalization() override;
};

}  // namespace zel
