/*
 * Renders printable QImage pictures of questions and their answers. Image questions get their
 * select-and-place, point-and-shoot or hot-area marks drawn over a decoded background.
 * Drop-and-connect questions become box grids or relationship diagrams, and tree and list
 * questions are painted through a hidden tree view. Question data is always read from a copy of
 * its stream, and answer or layout streams are rewound before they are read. Tree pictures go
 * through TPictureTree, which borrows FSubTreeControlLink or makes a local tree and puts the
 * borrowed tree back afterwards. Out-of-range indexes and undecodable backgrounds raise
 * EZELIncorrectFileFormat.
 */
#include "views/AnswerPictures.h"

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

// Width of the pictures made by NewPicture and CreateBoxesPicture; right-hand frames are placed
// from it, e.g. 600 - 10 - 235 = 355.
constexpr int kPictureWidth = 600;

// Reads a copy of a question stream from its start.
TMemoryStream CopyOf(const TMemoryStream& AStream) { return TMemoryStream(AStream.Bytes()); }

// Shared failure for any stream index that points outside its list; [[noreturn]] lets lambdas such
// as choiceAt go on without a return after the check.
[[noreturn]] void RaiseBadIndex() { throw EZELIncorrectFileFormat(); }

// The background as stored, decoded by the format its type names.
QImage DecodeBackground(const TImageQuestion& AQuestion) {
    // Only image types 1 to 3 name a decoder; any other type yields a null image, which
    // CreateImagePicture turns into no picture at all.
    const char* format = nullptr;
    switch (AQuestion.ImageType) {
    case 1: format = "GIF"; break;
    case 2: format = "JPEG"; break;
    case 3: format = "PNG"; break;
    default: return QImage();
    }
    // An empty background also gives a null image without throwing; only bytes that are present
    // but fail to decode raise an error.
    QByteArray bytes = AQuestion.BackgroundImage().Bytes();
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    if (image.isNull())
        throw EZELIncorrectFileFormat();  // the picture is left out of the print
    // Marks are drawn in this format, and CreateImagePicture converts the result back to RGB32 at
    // the end.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRect ToRect(const TKindRect& ARect) { return EdgeRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom); }

// AState is a correct answer or an answer state: the state begins with the
// correct answer's layout, which is all the picture needs.
void DrawSelectAndPlace(QImage& APicture, const TImageQuestion& AQuestion, const QByteArray& AState) {
    // Places come from the question data, and the layout is decoded from the state using the same
    // place count, so both index the same places.
    const TSelectAndPlaceData data = TSelectAndPlaceData::Decode(AQuestion.QuestionData().Bytes());
    const TSelectAndPlaceCorrectAnswer sits = TSelectAndPlaceCorrectAnswer::Decode(AState, data.PlaceCount());
    // Every source rectangle is read from this untouched copy; reading from APicture itself would
    // pick up objects already drawn into earlier places.
    const QImage original = APicture.copy();
    QPainter painter(&APicture);
    for (int j = 0; j < data.PlaceCount(); ++j) {
        // RightObject(j) gives the place whose object sits in place j, or a negative value when
        // place j is empty.
        const int i = sits.RightObject(j);
        const TSelectAndPlacePlace& place = data.Places[static_cast<size_t>(j)];
        // When place 2 holds the object from place 5, place 5's rectangle in the copy is scaled
        // into place 2's rectangle.
        if (i >= 0)
            painter.drawImage(ToRect(place.Rect), original, ToRect(data.Places[static_cast<size_t>(i)].Rect));
        else if (place.PlaceType == sppSourceObject && AQuestion.DragDropType() == dtSingleInstance)
            painter.fillRect(ToRect(place.Rect), Qt::white);  // the object was moved away
    }
}

// A correct answer is a rectangle outlined twice in green, the second frame one pixel larger on
// each side, which gives a two-pixel border; an answer state is a single aimed point.
void DrawPointAndShoot(QImage& APicture, const QByteArray& AState, bool AIsCorrectAnswer) {
    if (AIsCorrectAnswer) {
        const QRect answer = ToRect(TPointAndShootCorrectAnswer::Decode(AState).Rect);
        QPainter painter(&APicture);
        const QColor green(0, 127, 0);
        DrawFrameRect(painter, answer, green);
        DrawFrameRect(painter, InflatedRect(answer, 1, 1), green);
    } else if (const auto aim = TPointAndShootAnswer::Decode(AState)) {
        const QImage reference = APicture.copy();
        // The marker square runs from X-12 to X+12, 25 pixels centred on the aim, and gets an
        // unmarked copy of the picture to read from.
        DrawPointMarker(APicture, reference, QRect(aim->X - 12, aim->Y - 12, 25, 25));
    }
}

// AState (a correct answer or an answer state, empty for none) begins with
// the flags of the areas.
void DrawHotAreas(QImage& APicture, const TImageQuestion& AQuestion, const QByteArray& AState, bool AIsCorrectAnswer) {
    // Without question data there are no areas, and the background is left as it is.
    if (AQuestion.QuestionData().Size() == 0)
        return;
    const THotAreaData data = THotAreaData::Decode(AQuestion.QuestionData().Bytes());
    const THotAreaCorrectAnswer flags = THotAreaCorrectAnswer::Decode(AState, static_cast<int>(data.Areas.size()));
    QPainter painter(&APicture);
    for (int i = 0; i < static_cast<int>(data.Areas.size()); ++i) {
        const QRect area = ToRect(data.Areas[static_cast<size_t>(i)]);
        // The corners use width-1 and height-1 so the outline stays on the area's own pixels; a
        // 20x5 area at (10,10) gives (10,10), (29,10), (29,14) and (10,14).
        const QPolygon polygon({area.topLeft(), QPoint(area.x() + area.width() - 1, area.y()),
                                QPoint(area.x() + area.width() - 1, area.y() + area.height() - 1),
                                QPoint(area.x(), area.y() + area.height() - 1)});
        // Flagged areas get a translucent fill: green in the correct answer, black in a given
        // answer, both with alpha 60.
        if (flags.IsRight(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AIsCorrectAnswer ? QColor(0, 127, 0, 60) : QColor(0, 0, 0, 60));
            painter.drawPolygon(polygon);
        }
        // Every area then gets a faint outline with alpha 40, whether or not it is flagged; the
        // brush is cleared so this pass adds no second fill.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QColor(0, 0, 0, 40));
        painter.drawPolygon(polygon);
    }
}

// The hidden tree of a picture: the lent one, emptied, or one made for it.
// Its pictures, margin and look come back afterwards, also on failure.
class TPictureTree {
public:
    // A local tree is made only when none is lent, and it gets the create-a-tree frame's images.
    // Either way the tree is emptied and its current look is saved, so the saved images are the
    // ones in use after this setup.
    explicit TPictureTree(TTreeViewEx* ALent) : FTree(ALent) {
        if (!FTree) {
            FLocal = std::make_unique<TTreeViewEx>();
            FLocal->SetImages(TCreateATreeAnswerFrame::ImageListLocal());
            FTree = FLocal.get();
        }
        FTree->Clear();
        FImages = FTree->Images();
        FMargin = FTree->Margin();
        FButtons = FTree->ShowButtons();
        FLines = FTree->ShowLines();
        FRoot = FTree->ShowRoot();
        FSize = FTree->size();
    }
    // Runs when the caller's local goes out of scope, after a return or an exception, and leaves
    // the lent tree empty with its saved look and size.
    ~TPictureTree() {
        FTree->Clear();
        FTree->SetImages(FImages);
        FTree->SetMargin(FMargin);
        FTree->SetShowButtons(FButtons);
        FTree->SetShowLines(FLines);
        FTree->SetShowRoot(FRoot);
        FTree->resize(FSize);
    }
    // A copy would restore the same tree twice and could share the local one.
    TPictureTree(const TPictureTree&) = delete;
    TPictureTree& operator=(const TPictureTree&) = delete;

    TTreeViewEx& Tree() { return *FTree; }
    const QList<QPixmap>& Images() const { return FImages; }

    // A tree with node pictures, buttons and lines, or a plain list.
    void SetTreeLook(bool ATree, int AMargin) {
        // The tree look brings back the node pictures saved at construction; the list look shows
        // none.
        FTree->SetImages(ATree ? FImages : QList<QPixmap>());
        FTree->SetMargin(AMargin);
        FTree->SetShowButtons(ATree);
        FTree->SetShowLines(ATree);
        FTree->SetShowRoot(ATree);
    }

    // The bounding rectangle, at least AMinWidth wide, AGrow taller.
    QRect Bounds(int AMinWidth, int AGrow) {
        // With a tree rectangle 120 wide and 80 tall, Bounds(245, 1) gives 245 by 81.
        QRect r = FTree->GetTreeRect();
        r.setWidth(std::max(r.width(), AMinWidth));
        r.setHeight(r.height() + AGrow);
        return r;
    }

    // The tree drawn on a window-coloured ground of ASize.
    QImage Snapshot(const QSize& ASize) {
        // The ground is filled first so any area that no node covers shows the window colour.
        QImage image(ASize, QImage::Format_RGB32);
        image.fill(SystemColor(clWindow));
        QPainter painter(&image);
        FTree->PaintTree(painter, QPoint(0, 0));
        return image;
    }

private:
    // Points at the lent tree, or at FLocal, which owns a tree only when none was lent.
    TTreeViewEx* FTree;
    std::unique_ptr<TTreeViewEx> FLocal;
    // Look and size saved at construction and put back by the destructor.
    QList<QPixmap> FImages;
    int FMargin = 0;
    bool FButtons = true;
    bool FLines = true;
    bool FRoot = true;
    QSize FSize;
};

// Nodes are kept in stream order; Parent is the index of an earlier node, or negative for a root.
// Choices are the captions the answer refers to.
struct TTreeData {
    struct TNode {
        QString Caption;
        int Image = 0;
        int Parent = -1;
    };
    std::vector<TNode> Nodes;
    QStringList Choices;
};

// Only create-a-tree data has a structure section; both kinds end with the list of choices.
TTreeData ReadTreeData(const TTreeQuestion& AQuestion) {
    TTreeData parts;
    TMemoryStream data = CopyOf(AQuestion.QuestionData());
    const qint64 minString = AQuestion.DataItemMinSize();
    if (AQuestion.QuestionKindType() == qtCreateATree) {
        // The second argument is the least size one item takes: a caption plus nine bytes for the
        // integer, boolean and integer read per node.
        const qint32 count = TQuestion::ReadDataCount(data, minString + 9);
        for (qint32 i = 0; i < count; ++i) {
            TTreeData::TNode node;
            node.Caption = AQuestion.ReadDataString(data);
            node.Image = ReadStreamInteger(data);
            // The boolean is read only to keep the stream aligned; its value is unused.
            ReadStreamBoolean(data);
            node.Parent = ReadStreamInteger(data);
            // Node 3, for example, may only name nodes 0 to 2 as its parent, or a negative value
            // for a root.
            if (node.Parent >= i)
                RaiseBadIndex();  // parents come before their children
            parts.Nodes.push_back(node);
        }
    }
    const qint32 choices = TQuestion::ReadDataCount(data, minString);
    for (qint32 i = 0; i < choices; ++i)
        parts.Choices << AQuestion.ReadDataString(data);
    return parts;
}

// Each parent index already has its node when it is looked up, because ReadTreeData rejects any
// parent that does not come first. The nodes are returned in stream order so answer streams can
// address them by index.
std::vector<TTreeNode*> AddTreeNodes(TTreeViewEx& ATree, const TTreeData& AParts) {
    std::vector<TTreeNode*> nodes;
    for (const TTreeData::TNode& node : AParts.Nodes) {
        // Any negative parent, not only -1, makes a root node.
        TTreeNode* parent = node.Parent >= 0 ? nodes[static_cast<size_t>(node.Parent)] : nullptr;
        nodes.push_back(ATree.AddNewNode(parent, amAddChildLast, node.Caption, node.Image, true, false, -1, true));
    }
    // The tree is expanded so every node appears in the painted picture and its bounds.
    ATree.FullExpand();
    return nodes;
}

// Each choice becomes a top-level node whose data is its index in AChoices.
void AddChoiceNodes(TTreeViewEx& ATree, const QStringList& AChoices, int AImageIndex) {
    for (int i = 0; i < AChoices.size(); ++i)
        ATree.AddNewNode(nullptr, amAddChildLast, AChoices[i], AImageIndex, false, false, i, false);
}

// Edges of a rectangle moved by (AX, AY) and widened by one on every side.
QRect FramedAt(const QRect& ARect, int AX, int AY) { return InflatedRect(ARect.translated(AX, AY), 1, 1); }

// Titles sit in a fixed band from y 10 to 43, across the frame's horizontal extent.
QRect TitleRect(const QRect& AFramed) { return EdgeRect(AFramed.x(), 10, RightOf(AFramed), 43); }

// Ampersands are removed so the accelerator marks in the localized button text are not printed.
QString ButtonText(const char* AKey) { return RemoveAmpersands(LocalizedText(QString::fromLatin1(AKey))); }

void DrawMoveButtons(QPainter& APainter, const QSize& ASize, int AOffset) {
    // The buttons sit 13 pixels above and below the middle; a 600 by 200 picture with offset 28
    // puts them at x 272 and y 87 and 113.
    const int x = ASize.width() / 2 - AOffset;
    DrawPictureButton(APainter, QPoint(x, ASize.height() / 2 - 13), ButtonText("MOVE_BUTTON"));
    DrawPictureButton(APainter, QPoint(x, ASize.height() / 2 + 13), ButtonText("REMOVE_BUTTON"));
}

QImage NewPicture(int AHeight) {
    QImage picture(kPictureWidth, AHeight, QImage::Format_RGB32);
    // The button-face colour is the ground around the frames.
    picture.fill(SystemColor(clBtnFace));
    return picture;
}

}  // namespace

