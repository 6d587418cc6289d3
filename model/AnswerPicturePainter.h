#pragma once

// Still pictures of the answer areas that print cannot show: the question as
// first seen, the correct answer and a candidate's response of picture,
// drop-and-connect and tree questions. The painters draw with widgets' help
// (box faces, the tree view), so they live with the views and are installed
// here at start-up; without one, questions print without these pictures.
//
// Every routine returns a new image, or a null one when there is nothing to
// draw. The picture and the tree kinds come with their stored data already
// decoded by the model's typed forms, so the painters read no layout.

#include <QImage>
#include <QString>

#include <vector>

#include "platform/richtext/RichDocument.h"

namespace zel {

class TStream;
class TImageQuestion;
class TDropAndConnectQuestion;
class TTreeQuestion;
struct TDropAndConnectData;
struct TDropAndConnectState;
struct TCreateATreeData;

// One node of a tree picture; parents come before their children.
struct TTreePictureNode {
    QString Caption;
    qint32 ImageIndex = 0;
    qint32 Parent = -1;
    bool Structure = false;
    // The choice it shows, -1 for a structure node.
    qint32 Choice = -1;
};

class TAnswerPicturePainter {
public:
    virtual ~TAnswerPicturePainter() = default;

    // The background with the overlay of AStream (nullptr: the question's
    // own picture); AIsCorrectAnswer: AStream is the correct answer. Null
    // without a background of a known format.
    virtual QImage CreateImagePicture(const TImageQuestion& AQuestion, TStream* AStream, bool AIsCorrectAnswer) = 0;
    // The same picture to print: the background's own bytes, unchanged,
    // with the overlay drawn over them whenever they are decoded. An empty
    // picture without a background of a known format.
    virtual TRichPicture ImagePictureToPrint(const TImageQuestion& AQuestion, TStream* AStream,
                                             bool AIsCorrectAnswer) = 0;
    // The boxes of AData on their grid and the connector legend.
    virtual QImage CreateBoxesPicture(const TDropAndConnectQuestion& AQuestion, const TDropAndConnectData& AData) = 0;
    // AData's boxes and connectors with ADrawing's positions and
    // relationships (the correct drawing or a response); nullptr: the boxes
    // on their grid, unconnected.
    virtual QImage CreateRelationshipPicture(const TDropAndConnectQuestion& AQuestion, const TDropAndConnectData& AData,
                                             const TDropAndConnectState* ADrawing) = 0;
    // The answer area with its titles, lists and buttons (a build list's
    // data has no nodes).
    virtual QImage CreateTreeChoicesPicture(const TTreeQuestion& AQuestion, const TCreateATreeData& AData) = 0;
    // The tree or list of ANodes.
    virtual QImage CreateTreeAnswerPicture(const TTreeQuestion& AQuestion,
                                           const std::vector<TTreePictureNode>& ANodes) = 0;
};

// The painter in use; nullptr until one is installed. Not owned.
TAnswerPicturePainter* AnswerPicturePainter();
void SetAnswerPicturePainter(TAnswerPicturePainter* APainter);

}  // namespace zel
