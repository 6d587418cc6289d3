#pragma once

// A small exam document built by our own code, and a field-by-field dump of
// an exam tree for comparing trees read back from any generation.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "platform/Streams.h"

namespace zel::test {

// The inner form of question blocks and exhibit lists: the designer's
// scrambled form, or the plain form of generation-2 files.
enum class TInnerForm { Scrambled, Plain };

QByteArray RichText(const QString& AText, int AStyleNo = 0, int AParaNo = 0);
QString RichTextOf(const QByteArray& ABytes);

void WriteBlock(const QByteArray& ABytes, TStream& ADest, TInnerForm AForm);
QByteArray ReadBlock(TStream& ASource, TInnerForm AForm);

// Exhibit list: name, kind byte, picture block.
QByteArray ExhibitList(const QStringList& ANames, TInnerForm AForm);
QString DumpExhibits(const QByteArray& AList, int ACount, TInnerForm AForm);

TQuestion* AddSampleQuestion(TZELExamDocument& ADoc, TZELQuestionContainer* AParent, quint8 AType, int ASection,
                             const QString& AText, TInnerForm AForm, int AExhibits = 0);
std::unique_ptr<TCaseStudyPageData> Page(const QString& ACaption, const QString& AText);

// Two exams: a standard one with three questions, and a case-study exam with
// a testlet (overview, exhibits, nested pages) and a question set. Sections
// and custom styles come along.
void BuildSampleDocument(TZELExamDocument& ADoc, TInnerForm AForm);

// Wires the section list to the document's question events, as the
// designer does: loaded questions are counted in their sections, section
// changes and deletions move the counts.
void WireSections(TZELExamDocument& ADoc);
// The question count of every section, in list order.
QList<int> Counts(const TZELSectionCollection& ASections);

void DumpPage(const TCaseStudyPageData& APage, const QString& AIndent, QStringList& ALines);
// The answer as text: accepted answers decoded, other kinds' bytes as they are.
QString AnswerText(const TQuestion& AQuestion);
void DumpQuestion(TQuestion& AQuestion, const QString& AIndent, TInnerForm AForm, QStringList& ALines);
void DumpContainer(TZELQuestionContainer& AContainer, const QString& AIndent, TInnerForm AForm,
                   QStringList& ALines);
QStringList DumpDocument(TZELExamDocument& ADoc, TInnerForm AForm);

}  // namespace zel::test
