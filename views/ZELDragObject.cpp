/*
 * Builds the interactive pieces and static pictures of a drop-and-connect drawing: connectors that
 * carry a caption and a type, box widgets, two-segment relationship lines with a caption label,
 * and raster images of a saved answer. TRelationship owns two TSimpleLine widgets and a QLabel on
 * a parent widget, and its Update routes them between two boxes through RouteRelationship. The
 * picture path is different: PaintDropAndConnectDrawing turns saved state into TBoxInfo and
 * TRelationshipInfo records, and PaintAnswerPicture shifts them into a margin and paints them with
 * the same routing. The localized type names live in one shared static table, so
 * LoadConnectorTypeNames must run before ConnectorTypeName or SetConnectorType can produce any
 * non-empty name.
 */
#include "views/ZELDragObject.h"

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "platform/Texts.h"
#include "services/FrameDrawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zel {

namespace {

// A function-local static, so the table exists on first use. Its entries stay empty QStrings until
// LoadConnectorTypeNames fills them.
std::array<QString, ConnectorTypeCount>& TypeNames() {
    static std::array<QString, ConnectorTypeCount> names;
    return names;
}

// std::nearbyint follows the current rounding mode, which by default is round-half-to-even, so
// 25.5 gives 26 and 24.5 gives 24.
int RoundHalfEven(double AValue) { return int(std::nearbyint(AValue)); }

// The block of ACaption word-wrapped into the width of ATextRect, centred,
// with its top at ABlockTop.
void DrawCentredCaption(QPainter& APainter, const QString& ACaption, const QRect& ATextRect, int AFrameTop,
                        int AFrameHeight) {
    // The text is measured against the full text-rect width with zero height, so the word-wrapped
    // height is known before the block is placed.
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QRect measured = APainter.boundingRect(QRect(ATextRect.x(), 0, ATextRect.width(), 0), flags, ACaption);
    // Centres vertically on the frame rather than on the inset text rect; for example a frame top
    // of 10, a frame height of 40 and a measured height of 16 give a top of 10 + 20 - 8 = 22.
    const int top = AFrameTop + AFrameHeight / 2 - measured.height() / 2;
    APainter.drawText(EdgeRect(ATextRect.x(), top, RightOf(ATextRect), top + measured.height()), flags, ACaption);
}

}  // namespace

// The i-th key supplies the name for type value i, because ConnectorTypeName indexes the table by
// the enum's integer value.
void LoadConnectorTypeNames() {
    static const char* const keys[ConnectorTypeCount] = {"UNDIRECTED", "DIRECTED", "ONE_TO_ONE", "ONE_TO_MANY",
                                                         "MANY_TO_MANY"};
    for (int i = 0; i < ConnectorTypeCount; ++i)
        TypeNames()[size_t(i)] = LocalizedText(QString::fromLatin1(keys[i]));
}

QString ConnectorTypeName(TConnectorType AType) {
    // Values at or above ConnectorTypeCount give an empty string instead of indexing past the
    // table.
    return int(AType) < ConnectorTypeCount ? TypeNames()[size_t(AType)] : QString();
}

// ---------------------------------------------------------------------------
// TConnector

void TConnector::SetCaption(const QString& AValue) {
    // Surrounding whitespace is removed first, and then the caption is cut to at most
    // MaxConnectorCaptionLength UTF-16 units.
    const QString value = AValue.trimmed().left(MaxConnectorCaptionLength);
    if (value != FCaption)
        FCaption = value;
}

void TConnector::SetConnectorType(TConnectorType AValue) {
    // Only these three kinds replace the user's caption with the localized type name. Undirected
    // and directional connectors keep their own caption.
    if (AValue == ctOneToOne || AValue == ctOneToMany || AValue == ctManyToMany)
        SetCaption(ConnectorTypeName(AValue));
    // Only directional and one-to-many connectors have a direction; one-to-one and many-to-many
    // are symmetric.
    FHasDirection = AValue == ctDirectional || AValue == ctOneToMany;
    FConnectorType = AValue;
}

