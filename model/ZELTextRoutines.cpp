/*
 * Tests whether a word stands whole in a text, and looks up the localized name of a question type
 * byte.
 */
#include "model/ZELTextRoutines.h"

#include "model/ZELQuestion.h"
#include "platform/Texts.h"

namespace zel {

namespace {

bool IsWordDelimiter(QChar AChar) {
    static const QString kDelimiters = QStringLiteral(" .;,:(){}\"/\\");
    return kDelimiters.contains(AChar);
}

}  // namespace

int FindWholeWord(const QString& AWord, const QString& AText) {
    const qsizetype at = AText.indexOf(AWord);
    if (AWord.isEmpty() || at < 0)
        return 0;
    const qsizetype after = at + AWord.size();
    // Only the first match is checked: for "b" in "ab b" it is at 1, 'a' precedes it, and 0
    // results; in "a b" it gives 3.
    if (at > 0 && !IsWordDelimiter(AText.at(at - 1)))
        return 0;
    if (after < AText.size() && !IsWordDelimiter(AText.at(after)))
        return 0;
    return static_cast<int>(at + 1);
}

QString QuestionTypeName(int ATypeByte) {
    const QString key = QuestionTypeNameKey(static_cast<quint8>(ATypeByte));
    return key.isEmpty() ? QString() : LocalizedText(key);
}

}  // namespace zel
