// Printing of questions: every kind appends its parts to a caller-owned
// document. The blocks are read by the question's own in-memory form, so
// scrambled and plain questions print alike.

#include "model/AnswerPicturePainter.h"
#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/FillInTheBlankKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/QuestionKinds.h"
#include "model/RichTextRoutines.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "platform/richtext/RichPageRow.h"
#include "platform/richtext/ShownPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zel {

namespace {

// Null until SetAnswerPicturePainter installs one, and the shown code never deletes it. While it
// is null, every answer picture of the print comes out empty: Paint and ImagePictureToPrint return
// an empty image or picture.
TAnswerPicturePainter* GAnswerPicturePainter = nullptr;

// The key's Latin-1 name goes to LocalizedText, so every heading of the print is looked up the
// same way.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Reads a copy, so printing never moves the question's own streams.
TMemoryStream CopyOf(const TMemoryStream& AStream) { return TMemoryStream(AStream.Bytes()); }

// Used right after a heading from AddPreviewLine, to carry that heading's value in body style.
void AddInlineText(TRichDocument& AView, const QString& AText) { AView.AddText(AText, PreviewBodyStyle, -1, PreviewTag); }

// A blank preview line that spaces the parts of a question; the style decides whether it is
// heading-sized or body-sized.
void AddEmptyLine(TRichDocument& AView, int AStyleNo) { AddPreviewLine(AView, QString(), AStyleNo); }

// A block appended as a document: with a heading for ANumber >= 0.
void AddBlock(TRichDocument& AView, TMemoryStream& ABlock, int ANumber) {
    AddRVFBlockToPreview(AView, ABlock, true, ANumber);
}

// Pictures of the print: the question's own pictures stand in paragraph
// style 8, exhibits in 0.
constexpr int kPicturePara = 8;

// The picture as it is made: drawn pixels are not encoded, a picture's
// own bytes not decoded, for the print only draws them.
void AddPicture(TRichDocument& AView, TRichPicture APicture, int AParaNo) {
    // APicture is taken by value, so setting baseline alignment here leaves the caller's picture
    // untouched.
    APicture.VAlign = rvvaBaseline;
    AView.AddPicture(APicture, AParaNo, PreviewTag);
}

QString MarkText(bool AIsCorrect) { return Text(AIsCorrect ? "CORRECT_MARK" : "INCORRECT_MARK"); }

// The response with its mark, after the heading.
void AddResponseWithMark(TRichDocument& AView, const QString& AResponse, bool AIsCorrect) {
    // Used by choice and blank kinds: the heading, then the response, then the mark in parentheses
    // on the same run of text.
    AddPreviewLine(AView, Text("CANDIDATE_RESPONSE_FOR_PRINT") + QStringLiteral(": "), PreviewHeadingStyle);
    // A missing or undecodable response prints the localized "none" text, never an empty gap.
    AddInlineText(AView, AResponse.isEmpty() ? Text("NONE_RESPONSE") : AResponse);
    AddInlineText(AView, QStringLiteral(" (") + MarkText(AIsCorrect) + QLatin1Char(')'));
}

// A null stream and an empty one both count as no response.
bool HasContent(const TStream* AStream) { return AStream && AStream->Size() > 0; }

// "A." and on: made once and shared by every choice of a print, which holds
// one for each.
QString ChoiceLetter(size_t AIndex) {
    // Built on the first call only: index 0 gives "A." and index 25 gives "Z.".
    static const std::array<QString, 26> letters = [] {
        std::array<QString, 26> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = QString(QChar(char16_t(u'A' + i))) + QLatin1Char('.');
        return made;
    }();
    if (AIndex < letters.size())
        return letters[AIndex];
    // Beyond the table, the text is built on each call by the same offset from 'A'.
    return QString(QChar(char16_t(u'A' + AIndex))) + QLatin1Char('.');
}


}  // namespace