QSize TConnector::GetConnectorSize(const QFont& AFont) const {
    // A directional caption is measured with its arrow decoration so that the size fits the label
    // text GetLabelCaption produces. The reverse ">>" form has the same number of characters.
    const QString text = FConnectorType == ctDirectional
                             ? QStringLiteral("<< ") + FCaption + QStringLiteral(" <<")
                             : FCaption;
    const QFontMetrics metrics(AFont);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void TConnector::Assign(const TDropConnectorData& AData) {
    const QString& ACaption = AData.Caption;
    const quint8 AType = AData.Type;
    // The type byte is checked before anything is assigned, so a bad record throws and leaves the
    // connector unchanged.
    if (AType >= ConnectorTypeCount)
        throw EZELIncorrectFileFormat();
    // As a connector is added: the caption first, then the type, which
    // names the one-to-one and "many" kinds in the current language.
    SetCaption(ACaption);
    SetConnectorType(TConnectorType(AType));
}

// ---------------------------------------------------------------------------
// TBoxControl

TBoxControl::TBoxControl(QWidget* AParent) : QWidget(AParent) {}

// Repeated calls with the same value neither store anything nor schedule a repaint.
void TBoxControl::SetSelected(bool AValue) {
    if (AValue == FSelected)
        return;
    FSelected = AValue;
    update();
}

void TBoxControl::SetBoxCaption(const QString& AValue) {
    FBoxCaption = AValue;
    update();
}

// Paints the box onto any painter at any offset, so the same face can be drawn onto other
// surfaces. AIgnoreSel draws the unselected face even while the box is selected.
void TBoxControl::PaintTo(QPainter& APainter, const QPoint& APosition, bool AIgnoreSel) const {
    const QRect frame(APosition, size());
    DrawRaisedEdge(APainter, frame, true);
    APainter.fillRect(InflatedRect(frame, -2, -2),
                      FSelected && !AIgnoreSel ? SystemColor(clWindow) : SystemColor(clBtnFace));
    // The painter is saved and restored so the caller's font and pen survive the caption drawing.
    APainter.save();
    APainter.setFont(font());
    APainter.setPen(palette().color(QPalette::WindowText));
    DrawCentredCaption(APainter, FBoxCaption, InflatedRect(frame, -4, -4), frame.y(), height());
    APainter.restore();
}

void TBoxControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTo(painter, QPoint(0, 0), false);
}

void TBoxControl::mousePressEvent(QMouseEvent* AEvent) {
    // Only a left-button press arms a click. Any other button disarms it.
    FPressed = AEvent->button() == Qt::LeftButton;
    const QPoint p = AEvent->position().toPoint();
    Q_EMIT MouseDown(AEvent->button(), AEvent->modifiers(), p.x(), p.y());
}

void TBoxControl::mouseMoveEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    Q_EMIT MouseMove(AEvent->modifiers(), p.x(), p.y());
}

void TBoxControl::mouseReleaseEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    // A click needs a left press and a left release that lands inside the widget. The MouseUp
    // signal is emitted before Click.
    const bool click = FPressed && AEvent->button() == Qt::LeftButton && rect().contains(p);
    FPressed = false;
    Q_EMIT MouseUp(AEvent->button(), AEvent->modifiers(), p.x(), p.y());
    if (click)
        Q_EMIT Click();
}

// ---------------------------------------------------------------------------
// TSimpleLine

TSimpleLine::TSimpleLine(QWidget* AParent) : QWidget(AParent), FPenColor(SystemColor(clWindowText)) {
    // Sets the initial geometry from the default line, so the widget starts out sized around its
    // endpoints.
    UpdateBounds();
}

// Each setter copies the current line, replaces one coordinate and then recomputes the bounds.
// SetMyTopLeft replaces the first point and SetMyBottomRight the second, whatever their actual
// positions.
void TSimpleLine::SetX1(int AValue) { SetMyBoundsRect(QLine(AValue, FLine.y1(), FLine.x2(), FLine.y2())); }
void TSimpleLine::SetY1(int AValue) { SetMyBoundsRect(QLine(FLine.x1(), AValue, FLine.x2(), FLine.y2())); }
void TSimpleLine::SetX2(int AValue) { SetMyBoundsRect(QLine(FLine.x1(), FLine.y1(), AValue, FLine.y2())); }
void TSimpleLine::SetY2(int AValue) { SetMyBoundsRect(QLine(FLine.x1(), FLine.y1(), FLine.x2(), AValue)); }
void TSimpleLine::SetMyTopLeft(const QPoint& AValue) { SetMyBoundsRect(QLine(AValue, FLine.p2())); }
void TSimpleLine::SetMyBottomRight(const QPoint& AValue) { SetMyBoundsRect(QLine(FLine.p1(), AValue)); }

