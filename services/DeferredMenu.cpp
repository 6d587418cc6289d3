/*
 * Makes a menu's items on first demand: the constructor hooks Fill to aboutToShow, Fill runs the
 * filler once and then every step queued by WhenFilled in order, and the free functions do the
 * same for any QMenu, deferred or plain.
 */
#include "services/DeferredMenu.h"

#include <utility>

namespace zel {

TDeferredMenu::TDeferredMenu(const QString& ATitle, QWidget* AParent, TFiller AFill)
    : QMenu(ATitle, AParent), FFill(std::move(AFill)) {
    // Qt sizes the menu after this signal: the items are there in time.
    connect(this, &QMenu::aboutToShow, this, &TDeferredMenu::Fill);
}

void TDeferredMenu::Fill() {
    if (FFilled)
        return;
    // Set before the filler runs, so a step asked for during the fill runs at once instead of
    // starting a second fill.
    FFilled = true;
    if (FFill)
        std::exchange(FFill, nullptr)(*this);
    for (TFiller& step : std::exchange(FSteps, {}))
        step(*this);
}

void TDeferredMenu::WhenFilled(TFiller AStep) {
    if (FFilled)
        AStep(*this);
    else
        FSteps.push_back(std::move(AStep));
}

void FillMenu(QMenu* AMenu) {
    if (auto* deferred = dynamic_cast<TDeferredMenu*>(AMenu))
        deferred->Fill();
}

void WhenMenuFilled(QMenu* AMenu, TDeferredMenu::TFiller AStep) {
    if (!AMenu)
        return;
    if (auto* deferred = dynamic_cast<TDeferredMenu*>(AMenu))
        deferred->WhenFilled(std::move(AStep));
    else
        AStep(*AMenu);
}

}  // namespace zel