TAnswerPicturePainter* AnswerPicturePainter() { return GAnswerPicturePainter; }
// Replaces any painter set before; passing null turns the print's answer pictures off.
void SetAnswerPicturePainter(TAnswerPicturePainter* APainter) { GAnswerPicturePainter = APainter; }

// ---- TQuestion ----

void TQuestion::GetPrintPreview(TRichDocument& ARichView, TZELPrintOptions APrintOptions, int AOrderNumber,
                                bool AIsCorrect, TStream* AResponseStream, const QString& ASectionTitle) {
    const quint8 type = QuestionKindType();
    // Only what this question adds is fitted: the pictures before it were
    // fitted with their own questions, and a whole exam's print would walk
    // its print data once per question.
    const int firstItem = ARichView.ItemCount();
    // The parts follow in a fixed order (text, case study, exhibits, choices, correct answer,
    // response, section, explanation), and each one is gated by its own option bit.
    if (APrintOptions & vpoQuestion)
        PrintQuestionText(ARichView, AOrderNumber);
    // Only the two choice types ask for a case study; other kinds skip it even when the option bit
    // is set.
    if ((type == qtSingleChoice || type == qtMultipleChoice) && (APrintOptions & vpoItemCaseStudy))
        PrintCaseStudy(ARichView);
    // Called with AIsCaseStudy false, so a question with a single exhibit gets the plain "begin"
    // heading rather than the exhibit's name.
    if (ExhibitCount > 0 && (APrintOptions & vpoExhibits))
        PrintExhibits(ARichView, false);
    if (APrintOptions & vpoQuestion)
        PrintQuestionChoices(ARichView, AResponseStream);
    if (APrintOptions & vpoCorrectAnswer)
        PrintCorrectAnswer(ARichView, AResponseStream);
    if (APrintOptions & vpoUserResponse)
        PrintCandidateResponse(ARichView, AIsCorrect, AResponseStream);
    if (APrintOptions & vpoQuestionSection) {
        AddPreviewLine(ARichView, Text("SECTION") + QStringLiteral(": "), PreviewHeadingStyle);
        AddInlineText(ARichView, ASectionTitle);
    }
    if (APrintOptions & vpoExplanation)
        PrintExplanation(ARichView);
    // Scales any picture of this question wider than 600 so that its longer side becomes 600.
    FitPrintPictures(ARichView, 600, firstItem);
}

void TQuestion::PrintQuestionText(TRichDocument& ARichView, int AOrderNumber) {
    TMemoryStream text;
    WriteQuestionText(text);
    // AOrderNumber is passed through as the block's heading number; a negative value prints the
    // text without a heading.
    AddBlock(ARichView, text, AOrderNumber);
    AddEmptyLine(ARichView, PreviewHeadingStyle);
}

// The base prints only the heading; each kind's override calls this first and appends its own
// answer after it.
void TQuestion::PrintCorrectAnswer(TRichDocument& ARichView, TStream* /*AResponseStream*/) {
    AddPreviewLine(ARichView, Text("CORRECT_ANSWER_FOR_PRINT") + QLatin1Char(' '), PreviewHeadingStyle);
}

// The base ignores the mark and the response; the kinds that store a response override this.
void TQuestion::PrintCandidateResponse(TRichDocument& ARichView, bool /*AIsCorrect*/, TStream* /*AResponseStream*/) {
    AddPreviewLine(ARichView, Text("CANDIDATE_RESPONSE_FOR_PRINT") + QStringLiteral(": "), PreviewHeadingStyle);
}

void TQuestion::PrintExplanation(TRichDocument& ARichView) {
    AddEmptyLine(ARichView, PreviewHeadingStyle);
    TMemoryStream explanation;
    WriteExplanationText(explanation);
    // Number 0 asks AddBlock for a heading, unlike the case study block, which passes -1.
    AddBlock(ARichView, explanation, 0);
}

