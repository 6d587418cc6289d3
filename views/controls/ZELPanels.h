#pragma once

// A family of small classes in one header.
//
// The surfaces of the player's borderless windows. A base panel lets the
// user move its window by dragging it and resize the window by dragging a
// band along chosen edges, since the windows have no frame of their own; a
// work panel adds the skin's draw styles.
//
// Moving and resizing go through the window system's own move and resize
// where it offers them; elsewhere (or when it declines) the panel follows
// the mouse itself until the button is released.

#include "services/base/LocalizationStore.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

namespace zel {

// Edges and corners at which a press starts a resize.
enum TSizeableSide { stLeft, stLeftTop, stTop, stRightTop, stRight, stRightBottom, stBottom, stLeftBottom };

class TSizeableType {
public:
    TSizeableType() = default;
    TSizeableType(std::initializer_list<TSizeableSide> ASides) {
        for (TSizeableSide side : ASides)
            FBits |= 1u << side;
    }
    bool Contains(TSizeableSide ASide) const { return (FBits >> ASide) & 1u; }
    bool IsEmpty() const { return FBits == 0; }
    unsigned Bits() const { return FBits; }
    bool operator==(const TSizeableType&) const = default;

private:
    unsigned FBits = 0;
};

// The window-system command a press starts; the values are the system's
// own (size from an edge, or move by the caption).
enum TSizeMoveCommand : unsigned {
    smNone = 0,
    smSizeLeft = 0xF001,
    smSizeRight = 0xF002,
    smSizeTop = 0xF003,
    smSizeTopLeft = 0xF004,
    smSizeTopRight = 0xF005,
    smSizeBottom = 0xF006,
    smSizeBottomLeft = 0xF007,
    smSizeBottomRight = 0xF008,
    smMove = 0xF012,
};

class TZELBasePanel : public QWidget {
    Q_OBJECT
public:
    explicit TZELBasePanel(QWidget* AOwner = nullptr);

    // The window moved or resized. Until the owner sets it, it is the
    // panel's parent, taken when first needed and then kept. Only a top-level
    // window can be moved; a panel inside another panel does nothing until
    // its owner points this at the window.
    QWidget* ParentForm() const { return FParentForm; }
    void SetParentForm(QWidget* AForm) { FParentForm = AForm; }

    TSizeableType SizeableType() const { return FSizeableType; }
    void SetSizeableType(TSizeableType AValue) { FSizeableType = AValue; }
    // A press outside every enabled resize zone moves the window.
    bool MoveParentWithPanel() const { return FMoveParentWithPanel; }
    void SetMoveParentWithPanel(bool AValue) { FMoveParentWithPanel = AValue; }

    QColor Color() const;
    void SetColor(const QColor& AColor);

    // The command a left press at APoint of a panel of ASize starts. The
    // zones are tested in a fixed order and a later match replaces an
    // earlier one, so a corner wins over its two edges when it is enabled.
    static TSizeMoveCommand ChooseCommand(QPoint APoint, QSize ASize, TSizeableType ASizeable, bool AMove);
    // The command last started, smNone before the first.
    TSizeMoveCommand LastCommand() const { return FLastCommand; }

    static constexpr int kNearBand = 7;  // left and top bands
    static constexpr int kFarBand = 6;   // right and bottom bands

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    QWidget* TargetForm();
    bool CanSizeOrMove(QWidget* ATarget) const;
    void StartCommand(QWidget* ATarget, TSizeMoveCommand ACommand, QPoint AGlobal);
    void FollowMouse(QPoint AGlobal);
    void UpdateCursor(QPoint APoint);

    QPointer<QWidget> FParentForm;
    TSizeableType FSizeableType;
    bool FMoveParentWithPanel = false;
    TSizeMoveCommand FLastCommand = smNone;

    // A move or resize the panel runs itself.
    TSizeMoveCommand FTracking = smNone;
    QPointer<QWidget> FTrackedForm;
    QPoint FTrackStart;
    QRect FTrackGeometry;
};

enum TPanelDrawStyle { dsSimple, dsWork, dsBDiagonal, dsWorkTop, dsClean, dsCaption };
enum TPanelCaptionStyle { pcsNone, pcsWarning, pcsError, pcsQuestion };

class TZELWorkPanel : public TZELBasePanel, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TZELWorkPanel(QWidget* AOwner = nullptr);

    TPanelDrawStyle DrawStyle() const { return FDrawStyle; }
    void SetDrawStyle(TPanelDrawStyle AValue);
    TPanelCaptionStyle PanelCaptionStyle() const { return FPanelCaptionStyle; }
    void SetPanelCaptionStyle(TPanelCaptionStyle AValue);
    // The text of the caption style; not the widget's window title.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    void ProcessLocalizedText(const QString& AText) override { SetCaption(AText); }
    // Work, work-top and caption styles also draw the bottom edge.
    bool BottomLine() const { return FBottomLine; }
    void SetBottomLine(bool AValue);
    QColor WorkPanelBorderColor() const { return FWorkPanelBorderColor; }
    void SetWorkPanelBorderColor(const QColor& AValue);
    // The font the caption style draws its text in.
    const QFont& CanvasFont() const { return FCanvasFont; }
    QColor CanvasFontColor() const { return FCanvasFontColor; }

    static constexpr unsigned kSimpleColor = 0x0061B0;
    static constexpr unsigned kBorderColor = 0x839096;
    static constexpr unsigned kLightEdgeColor = 0xD1D5D6;
    static constexpr unsigned kHatchFillColor = 0xF4F4F4;
    static constexpr unsigned kHatchLineColor = 0xC4C4C4;

Q_SIGNALS:
    // After every paint, whatever the style; connected slots may paint on
    // the panel.
    void OnPaint();

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void DrawEdges(QPainter& APainter, const QColor& AColor) const;

    TPanelDrawStyle FDrawStyle = dsSimple;
    TPanelCaptionStyle FPanelCaptionStyle = pcsNone;
    QString FCaption;
    bool FBottomLine = false;
    QColor FWorkPanelBorderColor;
    QFont FCanvasFont;
    QColor FCanvasFontColor;
    QImage FWarningIcon;
    QImage FErrorIcon;
    QImage FQuestionIcon;
};

}  // namespace zel
