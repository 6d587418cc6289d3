/*
 * Both form bases localize themselves once. Localize hands the form to the global store when one
 * exists, then runs AfterLocalization, and showEvent calls Localize before the base class shows
 * the form.
 */
#include "services/base/ZELUIStateForm.h"

#include "services/base/LocalizationStore.h"

namespace zel {

TZELUIStateForm::TZELUIStateForm(QWidget* AOwner, Qt::WindowFlags AFlags) : TUIStateForm(AOwner, AFlags) {}

void TZELUIStateForm::Localize() {
    if (FLocalized)
        return;
    // The flag is set before the store runs, so a nested Localize call returns at once.
    // AfterLocalization still runs when no store exists.
    FLocalized = true;
    if (TLocalizationStore* store = GlobalLocalizationStore())
        store->LocalizeForm(this);
    AfterLocalization();
}

void TZELUIStateForm::showEvent(QShowEvent* AEvent) {
    Localize();
    TUIStateForm::showEvent(AEvent);
}

TZELUIStateMainForm::TZELUIStateMainForm(QWidget* AOwner, Qt::WindowFlags AFlags)
    : TUIStateMainForm(AOwner, AFlags) {}

void TZELUIStateMainForm::Localize() {
    if (FLocalized)
        return;
    FLocalized = true;
    if (TLocalizationStore* store = GlobalLocalizationStore())
        store->LocalizeForm(this);
    AfterLocalization();
}

void TZELUIStateMainForm::showEvent(QShowEvent* AEvent) {
    Localize();
    TUIStateMainForm::showEvent(AEvent);
}

}  // namespace zel
