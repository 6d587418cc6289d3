/*
 * Builds small questions and reads back views for the view tests. Each builder fills a fresh
 * question's fields and writes its data streams through the question's own writers
 * (WriteDataString, AppendBlocks, AppendStrings). FormatVersion is always set before anything is
 * written, since the version decides the block and string encoding. The tree helpers walk a
 * TCustomTreeViewEx's nodes by caption, and FrameDrawn samples a grabbed picture of a widget.
 */
#include "ViewsTestSupport.h"

#include <QBuffer>
#include <QWidget>

#include "model/ZELStream.h"
#include "platform/Texts.h"

namespace zel::test {

void SetExhibits(TQuestion& AQuestion, const std::vector<TExhibitSpec>& AExhibits) {
    TMemoryStream& data = AQuestion.ExhibitData();
    data.Clear();
    // Each exhibit is its name, a kind byte and the picture as a data block, in the list's order.
    for (const TExhibitSpec& exhibit : AExhibits) {
        AQuestion.WriteDataString(exhibit.Name, data);
        WriteStreamByte(exhibit.Kind, data);
        TMemoryStream picture(exhibit.Picture);
        AQuestion.WriteDataBlock(picture, data);
    }
    // Rewound so a reader of the exhibits starts at the first name. ExhibitCount must equal the
    // number of exhibits written.
    data.SetPosition(0);
    AQuestion.ExhibitCount = static_cast<int>(AExhibits.size());
}

std::unique_ptr<TMultipleChoiceQuestion> MakeChoiceQuestion(int AVersion, quint8 AType, const QStringList& AChoices,
                                                            const QString& ACorrect, int APoints,
                                                            const QString& AQuestionText) {
    auto question = std::make_unique<TMultipleChoiceQuestion>();
    question->FormatVersion = AVersion;
    question->AssignQuestionType(AType);
    question->ComplexityLevel = APoints;
    question->ChoiceCount = static_cast<int>(AChoices.size());
    question->AllowReorderChoice = true;
    // The blocks are the question text, one block per choice, then an explanation. ChoiceCount
    // above therefore equals the number of choice blocks.
    QList<QByteArray> blocks{TextBlock(AQuestionText)};
    for (const QString& choice : AChoices)
        blocks << TextBlock(choice);
    blocks << TextBlock(QStringLiteral("Because."));
    question->QuestionData().Clear();
    AppendBlocks(*question, question->QuestionData(), blocks);
    // Letters as Latin-1 bytes, e.g. "AC" for the first and third choice.
    question->CorrectAnswerData().SetBytes(ACorrect.toLatin1());
    return question;
}

std::unique_ptr<TFillInTheBlankQuestion> MakeBlankQuestion(int AVersion, const QStringList& AAnswers, bool ATrim,
                                                           bool AIgnoreMultipleSpaces, bool ACaseSensitive,
                                                           int APoints) {
    auto question = std::make_unique<TFillInTheBlankQuestion>();
    question->FormatVersion = AVersion;
    question->AssignQuestionType(qtFillInTheBlank);
    question->ComplexityLevel = APoints;
    question->TrimUserResponse = ATrim;
    question->IgnoreMultipleSpaces = AIgnoreMultipleSpaces;
    question->CaseSensitive = ACaseSensitive;
    // Equals the number of strings AppendStrings writes below.
    question->CorrectAnswerCount = static_cast<int>(AAnswers.size());
    question->QuestionData().Clear();
    AppendBlocks(*question, question->QuestionData(), {TextBlock(QStringLiteral("Which city?")), TextBlock(QStringLiteral("Because."))});
    question->CorrectAnswerData().Clear();
    AppendStrings(*question, question->CorrectAnswerData(), AAnswers);
    return question;
}

QString DocumentText(const TRichDocument& ADocument) {
    QString text;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Items[AItemNo];
        if (item.IsText())
            text += item.Text;
        return true;
    });
    return text;
}

}  // namespace zel::test

