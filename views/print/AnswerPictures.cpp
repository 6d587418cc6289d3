/*
 * Turns picture, drop-and-connect and tree questions into images for printing. For picture
 * questions, the stored background is decoded by its type, and OverlayOf decodes the question data
 * and answer state once into a closure that draws the answer. That closure is either run at once
 * on the decoded picture (CreateImagePicture) or attached to an undecoded rich picture for later
 * drawing (ImagePictureToPrint). Tree questions fill a hidden tree view held by TPictureTree,
 * which restores the view's look when it goes away. The tree is painted inside frames, titles and
 * imitated buttons on a button-face ground. InstallAnswerPictures passes one static painter to the
 * model.
 */
#include "views/print/AnswerPictures.h"

#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPolygon>

#include <memory>
#include <vector>

#include "model/HotAreaKind.h"
#include "model/PointAndShootKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELExceptions.h"
#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "platform/Texts.h"
#include "services/FrameDrawing.h"
#include "services/TreeViewEx.h"
#include "services/ZELRoutineCore.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/ZELDragObject.h"

namespace zel {

namespace {

// Width in pixels of the pictures made by NewPicture and of the boxes picture; the right-hand
// frames are placed against it with a 10-pixel margin.
constexpr int kPictureWidth = 600;

// The format the background's type names; null for none.
const char* BackgroundFormat(const TImageQuestion& AQuestion) {
    // Types 1, 2 and 3 map to reader formats; any other value means no background, and both
    // picture methods then produce nothing.
    switch (AQuestion.ImageType) {
    case 1: return "GIF";
    case 2: return "JPEG";
    case 3: return "PNG";
    default: return nullptr;
    }
}

// The background as stored, decoded by the format its type names.
QImage DecodeBackground(const TImageQuestion& AQuestion) {
    const char* format = BackgroundFormat(AQuestion);
    if (!format)
        return QImage();
    QByteArray bytes = AQuestion.BackgroundImage().Bytes();
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader is given the format instead of guessing it from the bytes, so bytes of another
    // format fail to read.
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    // A failed read of non-empty bytes throws, which differs from the null image returned for a
    // missing background or format.
    if (image.isNull())
        throw EZELIncorrectFileFormat();  // the picture is left out of the print
    // Premultiplied ARGB lets the overlays draw with alpha; CreateImagePicture converts back to
    // RGB32 at the end.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// TKindRect holds four edges, not a size, so EdgeRect builds the QRect from them.
QRect ToRect(const TKindRect& ARect) { return EdgeRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom); }

// The overlays draw from data decoded beforehand: damaged data are found
// when the picture is made, never while a page is drawn.

void DrawSelectAndPlace(QImage& APicture, const TSelectAndPlaceData& AData, const TSelectAndPlaceCorrectAnswer& ASits,
                        TDragDropType ADragDropType) {
    // The copy keeps the untouched background, so each object is copied from its source rectangle
    // in the original and never from a place already overwritten earlier in the loop.
    const QImage original = APicture.copy();
    QPainter painter(&APicture);
    for (int j = 0; j < AData.PlaceCount(); ++j) {
        // A non-negative index names the place whose picture sits at place j; e.g. RightObject(3)
        // == 1 copies place 1's rectangle into place 3's rectangle.
        const int i = ASits.RightObject(j);
        const TSelectAndPlacePlace& place = AData.Places[static_cast<size_t>(j)];
        if (i >= 0)
            painter.drawImage(ToRect(place.Rect), original, ToRect(AData.Places[static_cast<size_t>(i)].Rect));
        else if (place.PlaceType == sppSourceObject && ADragDropType == dtSingleInstance)
            painter.fillRect(ToRect(place.Rect), Qt::white);  // the object was moved away
    }
}

void DrawPointAndShootAnswer(QImage& APicture, const QRect& AAnswer) {
    QPainter painter(&APicture);
    const QColor green(0, 127, 0);
    // Two nested one-pixel frames, the second inflated by one on every side, give a two-pixel
    // green border around the answer rectangle.
    DrawFrameRect(painter, AAnswer, green);
    DrawFrameRect(painter, InflatedRect(AAnswer, 1, 1), green);
}

// The marker reads the picture under it before drawing: no copy is needed.
void DrawPointAndShootAim(QImage& APicture, const QRect& AMarker) { DrawPointMarker(APicture, APicture, AMarker); }

void DrawHotAreas(QImage& APicture, const THotAreaData& AData, const THotAreaCorrectAnswer& AFlags,
                  bool AIsCorrectAnswer) {
    QPainter painter(&APicture);
    for (int i = 0; i < static_cast<int>(AData.Areas.size()); ++i) {
        const QRect area = ToRect(AData.Areas[static_cast<size_t>(i)]);
        // The corners are the last pixels inside (x + width - 1), so the outline lies within the
        // area and not one pixel past its right and bottom edges.
        const QPolygon polygon({area.topLeft(), QPoint(area.x() + area.width() - 1, area.y()),
                                QPoint(area.x() + area.width() - 1, area.y() + area.height() - 1),
                                QPoint(area.x(), area.y() + area.height() - 1)});
        // Areas flagged right get a translucent fill, green for the correct answer and grey
        // otherwise; every area then gets a faint outline drawn with no brush.
        if (AFlags.IsRight(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AIsCorrectAnswer ? QColor(0, 127, 0, 60) : QColor(0, 0, 0, 60));
            painter.drawPolygon(polygon);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QColor(0, 0, 0, 40));
        painter.drawPolygon(polygon);
    }
}

// What AState (a correct answer or an answer state, empty for none) draws
// over the question's picture; empty when it draws nothing. A select-and-
// place state begins with the correct answer's layout, a hot-area state
// with the flags of the areas, which is all the pictures need.
TRichPictureOverlay OverlayOf(const TImageQuestion& AQuestion, const QByteArray& AState, bool AIsCorrectAnswer) {
    switch (AQuestion.QuestionKindType()) {
    case qtSelectAndPlace: {
        // Without a state or question data there is nothing to place, so no overlay is made.
        if (AState.isEmpty() || AQuestion.QuestionData().Size() == 0)
            return {};
        TSelectAndPlaceData data = TSelectAndPlaceData::Decode(AQuestion.QuestionData().Bytes());
        TSelectAndPlaceCorrectAnswer sits = TSelectAndPlaceCorrectAnswer::Decode(AState, data.PlaceCount());
        // The closure owns the moved, decoded data and the drag-drop type by value, so it needs
        // neither AQuestion nor AState when it is run later.
        return [data = std::move(data), sits = std::move(sits), type = AQuestion.DragDropType()](QImage& APicture) {
            DrawSelectAndPlace(APicture, data, sits, type);
        };
    }
    case qtPointAndShoot:
        if (AState.isEmpty())
            return {};
        // The correct answer is a rectangle framed in green; a candidate's answer is a point, and
        // when its Decode yields nothing there is no overlay.
        if (AIsCorrectAnswer) {
            const QRect answer = ToRect(TPointAndShootCorrectAnswer::Decode(AState).Rect);
            return [answer](QImage& APicture) { DrawPointAndShootAnswer(APicture, answer); };
        }
        if (const auto aim = TPointAndShootAnswer::Decode(AState)) {
            // A 25 x 25 marker centred on the point; e.g. a point at (100, 40) gives the square
            // from (88, 28) to (112, 52).
            const QRect marker(aim->X - 12, aim->Y - 12, 25, 25);
            return [marker](QImage& APicture) { DrawPointAndShootAim(APicture, marker); };
        }
        return {};
    case qtHotArea: {
        // Unlike the other kinds, an empty state does not stop this overlay: every area's outline
        // is drawn whatever the flags decode to.
        if (AQuestion.QuestionData().Size() == 0)
            return {};
        THotAreaData data = THotAreaData::Decode(AQuestion.QuestionData().Bytes());
        THotAreaCorrectAnswer flags = THotAreaCorrectAnswer::Decode(AState, static_cast<int>(data.Areas.size()));
        return [data = std::move(data), flags = std::move(flags), AIsCorrectAnswer](QImage& APicture) {
            DrawHotAreas(APicture, data, flags, AIsCorrectAnswer);
        };
    }
    default:
        return {};
    }
}

// The hidden tree of a picture: the lent one, emptied, or one made for it.
// Its pictures, margin and look come back afterwards, also on failure.
class TPictureTree {
public:
    // Without a lent view, a local one owned by FLocal is made and given the create-a-tree frame's
    // image list; FTree then points at whichever view is used.
    explicit TPictureTree(TTreeViewEx* ALent) : FTree(ALent) {
        if (!FTree) {
            FLocal = std::make_unique<TTreeViewEx>();
            FLocal->SetImages(TCreateATreeAnswerFrame::ImageListLocal());
            FTree = FLocal.get();
        }
        // The view is cleared before its look is saved; the saved values are the ones the
        // destructor puts back.
        FTree->Clear();
        FImages = FTree->Images();
        FMargin = FTree->Margin();
        FButtons = FTree->ShowButtons();
        FLines = FTree->ShowLines();
        FRoot = FTree->ShowRoot();
        FSize = FTree->size();
    }
    // Also runs when drawing throws, so the view is left with no nodes and with its earlier
    // images, margin, flags and size.
    ~TPictureTree() {
        FTree->Clear();
        FTree->SetImages(FImages);
        FTree->SetMargin(FMargin);
        FTree->SetShowButtons(FButtons);
        FTree->SetShowLines(FLines);
        FTree->SetShowRoot(FRoot);
        FTree->resize(FSize);
    }
    TPictureTree(const TPictureTree&) = delete;
    TPictureTree& operator=(const TPictureTree&) = delete;

