#pragma once

// A menu whose items are made when it is first needed: when it is about to
// show, or when code that reads or extends its items asks for them. Its
// title and its menu action exist from the start, so a menu bar shows it
// and its shortcuts on the title work; the commands it lists live elsewhere
// (on the window) and keep their keys before it was ever opened.

#include <QMenu>

#include <functional>
#include <vector>

namespace zel {

class TDeferredMenu final : public QMenu {
public:
    using TFiller = std::function<void(QMenu& AMenu)>;
    TDeferredMenu(const QString& ATitle, QWidget* AParent, TFiller AFill);

    bool Filled() const { return FFilled; }
    // Makes the items once; later calls do nothing.
    void Fill();
    // AStep runs on the filled menu: at once when it is filled, else right
    // after its own items are made.
    void WhenFilled(TFiller AStep);

private:
    TFiller FFill;
    std::vector<TFiller> FSteps;
    bool FFilled = false;
};

// Fills AMenu when it is a deferred one (any other menu is left as it is).
void FillMenu(QMenu* AMenu);
// AStep on AMenu's items: at once for a plain or filled menu, after the
// fill for a deferred one.
void WhenMenuFilled(QMenu* AMenu, TDeferredMenu::TFiller AStep);

}  // namespace zel
