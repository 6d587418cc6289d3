#pragma once

// Shared by the view tests, besides the texts and boxes of
// ControlsTestSupport.h: a style sheet and builders of small questions in
// any data form (the version decides the block and string encoding).

#include "support/ZelTest.h"
#include "support/views/ControlsTestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QObject>
#include <QRect>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

#include "model/DropAndConnectKind.h"
#include "model/ZELQuestion.h"
#include "support/model/QuestionFixtures.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "services/TreeViewEx.h"

namespace zel::test {

// A rich-text block of one paragraph in text style 0.
inline QByteArray TextBlock(const QString& AText) { return RichBlock(AText); }

struct TExhibitSpec {
    QString Name;
    quint8 Kind = 2;  // PNG
    QByteArray Picture;
};

void SetExhibits(TQuestion& AQuestion, const std::vector<TExhibitSpec>& AExhibits);

// Type 0 or 1 with the given choice texts; ACorrect holds the letters of
// the correct choices in the question's own order.
std::unique_ptr<TMultipleChoiceQuestion> MakeChoiceQuestion(int AVersion, quint8 AType, const QStringList& AChoices,
                                                            const QString& ACorrect, int APoints = 5,
                                                            const QString& AQuestionText = QStringLiteral("Question?"));

std::unique_ptr<TFillInTheBlankQuestion> MakeBlankQuestion(int AVersion, const QStringList& AAnswers, bool ATrim,
                                                           bool AIgnoreMultipleSpaces, bool ACaseSensitive,
                                                           int APoints = 5);

// Plain text of a document's text items in reading order (cells included).
QString DocumentText(const TRichDocument& ADocument);

}  // namespace zel::test

namespace zel::test {

// A picture question of type 2, 3 or 9: the picture (PNG, ImageType 3),
// the kind's question and answer data as given, and a text stream with the
// question text and an explanation.
std::unique_ptr<TImageQuestion> MakeImageQuestion(int AVersion, quint8 AType, const QImage& APicture,
                                                  const QByteArray& AQuestionData, const QByteArray& ACorrectAnswerData,
                                                  int APoints = 5, TDragDropType ADragDrop = dtSingleInstance);

// int32 values in a row (little-endian), as the picture kinds store them.
QByteArray Int32s(std::initializer_list<qint32> AValues);

// One relationship record of a drop-and-connect correct answer appended to
// AStream (box 1, box 2, connector, Direct).
void AppendRelationship(const TDropRelationship& ARecord, TStream& AStream);

// The node of ATree captioned ACaption, nil when none.
TTreeNode* FindNode(TCustomTreeViewEx& ATree, const QString& ACaption);
// The middle of ANode's row in ATree's viewport.
QPoint NodeCentre(TCustomTreeViewEx& ATree, TTreeNode* ANode);
// The captions of AParent's children, or of the top nodes.
QStringList ChildCaptions(TCustomTreeViewEx& ATree, TTreeNode* AParent = nullptr);

// Whether a frame of AColor stands on ARect of AView's drawing: a pixel of
// that colour at the middle of one of its edges or next to it.
bool FrameDrawn(QWidget* AView, const QRect& ARect, const QColor& AColor);

}  // namespace zel::test
