#pragma once

// The designer's About box: program name and version, the notice line, the
// web and e-mail links and the legal warning.

#include "services/base/ZELUIStateForm.h"

class QLabel;
class QPushButton;

namespace zel::designer {

// The product's web page and support address.
extern const QString ProductWebAddress;
extern const QString SupportEmailAddress;

class TAboutForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* AOwner = nullptr);

    QLabel* AppNameStaticText() const { return FAppName; }
    QLabel* CopyrightStaticText() const { return FCopyright; }
    QLabel* WebLinkStaticText() const { return FWebLink; }
    QLabel* EmailLinkStaticText() const { return FEmailLink; }
    QLabel* CopyrightWarningStaticText() const { return FWarning; }
    QPushButton* OKButton() const { return FOKButton; }

protected:
    void AfterLocalization() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QLabel* FAppName;
    QLabel* FCopyright;
    QLabel* FWebLink;
    QLabel* FEmailLink;
    QLabel* FWarning;
    QPushButton* FOKButton;
};

}  // namespace zel::designer