void TSimpleLine::SetMyBoundsRect(const QLine& AValue) {
    FLine = AValue;
    UpdateBounds();
}

// FLine is in parent coordinates. The widget covers the endpoints' bounding box widened by 2
// pixels on each side, so that the 2-pixel pen is not clipped. For example, (10,20)-(50,5) gives
// edges 8, 3, 52 and 22.
void TSimpleLine::UpdateBounds() {
    const int left = std::min(FLine.x1(), FLine.x2());
    const int right = std::max(FLine.x1(), FLine.x2());
    const int top = std::min(FLine.y1(), FLine.y2());
    const int bottom = std::max(FLine.y1(), FLine.y2());
    setGeometry(EdgeRect(left - 2, top - 2, right + 2, bottom + 2));
    update();
}

void TSimpleLine::SetPenColor(const QColor& AValue) {
    FPenColor = AValue;
    update();
}

void TSimpleLine::SetColorSchemeMode(int AValue) {
    FColorSchemeMode = AValue;
    update();
}

void TSimpleLine::paintEvent(QPaintEvent*) {
    QColor color = FPenColor;
    // Mode 0 forces black and mode 1 forces white. Any other mode draws in FPenColor.
    if (FColorSchemeMode == 0)
        color = Qt::black;
    else if (FColorSchemeMode == 1)
        color = Qt::white;
    // From the corner nearest the first point to the one nearest the second,
    // each 2 pixels inside the control.
    const bool leftToRight = FLine.x1() <= FLine.x2();
    // The comparison is strict here while the x test allows equality, so a horizontal line takes
    // the bottom branch. Both of its y values are then height() - 2, so it is still drawn level.
    const bool topToBottom = FLine.y1() < FLine.y2();
    const int xa = leftToRight ? 2 : width() - 2;
    const int xb = leftToRight ? width() - 2 : 2;
    const int ya = topToBottom ? 2 : height() - 2;
    const int yb = topToBottom ? height() - 2 : 2;
    QPainter painter(this);
    painter.setPen(QPen(color, 2));
    painter.drawLine(xa, ya, xb, yb);
}

void TSimpleLine::mousePressEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    Q_EMIT MouseDown(AEvent->button(), AEvent->modifiers(), p.x(), p.y());
}

// ---------------------------------------------------------------------------
// Routing

std::array<QPoint, 8> AnchorPoints(const QRect& ABox) {
    // Returns eight anchors clockwise from the top-left corner: corners and edge midpoints in
    // turn. The right and bottom anchors use l + w and t + h; for example a box at (10,20) sized
    // 31x40 has its top-middle anchor at x = round(25.5) = 26.
    const int l = ABox.x(), t = ABox.y(), w = ABox.width(), h = ABox.height();
    return {QPoint(l, t),
            QPoint(RoundHalfEven(l + w / 2.0), t),
            QPoint(l + w, t),
            QPoint(l + w, RoundHalfEven(t + h / 2.0)),
            QPoint(l + w, t + h),
            QPoint(RoundHalfEven(w / 2.0 + l), t + h),
            QPoint(l, t + h),
            QPoint(l, RoundHalfEven(h / 2.0 + t))};
}

