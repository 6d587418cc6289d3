#pragma once

// The pieces of a drop-and-connect question: connectors, the box control,
// the line control and the relationship that joins two boxes through a
// caption label, light-weight copies of boxes and relationships for painting
// pictures without controls, and the painters of those pictures (box grid,
// box face, answer picture, connector legend). The painters draw with a
// QPainter on any device, so printing runs them on images without a screen.
//
// What they store is read and written through the model's typed forms
// (model/DropAndConnectKind.h): a connector gives and takes its stored
// caption and type, a relationship its stored record.

#include "model/DropAndConnectKind.h"
#include "platform/Streams.h"

#include <QLabel>
#include <QLine>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QFont;
class QImage;
class QPainter;

namespace zel {

class TTreeNode;

enum TConnectorType : quint8 { ctNotDirectional, ctDirectional, ctOneToOne, ctOneToMany, ctManyToMany };
constexpr int ConnectorTypeCount = 5;

// Fills the table of connector type names from the localization store, so
// they follow the language current when a frame is made.
void LoadConnectorTypeNames();
QString ConnectorTypeName(TConnectorType AType);

// The longest connector caption.
constexpr int MaxConnectorCaptionLength = 100;

class TConnector {
public:
    TConnector() = default;
    virtual ~TConnector() = default;

    const QString& Caption() const { return FCaption; }
    // Trimmed and cut to its first 100 characters.
    void SetCaption(const QString& AValue);
    TConnectorType ConnectorType() const { return FConnectorType; }
    // The one-to-one and the "many" types take their type's name as caption.
    void SetConnectorType(TConnectorType AValue);
    bool HasDirection() const { return FHasDirection; }
    int Index() const { return FIndex; }
    void SetIndex(int AValue) { FIndex = AValue; }
    // Its row in the connector list window; not owned.
    TTreeNode* Node() const { return FNode; }
    void SetNode(TTreeNode* AValue) { FNode = AValue; }
    int ColorSchemeMode() const { return FColorSchemeMode; }
    void SetColorSchemeMode(int AValue) { FColorSchemeMode = AValue; }

    // The size of its label text in one line of AFont: the caption between
    // "<< " and " <<" for a directed connector.
    QSize GetConnectorSize(const QFont& AFont) const;

    // Its caption and type as stored.
    TDropConnectorData Data() const { return {FCaption, quint8(FConnectorType)}; }
    // As when it is added: caption first, then the type (which renames the
    // one-to-one and "many" kinds in the current language).
    void Assign(const TDropConnectorData& AData);

private:

    QString FCaption;
    TConnectorType FConnectorType = ctNotDirectional;
    int FIndex = 0;
    TTreeNode* FNode = nullptr;
    bool FHasDirection = false;
    int FColorSchemeMode = 0;
};

// One box of the drag area: a raised button face with its caption.
class TBoxControl : public QWidget {
    Q_OBJECT
public:
    explicit TBoxControl(QWidget* AParent = nullptr);

    int Index() const { return FIndex; }
    void SetIndex(int AValue) { FIndex = AValue; }
    bool Selected() const { return FSelected; }
    // Repaints only on a change.
    void SetSelected(bool AValue);
    QString BoxCaption() const { return FBoxCaption; }
    void SetBoxCaption(const QString& AValue);
    QPoint Position() const { return pos(); }
    int ColorSchemeMode() const { return FColorSchemeMode; }
    void SetColorSchemeMode(int AValue) { FColorSchemeMode = AValue; }

    // Draws the box with its top-left corner at APosition; a selected box
    // shows a window-coloured face unless AIgnoreSel.
    void PaintTo(QPainter& APainter, const QPoint& APosition, bool AIgnoreSel) const;

Q_SIGNALS:
    void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    void MouseMove(Qt::KeyboardModifiers AShift, int AX, int AY);
    void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    void Click();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    int FIndex = 0;
    bool FSelected = false;
    bool FPressed = false;
    QString FBoxCaption;
    int FColorSchemeMode = 0;
};

// A straight line between two points of its parent, drawn 2 pixels wide in
// a control that spans the points with 2 pixels to spare on every side.
class TSimpleLine : public QWidget {
    Q_OBJECT
public:
    explicit TSimpleLine(QWidget* AParent = nullptr);

