#pragma once

// Still pictures of the answer areas that print cannot show: the question as
// first seen, the correct answer and a candidate's response of picture,
// drop-and-connect and tree questions. The painters draw with widgets' help
// (box faces, the tree view), so they live with the views and are installed
// here at start-up; without one, questions print without these pictures.
//
// Every routine returns a new image, or a null one when there is nothing to
// draw. The streams are read from position 0 and left wherever the reading
// ended; the question's own streams are not touched.

#include <QImage>

namespace zel {

class TStream;
class TImageQuestion;
class TDropAndConnectQuestion;
class TTreeQuestion;

class TAnswerPicturePainter {
public:
    virtual ~TAnswerPicturePainter() = default;

    // The background with the overlay of AStream (nullptr: the question's
    // own picture); AIsCorrectAnswer: AStream is the correct answer. Null
    // without a background of a known format.
    virtual QImage CreateImagePicture(const TImageQuestion& AQuestion, TStream* AStream, bool AIsCorrectAnswer) = 0;
    // The boxes on their grid and the connector legend.
    virtual QImage CreateBoxesPicture(const TDropAndConnectQuestion& AQuestion) = 0;
    // Boxes, connectors and relationships: box and label positions from
    // ALayout, relationships from AAnswer. A response passes its state as
    // both. Null when the question has no data.
    virtual QImage CreateRelationshipPicture(const TDropAndConnectQuestion& AQuestion, TStream* ALayout,
                                             TStream* AAnswer) = 0;
    // The answer area with its titles, lists and buttons.
    virtual QImage CreateTreeChoicesPicture(const TTreeQuestion& AQuestion) = 0;
    // The tree or list as AStream fills it (nullptr: as the question starts).
    virtual QImage CreateTreeAnswerPicture(const TTreeQuestion& AQuestion, TStream* AStream) = 0;
};

// The painter in use; nullptr until one is installed. Not owned.
TAnswerPicturePainter* AnswerPicturePainter();
void SetAnswerPicturePainter(TAnswerPicturePainter* APainter);

}  // namespace zel