int NearestAnchor(const QRect& ABox, const QPoint& APoint) {
    const std::array<QPoint, 8> anchors = AnchorPoints(ABox);
    int best = 0;
    // Squared distances are kept in 64 bits so large coordinates cannot overflow. Because the
    // comparison is strict, ties go to the lowest anchor index.
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 8; ++i) {
        const qint64 dx = anchors[size_t(i)].x() - APoint.x();
        const qint64 dy = anchors[size_t(i)].y() - APoint.y();
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

TRelationshipRoute RouteRelationship(const QRect& ABox1, const QRect& ABox2, const QRect& ALabel) {
    const int middle = RoundHalfEven(ALabel.y() + ALabel.height() / 2.0);
    const QPoint leftMiddle(ALabel.x(), middle);
    const QPoint rightMiddle(RightOf(ALabel), middle);
    // Both boxes first pick the anchor nearest the label's right-middle point, and only those x
    // values decide which box is routed to the right side.
    const QPoint a1 = AnchorPoints(ABox1)[size_t(NearestAnchor(ABox1, rightMiddle))];
    const QPoint a2 = AnchorPoints(ABox2)[size_t(NearestAnchor(ABox2, rightMiddle))];
    TRelationshipRoute route;
    const QRect* other;
    // The box whose anchor lies further right is joined to the label's right edge. For example,
    // with a1.x = 100 and a2.x = 300, Line1 runs to box 2 and SwapDirection stays false. Equal x
    // values fall to the else branch, which puts box 1 on the right.
    if (a1.x() < a2.x()) {
        route.Line1 = QLine(rightMiddle, a2);
        other = &ABox1;
        route.SwapDirection = false;
    } else {
        route.Line1 = QLine(rightMiddle, a1);
        other = &ABox2;
        route.SwapDirection = true;
    }
    // The other box gets a fresh anchor chosen against the label's left-middle point, so its
    // segment leaves from the label's left side.
    route.Line2 = QLine(leftMiddle, AnchorPoints(*other)[size_t(NearestAnchor(*other, leftMiddle))]);
    return route;
}

// ---------------------------------------------------------------------------
// TRelationship

TRelationship::TRelationship(QWidget* AParentControl)
    : FLine1(new TSimpleLine(AParentControl)), FLine2(new TSimpleLine(AParentControl)),
      FCaptionLabel(new QLabel(AParentControl)) {
    // All three children start hidden. Update shows the two lines once both boxes are known.
    FLine1->hide();
    FLine2->hide();
    FCaptionLabel->hide();
    QFont font = FCaptionLabel->font();
    font.setPointSize(10);
    FCaptionLabel->setFont(font);
    // Plain text keeps captions from being interpreted as rich text.
    FCaptionLabel->setTextFormat(Qt::PlainText);
    FCaptionLabel->setProperty("Tag", 0);
}

TRelationship::~TRelationship() {
    // The parent may have gone first and taken its children with it.
    delete FCaptionLabel.data();
    delete FLine1.data();
    delete FLine2.data();
}

void TRelationship::SetIndex(int AValue) {
    FIndex = AValue;
    // Keeps the label's "Tag" property equal to the relationship's index.
    if (FCaptionLabel)
        FCaptionLabel->setProperty("Tag", AValue);
}

void TRelationship::SetColorSchemeMode(int AValue, const QColor& ACustomTextColor) {
    FColorSchemeMode = AValue;
    // On the custom background the lines and the label take the custom text
    // colour, as the question's text does.
    const bool custom = AValue == 2 && ACustomTextColor.isValid();
    // In mode 2 without a valid custom colour, the lines keep whatever pen colour they had.
    for (TSimpleLine* line : {FLine1.data(), FLine2.data()})
        if (line) {
            if (custom)
                line->SetPenColor(ACustomTextColor);
            line->SetColorSchemeMode(AValue);
        }
    // Modes other than 0, 1 and a valid custom mode 2 leave the label's palette untouched.
    if (FCaptionLabel && (AValue == 0 || AValue == 1 || custom)) {
        QPalette palette = FCaptionLabel->palette();
        palette.setColor(QPalette::WindowText, custom ? ACustomTextColor : AValue == 0 ? Qt::black : Qt::white);
        FCaptionLabel->setPalette(palette);
    }
}

QString TRelationship::GetLabelCaption(const TConnector* AConnector, bool ASwapDirection, bool ADirect) {
    if (!AConnector)
        return QString();
    // The arrow points right when exactly one of ADirect and ASwapDirection is set. For example, a
    // direct relationship whose boxes were swapped by routing reads "<< caption <<".
    const bool towardsRight = ADirect != ASwapDirection;
    switch (AConnector->ConnectorType()) {
    case ctDirectional:
        return towardsRight ? QStringLiteral(">> ") + AConnector->Caption() + QStringLiteral(" >>")
                            : QStringLiteral("<< ") + AConnector->Caption() + QStringLiteral(" <<");
    case ctOneToMany:
        return LocalizedText(towardsRight ? QStringLiteral("ONE_TO_MANY") : QStringLiteral("MANY_TO_ONE"));
    default:
        // One-to-one and many-to-many captions already hold their localized type names, because
        // SetConnectorType set them.
        return AConnector->Caption();
    }
}

void TRelationship::Update() {
    // Guarded pointers become null when their widgets are destroyed, so a relationship missing any
    // part does nothing.
    if (!FBox1 || !FBox2 || !FCaptionLabel || !FLine1 || !FLine2)
        return;
    // Routing uses the label's current geometry, which is taken before the label is given the new
    // text and resized.
    const TRelationshipRoute route = RouteRelationship(FBox1->geometry(), FBox2->geometry(), FCaptionLabel->geometry());
    FSwapDirection = route.SwapDirection;
    FLine1->SetMyBoundsRect(route.Line1);
    FLine2->SetMyBoundsRect(route.Line2);
    FCaptionLabel->setText(GetLabelCaption(FConnector, FSwapDirection, FDirect));
    FCaptionLabel->adjustSize();
    FLine1->show();
    FLine2->show();
    // Lowering the lines puts them beneath their sibling boxes and label, so the segments appear
    // to end at their edges.
    FLine1->lower();
    FLine2->lower();
    FCaptionLabel->update();
}

TDropRelationship TRelationship::Record() const {
    // A missing box or connector is stored as -1.
    return {FBox1 ? FBox1->Index() : -1, FBox2 ? FBox2->Index() : -1, FConnector ? FConnector->Index() : -1, FDirect};
}

// ---------------------------------------------------------------------------
// Pictures

void TRelationshipInfo::PaintTo(QPainter& APainter) {
    // LabelSize must already be set (PaintAnswerPicture does this), because routing uses it to
    // find the label's left and right middle points. SwapDirection is overwritten as a side
    // effect.
    if (!Box1 || !Box2)
        return;
    const QRect label(X, Y, LabelSize.width(), LabelSize.height());
    const TRelationshipRoute route = RouteRelationship(Box1->BoundsRect(), Box2->BoundsRect(), label);
    SwapDirection = route.SwapDirection;
    APainter.save();
    APainter.setPen(QPen(SystemColor(clWindowText), 2));
    APainter.drawLine(route.Line1);
    APainter.drawLine(route.Line2);
    // The label text sits on the picture's white ground, hiding the lines'
    // ends under it.
    const QString text = TRelationship::GetLabelCaption(Connector, SwapDirection, Direct);
    const QFontMetrics metrics(APainter.font());
    // The white backing is sized from the actual text in the painter's font. The text is drawn on
    // its baseline, so its top lies at Y.
    APainter.fillRect(QRect(X, Y, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
    APainter.setPen(SystemColor(clWindowText));
    APainter.drawText(QPoint(X, Y + metrics.ascent()), text);
    APainter.restore();
}

QPoint GetBoxGridCell(int AIndex, int ABoxWidth, int ABoxHeight) {
    // Boxes fill columns of four from top to bottom with 5-pixel gaps. For example, index 6 with a
    // 100x40 box is column 1, row 2, at (110, 95).
    return QPoint((AIndex / 4) * (ABoxWidth + 5) + 5, (AIndex % 4) * (ABoxHeight + 5) + 5);
}

// Gives the same look as an unselected TBoxControl, with a 9-point picture font.
void DrawBoxFace(QPainter& APainter, const QString& ACaption, const QRect& ARect) {
    const QRect frame(ARect.topLeft(), ARect.size());
    APainter.save();
    DrawRaisedEdge(APainter, frame, true);
    APainter.fillRect(InflatedRect(frame, -2, -2), SystemColor(clBtnFace));
    APainter.setFont(PictureFont(APainter.font().family(), 9));
    APainter.setPen(SystemColor(clWindowText));
    DrawCentredCaption(APainter, ACaption, InflatedRect(frame, -4, -4), frame.y(), frame.height());
    APainter.restore();
}

QImage PaintAnswerPicture(const std::vector<TConnector*>& AConnectors, const std::vector<TBoxInfo*>& ABoxes,
                          const std::vector<TRelationshipInfo*>& ARelationships) {
    (void)AConnectors;  // the relationships name their connectors themselves
    // The bounds start from the first box rather than from zero, so the picture hugs the content.
    // With no boxes they start at the origin.
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!ABoxes.empty()) {
        left = ABoxes[0]->X;
        top = ABoxes[0]->Y;
        right = ABoxes[0]->Right();
        bottom = ABoxes[0]->Bottom();
    }
    for (const TBoxInfo* box : ABoxes) {
        left = std::min(left, box->X);
        top = std::min(top, box->Y);
        right = std::max(right, box->Right());
        bottom = std::max(bottom, box->Bottom());
    }

    const QFont font = PictureFont(QStringLiteral("Arial"), 9);
    for (TRelationshipInfo* relationship : ARelationships) {
        // LabelSize is set before Right() and Bottom() are read. A relationship without a
        // connector gets an empty size.
        relationship->LabelSize = relationship->Connector ? relationship->Connector->GetConnectorSize(font) : QSize();
        left = std::min(left, relationship->X);
        top = std::min(top, relationship->Y);
        right = std::max(right, relationship->Right());
        bottom = std::max(bottom, relationship->Bottom());
    }

    // Everything is shifted so the smallest coordinate lands at 10. The size below then adds 10
    // more, giving a 10-pixel margin on each side. For example, content spanning x 50..200 shifts
    // boxes by 40 and makes an image 170 wide. This mutates the caller's records.
    left -= 10;
    top -= 10;
    for (TBoxInfo* box : ABoxes) {
        box->X -= left;
        box->Y -= top;
    }
    for (TRelationshipInfo* relationship : ARelationships) {
        relationship->X -= left;
        relationship->Y -= top;
    }

    const QSize size = ABoxes.empty() ? QSize(20, 20) : QSize(right - left + 10, bottom - top + 10);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    DrawFrameRect(painter, picture.rect(), SystemColor(clBtnShadow));
    // Relationships are painted before the boxes so that the box faces cover the line ends.
    for (TRelationshipInfo* relationship : ARelationships)
        relationship->PaintTo(painter);
    for (const TBoxInfo* box : ABoxes)
        DrawBoxFace(painter, box->Caption, box->BoundsRect());
    return picture;
}

QImage PaintOwnedAnswerPicture(const std::vector<std::unique_ptr<TConnector>>& AConnectors,
                               const std::vector<std::unique_ptr<TBoxInfo>>& ABoxes,
                               const std::vector<std::unique_ptr<TRelationshipInfo>>& ARelationships) {
    // Borrows raw pointers for the painting call, while ownership stays with the caller's vectors.
    auto pointers = [](const auto& AOwned) {
        std::vector<typename std::decay_t<decltype(AOwned)>::value_type::pointer> result;
        for (const auto& item : AOwned)
            result.push_back(item.get());
        return result;
    };
    return PaintAnswerPicture(pointers(AConnectors), pointers(ABoxes), pointers(ARelationships));
}

std::unique_ptr<TRelationshipInfo> MakeRelationshipInfo(const TDropRelationship& ARecord,
                                                        const std::vector<std::unique_ptr<TBoxInfo>>& ABoxes,
                                                        const std::vector<std::unique_ptr<TConnector>>& AConnectors,
                                                        int AColorSchemeMode) {
    auto info = std::make_unique<TRelationshipInfo>();
    info->ColorSchemeMode = AColorSchemeMode;
    // No range checks are made: both box indices and the connector index must be valid for the
    // given vectors, so a -1 from Record cannot be passed here.
    info->Box1 = ABoxes[ARecord.Box1].get();
    info->Box2 = ABoxes[ARecord.Box2].get();
    info->Box1Index = ARecord.Box1;
    info->Box2Index = ARecord.Box2;
    info->ConnectorIndex = ARecord.Connector;
    info->Connector = AConnectors[ARecord.Connector].get();
    info->Direct = ARecord.Direct;
    return info;
}

std::vector<std::unique_ptr<TConnector>> MakeConnectors(const TDropAndConnectData& AData) {
    std::vector<std::unique_ptr<TConnector>> connectors;
    for (const TDropConnectorData& data : AData.Connectors) {
        auto connector = std::make_unique<TConnector>();
        // Each connector's index is its position in the list. If Assign throws, the exception
        // propagates and the connectors built so far are freed by their unique_ptrs.
        connector->SetIndex(int(connectors.size()));
        connector->Assign(data);
        connectors.push_back(std::move(connector));
    }
    return connectors;
}

QImage PaintDropAndConnectDrawing(const std::vector<std::unique_ptr<TConnector>>& AConnectors,
                                  const QStringList& ABoxes, int ABoxWidth, int ABoxHeight,
                                  const TDropAndConnectState* ADrawing, int AColorSchemeMode) {
    std::vector<std::unique_ptr<TBoxInfo>> boxes;
    for (int i = 0; i < ABoxes.size(); ++i) {
        auto box = std::make_unique<TBoxInfo>();
        box->ColorSchemeMode = AColorSchemeMode;
        box->Caption = ABoxes[i];
        box->Width = ABoxWidth;
        box->Height = ABoxHeight;
        // A saved position is used when the state has one for this box. Otherwise the box takes
        // its default grid cell, which is also the case for every box when ADrawing is null.
        const QPoint position = ADrawing && size_t(i) < ADrawing->Boxes.size() ? ADrawing->Boxes[size_t(i)]
                                                                              : GetBoxGridCell(i, ABoxWidth, ABoxHeight);
        box->X = position.x();
        box->Y = position.y();
        boxes.push_back(std::move(box));
    }
    std::vector<std::unique_ptr<TRelationshipInfo>> relationships;
    if (ADrawing) {
        for (const TDropPlacedRelationship& placed : ADrawing->Relationships) {
            auto info = MakeRelationshipInfo(placed.Relationship, boxes, AConnectors, AColorSchemeMode);
            // Only the label's top-left point is kept. Its size is measured again from the
            // connector when the picture is painted.
            info->X = placed.Label.x();
            info->Y = placed.Label.y();
            relationships.push_back(std::move(info));
        }
    }
    return PaintOwnedAnswerPicture(AConnectors, boxes, relationships);
}

void DrawPictureLegend(QImage& ABitmap, const QStringList& ALines, const QString& ACaption) {
    QPainter painter(&ABitmap);
    const QFont listFont = PictureFont(painter.font().family(), 10);
    const int wrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    painter.setFont(listFont);
    auto wrappedHeight = [&](const QString& ALine) {
        // Each line is wrapped to 188 pixels, the list's text width inside the 200-pixel panel.
        return painter.boundingRect(QRect(0, 0, 188, 20), wrap, ALine).height();
    };
    int listHeight = 0;
    for (const QString& line : ALines)
        listHeight += wrappedHeight(line) + 4;
    // The list is at least 150 pixels high. For example, lines measuring 16, 32 and 16 sum to 76
    // including the 4-pixel gaps, which is raised to 150.
    listHeight = std::max(listHeight, 150);

    const int width = ABitmap.width();
    // The panel is 200 pixels wide, inset 5 pixels from the top and right of the bitmap. Its extra
    // 31 pixels of height leave room for the edge, the 15-pixel title bar and the list frame.
    const QRect edge = EdgeRect(width - 205, 5, width - 5, listHeight + 31);
    DrawRaisedEdge(painter, edge);
    painter.fillRect(InflatedRect(edge, -2, -2), SystemColor(clBtnFace));

    const QRect inner = InflatedRect(edge, -4, -4);
    const QRect bar(inner.x(), inner.y(), inner.width(), 15);
    painter.fillRect(bar, SystemColor(clInactiveCaption));
    painter.setFont(PictureFont(listFont.family(), 8, true));
    painter.setPen(SystemColor(clInactiveCaptionText));
    painter.drawText(EdgeRect(bar.x() + 2, bar.y() + 1, RightOf(bar) - 2, BottomOf(bar) + 1),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ACaption);

    const QRect list = EdgeRect(inner.x(), bar.y() + 16, RightOf(inner), BottomOf(inner));
    painter.fillRect(list, Qt::white);
    DrawFrameRect(painter, list, SystemColor(clBtnShadow));

    painter.setFont(listFont);
    painter.setPen(SystemColor(clWindowText));
    int y = list.y() + 1;
    for (int i = 0; i < ALines.size(); ++i) {
        const int h = wrappedHeight(ALines[i]);
        const QRect text = EdgeRect(list.x() + 2, y, RightOf(list) - 2, y + h);
        // Odd rows get a light grey band that extends into the 4-pixel gap below the text, so
        // alternate entries stand apart.
        if (i % 2 == 1)
            painter.fillRect(EdgeRect(text.x() - 1, text.y(), RightOf(text) + 1, BottomOf(text) + 4),
                             QColor(231, 231, 231));
        painter.drawText(text.translated(0, 1), wrap, ALines[i]);
        y = BottomOf(text) + 4;
    }
}

}  // namespace zel
