/*
 * Helpers for the text-kind editors: choice letters, filling translated prompts with arguments,
 * checking a Last Choice Letter entry, and bringing a question to the designer's format version
 * before it is written.
 */
#include "editors/core/TextEditorRules.h"

#include "model/ZELQuestion.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// The version the designer gives questions it converts on loading.
constexpr int kEditedQuestionVersion = 40;

}  // namespace

QChar ChoiceLetter(int AIndex) { return QChar(u'A' + AIndex); }

QString FillPlaceholders(QString AText, const QStringList& AArguments) {
    qsizetype from = 0;
    for (const QString& argument : AArguments) {
        const qsizetype s = AText.indexOf(QStringLiteral("%s"), from);
        const qsizetype d = AText.indexOf(QStringLiteral("%d"), from);
        // The earlier of the next "%s" and "%d" is filled; from moves past the inserted argument,
        // so a "%s" inside an argument is never filled in turn.
        qsizetype at = s < 0 ? d : (d < 0 ? s : std::min(s, d));
        if (at < 0)
            break;
        AText.replace(at, 2, argument);
        from = at + argument.size();
    }
    return AText;
}

QString RemoveChoicesQuestion(int ACurrentCount, int ANewCount) {
    if (ANewCount >= ACurrentCount)
        return {};
    // Current 5, new 3 gives D and E with the multiple prompt; current 4, new 3 gives D alone.
    const QString first = ChoiceLetter(ANewCount);
    const QString last = ChoiceLetter(ACurrentCount - 1);
    if (ACurrentCount - ANewCount == 1)
        return FillPlaceholders(LocalizedText(QStringLiteral("REMOVE_SINGLE_CHOICE_ASK")), {first});
    return FillPlaceholders(LocalizedText(QStringLiteral("REMOVE_MULTIPLE_CHOICE_ASK")), {first, last});
}

bool ParseLastChoiceLetter(const QString& AText, int& AChoiceCount) {
    if (AText.trimmed().size() != 1 || AText.isEmpty())
        return false;
    const QChar letter = AText.toUpper().at(0);
    if (letter < u'A' || letter > u'Z')
        return false;
    // 'c' upper-cases to 'C' and gives 3 choices.
    AChoiceCount = letter.unicode() - u'A' + 1;
    return true;
}

void PrepareForEditorWrite(TQuestion& AQuestion) {
    if (AQuestion.IsScrambledForm())
        return;
    try {
        AQuestion.Convert_ZEL2_to_ZEL4();
    } catch (const std::exception&) {
        // Damaged plain data could not be shown either; what the author
        // wrote replaces them.
    }
    // Set even when the conversion threw, so the question is always written as the edited version.
    AQuestion.FormatVersion = kEditedQuestionVersion;
}

}  // namespace zel
