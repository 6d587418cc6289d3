// The quick line checks of the parsers give the patterns' answers: every
// line of a table goes through both, including lines where a character
// outside ASCII folds onto a pattern's letter (long s, Kelvin sign) and
// lines with breaks inside, which the quick checks leave to the patterns.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "import/ImportLineChecks.h"
#include "import/ImportWizardOptions.h"
#include "import/RTFExamParser.h"
#include "support/ZelTest.h"

using namespace zel;

namespace {

// The table mixes lines that each check should take and lines it should refuse: blanks, letter
// case, short prefixes, a leading non-breaking space, letters outside ASCII, and lines that hold
// breaks.
QStringList Lines() {
    // Built from code points. Under a case-insensitive match U+017F folds onto s and U+212A onto
    // K, so a quick check that compares ASCII letters only must hand such lines to the pattern.
    const QString longS = QString(QChar(0x017F));
    const QString kelvin = QString(QChar(0x212A));
    return {
        QString(), QStringLiteral(" "), QStringLiteral("\t \t"),
        QStringLiteral("Answer: B"), QStringLiteral("  \tANSWER:b"), QStringLiteral("ans: a, c"), QStringLiteral("Ans :x"),
        QStringLiteral("answer"), QStringLiteral("an"), QStringLiteral("xanswer: A"), QStringLiteral("\u00A0Answer: A"),
        QStringLiteral("An") + longS + QStringLiteral("wer: A"), QStringLiteral("an") + longS + QStringLiteral(":"),
        QStringLiteral("Answer: A, C and D"), QStringLiteral("Ans: b,d."), QStringLiteral("Answer: A and C and D"),
        QStringLiteral("answer:answer:AND and, Band"), QStringLiteral("Answer:\tE"),
        QStringLiteral("ANSWER: \u00E9t\u00E9"), QStringLiteral("Answer: A ") + longS,
        QStringLiteral("Section: Routing"), QStringLiteral("  section   :Switching"), QStringLiteral("SECTION\t: x"),
        QStringLiteral("section"), QStringLiteral("sections: x"), longS + QStringLiteral("ection: x"),
        QStringLiteral("Section: a section : b sectionx"), QStringLiteral("Section: \u0421\u0435\u0442\u044c"),
        QStringLiteral("A. one"), QStringLiteral("a) one"), QStringLiteral("  A.one"), QStringLiteral("A."),
        QStringLiteral("A"), QStringLiteral("A, one"), QStringLiteral("B. two"), QStringLiteral("b)\t two"),
        QStringLiteral("Z) last"), QStringLiteral("e.g. this"), QStringLiteral("1. x"), QStringLiteral("\u00C0. x"),
        kelvin + QStringLiteral(". x"), longS + QStringLiteral(") x"), QStringLiteral("A. one\ntwo"),
        QStringLiteral("A. one\n"), QStringLiteral("B) x\r\ny"), QStringLiteral("C. x\u2028y"), QStringLiteral("A.\n"),
        QStringLiteral("1. Which?"), QStringLiteral("  12. x"), QStringLiteral("12345. x"), QStringLiteral("Q1. x"),
        QStringLiteral("q12 x"), QStringLiteral("Q. x"), QStringLiteral("x 1. y"), QStringLiteral("\u0661. x"),
        QStringLiteral("1.HOTSPOT"),
    };
}

TEST(LineChecks, AgreeWithThePatternsOnEveryLine) {
    for (const QString& line : Lines()) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(IsAnswerLine(line), AnswerLineRegEx().match(line).hasMatch());
        EXPECT_EQ(IsSectionLine(line), SectionLineRegEx().match(line).hasMatch());
        EXPECT_EQ(IsFirstChoiceLine(line), FirstChoiceRegEx().match(line).hasMatch());

        // Group 1 of the pattern is the choice mark. The quick check must give the same start, the
        // same length, and whether the mark holds a dot.
        const QRegularExpressionMatch choice = ChoiceStartRegEx().match(line);
        TChoiceMark mark;
        ASSERT_EQ(IsChoiceStart(line, mark), choice.hasMatch());
        if (choice.hasMatch()) {
            EXPECT_EQ(mark.Start, choice.capturedStart(1));
            EXPECT_EQ(mark.Length, choice.capturedLength(1));
            EXPECT_EQ(mark.Dot, choice.captured(1).contains(u'.'));
        }

        // The expected normal form removes "Answer:", "Ans:", blanks, tabs, commas, dots and "and"
        // in any case, then trims and upper-cases. Example: "answer:answer:AND and, Band" loses
        // both prefixes, both "and"s, the comma and the "and" inside "Band", leaving "B".
        QString answer = line;
        answer.remove(QRegularExpression(QStringLiteral("(Answer:| |Ans:|,|\\.|and|\\t)"),
                                         QRegularExpression::CaseInsensitiveOption));
        // Each letter once, in the order first named.
        QString once;
        // "Ans: b,d." becomes "BD"; a letter named again keeps only its first place.
        for (const QChar letter : answer.trimmed().toUpper())
            if (!once.contains(letter))
                once += letter;
        EXPECT_EQ(NormalizeAnswer(line), once);
        QString title = line;
        // Every "section" followed by blanks and a colon is removed wherever it stands. "Section:
        // a section : b sectionx" leaves "a  b sectionx", because its last word has no colon after
        // it.
        title.remove(QRegularExpression(QStringLiteral("section[ ]*:"), QRegularExpression::CaseInsensitiveOption));
        EXPECT_EQ(SectionTitleOf(line), title.trimmed());

        // A header lead that says "no" never hides a header.
        const std::pair<THeaderLead, TQuestionNumberType> leads[] = {
            {THeaderLead::Digit, qntNumberWithDot},
            {THeaderLead::LetterQ, qntQPrefixedNumberWithDot},
            {THeaderLead::LetterQ, qntQPrefixedNumberOnSeparateLine},
            {THeaderLead::LetterQ, qntQPrefixWithDot},
        };
        // Only a quick No is checked. Yes and AskPattern promise nothing, but a No must never hide
        // a line that the case-insensitive header pattern would take.
        for (const auto& [lead, type] : leads) {
            const QRegularExpression header(GetQuestionNumberPattern(type), QRegularExpression::CaseInsensitiveOption);
            if (QuickHeaderLead(line, lead) == TLineCheck::No) {
                EXPECT_FALSE(header.match(line).hasMatch()) << int(type);
            }
        }
    }
}

