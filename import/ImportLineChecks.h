#pragma once

// Quick looks at a line for the patterns that tell a question block's lines
// apart. A parse puts every line of a source through them, so the common
// case is decided from the first characters without running the pattern;
// where the quick look could differ from the pattern (a character outside
// ASCII where a letter is compared, which the pattern may fold onto it, or a
// line break inside the line) it says so and the caller asks the pattern.

#include <QString>
#include <QStringView>

namespace zel {

enum class TLineCheck { No, Yes, AskPattern };

// "^[ \t]*(answer:|ans:)", case-insensitive.
TLineCheck QuickAnswerLine(QStringView AText);
// "^[ \t]*section[ ]*:", case-insensitive.
TLineCheck QuickSectionLine(QStringView AText);
// "^[\t ]*A[\.\)]([\t ]+\S+)?.*$", case-insensitive.
TLineCheck QuickFirstChoice(QStringView AText);

// "^[\t ]*([A-Z][\.\)]([\t ]+)?)(.*)$", case-insensitive. On Yes, the
// mark (group 1) starts at AMarkStart and is AMarkLength long, and ADot
// tells whether its delimiter is ".".
struct TChoiceMark {
    int Start = 0;
    int Length = 0;
    bool Dot = false;
};
TLineCheck QuickChoiceStart(QStringView AText, TChoiceMark& AMark);

// The first character a question header can begin with after its blanks:
// a digit for numbered headers, "Q" for the Q-prefixed ones.
enum class THeaderLead { Any, Digit, LetterQ };
// No when the line cannot be a header of that lead; AskPattern otherwise.
TLineCheck QuickHeaderLead(QStringView AText, THeaderLead ALead);

// The answer line with every match of "(Answer:| |Ans:|,|\.|and|\t)"
// (case-insensitive) removed; false (and AText untouched) for a line
// outside ASCII.
bool RemoveAnswerNoise(QString& AText);
// The section line with every match of "section[ ]*:" (case-insensitive)
// removed; false (and AText untouched) for a line outside ASCII.
bool RemoveSectionLabels(QString& AText);

// The checks with the pattern asked where the quick look cannot decide:
// the same answers as the patterns.
bool IsAnswerLine(const QString& AText);
bool IsSectionLine(const QString& AText);
bool IsFirstChoiceLine(const QString& AText);
// On true, AMark is the choice's mark.
bool IsChoiceStart(const QString& AText, TChoiceMark& AMark);
// The answer letters of an answer line: its noise removed, trimmed,
// upper-cased, each letter once ("Answer: A, C and D" gives "ACD",
// "Answer: B, B" gives "B").
QString NormalizeAnswer(QString AText);
// The section title of a section line: its labels removed, trimmed.
QString SectionTitleOf(QString AText);

}  // namespace zel
