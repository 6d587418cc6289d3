/*
 * Builds a question's print document and the print job's title, installing the answer picture
 * painter before the question fills the document so its answer pictures are drawn by
 * TAnswerPictures.
 */
#include "views/print/QuestionPrint.h"

#include "model/ZELQuestion.h"
#include "views/print/AnswerPictures.h"

namespace zel {

TRVStyle QuestionPrintStyle() { return MakeStyleMain(); }

TRichDocument BuildQuestionPrint(TQuestion& AQuestion, int AOrderNumber, bool AIsCorrect, TStream* AResponse,
                                 const QString& ASectionTitle, TZELPrintOptions AOptions) {
    InstallAnswerPictures();
    TRichDocument document;
    AQuestion.GetPrintPreview(document, AOptions, AOrderNumber, AIsCorrect, AResponse, ASectionTitle);
    return document;
}

QString QuestionPrintTitle(const QString& AExamNumber, const QString& AExamTitle) {
    // An empty number gives the title alone, with no leading blank.
    return AExamNumber.isEmpty() ? AExamTitle : AExamNumber + QLatin1Char(' ') + AExamTitle;
}

}  // namespace zel