// ---- helpers ----

void DrawPictureTitle(QPainter& ACanvas, const QRect& ARect, const QString& AText) {
    // Saving and restoring keeps the bold font, pen and background from reaching later drawing.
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
    // Two 18x18 faces are stacked 19 pixels apart, up then down, and each arrow is drawn disabled
    // at offset (4,6); a missing image leaves its face blank.
    for (int i = 0; i < 2; ++i) {
        const QPoint corner = APoint + QPoint(0, 19 * i);
        DrawPushButtonFace(ACanvas, QRect(corner, QSize(18, 18)));
        if (i < AImages.size()) {
            const QPixmap& image = AImages[i];
            ACanvas.drawPixmap(corner + QPoint(4, 6), QIcon(image).pixmap(image.size(), QIcon::Disabled));
        }
    }
}

void DrawPictureButton(QPainter& ACanvas, const QPoint& APoint, const QString& AText) {
    // The 75x23 face has its caption centred and moved three pixels down.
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
    // Built once on first use: two black 10x6 triangles, up first, matching the top-then-bottom
    // order of DrawOrderArrowButtons.
    static const QList<QPixmap> arrows = [] {
        QList<QPixmap> list;
        for (bool up : {true, false}) {
            QPixmap arrow(10, 6);
            arrow.fill(Qt::transparent);
            QPainter painter(&arrow);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPolygon(up ? QPolygon({QPoint(0, 5), QPoint(9, 5), QPoint(5, 0), QPoint(4, 0)})
                                   : QPolygon({QPoint(0, 0), QPoint(9, 0), QPoint(5, 5), QPoint(4, 5)}));
            list << arrow;
        }
        return list;
    }();
    return arrows;
}