TEST(LineChecks, DecideTheCommonLinesWithoutThePatterns) {
    // The lines of a plain source are decided by the quick look alone.
    TChoiceMark mark;
    EXPECT_EQ(QuickAnswerLine(u"Answer: B"), TLineCheck::Yes);
    EXPECT_EQ(QuickAnswerLine(u"B. a router"), TLineCheck::No);
    EXPECT_EQ(QuickSectionLine(u"Section: Routing"), TLineCheck::Yes);
    EXPECT_EQ(QuickSectionLine(u"Routers work at layer three."), TLineCheck::No);
    EXPECT_EQ(QuickFirstChoice(u"A. A switch"), TLineCheck::Yes);
    // The mark of "  C) A hub" starts after the two blanks and spans "C) " with its trailing
    // blank, three characters; a parenthesis gives no dot.
    EXPECT_EQ(QuickChoiceStart(u"  C) A hub", mark), TLineCheck::Yes);
    EXPECT_EQ(mark.Start, 2);
    EXPECT_EQ(mark.Length, 3);
    EXPECT_FALSE(mark.Dot);
    EXPECT_EQ(QuickHeaderLead(u"Answer: B", THeaderLead::Digit), TLineCheck::No);
    // A digit lead only says the line may be a header, so the number pattern decides.
    EXPECT_EQ(QuickHeaderLead(u"12. x", THeaderLead::Digit), TLineCheck::AskPattern);
    // Where a folding letter could match, the pattern is asked.
    EXPECT_EQ(QuickAnswerLine(QStringLiteral("An\u017Fwer: A")), TLineCheck::AskPattern);
    EXPECT_EQ(QuickChoiceStart(QStringLiteral("\u212A. x"), mark), TLineCheck::AskPattern);
    // A line with a break inside is also left to the pattern.
    EXPECT_EQ(QuickFirstChoice(QStringLiteral("A. x\ny")), TLineCheck::AskPattern);
}

}  // namespace
