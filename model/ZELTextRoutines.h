#pragma once

// Text helpers that the exam objects need and the programs share: the
// whole-word test of the question search and the display names of question
// types. They live here, the lowest layer that needs them, and nowhere else.

#include <QString>

namespace zel {

// 1-based position of the first occurrence of AWord when it stands between
// delimiters (or the text's ends), else 0; later occurrences are not examined.
int FindWholeWord(const QString& AWord, const QString& AText);

// Localized name of a question type (bit 7 ignored); empty for unknown types.
QString QuestionTypeName(int ATypeByte);

}  // namespace zel