const QList<QPixmap>& TAnswerPictures::OrderBitmaps() const {
    // Bitmaps set on this object take the place of the built-in arrows.
    return FOrderBitmaps.isEmpty() ? DefaultOrderBitmaps() : FOrderBitmaps;
}

QImage TAnswerPictures::CreateImagePicture(const TImageQuestion& AQuestion, TStream* AStream, bool AIsCorrectAnswer) {
    // A null background means no picture, and no marks are drawn.
    QImage picture = DecodeBackground(AQuestion);
    if (picture.isNull())
        return QImage();
    const QByteArray state = StoredStateBytes(AStream);
    switch (AQuestion.QuestionKindType()) {
    case qtSelectAndPlace:
        // Select-and-place needs both a state and place data, and point-and-shoot needs a state.
        // Hot areas are drawn even with an empty state, so their outlines still appear.
        if (!state.isEmpty() && AQuestion.QuestionData().Size() > 0)
            DrawSelectAndPlace(picture, AQuestion, state);
        break;
    case qtPointAndShoot:
        if (!state.isEmpty())
            DrawPointAndShoot(picture, state, AIsCorrectAnswer);
        break;
    case qtHotArea:
        DrawHotAreas(picture, AQuestion, state, AIsCorrectAnswer);
        break;
    default:
        break;
    }
    // Converting to RGB32 drops the alpha used while drawing.
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Lays the box captions out on the grid and passes the connector captions to a legend; no answer
// is shown.
QImage TAnswerPictures::CreateBoxesPicture(const TDropAndConnectQuestion& AQuestion) {
    QStringList connectors;
    QStringList boxes;
    if (AQuestion.QuestionData().Size() > 0) {
        TMemoryStream data = CopyOf(AQuestion.QuestionData());
        const qint64 minString = AQuestion.DataItemMinSize();
        // Each connector is a caption followed by one type byte, which is skipped here; hence
        // minString + 1.
        const qint32 connectorCount = TQuestion::ReadDataCount(data, minString + 1);
        for (qint32 i = 0; i < connectorCount; ++i) {
            connectors << AQuestion.ReadDataString(data);
            ReadStreamByte(data);
        }
        const qint32 boxCount = TQuestion::ReadDataCount(data, minString);
        for (qint32 i = 0; i < boxCount; ++i)
            boxes << AQuestion.ReadDataString(data);
    }
    // Five box heights plus 10; a BoxHeight of 40 gives a picture 210 tall.
    QImage picture(kPictureWidth, AQuestion.BoxHeight * 5 + 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The painter lives in its own block so it has finished with the picture before
        // DrawPictureLegend draws on it.
        QPainter painter(&picture);
        painter.setFont(PictureFont(QStringLiteral("Arial"), 9));
        DrawFrameRect(painter, picture.rect(), SystemColor(clBtnShadow));
        for (int i = 0; i < boxes.size(); ++i)
            DrawBoxFace(painter, boxes[i],
                        QRect(GetBoxGridCell(i, AQuestion.BoxWidth, AQuestion.BoxHeight),
                              QSize(AQuestion.BoxWidth, AQuestion.BoxHeight)));
    }
    DrawPictureLegend(picture, connectors, AQuestion.ConnectorWindowCaption);
    return picture;
}

QImage TAnswerPictures::CreateRelationshipPicture(const TDropAndConnectQuestion& AQuestion, TStream* ALayout,
                                                  TStream* AAnswer) {
    if (AQuestion.QuestionData().Size() == 0)
        return QImage();
    TMemoryStream data = CopyOf(AQuestion.QuestionData());
    // Both streams are rewound so they are read from the start, whatever earlier reads left
    // behind.
    if (ALayout)
        ALayout->SetPosition(0);
    if (AAnswer)
        AAnswer->SetPosition(0);
    const qint64 minString = AQuestion.DataItemMinSize();
    std::vector<std::unique_ptr<TConnector>> connectors;
    const qint32 connectorCount = TQuestion::ReadDataCount(data, minString + 1);
    for (qint32 i = 0; i < connectorCount; ++i) {
        auto connector = std::make_unique<TConnector>();
        connector->SetIndex(i);
        connector->SetCaption(AQuestion.ReadDataString(data));
        const quint8 type = ReadStreamByte(data);
        // Type bytes outside the connector types are rejected before the cast.
        if (type >= ConnectorTypeCount)
            throw EZELIncorrectFileFormat();
        connector->SetConnectorType(TConnectorType(type));
        connectors.push_back(std::move(connector));
    }
    std::vector<std::unique_ptr<TBoxInfo>> boxes;
    const qint32 boxCount = TQuestion::ReadDataCount(data, minString);
    for (qint32 i = 0; i < boxCount; ++i) {
        auto box = std::make_unique<TBoxInfo>();
        box->Caption = AQuestion.ReadDataString(data);
        box->Width = AQuestion.BoxWidth;
        box->Height = AQuestion.BoxHeight;
        // The layout gives each box's X and Y in box order, and then each relationship's X and Y.
        // Without a layout, boxes fall back to their grid cells.
        if (ALayout) {
            box->X = ReadStreamInteger(*ALayout);
            box->Y = ReadStreamInteger(*ALayout);
        } else {
            const QPoint cell = GetBoxGridCell(i, AQuestion.BoxWidth, AQuestion.BoxHeight);
            box->X = cell.x();
            box->Y = cell.y();
        }
        boxes.push_back(std::move(box));
    }
    std::vector<std::unique_ptr<TRelationshipInfo>> relationships;
    // Relationships are read only when both streams are given, because their positions come from
    // the layout.
    if (ALayout && AAnswer) {
        const qint32 count = ReadRecordCount(*AAnswer, RelationshipRecordSize);
        for (qint32 i = 0; i < count; ++i) {
            // The box and connector counts are passed so that each record's indexes can be checked
            // against them.
            const TRelationshipRecord record = ReadRelationshipRecord(*AAnswer, false, boxCount, connectorCount);
            auto relationship = MakeRelationshipInfo(record, boxes, connectors);
            relationship->X = ReadStreamInteger(*ALayout);
            relationship->Y = ReadStreamInteger(*ALayout);
            relationships.push_back(std::move(relationship));
        }
    }
    return PaintOwnedAnswerPicture(connectors, boxes, relationships);
}

QImage TAnswerPictures::CreateTreeChoicesPicture(const TTreeQuestion& AQuestion) {
    if (AQuestion.QuestionData().Size() == 0)
        return QImage();
    const TTreeData parts = ReadTreeData(AQuestion);
    // The borrowed tree is restored when this function returns or throws.
    TPictureTree hidden(FSubTreeControlLink);
    TTreeViewEx& tree = hidden.Tree();
    QImage picture;
    if (AQuestion.QuestionKindType() == qtBuildListAndReorder) {
        const bool reorderOnly = AQuestion.ReorderOnly();
        // A reorder-only question shows one 559-wide list at x 31; otherwise a 235-wide source
        // list sits at x 355 and an empty target frame sits at x 30.
        const int width = reorderOnly ? 559 : 235;
        hidden.SetTreeLook(false, 0);
        tree.resize(width, 100);
        AddChoiceNodes(tree, parts.Choices, 4);
        const QRect bounds = hidden.Bounds(width, 1);
        // 45 pixels above the list plus 10 below; a list 81 tall gives a picture 136 tall.
        picture = NewPicture(bounds.height() + 55);
        QPainter painter(&picture);
        const int x = reorderOnly ? 31 : kPictureWidth - 10 - width;
        painter.fillRect(bounds.translated(x, 45), SystemColor(clWindow));
        tree.PaintTree(painter, QPoint(x, 45));
        const QRect framed = FramedAt(bounds, x, 45);
        DrawFrameRectangle(painter, framed);
        DrawPictureTitle(painter, TitleRect(framed), AQuestion.SourceTitle);
        if (!reorderOnly) {
            // The target frame shares the source frame's top and bottom, so both frames end level.
            const QRect target = EdgeRect(30, framed.y(), width + 30, BottomOf(framed));
            painter.fillRect(target, SystemColor(clWindow));
            DrawFrameRectangle(painter, target);
            DrawPictureTitle(painter, TitleRect(target), AQuestion.TargetTitle);
            DrawMoveButtons(painter, picture.size(), 28);
        }
        // The order arrows sit at x 9, left of the list or of the target frame.
        DrawOrderArrowButtons(painter, OrderBitmaps(), QPoint(9, framed.y()));
        DrawFrameRectangle(painter, picture.rect());
        return picture;
    }

    // Create a tree: the structure on the left, the choices on the right,
    // both frames ending level.
    const int width = 245;
    hidden.SetTreeLook(true, 4);
    tree.resize(width, 100);
    AddTreeNodes(tree, parts);
    QRect treeBounds = hidden.Bounds(width, 1);
    const int h1 = treeBounds.height();
    // The structure is captured now because the same tree is cleared and refilled with the choices
    // next.
    const QImage structure = hidden.Snapshot(treeBounds.size());
    tree.Clear();
    hidden.SetTreeLook(false, 0);
    AddChoiceNodes(tree, parts.Choices, 4);
    QRect choiceBounds = hidden.Bounds(width, 1);
    const int h2 = choiceBounds.height();
    // Whichever frame is shorter is stretched to the taller one's height.
    if (h2 < h1)
        choiceBounds.setHeight(h1);
    // 77 pixels above the frames plus 10 below.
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
    // The choices go at 600 - 10 - 245 = 345.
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

QImage TAnswerPictures::CreateTreeAnswerPicture(const TTreeQuestion& AQuestion, TStream* AStream) {
    if (AQuestion.QuestionData().Size() == 0)
        return QImage();
    const TTreeData parts = ReadTreeData(AQuestion);
    if (AStream)
        AStream->SetPosition(0);
    TPictureTree hidden(FSubTreeControlLink);
    TTreeViewEx& tree = hidden.Tree();
    tree.resize(300, 100);
    const int choiceCount = static_cast<int>(parts.Choices.size());
    // Rejects any choice index outside the choice list before its caption is used.
    auto choiceAt = [&](qint32 AIndex) -> const QString& {
        if (AIndex < 0 || AIndex >= choiceCount)
            RaiseBadIndex();
        return parts.Choices[AIndex];
    };
    if (AQuestion.QuestionKindType() == qtCreateATree) {
        hidden.SetTreeLook(true, 4);
        const std::vector<TTreeNode*> nodes = AddTreeNodes(tree, parts);
        const int nodeCount = static_cast<int>(nodes.size());
        // For single instance, the stream holds one node index per choice, in choice order; a
        // negative index leaves that choice unplaced, and an index of nodeCount or more is
        // rejected.
        if (AStream && AQuestion.DragDropType() == dtSingleInstance) {
            const qint32 count = TQuestion::ReadDataCount(*AStream, 4);
            for (qint32 i = 0; i < count; ++i) {
                const qint32 node = ReadStreamInteger(*AStream);
                if (node >= nodeCount)
                    RaiseBadIndex();
                if (node >= 0)
                    tree.AddNewNode(nodes[node], amAddChildLast, choiceAt(i), 4, false, false, i, true);
            }
        } else if (AStream) {
            // Otherwise the stream holds, for each structure node in turn, a count followed by
            // that many choice indexes, so one choice may appear under several nodes.
            const qint32 count = TQuestion::ReadDataCount(*AStream, 4);
            if (count > nodeCount)
                RaiseBadIndex();
            for (qint32 i = 0; i < count; ++i) {
                const qint32 k = TQuestion::ReadDataCount(*AStream, 4);
                for (qint32 c = 0; c < k; ++c) {
                    const qint32 choice = ReadStreamInteger(*AStream);
                    tree.AddNewNode(nodes[i], amAddChildLast, choiceAt(choice), 4, false, false, choice, true);
                }
            }
        }
        tree.FullExpand();
    } else {
        hidden.SetTreeLook(false, 0);
        // The answer lists the chosen choices in the order given; with no answer, every choice is
        // listed in question order.
        if (AStream) {
            const qint32 count = TQuestion::ReadDataCount(*AStream, 4);
            for (qint32 i = 0; i < count; ++i) {
                const qint32 choice = ReadStreamInteger(*AStream);
                tree.AddNewNode(nullptr, amAddChildLast, choiceAt(choice), 0, false, false, choice, false);
            }
        } else {
            AddChoiceNodes(tree, parts.Choices, 0);
        }
    }
    // The minimum width is 300 and 2 is added to the height; the extra row and column of the
    // picture keep the frame clear of the tree drawn at (1,1).
    const QRect bounds = hidden.Bounds(300, 2);
    QImage picture(301, bounds.height() + 1, QImage::Format_RGB32);
    picture.fill(SystemColor(clWindow));
    QPainter painter(&picture);
    tree.PaintTree(painter, QPoint(1, 1));
    DrawFrameRectangle(painter, picture.rect());
    return picture;
}

// One static painter is registered on each call and returned each time.
TAnswerPictures& InstallAnswerPictures() {
    static TAnswerPictures pictures;
    SetAnswerPicturePainter(&pictures);
    return pictures;
}

}  // namespace zel
