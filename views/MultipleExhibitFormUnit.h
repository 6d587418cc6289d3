#pragma once

// The window of a question's two or more exhibit pictures: one tab per
// exhibit, named after it, each picture centred on white in a view of its
// own that scrolls when the picture is larger.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

#include "views/ExhibitFormUnit.h"
#include "views/OpenedWindow.h"

namespace zel {

class TFlatTabControl;
class TSuperScrollView;

// A picture view of the exhibit windows: the picture centred on AColor,
// scrolled by the view's own bars where it is larger.
TSuperScrollView* CreateExhibitPictureView(QWidget* AParent, const QImage& APicture, const QColor& AColor);

class TMultipleExhibitForm : public TOpenedWindow {
    Q_OBJECT
public:
    explicit TMultipleExhibitForm(QWidget* AOwner = nullptr);

    // Appends a tab named ANameCaption showing the picture.
    void AddExhibit(const QImage& APicture, const QString& ANameCaption);
    // Sizes the window to its largest picture within the screen's work area.
    void AdjustFormSize();
    // The exam window's wheel while this window is open: the picture of the
    // active tab moves 16 positions, down for a negative delta, up otherwise.
    void ProcessMouseWheel(const QPoint& APoint, int AWheelDelta) override;

    TFlatTabControl* PageControl() const { return FPageControl; }
    // The picture views, index = tab index.
    const std::vector<TSuperScrollView*>& ScrollBoxes() const { return FScrollBoxes; }
    const TExhibitWindowPanels& Panels() const { return FPanels; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void PageControlTabChanged();

    TExhibitWindowPanels FPanels;
    TFlatTabControl* FPageControl = nullptr;
    std::vector<TSuperScrollView*> FScrollBoxes;
    QSize FLargestPicture;
};

}  // namespace zel
