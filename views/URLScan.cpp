/*
 * Finds web and e-mail addresses in the text items of a rich document and splits each such item so
 * the addresses become separate items with a link style. SplitItemAtAddresses cuts one item into
 * words at blanks and delimiters, trims a trailing delimiter or unmatched closing bracket, and
 * tests each word as a web or e-mail address. ScanDocumentForAddresses walks a document from its
 * last item back, descends into uncovered table cells and skips items tagged NoLinkTag.
 */
#include "views/URLScan.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zel {

namespace {

constexpr std::array<const char*, 11> kWebPrefixes = {"http://", "ftp://",  "file://", "gopher://", "mailto:", "https://",
                                                      "news:",   "telnet:", "wais:",   "www.",      "ftp."};

bool IsBlank(QChar ACh) { return ACh == QLatin1Char(' ') || ACh == QLatin1Char('\t'); }

bool IsUnconditionalDelimiter(QChar ACh, bool AUnicode) {
    switch (ACh.unicode()) {
    case '"':
    case '\'':
    case ',':
    case ';':
    case '<':
    case '>':
    case '[':
        return true;
    // The curly quotation marks end a word only in Unicode text; the four codes below count only
    // in non-Unicode text.
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
        return AUnicode;
    case 0x18:
    case 0x19:
    case 0x1C:
    case 0x1D:
        return !AUnicode;
    default:
        return false;
    }
}

struct TPiece {
    QString Text;
    bool Address = false;
};

}  // namespace

bool IsAddressDelimiter(QChar ACh, bool AOpenBrackets, bool ACloseBrackets, bool APunctuation, bool AUnicode) {
    if (IsUnconditionalDelimiter(ACh, AUnicode))
        return true;
    switch (ACh.unicode()) {
    case '(':
    case '{':
        return AOpenBrackets;
    case ')':
    case ']':
        return ACloseBrackets;
    case '.':
    case ':':
        return APunctuation;
    default:
        return false;
    }
}

int FindWordEnd(const QString& AText, int APos, int ARest, bool AUnicode) {
    // Returns the offset of the first blank or unconditional delimiter plus one, or 0 when none
    // lies in range: in "ab c" from 0 it returns 3, for a word of 2.
    for (int i = 0; i < ARest && APos + i < AText.size(); ++i) {
        const QChar ch = AText[APos + i];
        if (IsBlank(ch) || IsUnconditionalDelimiter(ch, AUnicode))
            return i + 1;
    }
    return 0;
}

bool IsWebAddress(const QString& AWord) {
    const QString lower = AWord.toLower();
    for (const char* prefix : kWebPrefixes) {
        const QLatin1String p(prefix);
        if (lower.startsWith(p) && lower.size() > p.size())
            return true;
    }
    return false;
}

bool IsEmailAddress(const QString& AWord) {
    const int at = AWord.indexOf(QLatin1Char('@'));
    return at >= 0 && AWord.indexOf(QLatin1Char('.'), at + 1) > at;
}

namespace {

// Every address holds a ':' or an '@', or starts with "www." or "ftp.": a
// text with none of them is passed over without a look at its words.
bool MayHoldAddress(const QString& AText) {
    const QChar* text = AText.constData();
    // A letter in either case (only ASCII letters lower to these).
    const auto is = [&](qsizetype AAt, char ALower) { return (text[AAt].unicode() | 0x20) == ALower; };
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == u':' || ch == u'@')
            return true;
        if (ch == u'.' && i >= 3 &&
            ((is(i - 3, 'w') && is(i - 2, 'w') && is(i - 1, 'w')) || (is(i - 3, 'f') && is(i - 2, 't') && is(i - 1, 'p'))))
            return true;
    }
    return false;
}

}  // namespace

