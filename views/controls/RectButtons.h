#pragma once

// A family of small classes in one header.
//
// The player's command buttons: owner-drawn flat rectangles with a colour
// that changes on hover, a one-pixel shift while pressed, a dotted focus
// frame and a centred white caption, and the family built on them.
//
// A click runs exactly one handler:
//  - OnBtnClick when something is connected to it (connecting it to the
//    linked action's trigger runs that action once);
//  - else the linked action;
//  - else OnClick.
// Keys: Enter (when enabled) and Space press and click a focused button;
// the release clicks only a button that took the key's press (the release
// of the Enter that closed a dialog must not click what has the focus then);
// Enter anywhere in the window clicks a Default button that can take the
// focus (unless the focused control used the key); Escape anywhere raises
// OnCancel of a Cancel button, without a click; Alt with the caption's
// accelerator clicks the button.

#include "services/base/LocalizationStore.h"
#include "views/controls/PlayerSkin.h"

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class QAction;


namespace zel {

class TRectButton : public QWidget, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TRectButton(QWidget* AOwner = nullptr);
    ~TRectButton() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    void ProcessLocalizedText(const QString& AText) override { SetCaption(AText); }
    // The action the button runs and whose text, state and hint it shows.
    QAction* Action() const { return FActionLink.Action(); }
    void SetAction(QAction* AAction);

    bool Down() const { return FDown; }
    bool MouseOnControl() const { return FMouseOnControl; }
    // Point size of the caption; drawn 3 smaller on screens not at 96 dpi.
    int FontSize() const { return FFontSize; }
    void SetFontSize(int AValue);
    QColor MainColor() const { return FMainColor; }
    void SetMainColor(const QColor& AValue);
    QColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(const QColor& AValue);
    bool Default() const { return FDefault; }
    void SetDefault(bool AValue);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool AValue);
    // Off, Alt with the caption's accelerator leaves the button alone (a
    // menu of the window answers to the same letter).
    bool AcceleratorEnabled() const { return FAcceleratorEnabled; }
    void SetAcceleratorEnabled(bool AValue);

    // The caption's width at the font size, plus room around it.
    int CaptionWidth() const { return GetCaptionWidth(); }
    // True when the caption does not fit the button.
    bool CaptionDontIntermeddle() const { return width() < CaptionWidth() + 15; }
    // Widens the button to its caption at the size it is drawn in.
    void AutoSize();
    // The point size captions are drawn in.
    int DisplayFontSize() const;

    // The click: runs the one handler (see above).
    virtual void DoButtonClick();

    static constexpr unsigned kMainColor = 0x215884;
    static constexpr unsigned kHoverColor = 0x376991;
    static constexpr unsigned kDisabledColor = 0xC4CED7;
    static constexpr unsigned kFocusColor = 0xC0C0C0;

Q_SIGNALS:
    void OnBtnClick();
    void OnClick();
    void OnCancel();
    void OnPaint();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    // Drawn between the frame and the caption.
    virtual void PaintGlyphs(QPainter& /*APainter*/) {}
    virtual int GetCaptionWidth() const;
    // The whole drawing; descendants with a look of their own replace it.
    virtual void PaintButton(QPainter& APainter);
    // The caption, centred, shifted while pressed.
    void PaintCaption(QPainter& APainter);
    // The same, centred in a part of the button.
    void PaintCaptionIn(QPainter& APainter, const QRect& AFace);
    QFont CaptionFont(int APointSize) const;
    int ShiftWhileDown() const { return FDown ? 1 : 0; }
    void Repaint();
    // Runs when the caption or the font changed.
    virtual void CaptionChanged() {}

    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    // Down is set only through these, so descendants see every change.
    void SetDown(bool AValue);
    bool CanTakeFocus() const;
    // True when the release of AKey ends a press this button took (and
    // forgets that press): only then does the release click.
    bool TakeKeyRelease(int AKey);
    int PressedKey() const { return FPressedKey; }

private:
    void SetMouseOnControl(bool AValue);
    void WatchWindow();

    QString FCaption;
    TControlActionLink FActionLink;
    bool FDown = false;
    bool FMouseOnControl = false;
    int FFontSize = 13;
    QColor FMainColor;
    QColor FHoverColor;
    bool FDefault = false;
    bool FCancel = false;
    bool FAcceleratorEnabled = true;
    int FShortcutId = 0;
    QPointer<QWidget> FWatchedWindow;
    // The key whose press the button took, 0 when none.
    int FPressedKey = 0;
};

// End and Save Session.
class TDarkBlueButton : public TRectButton {
    Q_OBJECT
public:
    explicit TDarkBlueButton(QWidget* AOwner = nullptr);
};

// Next and Previous, with arrows beside the caption.
class TBlueButton : public TRectButton {
    Q_OBJECT
public:
    explicit TBlueButton(QWidget* AOwner = nullptr);

    bool PrevIco() const { return FPrevIco; }
    void SetPrevIco(bool AValue);
    bool NextIco() const { return FNextIco; }
    void SetNextIco(bool AValue);

protected:
    void PaintGlyphs(QPainter& APainter) override;
    void PaintButton(QPainter& APainter) override;

private:
    bool FPrevIco = false;
    bool FNextIco = false;
    QImage FPrev, FNext, FPrevDisabled, FNextDisabled;
};

// The main window's start button: a picture face of the picture's size.
class TPNGButton : public TRectButton {
    Q_OBJECT
public:
    explicit TPNGButton(QWidget* AOwner = nullptr);

protected:
    virtual void PaintBackground(QPainter& APainter);
    virtual void LoadPictures();
    void PaintButton(QPainter& APainter) override;

    QImage FNormal, FHover, FDisabled;
};

// Pause and resume: a play or pause glyph with the caption beside it.
class TPauseButton : public TRectButton {
    Q_OBJECT
public:
    explicit TPauseButton(QWidget* AOwner = nullptr);

    // Set by the owner: True shows the play glyph.
    bool Pause() const { return FPause; }
    void SetPause(bool AValue);

protected:
    void PaintButton(QPainter& APainter) override;

private:
    bool FPause = false;
};

// A toggle with a small check box; a click toggles Checked before its
// handler runs.
class TCheckButton : public TRectButton {
    Q_OBJECT
public:
    explicit TCheckButton(QWidget* AOwner = nullptr);

    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);

    void DoButtonClick() override;

protected:
    int GetCaptionWidth() const override;
    void PaintButton(QPainter& APainter) override;

private:
    bool FChecked = false;
    QImage FChecked1, FChecked2;
};

// Opens its menu above itself.
class TPopupButton : public TRectButton {
    Q_OBJECT
public:
    explicit TPopupButton(QWidget* AOwner = nullptr);

    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }
    // Where the menu opens for a press (AByMouse) or the Space key: the
    // button's screen origin moved up by the rows the menu will have.
    QPoint PopupPoint(bool AByMouse) const;

protected:
    int GetCaptionWidth() const override;
    void PaintButton(QPainter& APainter) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;

private:
    QPointer<QMenu> FPopupMenu;
    QImage FPicture;
};

}  // namespace zel