void TQuestion::PrintExhibits(TRichDocument& ARichView, bool AIsCaseStudy) {
    // Leaves the print unchanged when the count is positive but no exhibit bytes are stored.
    if (ExhibitCount <= 0 || ExhibitData().Size() == 0)
        return;
    TMemoryStream exhibits = CopyOf(ExhibitData());
    // Each exhibit record is read in this order: a name string, a kind byte, then a data block;
    // reading out of order would misread every later exhibit.
    for (int i = 0; i < ExhibitCount; ++i) {
        const QString name = ReadDataString(exhibits);
        // The name is shown only when several exhibits (or a case study) need telling apart.
        const QString heading = (ExhibitCount > 1 || AIsCaseStudy)
                                    ? name + QLatin1Char(' ') + Text("EXHIBIT_AFTER_FOR_PRINT")
                                    : Text("EXHIBIT_BEGIN_FOR_PRINT");
        AddPreviewLine(ARichView, heading, PreviewHeadingStyle);
        const quint8 kind = ReadStreamByte(exhibits);
        TMemoryStream picture;
        ReadDataBlock(exhibits, picture);
        // GIF, JPEG and PNG exhibits all print; the viewers show all three.
        if (kind <= 2) {
            const TRichPicture item = TRichPicture::FromData(picture.Bytes());
            // Bytes in no known picture format are skipped silently, without the blank line a
            // printed exhibit gets.
            if (item.Format != rpfUnknown) {
                ARichView.AddPicture(item, 0, PreviewTag);
                AddEmptyLine(ARichView, PreviewBodyStyle);
            }
        }
    }
}

void TQuestion::FitPrintPictures(TRichDocument& ARichView, int APrintWidth, int AFirstItem) {
    // Starts at AFirstItem, clamped to 0, so items added by earlier questions are not scaled
    // again.
    for (size_t i = size_t(std::max(0, AFirstItem)); i < ARichView.Items.size(); ++i) {
        TRichItem& item = ARichView.Items[i];
        if (item.Kind != rikPicture)
            continue;
        const QSize size = item.Picture->NaturalSize();
        // Only the width is tested: 500x2000 stays as it is, while 1200x800 gets factor 0.5 and
        // prints as 600x400.
        if (size.width() <= APrintWidth || size.height() <= 0)
            continue;
        // The factor comes from the longer side: 800x1000 gets 600/1000 = 0.6 and prints as
        // 480x600.
        const long double factor = size.width() > size.height()
                                       ? static_cast<long double>(APrintWidth) / size.width()
                                       : static_cast<long double>(APrintWidth) / size.height();
        // Halves round to even, as everywhere in the program.
        item.Picture->Width = static_cast<int>(std::nearbyint(factor * size.width()));
        item.Picture->Height = static_cast<int>(std::nearbyint(factor * size.height()));
    }
}

// ---- multiple choice ----

std::vector<int> TMultipleChoiceQuestion::ResponseOrder(TStream* AResponseStream) const {
    // Without choices there is nothing to order. An empty result tells the callers to use the
    // stored order.
    if (ChoiceCount <= 0)
        return {};
    // A damaged state is no response.
    return TMultipleChoiceAnswer::DecodeOrder(StoredStateBytes(AResponseStream), ChoiceCount).value_or(std::vector<int>());
}

void TMultipleChoiceQuestion::PrintCaseStudy(TRichDocument& ARichView) {
    if (!HasCaseStudy || QuestionData().Size() == 0)
        return;
    TMemoryStream caseStudy(TMultipleChoiceData::Decode(*this).CaseStudy);
    AddPreviewLine(ARichView, CaseStudyTitle + QLatin1Char(' ') + Text("CASE_STUDY_FOR_PRINT"), PreviewHeadingStyle);
    AddBlock(ARichView, caseStudy, -1);
    AddEmptyLine(ARichView, PreviewHeadingStyle);
}

