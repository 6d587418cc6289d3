// The text styles an RTF parse leaves: the source's formats fold onto the
// palette of the sheet's first 22 styles plus one extra style per kind of
// emphasis the palette lacks, however many formats the source holds.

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
