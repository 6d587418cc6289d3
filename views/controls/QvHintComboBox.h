#pragma once

// A family of small classes in one header.
//
// Combo boxes of the player's dialogs: one whose drop-down list shows the
// whole text of an item too wide for the list in a tip over the item, and a
// flat, owner-painted one built on it with a picture drop-down button, a
// text shortened with "..." and a choose-item event.

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace zel {

// The tip over a list item: a plain window in the tooltip colours.
class TListBoxTip : public QLabel {
    Q_OBJECT
public:
    TListBoxTip();
};

class TQvHintComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TQvHintComboBox(QWidget* AOwner = nullptr);
    ~TQvHintComboBox() override;

    bool ShowToolTips() const { return FShowToolTips; }
    void SetShowToolTips(bool AValue) { FShowToolTips = AValue; }
    // -1: the list has no horizontal scroll bar; otherwise it may scroll
    // sideways over items wider than the list.
    int HorizontalExtent() const { return FHorizontalExtent; }
    void SetHorizontalExtent(int AValue);
    // The drop-down list's viewport, where the mouse is followed.
    QWidget* QvListHandle() const;
    // The tip (for inspection: shown, text, place).
    const TListBoxTip& ListTip() const { return *FListTip; }
    void hidePopup() override;

Q_SIGNALS:
    void OnListMouseMove(QObject* ASender, Qt::KeyboardModifiers AShift, int AX, int AY);
    // Before a tip is shown; a handler may set AHideToolTip to suppress it.
    void OnShowComboToolTip(QObject* ASender, const QString& AToolTipText, bool& AHideToolTip);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // The mouse moved over the list at APoint (viewport coordinates).
    void ListMouseMove(QPoint APoint, Qt::MouseButtons AButtons, Qt::KeyboardModifiers AModifiers);

private:
    bool FShowToolTips = true;
    int FHorizontalExtent = -1;
    std::unique_ptr<TListBoxTip> FListTip;
};

class TZarvCustomFlatComboBox : public TQvHintComboBox {
    Q_OBJECT
public:
    explicit TZarvCustomFlatComboBox(QWidget* AOwner = nullptr);

    // 0: the focused field shows the selection colours; 1: plain.
    int ViewStyle() const { return FViewStyle; }
    void SetViewStyle(int AValue);
    bool FlatButton() const { return FFlatButton; }
    void SetFlatButton(bool AValue);
    bool MouseOver() const { return FMouseOver; }
    bool DroppedDown() const { return FDroppedDown; }
    void showPopup() override;
    void hidePopup() override;

    // The text as the field shows it in a field of AWidth pixels: whole when
    // it fits, else the longest fitting prefix followed by "...".
    static QString FittedText(const QString& AText, const QFontMetrics& AMetrics, int AWidth);
    // The area the text is drawn in.
    QRect TextArea() const;
    QRect ButtonRect() const;

Q_SIGNALS:
    void OnChange();
    void OnClick();
    void OnChooseItem();
    void OnCloseUp();

protected:
    virtual void DoChooseItem() { Q_EMIT OnChooseItem(); }
    virtual void DoCloseUp() { Q_EMIT OnCloseUp(); }
    virtual void PaintButton(QPainter& APainter);

    void paintEvent(QPaintEvent* AEvent) override;
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    void ItemChosen(int AIndex);

    int FViewStyle = 0;
    bool FFlatButton = false;
    bool FMouseOver = false;
    bool FDroppedDown = false;
    QImage FButton, FButtonDisabled, FButtonHover;
};

class TZarvFlatComboBox : public TZarvCustomFlatComboBox {
    Q_OBJECT
public:
    explicit TZarvFlatComboBox(QWidget* AOwner = nullptr) : TZarvCustomFlatComboBox(AOwner) {}
};

}  // namespace zel
