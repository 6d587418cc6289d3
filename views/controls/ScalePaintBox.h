#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

namespace zel {

// The zoom box the question views, the case-study pages and the exam window
// float over their content: a loupe (back to normal size), plus and minus.
// It only reports the three clicks; the zoom belongs to its owner.
//
// A disabled box raises no events but still shows where the mouse is, so it
// keeps its own enabled flag instead of the widget's (a disabled widget
// would not see the mouse at all).
class TScalePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TScalePaintBox(QWidget* AOwner = nullptr);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);

    bool LoupeHover() const { return FLoupeHover; }
    bool PlusHover() const { return FPlusHover; }
    bool MinusHover() const { return FMinusHover; }
    bool LoupePressed() const { return FLoupePressed; }
    bool PlusPressed() const { return FPlusPressed; }
    bool MinusPressed() const { return FMinusPressed; }

    // Hot areas, right and bottom exclusive.
    static QRect LoupeArea() { return QRect(0, 0, 33, 24); }
    static QRect PlusArea() { return QRect(8, 32, 16, 16); }
    static QRect MinusArea() { return QRect(8, 60, 16, 16); }

    static constexpr unsigned kSignColor = 0x5F5F5F;
    static constexpr unsigned kSignHoverColor = 0x333333;

Q_SIGNALS:
    void OnPlusClick();
    void OnMinusClick();
    void OnLoupeClick();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    void HoverAt(QPoint APoint);

    QImage FBack, FLoupe, FLoupeHoverPicture;
    bool FEnabled = true;
    bool FLoupeHover = false, FPlusHover = false, FMinusHover = false;
    bool FLoupePressed = false, FPlusPressed = false, FMinusPressed = false;
};

// The zoom box of a document view: a 33 x 85 panel holding a box, a child of
// the scroll area AView itself (not of its scrolling viewport) so that it
// stays in place while the document scrolls; its clicks call AOnScale with
// +1 plus, -1 minus and 0 loupe. ABox receives the box.
QWidget* CreateScalePanel(QWidget* AView, TScalePaintBox*& ABox, const std::function<void(int)>& AOnScale);
// Keeps the panel 30 pixels from AView's right edge and 10 from its bottom.
void PlaceScalePanel(QWidget* APanel, const QWidget* AView);
// Places the panel again whenever AView is resized or scrolls vertically,
// for an owner that does not lay the view out itself.
void KeepScalePanelPlaced(QWidget* APanel, QAbstractScrollArea* AView);

}  // namespace zel