    TTreeViewEx& Tree() { return *FTree; }
    const QList<QPixmap>& Images() const { return FImages; }

    // A tree with node pictures, buttons and lines, or a plain list.
    void SetTreeLook(bool ATree, int AMargin) {
        // A plain list hides the node pictures by setting an empty image list; the tree look
        // brings back the saved list.
        FTree->SetImages(ATree ? FImages : QList<QPixmap>());
        FTree->SetMargin(AMargin);
        FTree->SetShowButtons(ATree);
        FTree->SetShowLines(ATree);
        FTree->SetShowRoot(ATree);
    }

    // The bounding rectangle, at least AMinWidth wide, AGrow taller.
    QRect Bounds(int AMinWidth, int AGrow) {
        // E.g. a tree rectangle of 180 x 90 with AMinWidth 235 and AGrow 1 gives 235 x 91.
        QRect r = FTree->GetTreeRect();
        r.setWidth(std::max(r.width(), AMinWidth));
        r.setHeight(r.height() + AGrow);
        return r;
    }

    // The tree drawn on a window-coloured ground of ASize.
    QImage Snapshot(const QSize& ASize) {
        // RGB32 is filled before painting, so any part the tree leaves unpainted shows the window
        // colour.
        QImage image(ASize, QImage::Format_RGB32);
        image.fill(SystemColor(clWindow));
        QPainter painter(&image);
        FTree->PaintTree(painter, QPoint(0, 0));
        return image;
    }

private:
    // Points at the lent view or at FLocal's view; it is set in the constructor before any use.
    TTreeViewEx* FTree;
    std::unique_ptr<TTreeViewEx> FLocal;
    // The view's look at construction, which the destructor restores.
    QList<QPixmap> FImages;
    int FMargin = 0;
    bool FButtons = true;
    bool FLines = true;
    bool FRoot = true;
    QSize FSize;
};

// The structure of a create-a-tree question, expanded.
void AddTreeNodes(TTreeViewEx& ATree, const TCreateATreeData& AParts) {
    // Nodes arrive parents first: Parent indexes a node already added, and a negative value makes
    // a root, so nodes[Parent] must exist when its child is read.
    std::vector<TTreeNode*> nodes;
    for (const TTreeStructureNode& node : AParts.Nodes) {
        TTreeNode* parent = node.Parent >= 0 ? nodes[size_t(node.Parent)] : nullptr;
        nodes.push_back(
            ATree.AddNewNode(parent, amAddChildLast, node.Caption, node.ImageIndex, true, false, -1, true));
    }
    ATree.FullExpand();
}

void AddChoiceNodes(TTreeViewEx& ATree, const QStringList& AChoices, int AImageIndex) {
    // Choices become root nodes in their given order, each carrying its position i.
    for (int i = 0; i < AChoices.size(); ++i)
        ATree.AddNewNode(nullptr, amAddChildLast, AChoices[i], AImageIndex, false, false, i, false);
}

// Edges of a rectangle moved by (AX, AY) and widened by one on every side.
QRect FramedAt(const QRect& ARect, int AX, int AY) { return InflatedRect(ARect.translated(AX, AY), 1, 1); }

// A title band from y 10 to y 43, spanning the frame's left and right edges.
QRect TitleRect(const QRect& AFramed) { return EdgeRect(AFramed.x(), 10, RightOf(AFramed), 43); }

QString ButtonText(const char* AKey) { return RemoveAmpersands(LocalizedText(QString::fromLatin1(AKey))); }

void DrawMoveButtons(QPainter& APainter, const QSize& ASize, int AOffset) {
    // Two buttons 26 pixels apart, centred on the middle row, at half the width minus AOffset;
    // e.g. width 600 and offset 28 give x 272.
    const int x = ASize.width() / 2 - AOffset;
    DrawPictureButton(APainter, QPoint(x, ASize.height() / 2 - 13), ButtonText("MOVE_BUTTON"));
    DrawPictureButton(APainter, QPoint(x, ASize.height() / 2 + 13), ButtonText("REMOVE_BUTTON"));
}

QImage NewPicture(int AHeight) {
    QImage picture(kPictureWidth, AHeight, QImage::Format_RGB32);
    picture.fill(SystemColor(clBtnFace));
    return picture;
}

}  // namespace

// ---- helpers ----

void DrawPictureTitle(QPainter& ACanvas, const QRect& ARect, const QString& AText) {
    // save and restore keep the caller's font, pen and background for the drawing that follows.
    ACanvas.save();
    ACanvas.setFont(PictureFont(QStringLiteral("Arial"), 10, true));
    ACanvas.setPen(SystemColor(clWindowText));
    ACanvas.setBackground(SystemColor(clBtnFace));
    ACanvas.drawText(ARect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, AText);
    ACanvas.restore();
}

void DrawFrameRectangle(QPainter& ACanvas, const QRect& ARect) {
    DrawFrameRect(ACanvas, ARect, SystemColor(clBtnShadow));
}

void DrawOrderArrowButtons(QPainter& ACanvas, const QList<QPixmap>& AImages, const QPoint& APoint) {
    // Exactly two faces are drawn: a list with fewer pictures leaves the missing arrows blank, and
    // extra pictures are ignored.
    for (int i = 0; i < 2; ++i) {
        const QPoint corner = APoint + QPoint(0, 19 * i);
        DrawPushButtonFace(ACanvas, QRect(corner, QSize(18, 18)));
        if (i < AImages.size()) {
            const QPixmap& image = AImages[i];
            // QIcon's Disabled mode greys the pixmap, so the arrows look like buttons that cannot
            // be pressed.
            ACanvas.drawPixmap(corner + QPoint(4, 6), QIcon(image).pixmap(image.size(), QIcon::Disabled));
        }
    }
}

void DrawPictureButton(QPainter& ACanvas, const QPoint& APoint, const QString& AText) {
    const QRect face(APoint, QSize(75, 23));
    DrawPushButtonFace(ACanvas, face);
    ACanvas.save();
    ACanvas.setFont(PictureFont(QStringLiteral("Arial"), 10));
    ACanvas.setPen(SystemColor(clBtnText));
    ACanvas.drawText(face.translated(0, 3), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, AText);
    ACanvas.restore();
}

// ---- the painter ----

const QList<QPixmap>& TAnswerPictures::DefaultOrderBitmaps() {
    // Built once on the first call and kept for the program's life.
    static const QList<QPixmap> arrows = [] {
        QList<QPixmap> list;
        for (bool up : {true, false}) {
            QPixmap arrow(10, 6);
            arrow.fill(Qt::transparent);
            QPainter painter(&arrow);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            // Each arrow is a 10 x 6 black triangle with a two-pixel flat tip (x 4 and 5), which
            // keeps it symmetric on an even width.
            painter.drawPolygon(up ? QPolygon({QPoint(0, 5), QPoint(9, 5), QPoint(5, 0), QPoint(4, 0)})
                                   : QPolygon({QPoint(0, 0), QPoint(9, 0), QPoint(5, 5), QPoint(4, 5)}));
            list << arrow;
        }
        return list;
    }();
    return arrows;
}

const QList<QPixmap>& TAnswerPictures::OrderBitmaps() const {
    // Lent bitmaps take precedence; an empty list set through SetOrderBitmaps falls back to the
    // drawn arrows.
    return FOrderBitmaps.isEmpty() ? DefaultOrderBitmaps() : FOrderBitmaps;
}

QImage TAnswerPictures::CreateImagePicture(const TImageQuestion& AQuestion, TStream* AStream, bool AIsCorrectAnswer) {
    // A damaged background throws out of here, while a missing one returns a null image.
    QImage picture = DecodeBackground(AQuestion);
    if (picture.isNull())
        return QImage();
    if (const TRichPictureOverlay overlay = OverlayOf(AQuestion, StoredStateBytes(AStream), AIsCorrectAnswer))
        overlay(picture);
    // Converting back to RGB32 drops the alpha used while the overlay was drawn.
    return picture.convertToFormat(QImage::Format_RGB32);
}

TRichPicture TAnswerPictures::ImagePictureToPrint(const TImageQuestion& AQuestion, TStream* AStream,
                                                  bool AIsCorrectAnswer) {
    // Unlike CreateImagePicture, the stored bytes go into the rich picture undecoded, and the
    // overlay is kept to be drawn later.
    const char* format = BackgroundFormat(AQuestion);
    QByteArray bytes = AQuestion.BackgroundImage().Bytes();
    if (!format || bytes.isEmpty())
        return {};
    {
        // Only the header is read: bytes that are no picture of the type are
        // left out of the print, as their decoded picture would be.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        // canRead and a valid size need only the header, so a damaged header throws as
        // DecodeBackground would, without a full decode.
        if (!reader.canRead() || !reader.size().isValid())
            throw EZELIncorrectFileFormat();
    }
    TRichPicture picture = TRichPicture::FromData(bytes);
    if (TRichPictureOverlay overlay = OverlayOf(AQuestion, StoredStateBytes(AStream), AIsCorrectAnswer))
        picture.Overlay = std::make_shared<const TRichPictureOverlay>(std::move(overlay));
    return picture;
}

QImage TAnswerPictures::CreateBoxesPicture(const TDropAndConnectQuestion& AQuestion, const TDropAndConnectData& AData) {
    QStringList connectors;
    for (const TDropConnectorData& connector : AData.Connectors)
        connectors << connector.Caption;
    // The height is five times BoxHeight plus 10; e.g. BoxHeight 40 gives 210.
    QImage picture(kPictureWidth, AQuestion.BoxHeight * 5 + 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The painter is scoped so that it ends before DrawPictureLegend works on the same image.
        QPainter painter(&picture);
        painter.setFont(PictureFont(QStringLiteral("Arial"), 9));
        DrawFrameRect(painter, picture.rect(), SystemColor(clBtnShadow));
        for (int i = 0; i < AData.Boxes.size(); ++i)
            DrawBoxFace(painter, AData.Boxes[i],
                        QRect(GetBoxGridCell(i, AQuestion.BoxWidth, AQuestion.BoxHeight),
                              QSize(AQuestion.BoxWidth, AQuestion.BoxHeight)));
    }
    DrawPictureLegend(picture, connectors, AQuestion.ConnectorWindowCaption);
    return picture;
}

QImage TAnswerPictures::CreateRelationshipPicture(const TDropAndConnectQuestion& AQuestion,
                                                  const TDropAndConnectData& AData,
                                                  const TDropAndConnectState* ADrawing) {
    return PaintDropAndConnectDrawing(MakeConnectors(AData), AData.Boxes, AQuestion.BoxWidth, AQuestion.BoxHeight,
                                      ADrawing);
}

QImage TAnswerPictures::CreateTreeChoicesPicture(const TTreeQuestion& AQuestion, const TCreateATreeData& AParts) {
    const TCreateATreeData& parts = AParts;
    TPictureTree hidden(FSubTreeControlLink);
    TTreeViewEx& tree = hidden.Tree();
    QImage picture;
    // Build-list questions use one list. Reorder-only questions fill nearly the full width at x
    // 31, beside the order arrows. Otherwise the source list sits against the right edge (x 355
    // for width 235), with an empty target frame at x 30 and move buttons between them.
    if (AQuestion.QuestionKindType() == qtBuildListAndReorder) {
        const bool reorderOnly = AQuestion.ReorderOnly();
        const int width = reorderOnly ? 559 : 235;
        hidden.SetTreeLook(false, 0);
        tree.resize(width, 100);
        AddChoiceNodes(tree, parts.Choices, 4);
        const QRect bounds = hidden.Bounds(width, 1);
        // The list starts at y 45 and 10 pixels are left below it, hence its height plus 55.
        picture = NewPicture(bounds.height() + 55);
        QPainter painter(&picture);
        const int x = reorderOnly ? 31 : kPictureWidth - 10 - width;
        // The window-coloured ground is filled before the tree is painted, since the picture's own
        // ground is button face.
        painter.fillRect(bounds.translated(x, 45), SystemColor(clWindow));
        tree.PaintTree(painter, QPoint(x, 45));
        const QRect framed = FramedAt(bounds, x, 45);
        DrawFrameRectangle(painter, framed);
        DrawPictureTitle(painter, TitleRect(framed), AQuestion.SourceTitle);
        if (!reorderOnly) {
            // The target frame takes the source frame's top and bottom, so both frames end level.
            const QRect target = EdgeRect(30, framed.y(), width + 30, BottomOf(framed));
            painter.fillRect(target, SystemColor(clWindow));
            DrawFrameRectangle(painter, target);
            DrawPictureTitle(painter, TitleRect(target), AQuestion.TargetTitle);
            DrawMoveButtons(painter, picture.size(), 28);
        }
        // The arrows sit at x 9, left of the list frames, level with their top.
        DrawOrderArrowButtons(painter, OrderBitmaps(), QPoint(9, framed.y()));
        DrawFrameRectangle(painter, picture.rect());
        return picture;
    }

    // Create a tree: the structure on the left, the choices on the right,
    // both frames ending level.
    const int width = 245;
    // The structure is snapshotted first, because the same view is then cleared and refilled with
    // the choices.
    hidden.SetTreeLook(true, 4);
    tree.resize(width, 100);
    AddTreeNodes(tree, parts);
    QRect treeBounds = hidden.Bounds(width, 1);
    const int h1 = treeBounds.height();
    const QImage structure = hidden.Snapshot(treeBounds.size());
    tree.Clear();
    hidden.SetTreeLook(false, 0);
    AddChoiceNodes(tree, parts.Choices, 4);
    QRect choiceBounds = hidden.Bounds(width, 1);
    const int h2 = choiceBounds.height();
    // Both frames take the taller height: a shorter choice list is raised to h1 here, and a
    // shorter structure is extended below it further down.
    if (h2 < h1)
        choiceBounds.setHeight(h1);
    // The frames start at y 77 and 10 pixels are left below them, hence the taller height plus 87.
    picture = NewPicture(std::max(h1, h2) + 87);
    QPainter painter(&picture);
    painter.drawImage(QPoint(10, 77), structure);
    QRect left = FramedAt(treeBounds, 10, 77);
    if (h2 > h1) {
        // The structure's frame reaches down to the choices' bottom.
        painter.fillRect(EdgeRect(10, 77 + h1, 10 + treeBounds.width(), 77 + h2), SystemColor(clWindow));
        left.setHeight(left.height() + h2 - h1);
    }
    DrawFrameRectangle(painter, left);
    DrawPictureTitle(painter, TitleRect(left), AQuestion.TargetTitle);
    // The choices sit against the right edge: 600 - 10 - 245 = 345.
    const int x = kPictureWidth - 10 - width;
    painter.fillRect(choiceBounds.translated(x, 77), SystemColor(clWindow));
    tree.PaintTree(painter, QPoint(x, 77));
    const QRect right = FramedAt(choiceBounds, x, 77);
    DrawFrameRectangle(painter, right);
    DrawPictureTitle(painter, TitleRect(right), AQuestion.SourceTitle);
    DrawPictureButton(painter, QPoint(9, 48), ButtonText("COLLAPSE_BUTTON_STATE"));
    DrawMoveButtons(painter, picture.size(), 38);
    DrawFrameRectangle(painter, picture.rect());
    return picture;
}

QImage TAnswerPictures::CreateTreeAnswerPicture(const TTreeQuestion& AQuestion,
                                                const std::vector<TTreePictureNode>& ANodes) {
    TPictureTree hidden(FSubTreeControlLink);
    TTreeViewEx& tree = hidden.Tree();
    tree.resize(300, 100);
    const bool createATree = AQuestion.QuestionKindType() == qtCreateATree;
    // Only create-a-tree answers show as an expanded tree with pictures and lines; other answers
    // show as a plain list.
    hidden.SetTreeLook(createATree, createATree ? 4 : 0);
    std::vector<TTreeNode*> added;
    for (const TTreePictureNode& node : ANodes) {
        // As in AddTreeNodes, each Parent must index a node added earlier in ANodes.
        TTreeNode* parent = node.Parent >= 0 ? added[size_t(node.Parent)] : nullptr;
        added.push_back(tree.AddNewNode(parent, amAddChildLast, node.Caption, node.ImageIndex, node.Structure, false,
                                        node.Choice, createATree));
    }
    if (createATree)
        tree.FullExpand();
    // The tree is painted at (1, 1) inside a one-pixel frame, in an image 301 wide and as tall as
    // the bounds (grown by 2) plus 1.
    const QRect bounds = hidden.Bounds(300, 2);
    QImage picture(301, bounds.height() + 1, QImage::Format_RGB32);
    picture.fill(SystemColor(clWindow));
    QPainter painter(&picture);
    tree.PaintTree(painter, QPoint(1, 1));
    DrawFrameRectangle(painter, picture.rect());
    return picture;
}

TAnswerPictures& InstallAnswerPictures() {
    // One painter for the program; every call passes the same object to SetAnswerPicturePainter.
    static TAnswerPictures pictures;
    SetAnswerPicturePainter(&pictures);
    return pictures;
}

}  // namespace zel