void TMultipleChoiceQuestion::PrintQuestionChoices(TRichDocument& ARichView, TStream* AResponseStream) {
    std::vector<QByteArray> choices;
    // Decoding is skipped for empty data or a zero count, so such a question prints no choice
    // rows.
    if (QuestionData().Size() > 0 && ChoiceCount > 0)
        choices = TMultipleChoiceData::Decode(*this).Choices;
    std::vector<int> order = ResponseOrder(AResponseStream);
    // The default order is 1-based, like the decoded order: 1, 2, ..., n.
    if (order.empty())
        for (int i = 1; i <= static_cast<int>(choices.size()); ++i)
            order.push_back(i);
    // Bounded by both sizes, so an order longer than the decoded choices stops at the last choice.
    for (size_t j = 0; j < order.size() && j < choices.size(); ++j) {
        // Order values are 1-based choice numbers, hence the -1.
        TMemoryStream choice(choices[static_cast<size_t>(order[j] - 1)]);
        std::unique_ptr<TRichTable> table = AddRVFBlockToPreview(ARichView, choice, false, -1);
        // The letter follows the printed position j, not the stored index: with order {3,1,2},
        // stored choice 3 is printed as "A.".
        table->Cell(0, 0).Document.AddText(ChoiceLetter(j), PreviewBodyStyle, 0, PreviewTag);
        ARichView.AddTable(std::move(*table), 0, RichPageRowTag);
    }
    AddEmptyLine(ARichView, PreviewHeadingStyle);
}

void TMultipleChoiceQuestion::PrintCorrectAnswer(TRichDocument& ARichView, TStream* AResponseStream) {
    TQuestion::PrintCorrectAnswer(ARichView, AResponseStream);
    const TMultipleChoiceCorrectAnswer correct = TMultipleChoiceCorrectAnswer::Decode(*this);
    const std::vector<int> order = ResponseOrder(AResponseStream);
    // With a response order, the letters come from DisplayLetters over the same order that
    // PrintQuestionChoices used to letter the rows, so the two agree.
    AddInlineText(ARichView, order.empty() ? correct.Letters : correct.DisplayLetters(order));
}

void TMultipleChoiceQuestion::PrintCandidateResponse(TRichDocument& ARichView, bool AIsCorrect,
                                                     TStream* AResponseStream) {
    // A damaged state is no response.
    const QString response =
        TMultipleChoiceAnswer::DecodeResponse(StoredStateBytes(AResponseStream), ChoiceCount).value_or(QString());
    // An empty response here prints the "none" text with the mark still shown.
    AddResponseWithMark(ARichView, response, AIsCorrect);
}

// ---- fill in the blank ----

void TFillInTheBlankQuestion::PrintCorrectAnswer(TRichDocument& ARichView, TStream* AResponseStream) {
    TQuestion::PrintCorrectAnswer(ARichView, AResponseStream);
    // The correct text is appended right after the base heading.
    AddInlineText(ARichView, GetCorrectAnswerText());
}

void TFillInTheBlankQuestion::PrintCandidateResponse(TRichDocument& ARichView, bool AIsCorrect,
                                                     TStream* AResponseStream) {
    const auto answer = TFillInTheBlankAnswer::Decode(StoredStateBytes(AResponseStream));
    // Undecodable state bytes give an empty response, which prints as the "none" text.
    AddResponseWithMark(ARichView, answer ? answer->Response : QString(), AIsCorrect);
}

// ---- the kinds with answer pictures ----

TRichPicture TTextStreamQuestion::QuestionPictureToPrint() const { return PictureToShow(CreateQuestionPicture()); }

TRichPicture TTextStreamQuestion::CorrectAnswerPictureToPrint() const {
    // Each print picture is the kind's drawn image wrapped by PictureToShow; an empty image gives
    // an empty picture, which the Print methods skip.
    return PictureToShow(CreateCorrectAnswerPicture());
}

TRichPicture TTextStreamQuestion::ResponsePictureToPrint(TStream* AResponse) const {
    return PictureToShow(CreateResponsePicture(AResponse));
}

