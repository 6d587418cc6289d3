/*
 * Turns a formatting command code into the number of a text or paragraph style in a TRVStyle
 * sheet, and works out the address the link dialog proposes. Both converters copy the current
 * style (or the default), change one field by the code, and return an equal style already in the
 * sheet when the find call gives one, else append the changed copy as a non-standard style. An
 * unknown code returns the given number and adds no style.
 */
#include "editors/core/StyleConversions.h"

#include <QRegularExpression>

#include <algorithm>

namespace zel {

int ConvertTextStyle(TRVStyle& AStyle, int AStyleNo, int ACode, const TTextConversionInput& AInput) {
    TFontInfo info = AStyle.TextStyleOrDefault(AStyleNo);
    switch (ACode) {
    case tccFontArial:
        info.FontName = QStringLiteral("Arial");
        break;
    case tccFontCourierNew:
        info.FontName = QStringLiteral("Courier New");
        break;
    case tccBold:
        info.SetStyleBit(rvfsBold, AInput.Checked);
        break;
    case tccItalic:
        info.SetStyleBit(rvfsItalic, AInput.Checked);
        break;
    case tccUnderline:
        info.SetStyleBit(rvfsUnderline, AInput.Checked);
        break;
    // Superscript and subscript share VShift: turning either off sets it to 0, so unchecking one
    // also clears the other.
    case tccSuperscript:
        info.VShift = AInput.Checked ? 30 : 0;
        break;
    case tccSubscript:
        info.VShift = AInput.Checked ? -30 : 0;
        break;
    // An entry outside 0 to 2 keeps the size, but the style still goes through the lookup below.
    case tccFontSize:
        if (AInput.FontSizeEntry == 0)
            info.Size = 8;
        else if (AInput.FontSizeEntry == 1)
            info.Size = 10;
        else if (AInput.FontSizeEntry == 2)
            info.Size = 12;
        break;
    case tccHyperlink:
        // The link comes off only when a command exists, it is now off and the editor is not in
        // link-forcing mode; every other case, no command included, makes a blue underlined jump
        // with the jump cursor.
        if (AInput.HasCommand && !AInput.Checked && AInput.LinkForcingMark != kLinkForcingMark) {
            info.Jump = false;
            info.Color = QColor(0, 0, 0);
            info.SetStyleBit(rvfsUnderline, false);
        } else {
            info.Jump = true;
            info.Color = QColor(0, 0, 255);
            info.JumpCursor = crJump;
            info.SetStyleBit(rvfsUnderline, true);
        }
        break;
    default:
        return AStyleNo;
    }
    // A non-negative result is an existing equal style; Standard is cleared only on the copy that
    // gets appended.
    const int found = AStyle.FindTextStyle(info, AStyleNo);
    if (found >= 0)
        return found;
    info.Standard = false;
    return AStyle.AddTextStyle(info);
}

int ConvertParaStyle(TRVStyle& AStyle, int AParaNo, int ACode, TRVAlignment AAlignment) {
    TParaInfo info = AStyle.ParaStyleOrDefault(AParaNo);
    switch (ACode) {
    case pccAlignment:
        info.Alignment = AAlignment;
        break;
    case pccIncreaseIndent:
        // Steps of 10, clamped to 0..200: 195 becomes 200, and 5 becomes 0.
        info.LeftIndent = std::min(info.LeftIndent + 10, 200);
        break;
    case pccDecreaseIndent:
        info.LeftIndent = std::max(info.LeftIndent - 10, 0);
        break;
    case pccIndent15:
        info.LeftIndent = 15;
        break;
    case pccIndent0:
        info.LeftIndent = 0;
        break;
    default:
        return AParaNo;
    }
    const int found = AStyle.FindParaStyle(info, AParaNo);
    if (found >= 0)
        return found;
    info.Standard = false;
    return AStyle.AddParaStyle(info);
}

const QString& HyperlinkTargetPattern() {
    static const QString pattern = QStringLiteral(
        "(http|https|ftp)://?(www\\.)?([a-zA-Z0-9\\-])+\\.([a-zA-Z]){2,5}([a-zA-Z0-9\\?\\=\\&\\-\\%\\.\\_\\/\\#\\%\\&])*");
    return pattern;
}

QString PlaceholderHyperlinkTarget() { return QStringLiteral("http://www.example.com"); }

QString ProposedHyperlinkTarget(const QString& ASelectedText, const QString& ACaretItemTag, bool AChecked) {
    if (AChecked)
        return ACaretItemTag;
    // Anchored at both ends, so the whole trimmed selection must be an address rather than merely
    // contain one; built once, on the first call.
    static const QRegularExpression pattern(QStringLiteral("^") + HyperlinkTargetPattern() + QStringLiteral("$"));
    const QString text = ASelectedText.trimmed();
    if (pattern.match(text).hasMatch())
        return text;
    return PlaceholderHyperlinkTarget();
}

}  // namespace zel
