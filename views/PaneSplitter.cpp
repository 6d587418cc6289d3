#include "views/PaneSplitter.h"

#include <algorithm>

namespace zel {

namespace {

// The question's share of a page split over ATotal pixels: a split stored
// on a taller screen (or a damaged setting, or texts taller than the page)
// must leave the picture or the answer below it its work area; a page too
// short for that still shows some of the question.
int SplitKeepingWorkArea(int ATotal, int AValue) {
    const int workArea = std::max(ATotal / 4, 80);
    return std::max(std::min(AValue, ATotal - workArea), std::min(AValue, ATotal / 2));
}

}  // namespace

TPaneSplitter::TPaneSplitter(Qt::Orientation AOrientation, QWidget* AParent) : QSplitter(AOrientation, AParent) {
    setChildrenCollapsible(false);
    // A split moved by hand is the one asked for from now on: a later show
    // or resize keeps it, as far as the page's height allows.
    connect(this, &QSplitter::splitterMoved, this, [this] { FWanted = sizes().value(0); });
}

void TPaneSplitter::SetFirstPaneHeight(int AValue) {
    FWanted = std::max(AValue, 0);
    TakeSplit();
}

int TPaneSplitter::FirstPaneHeight() const {
    if (!isVisible() && FWanted >= 0)
        return FWanted;
    return count() > 0 ? widget(0)->height() : 0;
}

void TPaneSplitter::resizeEvent(QResizeEvent* AEvent) {
    QSplitter::resizeEvent(AEvent);
    TakeSplit();
}

void TPaneSplitter::showEvent(QShowEvent* AEvent) {
    QSplitter::showEvent(AEvent);
    TakeSplit();
}

void TPaneSplitter::TakeSplit() {
    // Hidden, the sizes are those of the last show, or none yet.
    if (!isVisible() || FWanted < 0 || count() != 2 || widget(0)->isHidden() || widget(1)->isHidden())
        return;
    const QList<int> panes = sizes();
    const int total = panes.value(0) + panes.value(1);
    if (total <= 0)
        return;
    const int first = SplitKeepingWorkArea(total, FWanted);
    if (panes.value(0) != first || panes.value(1) != total - first)
        setSizes({first, total - first});
}

}  // namespace zel
