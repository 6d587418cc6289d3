/*
 * Builds the Insert Hyperlink dialog: two labelled line edits for the link's text and target, a
 * sunken rule, and a right-aligned row of Clear, OK and Cancel buttons. Each button ends the
 * dialog with its own result code through ConnectCommand. AfterLocalization then fixes the
 * dialog's size to fit what the layout holds.
 */
#include "editors/InsertHyperLinkFormUnit.h"

#include "services/CommandGuard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zel {

TInsertHyperLinkForm::TInsertHyperLinkForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("InsertHyperLinkForm"));
    setWindowTitle(QStringLiteral("Insert Hyperlink..."));
    // Sets a widget's object name and returns it as its own type, so one line creates, names and
    // stores each widget.
    auto make = [this](auto* AWidget, const char* AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    TextLabel = make(new QLabel(QStringLiteral("Text:"), this), "TextLabel");
    TextEdit = make(new QLineEdit(this), "TextEdit");
    HyperlinkLabel = make(new QLabel(QStringLiteral("Hyperlink:"), this), "HyperlinkLabel");
    HyperlinkEdit = make(new QLineEdit(this), "HyperlinkEdit");
    BottomBevel = make(new QFrame(this), "BottomBevel");
    BottomBevel->setFrameShape(QFrame::HLine);
    BottomBevel->setFrameShadow(QFrame::Sunken);
    ClearButton = make(new QPushButton(QStringLiteral("&Clear"), this), "ClearButton");
    OKButton = make(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    CancelButton = make(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    TextLabel->setBuddy(TextEdit);
    HyperlinkLabel->setBuddy(HyperlinkEdit);
    // OK is the default button, so Enter in either edit accepts the dialog.
    OKButton->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(3);
    layout->addWidget(TextLabel);
    layout->addWidget(TextEdit);
    layout->addSpacing(4);
    layout->addWidget(HyperlinkLabel);
    layout->addWidget(HyperlinkEdit);
    layout->addStretch(1);
    layout->addWidget(BottomBevel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The three buttons share a minimum width of 75, so short captions still give buttons of equal
    // size.
    for (QPushButton* button : {ClearButton, OKButton, CancelButton}) {
        button->setMinimumWidth(75);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Clear ends with mrClear (3), OK with QDialog::Accepted (1) and Cancel with 2, so the caller
    // tells the three outcomes apart by the result alone.
    ConnectCommand(ClearButton, &QPushButton::clicked, this, [this] { done(mrClear); });
    ConnectCommand(OKButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    ConnectCommand(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
    AfterLocalization();
}

void TInsertHyperLinkForm::AfterLocalization() {
    // Fixed, but never smaller than the translated texts need.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(layout()->sizeHint().expandedTo(QSize(371, 150)));
}

}  // namespace zel
