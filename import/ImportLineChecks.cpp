/*
 * Decides, mostly without regular expressions, whether an exam source line is an answer line,
 * section line, first choice or choice start, and strips answer noise and section labels. The
 * Quick functions look only at ASCII spelled words and fall back to AskPattern where a non-ASCII
 * character or a line break could make the pattern disagree. Decide and IsChoiceStart turn that
 * three-way result into a boolean, running the pattern only on AskPattern. NormalizeAnswer and
 * SectionTitleOf use the ASCII-only Remove functions first and the regular expressions only when
 * those refuse a line.
 */
#include "import/ImportLineChecks.h"

#include "import/RTFExamParser.h"

namespace zel {

namespace {

bool IsAscii(QChar AChar) { return AChar.unicode() < 128; }

// Only called after IsAscii, so the narrowing cast loses nothing.
char LowerAscii(QChar AChar) {
    const char c = static_cast<char>(AChar.unicode());
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Skips spaces and tabs only, as the patterns' [ \t]* does, and returns AText.size() for an
// all-blank line.
qsizetype SkipBlanks(QStringView AText, qsizetype APos = 0) {
    while (APos < AText.size() && (AText[APos] == u' ' || AText[APos] == u'\t'))
        ++APos;
    return APos;
}

// Whether the word (lower case ASCII) stands at APos, letters compared
// without case; AskPattern where a character outside ASCII is compared.
TLineCheck WordAt(QStringView AText, qsizetype APos, const char* AWord) {
    // AWord must already be lower case, since only the text side is folded.
    for (qsizetype i = 0; AWord[i]; ++i) {
        // Running off the end is a plain No: a shorter line cannot hold the word.
        if (APos + i >= AText.size())
            return TLineCheck::No;
        const QChar c = AText[APos + i];
        if (!IsAscii(c))
            return TLineCheck::AskPattern;
        if (LowerAscii(c) != AWord[i])
            return TLineCheck::No;
    }
    return TLineCheck::Yes;
}

// Whether ".*$" may fail on the rest: only a line break can stop it.
bool HasLineBreak(QStringView AText, qsizetype AFrom) {
    for (qsizetype i = AFrom; i < AText.size(); ++i) {
        // Counts 0x0A to 0x0D, 0x85, 0x2028 and 0x2029 as breaks.
        const char16_t c = AText[i].unicode();
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
            return true;
    }
    return false;
}

bool AllAscii(QStringView AText) {
    for (QChar c : AText)
        if (!IsAscii(c))
            return false;
    return true;
}

}  // namespace

TLineCheck QuickAnswerLine(QStringView AText) {
    // Both words are tried from the same position; a Yes from either settles it, otherwise any
    // AskPattern makes the pattern decide.
    const qsizetype pos = SkipBlanks(AText);
    const TLineCheck answer = WordAt(AText, pos, "answer:");
    if (answer == TLineCheck::Yes)
        return answer;
    const TLineCheck ans = WordAt(AText, pos, "ans:");
    if (ans == TLineCheck::Yes)
        return ans;
    return answer == TLineCheck::AskPattern || ans == TLineCheck::AskPattern ? TLineCheck::AskPattern
                                                                               : TLineCheck::No;
}

TLineCheck QuickSectionLine(QStringView AText) {
    qsizetype pos = SkipBlanks(AText);
    const TLineCheck word = WordAt(AText, pos, "section");
    if (word != TLineCheck::Yes)
        return word;
    // Skips the seven letters of "section"; only spaces, not tabs, may come before the colon,
    // matching "[ ]*".
    pos += 7;
    while (pos < AText.size() && AText[pos] == u' ')
        ++pos;
    return pos < AText.size() && AText[pos] == u':' ? TLineCheck::Yes : TLineCheck::No;
}

TLineCheck QuickFirstChoice(QStringView AText) {
    const qsizetype pos = SkipBlanks(AText);
    if (pos >= AText.size())
        return TLineCheck::No;
    if (!IsAscii(AText[pos]))
        return TLineCheck::AskPattern;
    // Any ASCII character other than a or A, or a missing "." or ")" delimiter, rules the line
    // out.
    if (LowerAscii(AText[pos]) != 'a' || pos + 1 >= AText.size() ||
        (AText[pos + 1] != u'.' && AText[pos + 1] != u')'))
        return TLineCheck::No;
    // The optional "[\t ]+\S+" group can always be skipped, so only ".*$" could fail, and only at
    // a line break.
    return HasLineBreak(AText, pos + 2) ? TLineCheck::AskPattern : TLineCheck::Yes;
}

TLineCheck QuickChoiceStart(QStringView AText, TChoiceMark& AMark) {
    const qsizetype pos = SkipBlanks(AText);
    if (pos >= AText.size())
        return TLineCheck::No;
    if (!IsAscii(AText[pos]))
        return TLineCheck::AskPattern;
    const char letter = LowerAscii(AText[pos]);
    // The letter is lowered first, so only ASCII letters pass; digits and punctuation give No.
    if (letter < 'a' || letter > 'z' || pos + 1 >= AText.size() ||
        (AText[pos + 1] != u'.' && AText[pos + 1] != u')'))
        return TLineCheck::No;
    // Group 1 runs from the letter through its delimiter and any blanks after it, e.g. "  b) x"
    // gives Start 2, Length 3, Dot false.
    const qsizetype end = SkipBlanks(AText, pos + 2);
    if (HasLineBreak(AText, end))
        return TLineCheck::AskPattern;
    AMark.Start = static_cast<int>(pos);
    AMark.Length = static_cast<int>(end - pos);
    AMark.Dot = AText[pos + 1] == u'.';
    return TLineCheck::Yes;
}

TLineCheck QuickHeaderLead(QStringView AText, THeaderLead ALead) {
    // This function never returns Yes: a fitting lead only spares the caller nothing, while a
    // wrong one skips the pattern.
    if (ALead == THeaderLead::Any)
        return TLineCheck::AskPattern;
    const qsizetype pos = SkipBlanks(AText);
    if (pos >= AText.size())
        return TLineCheck::No;
    const QChar c = AText[pos];
    if (!IsAscii(c))
        return TLineCheck::AskPattern;
    const bool fits = ALead == THeaderLead::Digit ? (c >= u'0' && c <= u'9') : LowerAscii(c) == 'q';
    return fits ? TLineCheck::AskPattern : TLineCheck::No;
}

// A line with any non-ASCII character is left for the regular expression.
bool RemoveAnswerNoise(QString& AText) {
    if (!AllAscii(AText))
        return false;
    QString out;
    out.reserve(AText.size());
    const QStringView text(AText);
    for (qsizetype pos = 0; pos < text.size();) {
        // The alternatives in the pattern's order; the first that matches
        // here is removed.
        if (WordAt(text, pos, "answer:") == TLineCheck::Yes) {
            pos += 7;
        } else if (text[pos] == u' ') {
            pos += 1;
        } else if (WordAt(text, pos, "ans:") == TLineCheck::Yes) {
            pos += 4;
        } else if (text[pos] == u',' || text[pos] == u'.') {
            pos += 1;
        } else if (WordAt(text, pos, "and") == TLineCheck::Yes) {
            pos += 3;
        } else if (text[pos] == u'\t') {
            pos += 1;
        } else {
            out += text[pos];
            ++pos;
        }
    }
    AText = out;
    return true;
}

bool RemoveSectionLabels(QString& AText) {
    if (!AllAscii(AText))
        return false;
    QString out;
    out.reserve(AText.size());
    const QStringView text(AText);
    for (qsizetype pos = 0; pos < text.size();) {
        // A "section" not followed by spaces and a colon is kept as text, one character at a time.
        if (WordAt(text, pos, "section") == TLineCheck::Yes) {
            qsizetype end = pos + 7;
            while (end < text.size() && text[end] == u' ')
                ++end;
            if (end < text.size() && text[end] == u':') {
                pos = end + 1;
                continue;
            }
        }
        out += text[pos];
        ++pos;
    }
    AText = out;
    return true;
}

namespace {

const QRegularExpression& AnswerNoiseRegEx() {
    // Function-local statics: each pattern is compiled once, on first use.
    static const QRegularExpression re(QStringLiteral("(Answer:| |Ans:|,|\\.|and|\\t)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& SectionLabelRegEx() {
    static const QRegularExpression re(QStringLiteral("section[ ]*:"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool Decide(TLineCheck ACheck, const QRegularExpression& APattern, const QString& AText) {
    // Only AskPattern runs the expression; Yes and No are answered straight away.
    if (ACheck == TLineCheck::AskPattern)
        return APattern.match(AText).hasMatch();
    return ACheck == TLineCheck::Yes;
}

}  // namespace

bool IsAnswerLine(const QString& AText) { return Decide(QuickAnswerLine(AText), AnswerLineRegEx(), AText); }

bool IsSectionLine(const QString& AText) { return Decide(QuickSectionLine(AText), SectionLineRegEx(), AText); }

bool IsFirstChoiceLine(const QString& AText) {
    return Decide(QuickFirstChoice(AText), FirstChoiceRegEx(), AText);
}

bool IsChoiceStart(const QString& AText, TChoiceMark& AMark) {
    // QuickChoiceStart fills AMark only on Yes, so the regular expression's group 1 sets it on
    // AskPattern.
    const TLineCheck check = QuickChoiceStart(AText, AMark);
    if (check != TLineCheck::AskPattern)
        return check == TLineCheck::Yes;
    const QRegularExpressionMatch match = ChoiceStartRegEx().match(AText);
    if (!match.hasMatch())
        return false;
    AMark.Start = static_cast<int>(match.capturedStart(1));
    AMark.Length = static_cast<int>(match.capturedLength(1));
    AMark.Dot = match.capturedView(1).contains(u'.');
    return true;
}

QString NormalizeAnswer(QString AText) {
    // The ASCII loop leaves AText as it was on refusal, so the regular expression removes the same
    // matches from the untouched line.
    if (!RemoveAnswerNoise(AText))
        AText.remove(AnswerNoiseRegEx());
    // A letter named twice ("B, B") is one answer, not two.
    const QString letters = AText.trimmed().toUpper();
    QString answer;
    answer.reserve(letters.size());
    // The first occurrence decides the order, so "B, A, B" gives "BA".
    for (const QChar letter : letters)
        if (!answer.contains(letter))
            answer += letter;
    return answer;
}

QString SectionTitleOf(QString AText) {
    // Same fallback as in NormalizeAnswer, for section labels.
    if (!RemoveSectionLabels(AText))
        AText.remove(SectionLabelRegEx());
    return AText.trimmed();
}

}  // namespace zel