void TTextStreamQuestion::PrintQuestionChoices(TRichDocument& ARichView, TStream* /*AResponseStream*/) {
    // The heading is the question's type name followed by a colon.
    AddPreviewLine(ARichView, TQuestion::TypeAsString() + QLatin1Char(':'), PreviewHeadingStyle);
    const TRichPicture picture = QuestionPictureToPrint();
    if (!picture.IsEmpty())
        AddPicture(ARichView, picture, kPicturePara);
    // The blank line is added whether or not a picture could be drawn.
    AddEmptyLine(ARichView, PreviewBodyStyle);
}

void TTextStreamQuestion::PrintCorrectAnswer(TRichDocument& ARichView, TStream* AResponseStream) {
    TQuestion::PrintCorrectAnswer(ARichView, AResponseStream);
    const TRichPicture picture = CorrectAnswerPictureToPrint();
    if (!picture.IsEmpty())
        AddPicture(ARichView, picture, kPicturePara);
    AddEmptyLine(ARichView, PreviewBodyStyle);
}

void TTextStreamQuestion::PrintCandidateResponse(TRichDocument& ARichView, bool AIsCorrect,
                                                 TStream* AResponseStream) {
    // Unlike AddResponseWithMark, the mark sits inside the heading line here, before the picture.
    AddPreviewLine(ARichView,
                   Text("CANDIDATE_RESPONSE_FOR_PRINT") + QStringLiteral(" (") + MarkText(AIsCorrect) +
                       QStringLiteral("): "),
                   PreviewHeadingStyle);
    // An empty stream is passed on as null, so the kind draws its no-response picture rather than
    // decoding zero bytes.
    const TRichPicture picture = ResponsePictureToPrint(HasContent(AResponseStream) ? AResponseStream : nullptr);
    if (!picture.IsEmpty()) {
        // The blank line is added only when a picture was printed, so a failed drawing leaves no
        // gap.
        AddPicture(ARichView, picture, kPicturePara);
        AddEmptyLine(ARichView, PreviewBodyStyle);
    }
}

// The pictures come from the installed painter; a picture that cannot be
// drawn from damaged data is left out rather than failing the whole print.
namespace {

template <typename F>
QImage Paint(F ADraw) {
    TAnswerPicturePainter* painter = AnswerPicturePainter();
    // No installed painter means no picture, without running ADraw.
    if (!painter)
        return QImage();
    try {
        return ADraw(*painter);
    } catch (const EZELException&) {
        return QImage();
    }
}

}  // namespace

QImage TImageQuestion::CreateImagePicture(TStream* AStream, bool AIsCorrectAnswer) const {
    return Paint([&](TAnswerPicturePainter& P) { return P.CreateImagePicture(*this, AStream, AIsCorrectAnswer); });
}

QImage TImageQuestion::CreateCorrectAnswerPicture() const {
    // An empty correct answer is passed on as null rather than as an empty stream.
    TMemoryStream answer = CopyOf(CorrectAnswerData());
    return CreateImagePicture(answer.Size() > 0 ? &answer : nullptr, true);
}

TRichPicture TImageQuestion::ImagePictureToPrint(TStream* AStream, bool AIsCorrectAnswer) const {
    TAnswerPicturePainter* painter = AnswerPicturePainter();
    // Same rules as Paint, but for the print's picture form rather than an image.
    if (!painter)
        return {};
    try {
        return painter->ImagePictureToPrint(*this, AStream, AIsCorrectAnswer);
    } catch (const EZELException&) {
        return {};
    }
}

TRichPicture TImageQuestion::CorrectAnswerPictureToPrint() const {
    TMemoryStream answer = CopyOf(CorrectAnswerData());
    return ImagePictureToPrint(answer.Size() > 0 ? &answer : nullptr, true);
}

