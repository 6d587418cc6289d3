#pragma once

// The player's page control: a row of flat tabs along the top or bottom
// edge of a framed page area. When the tabs are wider than the control, two
// picture buttons at the ends of the row scroll it by whole tabs. Around the
// tabs the parent shows through.
//
// The page area is the control's contents rectangle (its contents margins
// follow the tab height, the tab position and the border width), so a
// layout set on the control keeps its pages inside the frame.

#include "services/base/LocalizationStore.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace zel {

enum TFlatTabPosition { tpTop, tpBottom };

class TFlatTabControl : public QWidget, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TFlatTabControl(QWidget* AOwner = nullptr);

    const QStringList& Tabs() const { return FTabs; }
    // Captions are stored trimmed; the active tab is kept inside the list.
    // Raises no OnTabChanged.
    void SetTabs(const QStringList& ATabs);
    // A localized text gives the captions, separated by "|".
    void ProcessLocalizedText(const QString& AText) override { SetTabs(AText.split(QLatin1Char('|'))); }
    int ActiveTab() const { return FActiveTab; }
    // Clamped into the list (an empty list gives -1); raises OnTabChanged
    // even when the value stays.
    void SetActiveTab(int AValue);

    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int AValue);
    int TabSpacing() const { return FTabSpacing; }
    void SetTabSpacing(int AValue);
    TFlatTabPosition TabPosition() const { return FTabPosition; }
    // Moves every child by the tab height first, towards the new page area.
    void SetTabPosition(TFlatTabPosition AValue);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int AValue);

    // The page colour; the parent's colour while ParentColor is set.
    QColor Color() const;
    void SetColor(const QColor& AValue);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool AValue);
    QColor ColorBorder() const { return FColorBorder; }
    void SetColorBorder(const QColor& AValue);
    QColor ColorUnselectedTab() const { return FColorUnselectedTab; }
    void SetColorUnselectedTab(const QColor& AValue);
    // Derives the border colour from the page colour, darker by
    // AdvColorBorder on a 0..240 lightness scale.
    bool UseAdvColors() const { return FUseAdvColors; }
    void SetUseAdvColors(bool AValue);
    int AdvColorBorder() const { return FAdvColorBorder; }
    void SetAdvColorBorder(int AValue);

    // Layout: each tab's rectangle as computed (not moved by scrolling),
    // where it is drawn now, and the scrolling state.
    QRect TabRect(int AIndex) const;
    QRect DrawnTabRect(int AIndex) const;
    bool ScrollButtonsShown() const {
        EnsureLayout();
        return FScrollNeeded;
    }
    int TabOffset() const {
        EnsureLayout();
        return FTabOffset;
    }
    int MaxTabOffset() const {
        EnsureLayout();
        return FMaxOffset;
    }
    // The rectangle children are aligned in.
    QRect AlignRect() const;

    static constexpr unsigned kDefaultColor = 0xEBEAE1;
    static constexpr unsigned kDefaultBorderColor = 0xA09683;
    static constexpr unsigned kDefaultUnselectedColor = 0x336699;

Q_SIGNALS:
    void OnTabChanged();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    void Recompute();
    // A hidden control is resized without a resize event; the layout
    // follows the size whenever it is asked for.
    void EnsureLayout() const {
        if (FLayoutSize != size())
            const_cast<TFlatTabControl*>(this)->Recompute();
    }
    void UpdateMargins();
    void UpdateAdvColors();
    void GrabAccelerators();
    // Sum of (width + 4) of the tabs before the first shown one.
    int ScrolledAway() const;
    void PaintTab(QPainter& APainter, int AIndex, const QRect& ARect);

    QStringList FTabs;
    QVector<QRect> FTabRects;
    int FActiveTab = 0;
    int FTabHeight = 16;
    int FTabSpacing = 4;
    TFlatTabPosition FTabPosition = tpTop;
    int FBorderWidth = 0;
    QColor FColor;
    bool FParentColor = true;
    QColor FColorBorder;
    QColor FColorUnselectedTab;
    bool FUseAdvColors = false;
    int FAdvColorBorder = 50;
    int FTabOffset = 0;
    int FMaxOffset = 0;
    bool FScrollNeeded = false;
    bool FLeftPressed = false;
    bool FRightPressed = false;
    QImage FLeftPicture;
    QImage FRightPicture;
    QVector<int> FShortcutIds;
    QSize FLayoutSize;
};

}  // namespace zel