namespace zel::test {

std::unique_ptr<TImageQuestion> MakeImageQuestion(int AVersion, quint8 AType, const QImage& APicture,
                                                  const QByteArray& AQuestionData, const QByteArray& ACorrectAnswerData,
                                                  int APoints, TDragDropType ADragDrop) {
    auto question = std::make_unique<TImageQuestion>();
    question->FormatVersion = AVersion;
    question->AssignQuestionType(AType);
    question->ComplexityLevel = APoints;
    // A null picture leaves the background and ImageType untouched.
    if (!APicture.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        APicture.save(&buffer, "PNG");
        question->BackgroundImage().SetBytes(bytes);
        question->ImageType = 3;
    }
    question->QuestionData().SetBytes(AQuestionData);
    // Set only for a select-and-place question, and only when the type is not the default single
    // instance.
    if (AType == qtSelectAndPlace && ADragDrop != dtSingleInstance)
        question->SetDragDropType(ADragDrop);
    question->CorrectAnswerData().SetBytes(ACorrectAnswerData);
    AppendBlocks(*question, question->QuestionTextStream(),
                 {TextBlock(QStringLiteral("Where?")), TextBlock(QStringLiteral("There."))});
    return question;
}

// For example, Int32s({4, 1}) gives 8 bytes, 4 per value.
QByteArray Int32s(std::initializer_list<qint32> AValues) {
    TMemoryStream stream;
    for (qint32 value : AValues)
        WriteStreamInteger(value, stream);
    return stream.Bytes();
}

void AppendRelationship(const TDropRelationship& ARecord, TStream& AStream) {
    // The answer's encoding less its count.
    const QByteArray record = TDropAndConnectAnswer{{ARecord}}.Encode().mid(4);
    AStream.WriteBuffer(record.constData(), record.size());
}

}  // namespace zel::test

namespace zel::test {

TTreeNode* FindNode(TCustomTreeViewEx& ATree, const QString& ACaption) {
    // Walks every node in Nodes() order. With duplicate captions, the first node met wins.
    for (TTreeNode* node = ATree.Nodes().GetFirst(); node; node = ATree.Nodes().GetNext(node))
        if (TCustomTreeViewEx::GetNodeRecord(node)->Caption == ACaption)
            return node;
    return nullptr;
}

QPoint NodeCentre(TCustomTreeViewEx& ATree, TTreeNode* ANode) {
    // visualRect is in viewport coordinates, so the point suits events sent to ATree.viewport().
    return ATree.visualRect(ATree.NodeModel()->IndexOf(ANode)).center();
}

QStringList ChildCaptions(TCustomTreeViewEx& ATree, TTreeNode* AParent) {
    QStringList captions;
    // A null parent lists the top nodes instead of a node's children.
    const int count = AParent ? AParent->ChildCount() : ATree.Nodes().TopCount();
    for (int i = 0; i < count; ++i)
        captions << TCustomTreeViewEx::GetNodeRecord(AParent ? AParent->Child(i) : ATree.Nodes().Top(i))->Caption;
    return captions;
}

bool FrameDrawn(QWidget* AView, const QRect& ARect, const QColor& AColor) {
    if (!AView || ARect.isEmpty())
        return false;
    const QImage image = AView->grab().toImage();
    // QRect's right and bottom are inclusive. For QRect(10, 10, 20, 20) the points are (10, 19),
    // (29, 19), (19, 10) and (19, 29).
    const QPoint middles[] = {{ARect.left(), ARect.center().y()}, {ARect.right(), ARect.center().y()},
                              {ARect.center().x(), ARect.top()}, {ARect.center().x(), ARect.bottom()}};
    for (const QPoint& middle : middles)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QPoint at = middle + QPoint(dx, dy);
                // Each point and its eight neighbours are tried. Points off the picture are
                // skipped, and the colour must match exactly.
                if (image.rect().contains(at) && image.pixelColor(at) == AColor)
                    return true;
            }
    return false;
}

}  // namespace zel::test
