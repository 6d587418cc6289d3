// The text styles an RTF parse leaves: the source's formats fold onto the
// palette of the sheet's first 22 styles plus one extra style per kind of
// emphasis the palette lacks, however many formats the source holds.

#include <functional>
#include <vector>

#include "ImportTestSupport.h"

using namespace zel;
using namespace zel::test;

namespace {

TEST(RtfImport, RunsOfManyColoursFoldOntoOneExtraStylePerKindOfEmphasis) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}{\\f2 Georgia;}}{\\colortbl;";
    for (int c = 0; c < 300; ++c)
        rtf += "\\red" + QByteArray::number(c % 256) + "\\green" + QByteArray::number(c / 256 + 1) + "\\blue7;";
    rtf += "}\\pard Intro\\par\\pard 1. First ";
    // Each run in its own colour and size, in three fonts, bold, bold
    // italic or superscript: three kinds of emphasis and Courier New apart.
    const char* looks[] = {"\\b", "\\b\\i", "\\super"};
    for (int c = 1; c <= 300; ++c)
        rtf += "{\\f" + QByteArray::number(c % 3) + "\\fs" + QByteArray::number(16 + 2 * (c % 20)) + "\\cf" +
               QByteArray::number(c) + looks[c % 3] + " w}";
    rtf += "\\par\\pard A. yes\\par\\pard B. no\\par\\pard Answer: A\\par}";

    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("colours.rtf"), rtf), qntNumberWithDot, true);
    ASSERT_EQ(run.Parser->QuestionCount(), 1);
    const TRVStyle& sheet = run.Parser->RVStyle();
    // Bold and bold italic, in Arial and in Courier New, and superscript in
    // both (Georgia items fold as Arial ones): at most six extra styles.
    EXPECT_LE(sheet.TextStyleCount(), 22 + 6);
    int repeated = 0;
    for (int i = 22; i < sheet.TextStyleCount(); ++i)
        repeated += sheet.FindTextStyle(sheet.TextStyles[size_t(i)]) < i ? 1 : 0;
    EXPECT_EQ(repeated, 0) << "extra styles equal to an earlier one";
    run.Import();
    EXPECT_EQ(run.QuestionCount(), 1);
}

}  // namespace

namespace {

// An RTF of one question: an introduction in eight sizes (enough to fill
// the palette alike in every source), then a question text of forty runs,
// each in the look ALook gives it, choices, answer and an explanation in the
// look of run 0.
QByteArray RunsQuestion(const std::function<QByteArray(int)>& ALook) {
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}{\\f2 Georgia;}{\\f3 Verdana;}"
                     "{\\f4\\fcharset2 Symbol;}}{\\colortbl;\\red200\\green10\\blue10;\\red10\\green10\\blue200;}";
    for (int size = 0; size < 8; ++size)
        rtf += "\\pard{\\f0\\fs" + QByteArray::number(30 + 2 * size) + " Intro}\\par";
    rtf += "\\pard 1. Which ";
    for (int i = 0; i < 40; ++i)
        rtf += "{" + ALook(i) + " w" + QByteArray(1, char('a' + i % 26)) + "}";
    rtf += "\\par\\pard A. yes\\par\\pard B. no\\par\\pard Answer: A\\par\\pard {" + ALook(0) + " Because}\\par}";
    return rtf;
}

TEST(RtfImport, RunsThatDifferOnlyInWhatFoldingIgnoresImportAsOneRunOfTheirFold) {
    // Sizes and fonts other than Arial and Courier New fold away: a source
    // that changes them run by run imports byte for byte as one written in
    // one of its looks, one item per run of equal emphasis and colour.
    struct TCase {
        const char* Name;
        std::function<QByteArray(int)> Varied;
        QByteArray Single;
    };
    const std::vector<TCase> cases = {
        {"sizes and fonts", [](int i) { return "\\f" + QByteArray::number(2 + i % 2) + "\\fs" + QByteArray::number(16 + 2 * (i % 9)) + "\\cf1\\b"; },
         "\\f2\\fs24\\cf1\\b"},
        {"Courier New in many sizes", [](int i) { return "\\f1\\fs" + QByteArray::number(16 + 2 * (i % 9)) + "\\i"; },
         "\\f1\\fs24\\i"},
        {"back colours", [](int i) { return "\\f3\\cf2\\cb" + QByteArray::number(1 + i % 2) + "\\super"; },
         "\\f3\\cf2\\super"},
        // No palette style holds either colour: both fold into the extra
        // style, which takes the palette's colour.
        {"colours no palette style holds",
         [](int i) { return "\\f2\\cf" + QByteArray::number(1 + i % 2) + "\\b\\i"; }, "\\f2\\cf1\\b\\i"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImportRun varied;
        varied.Parse(WriteSourceFile(varied.Dir, QStringLiteral("varied.rtf"), RunsQuestion(c.Varied)),
                     qntNumberWithDot, true);
        TImportRun single;
        single.Parse(WriteSourceFile(single.Dir, QStringLiteral("single.rtf"),
                                     RunsQuestion([&c](int) { return c.Single; })),
                     qntNumberWithDot, true);
        ASSERT_EQ(varied.Parser->QuestionCount(), 1);
        ASSERT_EQ(single.Parser->QuestionCount(), 1);
        EXPECT_EQ(varied.Parser->GetQuestion(0)->QuestionTextDocument().ItemCount(), 2);
        EXPECT_EQ(Text(varied.Parser->GetQuestion(0)->QuestionTextDocument()),
                  Text(single.Parser->GetQuestion(0)->QuestionTextDocument()));
        EXPECT_TRUE(varied.Parser->RVStyle().TextStyles.Items() == single.Parser->RVStyle().TextStyles.Items());
        varied.Import();
        single.Import();
        ASSERT_EQ(varied.QuestionCount(), 1);
        ASSERT_EQ(single.QuestionCount(), 1);
        // The stored blocks (their lengths are scrambled afresh each time).
        const TQuestion& a = *varied.Question(0);
        const TQuestion& b = *single.Question(0);
        const std::vector<TRichDocument> blocks = Blocks(a, a.QuestionData());
        const std::vector<TRichDocument> expected = Blocks(b, b.QuestionData());
        ASSERT_EQ(blocks.size(), expected.size());
        for (size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(blocks[i].SaveToBytes(), expected[i].SaveToBytes()) << "block " << i;
        EXPECT_TRUE(varied.Document.Style().TextStyles.Items() == single.Document.Style().TextStyles.Items());
    }
}

TEST(RtfImport, EachRunOfASymbolFontStaysOneBulletWhateverItsSize) {
    TImportRun run;
    run.Parse(WriteSourceFile(run.Dir, QStringLiteral("symbols.rtf"), RunsQuestion([](int i) {
                  return i < 2 ? "\\f4\\fs" + QByteArray::number(20 + 2 * i) : QByteArray("\\f0");
              })),
              qntNumberWithDot, true);
    ASSERT_EQ(run.Parser->QuestionCount(), 1);
    EXPECT_TRUE(Text(run.Parser->GetQuestion(0)->QuestionTextDocument())
                    .startsWith(QStringLiteral("Which \u2022   \u2022   wcwd")))
        << Text(run.Parser->GetQuestion(0)->QuestionTextDocument()).toStdString();
}

}  // namespace
