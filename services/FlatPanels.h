#pragma once

// Flat-bordered stand-ins for the standard panel, scroll box, list view and
// speed button that the designer's pages, the question views and the exam
// window place instead of the three-dimensional defaults; the published tab
// set; and the conversion of find-dialog options into rich-text search
// options.
//
// Borders: with BorderStyle single, Ctl3D gives the sunken two-pixel edge of
// the desktop and no Ctl3D a one-pixel frame in the button-shadow colour.
// The border lies outside the client area (the contents margins), so child
// controls and layouts stay inside it.

#include "platform/richtext/RichDocument.h"
#include "services/TabSet.h"

#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

namespace zel {

// Options of the find dialog.
enum TFindOption : unsigned { frDown = 1u << 0, frMatchCase = 1u << 1, frWholeWord = 1u << 2 };
using TFindOptions = unsigned;

// Always multi-item and smart start; match case, downwards and whole word
// when the dialog asks for them.
TRVESearchOptions FindOptionsToSearchOptions(TFindOptions AFindOptions);

enum TBorderStyle { bsNone, bsSingle };
enum TPanelBevel { bvNone, bvLowered, bvRaised };

class TFlatPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFlatPanel(QWidget* AParent = nullptr);

    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel AValue);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel AValue);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int AValue);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int AValue);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle AValue);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool AValue);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& AValue);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment AValue);
    // Off: the panel does not clear its background before painting.
    bool EraseBkgnd() const { return FEraseBkgnd; }
    void SetEraseBkgnd(bool AValue);
    // A window-coloured line along the bottom row, below the client area.
    bool ShowBottomWhiteLine() const { return FShowBottomWhiteLine; }
    void SetShowBottomWhiteLine(bool AValue);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void UpdateBorder();

    TPanelBevel FBevelOuter = bvRaised;
    TPanelBevel FBevelInner = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
    bool FCtl3D = true;
    QColor FColor;
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
    bool FEraseBkgnd = true;
    bool FShowBottomWhiteLine = false;
};

class TFlatScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TFlatScrollBox(QWidget* AParent = nullptr);

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle AValue);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool AValue);

Q_SIGNALS:
    void Click();
    void DblClick();

protected:
    bool event(QEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    TBorderStyle FBorderStyle = bsSingle;
    bool FCtl3D = true;
};

class TFlatBorderListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFlatBorderListView(QWidget* AParent = nullptr);

    // Off: the wheel does not scroll the list.
    bool AllowScroll() const { return FAllowScroll; }
    void SetAllowScroll(bool AValue) { FAllowScroll = AValue; }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool AValue);

protected:
    bool event(QEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    bool FAllowScroll = true;
    bool FCtl3D = true;
};

// A flat button that lights up under the mouse.
class TZELSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TZELSpeedButton(QWidget* AParent = nullptr);

protected:
    void enterEvent(QEnterEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;
};

// The tab set as the pages place it.
class TZELTabSet : public TCustomTabSet {
    Q_OBJECT
public:
    using TCustomTabSet::TCustomTabSet;
};

}  // namespace zel
