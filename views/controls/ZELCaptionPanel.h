#pragma once

// A family of small classes in one header.
//
// The player's windows have no system caption; this bar draws one: a tiled
// background, a logo, a frame, a three-part title shortened to fit, the
// minimise, maximise and close glyph buttons and, on the main window, a row
// of text menu buttons. Dragging it moves the window (MoveParentWithPanel).

#include "views/controls/ZELPanels.h"

#include <QImage>
#include <QPointer>

namespace zel {

// Draws only its glyph or text over whatever lies under it.
class TCustomTransparentControl1 : public QWidget {
    Q_OBJECT
public:
    explicit TCustomTransparentControl1(QWidget* AOwner = nullptr);
};

// Hover and press tracking of the small caption buttons. A click is a
// release over the button after a press on it.
class TZELButton : public TCustomTransparentControl1, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TZELButton(QWidget* AOwner = nullptr);

    bool Down() const { return FDown; }
    bool MouseOnControl() const { return FMouseOnControl; }
    // Repaints the parent under the button on enter and leave too.
    bool InvalidateOnMouseEnterLeave() const { return FInvalidateOnMouseEnterLeave; }
    void SetInvalidateOnMouseEnterLeave(bool AValue) { FInvalidateOnMouseEnterLeave = AValue; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    void ProcessLocalizedText(const QString& AText) override { SetCaption(AText); }

Q_SIGNALS:
    void OnClick();
    void OnPaint();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    int ShiftWhileDown() const { return FDown ? 1 : 0; }

private:
    void RepaintWithParent();
    void SetMouseOnControl(bool AValue);

    bool FDown = false;
    bool FMouseOnControl = false;
    bool FInvalidateOnMouseEnterLeave = false;
    bool FPressed = false;
    QString FCaption;
};

// A text menu button of the main window's bar.
class TZELTextButton : public TZELButton {
    Q_OBJECT
public:
    explicit TZELTextButton(QWidget* AOwner = nullptr);

    // Sizes the button to its caption at the point size it is drawn in.
    void AutoSizeBtn();
    QFont TextFont() const;
    // A new caption resizes the button and relays the bar's menu row, so a
    // longer word in another language never runs into the next caption.
    void ProcessLocalizedText(const QString& AText) override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

// The glyph buttons: 18 x 18 with large fonts, else 12 x 12.
class TZELSysBtn : public TZELButton {
    Q_OBJECT
public:
    explicit TZELSysBtn(QWidget* AOwner = nullptr);

protected:
    // Grey #808080 while the mouse is over the button, else white.
    QColor GlyphColor() const;
    // The glyph's extent: 15 with large fonts, else 9 (14 and 8 for the
    // close cross).
    static int GlyphSize() ;
};

class TMinCaptionBtn : public TZELSysBtn {
    Q_OBJECT
public:
    explicit TMinCaptionBtn(QWidget* AOwner = nullptr) : TZELSysBtn(AOwner) {}

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

class TMaxCaptionBtn : public TZELSysBtn {
    Q_OBJECT
public:
    explicit TMaxCaptionBtn(QWidget* AOwner = nullptr) : TZELSysBtn(AOwner) {}

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};

class TCloseCaptionBtn : public TZELSysBtn {
    Q_OBJECT
public:
    explicit TCloseCaptionBtn(QWidget* AOwner = nullptr);

    // With EraseBk the button first fills itself with BGColor.
    bool EraseBk() const { return FEraseBk; }
    void SetEraseBk(bool AValue);
    QColor BGColor() const { return FBGColor; }
    void SetBGColor(const QColor& AValue);
    QColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(const QColor& AValue);
    QColor NormalColor() const { return FNormalColor; }
    void SetNormalColor(const QColor& AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    bool FEraseBk = false;
    QColor FBGColor;
    QColor FHoverColor;
    QColor FNormalColor;
};

enum TLogoAlign { laLeft, laCenter, laRight };

class TZELCaptionPanel : public TZELBasePanel, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TZELCaptionPanel(QWidget* AOwner = nullptr);

    // The three parts of the title: Caption - SubExamName - ApplicationName.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    void ProcessLocalizedText(const QString& AText) override { SetCaption(AText); }
    QString SubExamName() const { return FSubExamName; }
    void SetSubExamName(const QString& AValue);
    QString ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const QString& AValue);
    TLogoAlign LogoAlign() const { return FLogoAlign; }
    void SetLogoAlign(TLogoAlign AValue);

    // True when the last paint showed the whole title.
    bool FullText() const { return FFullText; }
    // The title as last painted and where (empty when none was drawn).
    QString DrawnTitle() const { return FDrawnTitle; }
    QPoint DrawnTitleAt() const { return FDrawnTitleAt; }

    bool MinButton() const { return FMinButton; }
    void SetMinButton(bool AValue);
    bool MaxButton() const { return FMaxButton; }
    void SetMaxButton(bool AValue);
    TMinCaptionBtn* MinimizeButton() const { return FMinBtn; }
    TMaxCaptionBtn* MaximizeButton() const { return FMaxBtn; }
    TCloseCaptionBtn* CloseButton() const { return FCloseBtn; }

    // A text menu button placed after the ones added before; its click
    // raises OnMenuItemClickEvent with the button.
    TZELTextButton* AddMenuItem(const QString& ACaption, const QString& AName);
    // Sizes every menu button to its current caption and places them left
    // to right with the same gap, whatever their width.
    void LayoutMenuItems();
    static constexpr int MenuItemsLeft = 200;
    static constexpr int MenuItemGap = 5;

    const QImage& Background() const { return FBackground; }
    const QImage& Logo() const { return FLogo; }
    const QImage& SmallLogo() const { return FSmallLogo; }

Q_SIGNALS:
    // Raised with the glyph or menu button that was clicked.
    void OnMinButtonClickEvent(QObject* ASender);
    void OnMaxButtonClickEvent(QObject* ASender);
    void OnCloseButtonClickEvent(QObject* ASender);
    void OnMenuItemClickEvent(QObject* ASender);
    void OnDblClick();

protected:
    virtual void LoadPictures();
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void PaintFrame(QPainter& APainter);
    void PaintTitle(QPainter& APainter);
    void SetDrawnTitle(const QString& ATitle, QPoint AAt) {
        FDrawnTitle = ATitle;
        FDrawnTitleAt = AAt;
    }

    QImage FBackground;
    QImage FLogo;
    QImage FSmallLogo;

private:
    void PlaceButtons();

    QString FCaption;
    QString FSubExamName;
    QString FApplicationName;
    TLogoAlign FLogoAlign = laCenter;
    bool FFullText = true;
    QString FDrawnTitle;
    QPoint FDrawnTitleAt;
    bool FMinButton = false;
    bool FMaxButton = false;
    QList<QPointer<TZELTextButton>> FMenuItems;
    TMinCaptionBtn* FMinBtn = nullptr;
    TMaxCaptionBtn* FMaxBtn = nullptr;
    TCloseCaptionBtn* FCloseBtn = nullptr;
};

// The main window's bar: its own background, and only the caption as title.
class TZELPLayerCaptionPanel : public TZELCaptionPanel {
    Q_OBJECT
public:
    explicit TZELPLayerCaptionPanel(QWidget* AOwner = nullptr);

protected:
    void LoadPictures() override;
    void paintEvent(QPaintEvent* AEvent) override;
};

}  // namespace zel