bool SplitItemAtAddresses(TRichDocument& ARVData, int AItemNo, bool AAssignTags,
                          const TURLScanStyleCallback& AStyleCallback, const TRVStyle* AStyle) {
    if (AItemNo < 0 || AItemNo >= ARVData.ItemCount() || !ARVData.Items[AItemNo].IsText() ||
        !MayHoldAddress(ARVData.Items[AItemNo].Text))
        return false;
    // A copy, because the items are replaced below and text refers to this copy's string.
    const TRichItem original = ARVData.Items[AItemNo];
    const QString& text = original.Text;
    const bool unicode = !AStyle || AStyle->TextStyleOrDefault(original.StyleNo).Unicode;

    std::vector<TPiece> pieces;
    bool anyAddress = false;
    // p is the scan position, rest the characters left from p, and s the start of text not yet put
    // into a piece.
    int p = 0;
    int rest = static_cast<int>(text.size());
    int s = 0;
    while (rest > 0) {
        // Leading quotes and brackets are skipped one at a time; a leading '.' or ':' is not.
        if (IsAddressDelimiter(text[p], true, true, false, unicode)) {
            ++p;
            --rest;
            continue;
        }
        int l = FindWordEnd(text, p, rest, unicode);
        if (l == 1) {  // a blank
            ++p;
            --rest;
            continue;
        }
        // No end found: the word runs to the end of the text, and rest + 1 keeps l one above the
        // word's length.
        if (l == 0)
            l = rest + 1;
        // A view of the word: most words hold no address, and copying each
        // of them made the scan of a long text allocate once per word.
        QStringView word = QStringView(text).mid(p, l - 1);
        const QChar e = word.back();
        if (IsAddressDelimiter(e, true, false, true, unicode) ||
            (e == QLatin1Char(')') && !word.contains(QLatin1Char('('))) ||
            (e == QLatin1Char('}') && !word.contains(QLatin1Char('{'))) ||
            (e == QLatin1Char(']') && !word.contains(QLatin1Char('[')))) {
            if (l == 2) {
                ++p;
                --rest;
                continue;
            }
            word.chop(1);
            --l;
        }
        --l;  // now the length of the word
        if (word.contains(QLatin1Char('.')) && (IsWebAddress(word.toString()) || IsEmailAddress(word.toString()))) {
            if (s < p)
                pieces.push_back({text.mid(s, p - s), false});
            pieces.push_back({word.toString(), true});
            anyAddress = true;
            rest -= l;
            p += l;
            s = p;
            continue;
        }
        rest -= l;
        p += l;
    }
    if (!anyAddress || !AStyleCallback)
        return false;
    // If the callback returns the item's own style, the item stays whole and the call reports no
    // change.
    const int newStyle = AStyleCallback(original.StyleNo, true);
    if (newStyle == original.StyleNo)
        return false;
    if (s < text.size())
        pieces.push_back({text.mid(s), false});

    std::vector<TRichItem> items;
    items.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        TRichItem item = original;
        item.Text = pieces[i].Text;
        // Pieces after the first continue the original item's paragraph; the first keeps its
        // Start.
        if (i > 0)
            item.Start = risSameParagraph;
        if (pieces[i].Address) {
            item.StyleNo = newStyle;
            if (AAssignTags)
                item.Tag = IsEmailAddress(item.Text) && !IsWebAddress(item.Text)
                               ? QStringLiteral("mailto:") + item.Text
                               : item.Text;
        }
        items.push_back(std::move(item));
    }
    auto& all = ARVData.Items;
    all[AItemNo] = std::move(items.front());
    // The first piece replaces the item and the rest follow it, so items before AItemNo keep their
    // indices.
    all.insert(all.begin() + AItemNo + 1, std::make_move_iterator(items.begin() + 1),
               std::make_move_iterator(items.end()));
    return true;
}

bool ScanDocumentForAddresses(TRichDocument& ARVData, bool AAssignTags, const TURLScanStyleCallback& AStyleCallback,
                              const TRVStyle* AStyle, int AFirstItem) {
    bool changed = false;
    // Walking backward means the pieces inserted after item i only shift items already visited.
    for (int i = ARVData.ItemCount() - 1; i >= std::max(AFirstItem, 0); --i) {
        TRichItem& item = ARVData.Items[i];
        if (TRichTable* table = item.Table()) {
            const std::vector<char> covered = table->CoveredCells();
            // Covered cells, flagged row by row in CoveredCells, are skipped; every other cell's
            // document is scanned on its own.
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    if (!covered[static_cast<size_t>(r * table->ColCount() + c)] &&
                        ScanDocumentForAddresses(table->Cell(r, c).Document, AAssignTags, AStyleCallback, AStyle))
                        changed = true;
            continue;
        }
        if (item.IsText() && item.Tag != NoLinkTag && SplitItemAtAddresses(ARVData, i, AAssignTags, AStyleCallback, AStyle))
            changed = true;
    }
    return changed;
}

}  // namespace zel
