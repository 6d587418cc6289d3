#pragma once

// The answer pictures of printing (see model/AnswerPicturePainter.h): the
// painter that draws picture, drop-and-connect and tree questions into
// images without a screen, and the small drawing helpers that imitate the
// answer area's titles and buttons. Tree pictures fill a hidden tree view:
// a lent one (the program's hidden sub-tree control, with its image list)
// or, without one, a view made for the picture.

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include "model/AnswerPicturePainter.h"
#include "services/TreeViewEx.h"

class QPainter;

namespace zel {

// Title text: Arial 10 bold, word-wrapped into ARect.
void DrawPictureTitle(QPainter& ACanvas, const QRect& ARect, const QString& AText);
// An unfilled one-pixel rectangle in the button-shadow colour.
void DrawFrameRectangle(QPainter& ACanvas, const QRect& ARect);
// Two 18 x 18 button faces, the second 19 pixels below the first, with
// pictures 0 and 1 of AImages in their disabled look at (4, 6) inside.
void DrawOrderArrowButtons(QPainter& ACanvas, const QList<QPixmap>& AImages, const QPoint& APoint);
// A 75 x 23 button face with the text centred, 3 pixels low.
void DrawPictureButton(QPainter& ACanvas, const QPoint& APoint, const QString& AText);

class TAnswerPictures : public TAnswerPicturePainter {
public:
    // The up and down arrows of the order buttons.
    static const QList<QPixmap>& DefaultOrderBitmaps();

    // Lent drawing resources; without them the painter makes its own.
    void SetSubTreeControl(TTreeViewEx* ATree) { FSubTreeControlLink = ATree; }
    void SetOrderBitmaps(const QList<QPixmap>& AImages) { FOrderBitmaps = AImages; }

    QImage CreateImagePicture(const TImageQuestion& AQuestion, TStream* AStream, bool AIsCorrectAnswer) override;
    TRichPicture ImagePictureToPrint(const TImageQuestion& AQuestion, TStream* AStream,
                                     bool AIsCorrectAnswer) override;
    QImage CreateBoxesPicture(const TDropAndConnectQuestion& AQuestion, const TDropAndConnectData& AData) override;
    QImage CreateRelationshipPicture(const TDropAndConnectQuestion& AQuestion, const TDropAndConnectData& AData,
                                     const TDropAndConnectState* ADrawing) override;
    QImage CreateTreeChoicesPicture(const TTreeQuestion& AQuestion, const TCreateATreeData& AData) override;
    QImage CreateTreeAnswerPicture(const TTreeQuestion& AQuestion,
                                   const std::vector<TTreePictureNode>& ANodes) override;

private:
    const QList<QPixmap>& OrderBitmaps() const;

    QPointer<TTreeViewEx> FSubTreeControlLink;
    QList<QPixmap> FOrderBitmaps;
};

// The program-wide painter, installed for the model on first call.
TAnswerPictures& InstallAnswerPictures();

}  // namespace zel
