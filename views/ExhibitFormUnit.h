#pragma once

// The window of a question's single exhibit picture: borderless, sized to
// the picture within the screen's work area, the picture centred where it
// is smaller than its scroll box.

#include <QImage>
#include <QPoint>
#include <QPointer>

#include "services/ZELUIStateForm.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace zel {

// Moves the window when its watched panel is dragged (the borderless
// windows' caption panels).
class TWindowMover : public QObject {
public:
    explicit TWindowMover(QWidget* APanel);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPoint FGrab;
    bool FDragging = false;
};

// The panels of the player's borderless exhibit windows, by their names.
struct TExhibitWindowPanels {
    QWidget* TopWorkPanel = nullptr;      // 3 pixels, top edge
    QWidget* CaptionWorkPanel = nullptr;  // holds the caption text, moves the window
    QLabel* CaptionStaticText = nullptr;
    QWidget* ButtonsWorkPanel = nullptr;  // bottom, holds the Close button
    QPushButton* CloseButton = nullptr;
    QWidget* BottomWorkPanel = nullptr;   // 3 pixels, bottom edge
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
    QWidget* FMainWorkPanel = nullptr;
    QScrollArea* FHostScrollBox = nullptr;
    QLabel* FExhibitImage = nullptr;
};

// Builds the panels of an exhibit window around AMain (the client part) and
// returns them; the Close button rejects the dialog.
TExhibitWindowPanels BuildExhibitWindowPanels(QDialog* AForm, QWidget* AMain);

}  // namespace zel
