#pragma once

#include "services/base/UIStateForm.h"

#include <memory>
#include <utility>

namespace zel {

// Dialog base that localizes itself by object name once it is built, then
// runs AfterLocalization. A form made with Create<> is localized before the
// caller sees it (the caller owns it, unless it hands it to a parent); any
// other is localized at the latest when first shown.
class TZELUIStateForm : public TUIStateForm {
    Q_OBJECT
public:
    explicit TZELUIStateForm(QWidget* AOwner = nullptr, Qt::WindowFlags AFlags = {});

    template <class TForm, class... TArgs>
    static std::unique_ptr<TForm> Create(TArgs&&... AArgs) {
        auto form = std::make_unique<TForm>(std::forward<TArgs>(AArgs)...);
        form->Localize();
        return form;
    }

    // Localizes through the program's store and runs AfterLocalization;
    // only the first call does anything.
    void Localize();
    bool Localized() const { return FLocalized; }

protected:
    // Texts that need formatting and controls moved for longer texts.
    virtual void AfterLocalization() {}
    void showEvent(QShowEvent* AEvent) override;

private:
    bool FLocalized = false;
};

// Main-window base with the same localization.
class TZELUIStateMainForm : public TUIStateMainForm {
    Q_OBJECT
public:
    explicit TZELUIStateMainForm(QWidget* AOwner = nullptr, Qt::WindowFlags AFlags = {});

    template <class TForm, class... TArgs>
    static std::unique_ptr<TForm> Create(TArgs&&... AArgs) {
        auto form = std::make_unique<TForm>(std::forward<TArgs>(AArgs)...);
        form->Localize();
        return form;
    }

    void Localize();
    bool Localized() const { return FLocalized; }

protected:
    virtual void AfterLocalization() {}
    void showEvent(QShowEvent* AEvent) override;

private:
    bool FLocalized = false;
};

}  // namespace zel