// Drop and connect: the question's boxes and connectors, the correct drawing
// (the designer's layout with the correct relationships) and a candidate's
// drawing, all through the kind's typed forms. Damaged data leave the
// picture out.

QImage TDropAndConnectQuestion::CreateBoxesPicture() const {
    return Paint([&](TAnswerPicturePainter& P) { return P.CreateBoxesPicture(*this, TDropAndConnectData::Of(*this)); });
}

QImage TDropAndConnectQuestion::CreateRelationshipPicture(const TDropAndConnectData& AData,
                                                          const TDropAndConnectState* ADrawing) const {
    // Checked before Paint, so empty question data give an empty picture even when a painter is
    // installed.
    if (QuestionData().Size() == 0)
        return QImage();
    return Paint([&](TAnswerPicturePainter& P) { return P.CreateRelationshipPicture(*this, AData, ADrawing); });
}

QImage TDropAndConnectQuestion::CreateCorrectAnswerPicture() const {
    // The painter argument is unused, but Paint still turns a decoding error from Of or
    // CorrectDrawing into an empty picture.
    return Paint([&](TAnswerPicturePainter&) {
        const TDropAndConnectData data = TDropAndConnectData::Of(*this);
        const std::optional<TDropAndConnectState> drawing = TDropAndConnectState::CorrectDrawing(*this, data);
        // Without a correct drawing, the layout is drawn with no relationships rather than being
        // left out.
        return CreateRelationshipPicture(data, drawing ? &*drawing : nullptr);
    });
}

QImage TDropAndConnectQuestion::CreateResponsePicture(TStream* AResponse) const {
    return Paint([&](TAnswerPicturePainter&) {
        const TDropAndConnectData data = TDropAndConnectData::Of(*this);
        if (!HasContent(AResponse))
            return CreateRelationshipPicture(data, nullptr);
        const std::optional<TDropAndConnectState> drawing = TDropAndConnectState::Decode(StoredStateBytes(AResponse), data);
        // A response that cannot be decoded leaves the picture out, unlike no response, which
        // still draws the layout.
        return drawing ? CreateRelationshipPicture(data, &*drawing) : QImage();
    });
}

// Tree questions: the answer area as the candidate first sees it, and the
// tree or list a placement fills, built from the typed forms.

namespace {

TCreateATreeData TreeParts(const TTreeQuestion& AQuestion) {
    // A create-a-tree question has its own structure; the list kinds borrow the build-list choices
    // and have no structure nodes.
    if (AQuestion.QuestionKindType() == qtCreateATree)
        return TCreateATreeData::Of(AQuestion);
    return TCreateATreeData{{}, TBuildListData::Of(AQuestion).Choices};
}

// The structure nodes with the choices a placement puts under them.
std::vector<TTreePictureNode> FilledTree(const TCreateATreeData& AData, const TCreateATreePlacement* APlacement) {
    std::vector<TTreePictureNode> nodes;
    // Structure nodes come first, with choice index -1, so each parent index a placement names
    // refers to one of them.
    for (const TTreeStructureNode& node : AData.Nodes)
        nodes.push_back({node.Caption, node.ImageIndex, node.Parent, true, -1});
    if (!APlacement)
        return nodes;
    const auto placeChoice = [&](qint32 ANode, qint32 AChoice) {
        nodes.push_back({AData.Choices[AChoice], 4, ANode, false, AChoice});
    };
    // Both forms of a placement are walked. With NodeOfChoice {1,-1,0}, choice 0 goes under node
    // 1, choice 1 stays unplaced, and choice 2 goes under node 0.
    for (size_t k = 0; k < APlacement->NodeOfChoice.size(); ++k)
        if (APlacement->NodeOfChoice[k] >= 0)
            placeChoice(APlacement->NodeOfChoice[k], qint32(k));
    for (size_t t = 0; t < APlacement->ChoicesOfNode.size(); ++t)
        for (qint32 choice : APlacement->ChoicesOfNode[t])
            placeChoice(qint32(t), choice);
    return nodes;
}

// A list of choices in the given order.
std::vector<TTreePictureNode> FilledList(const QStringList& AChoices, const std::vector<qint32>& AOrder) {
    std::vector<TTreePictureNode> nodes;
    // List entries have no parent (-1), and they keep their choice index so the painter can tell
    // them apart.
    for (qint32 choice : AOrder)
        nodes.push_back({AChoices[choice], 0, -1, false, choice});
    return nodes;
}

std::vector<qint32> GivenOrder(const QStringList& AChoices) {
    std::vector<qint32> order;
    // The order 0..n-1: the choices as stored.
    for (qint32 k = 0; k < AChoices.size(); ++k)
        order.push_back(k);
    return order;
}

}  // namespace

