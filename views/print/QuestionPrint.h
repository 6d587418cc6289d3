#pragma once

// Printing one question as the exam window prints the question on screen:
// the print document is built by the question itself (with every part: text,
// case study, exhibits, choices, correct answer, the candidate's response,
// section, explanation) into a document the caller owns, then printed,
// previewed or written to a PDF file through the rich-text print support.

#include <QString>

#include "model/ZELPrintOptions.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

class QPrinter;
class QWidget;

namespace zel {

class TQuestion;
class TStream;

// The options the player prints a question with.
constexpr TZELPrintOptions PlayerQuestionPrintOptions = vpoItemCaseStudy | vpoQuestion | vpoExhibits |
                                                        vpoQuestionSection | vpoCorrectAnswer | vpoUserResponse |
                                                        vpoExplanation;
// Top margin of a printed question, in millimetres.
constexpr double QuestionPrintTopMargin = 10;

// The style sheet of print documents: the standard sheet (text style 1 the
// headings, paragraph style 8 the centred pictures).
TRVStyle QuestionPrintStyle();

// The question's print document; the answer pictures' painter is installed
// first. AResponse is the saved answer state (nullptr: none). The
// question's streams may move; nothing else changes. Raises on a damaged
// text block.
TRichDocument BuildQuestionPrint(TQuestion& AQuestion, int AOrderNumber, bool AIsCorrect, TStream* AResponse,
                                 const QString& ASectionTitle,
                                 TZELPrintOptions AOptions = PlayerQuestionPrintOptions);

// The print job's title: the exam number, a blank and the exam title, or
// the title alone when there is no number.
QString QuestionPrintTitle(const QString& AExamNumber, const QString& AExamTitle);

// Prints the document with the given top margin under the job title;
// answers the number of pages printed.
int PrintDocument(QPrinter& APrinter, const TRichDocument& ADocument, const TRVStyle& AStyle,
                  const QString& ATitle, double ATopMarginMM = QuestionPrintTopMargin);
// The same into a PDF file; 0 when the file cannot be written.
int PrintDocumentToPdf(const QString& AFileName, const TRichDocument& ADocument, const TRVStyle& AStyle,
                       const QString& ATitle, double ATopMarginMM = QuestionPrintTopMargin);
// A modal print preview of the document, from which it can be printed.
void PreviewDocument(QWidget* AParent, const TRichDocument& ADocument, const TRVStyle& AStyle,
                     const QString& ATitle, double ATopMarginMM = QuestionPrintTopMargin);

}  // namespace zel
