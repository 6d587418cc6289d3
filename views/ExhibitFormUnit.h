#pragma once

// The window of a question's single exhibit picture: borderless, sized to
// the picture within the screen's work area, the picture centred where it
// is smaller than its scroll box.

#include <QImage>

#include "services/base/ZELUIStateForm.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace zel {

class TRectButton;
class TZELLabel;
class TZELWorkPanel;

// The panels of the player's borderless exhibit windows, by their names.
struct TExhibitWindowPanels {
    TZELWorkPanel* TopWorkPanel = nullptr;      // 3 pixels: moves the window, resizes at the top
    TZELWorkPanel* CaptionWorkPanel = nullptr;  // holds the caption text, moves the window
    TZELLabel* CaptionStaticText = nullptr;
    TZELWorkPanel* ButtonsWorkPanel = nullptr;  // bottom, holds the Close button
    TRectButton* CloseButton = nullptr;
    TZELWorkPanel* BottomWorkPanel = nullptr;   // 3 pixels: resizes at the bottom
};

class TExhibitForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TExhibitForm(QWidget* AOwner = nullptr);

    // Sizes the window to the picture within the work area and shows it.
    void SetPicture(const QImage& APicture);
    // The same sizing for a given work area (SetPicture uses the screen's).
    void SetPicture(const QImage& APicture, const QSize& AWorkArea);
    // Each event moves the picture 16 pixels: up for a positive delta, down
    // otherwise.
    void MouseWheel(int ADelta);

    QScrollArea* HostScrollBox() const { return FHostScrollBox; }
    QLabel* ExhibitImage() const { return FExhibitImage; }
    const TExhibitWindowPanels& Panels() const { return FPanels; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:

    TExhibitWindowPanels FPanels;
    TZELWorkPanel* FMainWorkPanel = nullptr;
    QScrollArea* FHostScrollBox = nullptr;
    QLabel* FExhibitImage = nullptr;
};

// Builds the panels of an exhibit window around AMain (the client part) and
// returns them; the Close button (and Escape) rejects the dialog.
TExhibitWindowPanels BuildExhibitWindowPanels(QDialog* AForm, QWidget* AMain);

}  // namespace zel
