/*
 * Tests how toolbar codes turn a text or paragraph style index into another index in the same
 * TRVStyle. Matching styles are reused and new ones are appended. It also tests which target the
 * hyperlink dialog proposes.
 */
#include "support/ZelTest.h"

#include "editors/core/StyleConversions.h"

using namespace zel;

TEST(StyleConversions, TextCodesFindOrAppendOneStyle) {
    TRVStyle style = MakeStyleMain();
    const int count = style.TextStyleCount();
    TTextConversionInput on;
    on.Checked = true;
    // The call returns the index of a style with the look applied. It searches for an existing
    // match before appending one, so repeated calls add at most one style.
    const int bold = ConvertTextStyle(style, 0, tccBold, on);
    EXPECT_TRUE(style.TextStyles[bold].Bold());
    // The same look again is found, not appended.
    EXPECT_EQ(ConvertTextStyle(style, 0, tccBold, on), bold);
    EXPECT_LE(style.TextStyleCount(), count + 1);
    TTextConversionInput off;
    // A default-constructed input turns bold off, which leads back to the plain style 0.
    EXPECT_EQ(ConvertTextStyle(style, bold, tccBold, off), 0);

    // Superscript shifts the text up by 30 and subscript shifts it down by 30.
    EXPECT_EQ(style.TextStyles[ConvertTextStyle(style, 0, tccSuperscript, on)].VShift, 30);
    EXPECT_EQ(style.TextStyles[ConvertTextStyle(style, 0, tccSubscript, on)].VShift, -30);
    EXPECT_EQ(style.TextStyles[ConvertTextStyle(style, 0, tccFontCourierNew, on)].FontName, QStringLiteral("Courier New"));
    TTextConversionInput size;
    size.FontSizeEntry = 2;
    EXPECT_EQ(style.TextStyles[ConvertTextStyle(style, 0, tccFontSize, size)].Size, 12);
    // Entry 5 gives no new size, so the unchanged style 0 comes back.
    size.FontSizeEntry = 5;
    EXPECT_EQ(ConvertTextStyle(style, 0, tccFontSize, size), 0);
}

TEST(StyleConversions, HyperlinkCodeLinksUnlessAnUncheckedCommandRemovesIt) {
    TRVStyle style = MakeStyleMain();
    TTextConversionInput noCommand;
    // Without a command, the hyperlink code always links, giving blue, underlined jump text.
    noCommand.HasCommand = false;
    const int link = ConvertTextStyle(style, 0, tccHyperlink, noCommand);
    EXPECT_TRUE(style.TextStyles[link].Jump);
    EXPECT_EQ(style.TextStyles[link].Color, QColor(0, 0, 255));
    EXPECT_TRUE(style.TextStyles[link].Underline());

    TTextConversionInput unchecked;
    // A default input with the command unchecked removes the link and its underline.
    const int plain = ConvertTextStyle(style, link, tccHyperlink, unchecked);
    EXPECT_FALSE(style.TextStyles[plain].Jump);
    EXPECT_FALSE(style.TextStyles[plain].Underline());
    // The linker's mark forces a link even with the command off.
    unchecked.LinkForcingMark = kLinkForcingMark;
    EXPECT_TRUE(style.TextStyles[ConvertTextStyle(style, plain, tccHyperlink, unchecked)].Jump);
}

TEST(StyleConversions, IndentsStopAtZeroAndTwoHundred) {
    TRVStyle style = MakeStyleMain();
    TParaInfo info = style.ParaStyles[0];
    struct TCase {
        int Indent;
        int Code;
        int Expected;
    } cases[] = {
        {195, pccIncreaseIndent, 200}, {200, pccIncreaseIndent, 200}, {5, pccDecreaseIndent, 0},
        {30, pccDecreaseIndent, 20},   {70, pccIndent15, 15},         {70, pccIndent0, 0},
    };
    for (const TCase& c : cases) {
        info.LeftIndent = c.Indent;
        // Each case starts from a paragraph style that has the case's indent.
        const int from = style.FindOrAddParaStyle(info);
        EXPECT_EQ(style.ParaStyles[ConvertParaStyle(style, from, c.Code, rvaLeft)].LeftIndent, c.Expected);
    }
    EXPECT_EQ(style.ParaStyles[ConvertParaStyle(style, 0, pccAlignment, rvaCenter)].Alignment, rvaCenter);
}

TEST(StyleConversions, TheLinkDialogProposesASelectedAddressOrThePlaceholder) {
    struct TCase {
        QString Selected;
        QString Tag;
        bool Checked;
        QString Expected;
    } cases[] = {
        {QStringLiteral("https://www.example.com/a?b=1"), {}, false, QStringLiteral("https://www.example.com/a?b=1")},
        {QStringLiteral("ftp://files.example.org/x.zip"), {}, false, QStringLiteral("ftp://files.example.org/x.zip")},
        {QStringLiteral("word"), {}, false, PlaceholderHyperlinkTarget()},
        {QStringLiteral("file:///bin/sh"), {}, false, PlaceholderHyperlinkTarget()},
        {QStringLiteral("see https://a.com"), {}, false, PlaceholderHyperlinkTarget()},
        {QStringLiteral("anything"), QStringLiteral("http://kept.org"), true, QStringLiteral("http://kept.org")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ProposedHyperlinkTarget(c.Selected, c.Tag, c.Checked), c.Expected) << c.Selected.toStdString();
}