    int X1() const { return FLine.x1(); }
    int Y1() const { return FLine.y1(); }
    int X2() const { return FLine.x2(); }
    int Y2() const { return FLine.y2(); }
    void SetX1(int AValue);
    void SetY1(int AValue);
    void SetX2(int AValue);
    void SetY2(int AValue);
    // Both end points at once.
    QLine MyBoundsRect() const { return FLine; }
    void SetMyBoundsRect(const QLine& AValue);
    QPoint MyTopLeft() const { return FLine.p1(); }
    void SetMyTopLeft(const QPoint& AValue);
    QPoint MyBottomRight() const { return FLine.p2(); }
    void SetMyBottomRight(const QPoint& AValue);

    QColor PenColor() const { return FPenColor; }
    void SetPenColor(const QColor& AValue);
    int ColorSchemeMode() const { return FColorSchemeMode; }
    void SetColorSchemeMode(int AValue);

Q_SIGNALS:
    void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    void UpdateBounds();

    QLine FLine;
    QColor FPenColor;
    int FColorSchemeMode = 0;
};

// Where the two lines of a relationship run, as routing finds them.
struct TRelationshipRoute {
    QLine Line1;  // from the label's right side to the right box
    QLine Line2;  // from the label's left side to the left box
    bool SwapDirection = false;  // box 1 is the right box
};

// The eight anchor points of a box (left, top, width, height): the corners
// and side middles, clockwise from the top-left corner.
std::array<QPoint, 8> AnchorPoints(const QRect& ABox);
// The index of the anchor nearest to APoint; the lower index wins a tie.
int NearestAnchor(const QRect& ABox, const QPoint& APoint);
TRelationshipRoute RouteRelationship(const QRect& ABox1, const QRect& ABox2, const QRect& ALabel);

// Two boxes joined by a connector: two lines meeting at a caption label.
// The lines and the label are children of the parent control, owned by the
// relationship; the boxes and the connector are not.
class TRelationship {
public:
    explicit TRelationship(QWidget* AParentControl);
    ~TRelationship();
    TRelationship(const TRelationship&) = delete;
    TRelationship& operator=(const TRelationship&) = delete;

    int Index() const { return FIndex; }
    // Also tags the caption label (its "Tag" property).
    void SetIndex(int AValue);
    TBoxControl* Box1() const { return FBox1; }
    TBoxControl* Box2() const { return FBox2; }
    void SetBox1(TBoxControl* AValue) { FBox1 = AValue; }
    void SetBox2(TBoxControl* AValue) { FBox2 = AValue; }
    TConnector* Connector() const { return FConnector; }
    void SetConnector(TConnector* AValue) { FConnector = AValue; }
    bool Direct() const { return FDirect; }
    void SetDirect(bool AValue) { FDirect = AValue; }
    bool SwapDirection() const { return FSwapDirection; }
    TSimpleLine* Line1() const { return FLine1; }
    TSimpleLine* Line2() const { return FLine2; }
    QLabel* CaptionLabel() const { return FCaptionLabel; }
    int ColorSchemeMode() const { return FColorSchemeMode; }
    // Lines and label follow the scheme: black in mode 0, white in mode 1,
    // ACustomTextColor (the custom scheme's text colour) in mode 2.
    void SetColorSchemeMode(int AValue, const QColor& ACustomTextColor = QColor());

    // The label text: the caption, with arrows for a directed connector or
    // the one-to-many wording, pointing from box 1 to box 2 when ADirect.
    static QString GetLabelCaption(const TConnector* AConnector, bool ASwapDirection, bool ADirect);

    // Routes the lines from the boxes and the label, sets the label text and
    // shows the lines behind everything else.
    void Update();

