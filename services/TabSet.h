#pragma once

// The designer's tab strip (tabs hanging from a line along the top edge,
// drawn from four edge pictures made at run time) and its flat progress bar.
// The tab set never scrolls its tabs by itself: FirstIndex stays where its
// owner puts it.

#include "platform/ZELException.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QShortcut;

namespace zel {

class TCustomTabSet;

// A tab index outside -1 .. count - 1.
class ETabSetError : public EZELException {
public:
    using EZELException::EZELException;
};

enum TTabStyle { tsStandard, tsOwnerDraw };

// The tab captions; every change repaints the tab set.
class TTabList {
public:
    explicit TTabList(TCustomTabSet* ATabSet) : FTabSet(ATabSet) {}

    int Count() const { return int(FStrings.size()); }
    const QString& Strings(int AIndex) const { return FStrings.at(AIndex); }
    const QStringList& ToStringList() const { return FStrings; }
    int Add(const QString& AText);
    // Replaces the caption at the index.
    void Put(int AIndex, const QString& AText);
    // Keeps the selection on its tab: the index moves up when the new tab
    // goes in at or before it.
    void Insert(int AIndex, const QString& AText);
    // The selection stays while it is still below the count, else moves to
    // the last tab; deleting the selected tab raises the tab set's click.
    void Delete(int AIndex);
    // No tab is selected afterwards.
    void Clear();
    void AddStrings(const QStringList& AStrings);
    void Assign(const QStringList& AStrings) { FStrings = AStrings; }

private:
    void Changed();

    TCustomTabSet* FTabSet;
    QStringList FStrings;
};

class TCustomTabSet : public QWidget {
    Q_OBJECT
public:
    // Width of every edge piece.
    static constexpr int EdgeWidth = 12;

    explicit TCustomTabSet(QWidget* AParent = nullptr);
    ~TCustomTabSet() override;

    TTabList& Tabs() { return FTabs; }
    const TTabList& Tabs() const { return FTabs; }
    // Copies the captions and selects the first tab (through the TabIndex
    // setter), or none when there are no tabs.
    void SetTabs(const QStringList& AValue);

    int TabIndex() const { return FTabIndex; }
    // Raises ETabSetError "Tab index out of bounds" below -1 or at or past
    // the count; otherwise asks Change, and when allowed stores, raises
    // Click and repaints.
    void SetTabIndex(int AValue);
    // The next or previous tab, wrapping at both ends; nothing with fewer
    // than two tabs.
    void SelectNext(bool AForward);
    int FirstIndex() const { return FFirstIndex; }
    // Accepted only for 0 .. count - 1.
    void SetFirstIndex(int AValue);
    int VisibleTabs() const { return FVisibleTabs; }

    int StartMargin() const { return FStartMargin; }
    void SetStartMargin(int AValue);
    int EndMargin() const { return FEndMargin; }
    void SetEndMargin(int AValue);
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int AValue);
    // The tab height in use: TabHeight when owner-drawn, else the control's
    // height - 1.
    int EffectiveTabHeight() const { return FEffectiveHeight; }
    QColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(const QColor& AValue);
    QColor UnselectedColor() const { return FUnselectedColor; }
    void SetUnselectedColor(const QColor& AValue);
    QColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(const QColor& AValue);
    bool DitherBackground() const { return FDitherBackground; }
    void SetDitherBackground(bool AValue);
    TTabStyle Style() const { return FStyle; }
    void SetStyle(TTabStyle AValue);
    bool SoftTop() const { return FSoftTop; }
    void SetSoftTop(bool AValue);

    // Caption width in the bold font plus 10; owner-drawn tabs may change it
    // through MeasureTab.
    int ItemWidth(int AIndex);
    // The laid-out position of the tab under a point; -1 for none.
    int ItemAtPos(const QPoint& APoint);
    // The rectangle of a laid-out position; empty for others.
    QRect ItemRect(int AItem);
    // The smallest client size that shows ATabCount tabs from the first
    // (all tabs: -1).
    QRect MinClientRect(int ATabCount = -1, bool AIncludeScroller = false);

    // The four edge pictures: selected left, unselected left, selected
    // right, unselected right.
    const std::array<QImage, 4>& EdgePictures() const { return FEdgePictures; }
    // The 8 x 8 tile the background is filled with.
    const QImage& BrushBitmap() const { return FBrushBitmap; }

    // Lays the tabs out from FirstIndex over the current width.
    void LayoutTabs();
    // The laid-out tabs: start and width of each.
    const QList<QPair<int, int>>& TabPositions() const { return FTabPositions; }

    QSize sizeHint() const override { return QSize(185, 21); }

Q_SIGNALS:
    // Asked before the selection changes; clear AAllowChange to refuse.
    void Change(int ANewTab, bool& AAllowChange);
    void Click();
    // Owner-drawn tabs: the width of a tab, and its face.
    void MeasureTab(int AIndex, int& ATabWidth);
    void DrawTab(QPainter* ATabCanvas, const QRect& ARect, int AIndex, bool ASelected);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    friend class TTabList;
    enum TEdgeKind { ekFirstSelected, ekFirstNotSelected, ekLastSelected, ekLastNotSelected, ekSelectedToNot,
                     ekNotToSelected, ekNotToNot };
    void TabsChanged();
    void CreateEdgeParts();
    void CreateBrush();
    void DrawEdge(QPainter& APainter, int AX, int AY, TEdgeKind AKind) const;
    void PaintBuffer(QImage& ABuffer);
    void UpdateShortcuts();

    TTabList FTabs;
    // Widths of captions in the bold font, kept until the font changes:
    // every paint lays the tabs out.
    QHash<QString, int> FCaptionWidths;
    int FTabIndex = -1;
    int FFirstIndex = 0;
    int FVisibleTabs = 0;
    QList<QPair<int, int>> FTabPositions;
    int FStartMargin = 5;
    int FEndMargin = 5;
    int FTabHeight = 20;
    int FEffectiveHeight = 20;
    QColor FSelectedColor;
    QColor FUnselectedColor;
    QColor FBackgroundColor;
    bool FDitherBackground = false;
    TTabStyle FStyle = tsStandard;
    bool FSoftTop = false;
    std::array<QImage, 4> FEdgePictures;
    QImage FBrushBitmap;
    std::vector<QPointer<QShortcut>> FShortcuts;
};

// The flat bar of the designer's status bar.
class TZELProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TZELProgressBar(QWidget* AParent = nullptr);

    int Min() const { return FMin; }
    void SetMin(int AValue);
    int Max() const { return FMax; }
    void SetMax(int AValue);
    int Position() const { return FPosition; }
    // Stored as given and shown at once.
    void SetPosition(int AValue);

    // The filled width inside the one-pixel border; 0 when Max equals Min.
    int FilledWidth() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 20;
};

}  // namespace zel
