#pragma once

// What the formatting commands do to a style: each command has a code (its
// Tag), and applying it to a text or paragraph style gives the number of the
// style with that change, found in the sheet or appended to it as a
// document style.

#include "platform/richtext/RVStyle.h"

#include <QString>

namespace zel {

// Text style codes.
enum TTextConversionCode {
    tccFontArial = 0,
    tccFontCourierNew = 1,
    tccBold = 2,
    tccItalic = 3,
    tccUnderline = 4,
    tccSuperscript = 5,
    tccSubscript = 6,
    tccFontSize = 7,
    tccHyperlink = 8,
};

// Paragraph style codes.
enum TParaConversionCode {
    pccAlignment = 1,
    pccIncreaseIndent = 2,
    pccDecreaseIndent = 3,
    pccIndent15 = 4,
    pccIndent0 = 5,
};

// Link-forcing mark of an editor while the address linker converts a match:
// the hyperlink conversion then always makes a link.
constexpr int kLinkForcingMark = 128;
// Plain-text mark of a cell that takes plain text only.
constexpr int kPlainTextMark = -100;

struct TTextConversionInput {
    // The command is checked (on) after the click; no command counts as on
    // for the hyperlink code.
    bool Checked = false;
    bool HasCommand = true;
    // Font-size entry chosen (0: 8 pt, 1: 10 pt, 2: 12 pt; others keep it).
    int FontSizeEntry = -1;
    int LinkForcingMark = 0;
};

// Style number that results from applying ACode to AStyleNo.
int ConvertTextStyle(TRVStyle& AStyle, int AStyleNo, int ACode, const TTextConversionInput& AInput);
int ConvertParaStyle(TRVStyle& AStyle, int AParaNo, int ACode, TRVAlignment AAlignment);

// The web-address pattern of the link dialog.
const QString& HyperlinkTargetPattern();
// The address proposed for a text that is none.
QString PlaceholderHyperlinkTarget();
// The target the link dialog proposes: the caret item's own link when the
// command is on, else the selected text when it is a web address, else the
// placeholder.
QString ProposedHyperlinkTarget(const QString& ASelectedText, const QString& ACaretItemTag, bool AChecked);

}  // namespace zel
