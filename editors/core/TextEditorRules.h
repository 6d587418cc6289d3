#pragma once

// Windowless rules of the text-kind editor pages (multiple choice, fill in
// the blank): the questions asked before choices or answers go, the Last
// Choice Letter check, and the form the editors write a question's data in.

#include <QString>
#include <QStringList>

namespace zel {

class TQuestion;

constexpr int kMinChoiceCount = 1;
constexpr int kMaxChoiceCount = 26;
constexpr int kMinAnswerCount = 1;
constexpr int kMaxAnswerCount = 10;

// The letter of the 0-based choice: 'A' for 0.
QChar ChoiceLetter(int AIndex);

// The Yes/No question before the choices from ANewCount + 1 to ACurrentCount
// go: the letter of one choice, or the first and last letter of several.
// Empty when nothing would be removed.
QString RemoveChoicesQuestion(int ACurrentCount, int ANewCount);

// The Last Choice Letter row's check: the trimmed text is one character and
// the text, upper-cased, starts with a letter A to Z. AChoiceCount receives
// the number of choices the letter stands for.
bool ParseLastChoiceLetter(const QString& AText, int& AChoiceCount);

// Fills "%s" (or "%d") placeholders in order with AArguments; a
// translation is outside input and never becomes a printf format.
QString FillPlaceholders(QString AText, const QStringList& AArguments);

// The editors write scrambled blocks and strings. A question whose data are
// still in the plain form of versions 11, 21 and 22 is converted to the form
// the designer holds its questions in before the first write, so that the
// record never says plain over scrambled bytes.
void PrepareForEditorWrite(TQuestion& AQuestion);

}  // namespace zel