QImage TTreeQuestion::CreateTreeChoicesPicture() const {
    if (QuestionData().Size() == 0)
        return QImage();
    // The answer area drawn before any placement is made.
    return Paint([&](TAnswerPicturePainter& P) { return P.CreateTreeChoicesPicture(*this, TreeParts(*this)); });
}

QImage TTreeQuestion::CreateTreeAnswerPicture(const std::vector<TTreePictureNode>& ANodes) const {
    return Paint([&](TAnswerPicturePainter& P) { return P.CreateTreeAnswerPicture(*this, ANodes); });
}

QImage TTreeQuestion::CreateCorrectAnswerPicture() const {
    if (QuestionData().Size() == 0)
        return QImage();
    return Paint([&](TAnswerPicturePainter&) {
        const TCreateATreeData parts = TreeParts(*this);
        // A create-a-tree answer that cannot be read draws the bare structure; a list answer that
        // cannot be read draws the choices in stored order.
        if (QuestionKindType() == qtCreateATree) {
            const std::optional<TCreateATreeAnswer> answer = TCreateATreeAnswer::Of(*this, parts);
            return CreateTreeAnswerPicture(FilledTree(parts, answer ? &answer->Placement : nullptr));
        }
        const TBuildListData choices{parts.Choices};
        const std::optional<TBuildListAnswer> answer = TBuildListAnswer::Of(*this, choices);
        return CreateTreeAnswerPicture(FilledList(parts.Choices, answer ? answer->Order : GivenOrder(parts.Choices)));
    });
}

QImage TTreeQuestion::CreateResponsePicture(TStream* AResponse) const {
    const bool given = HasContent(AResponse);
    // With no response, a build-list question that is not reorder-only shows its pool of choices;
    // a reorder-only one instead falls through to its list in stored order.
    if (!given && QuestionKindType() != qtCreateATree && !ReorderOnly())
        return CreateTreeChoicesPicture();
    if (QuestionData().Size() == 0)
        return QImage();
    return Paint([&](TAnswerPicturePainter&) {
        const TCreateATreeData parts = TreeParts(*this);
        if (QuestionKindType() == qtCreateATree) {
            if (!given)
                return CreateTreeAnswerPicture(FilledTree(parts, nullptr));
            // FDragDropType is passed on so the state is decoded in the placement form this
            // question uses.
            const auto state = TCreateATreeState::Decode(StoredStateBytes(AResponse), FDragDropType, parts);
            // A response that cannot be decoded gives an empty picture, which the print then
            // leaves out.
            return state ? CreateTreeAnswerPicture(FilledTree(parts, &state->Placement)) : QImage();
        }
        if (!given)
            return CreateTreeAnswerPicture(FilledList(parts.Choices, GivenOrder(parts.Choices)));
        const auto state = TBuildListState::Decode(StoredStateBytes(AResponse), ReorderOnly(), TBuildListData{parts.Choices});
        // The list is drawn in the candidate's order; damaged state bytes leave the picture out.
        return state ? CreateTreeAnswerPicture(FilledList(parts.Choices, state->List)) : QImage();
    });
}

}  // namespace zel