    // Box 1, box 2 and connector indexes (-1 for a missing one), Direct.
    TDropRelationship Record() const;

private:
    int FIndex = 0;
    TBoxControl* FBox1 = nullptr;
    TBoxControl* FBox2 = nullptr;
    QPointer<TSimpleLine> FLine1;
    QPointer<TSimpleLine> FLine2;
    TConnector* FConnector = nullptr;
    bool FDirect = false;
    bool FSwapDirection = false;
    QPointer<QLabel> FCaptionLabel;
    int FColorSchemeMode = 0;
};

// A box as a picture needs it.
class TBoxInfo {
public:
    int ColorSchemeMode = 0;
    QString Caption;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    QRect BoundsRect() const { return QRect(X, Y, Width, Height); }
    int Right() const { return X + Width; }
    int Bottom() const { return Y + Height; }
    QPoint Position() const { return QPoint(X, Y); }
};

// A relationship as a picture needs it; the boxes and the connector belong
// to the caller.
class TRelationshipInfo {
public:
    int ColorSchemeMode = 0;
    TBoxInfo* Box1 = nullptr;
    TBoxInfo* Box2 = nullptr;
    TConnector* Connector = nullptr;
    int Box1Index = 0;
    int Box2Index = 0;
    int ConnectorIndex = 0;
    bool Direct = false;
    bool SwapDirection = false;
    int X = 0;  // label position
    int Y = 0;
    QSize LabelSize;

    int Right() const { return X + LabelSize.width(); }
    int Bottom() const { return Y + LabelSize.height(); }
    // Routes and draws the two lines and writes the label text at (X, Y)
    // in the painter's font on a window-coloured ground; stores the route's
    // SwapDirection.
    void PaintTo(QPainter& APainter);
};

// The top-left corner of grid cell i: four boxes per column.
QPoint GetBoxGridCell(int AIndex, int ABoxWidth, int ABoxHeight);

// A box face as the drag area shows it, at ARect.
void DrawBoxFace(QPainter& APainter, const QString& ACaption, const QRect& ARect);

// The picture of boxes and relationships with a 10-pixel margin around
// them. Moves the boxes and labels by the picture's corner and sizes the
// labels.
QImage PaintAnswerPicture(const std::vector<TConnector*>& AConnectors, const std::vector<TBoxInfo*>& ABoxes,
                          const std::vector<TRelationshipInfo*>& ARelationships);

// The same over owned lists.
QImage PaintOwnedAnswerPicture(const std::vector<std::unique_ptr<TConnector>>& AConnectors,
                               const std::vector<std::unique_ptr<TBoxInfo>>& ABoxes,
                               const std::vector<std::unique_ptr<TRelationshipInfo>>& ARelationships);

// The relationship of a picture for a record whose indexes name entries of
// ABoxes and AConnectors.
std::unique_ptr<TRelationshipInfo> MakeRelationshipInfo(const TDropRelationship& ARecord,
                                                        const std::vector<std::unique_ptr<TBoxInfo>>& ABoxes,
                                                        const std::vector<std::unique_ptr<TConnector>>& AConnectors,
                                                        int AColorSchemeMode = 0);

// Connectors made from stored data, in order.
std::vector<std::unique_ptr<TConnector>> MakeConnectors(const TDropAndConnectData& AData);

// The picture of a drawing: boxes of ABoxWidth x ABoxHeight at ADrawing's
// positions with its relationships; without a drawing the boxes stand on
// their grid cells and nothing connects them. ADrawing's indexes name
// entries of ABoxes and AConnectors.
QImage PaintDropAndConnectDrawing(const std::vector<std::unique_ptr<TConnector>>& AConnectors,
                                  const QStringList& ABoxes, int ABoxWidth, int ABoxHeight,
                                  const TDropAndConnectState* ADrawing, int AColorSchemeMode = 0);

// The connector list drawn in the top-right corner of a picture.
void DrawPictureLegend(QImage& ABitmap, const QStringList& ALines, const QString& ACaption);

}  // namespace zel
