#pragma once

// Turns web and e-mail addresses typed as plain text into hyperlink items:
// each address found in a text item is cut out into an item of its own in a
// hypertext style whose tag is the address. Items tagged "nolink" (text the
// author explicitly unlinked) are left alone.

#include <QString>

#include <functional>

namespace zel {

class TRichDocument;
class TRVStyle;

// The tag of text that must never become a link.
inline const QString NoLinkTag = QStringLiteral("nolink");

// Given a text style and whether the text is to be a link, the number of the
// matching style (found in or added to the caller's sheet).
using TURLScanStyleCallback = std::function<int(int AStyleNo, bool AToHypertext)>;

// Character classes of the scan. Quotes, ',', ';', '<', '>' and '[' always
// delimit; '(' and '{' with AOpenBrackets; ')' and ']' with ACloseBrackets;
// '.' and ':' with APunctuation. AUnicode false takes the bytes 0x18, 0x19,
// 0x1C, 0x1D of single-byte text in place of the typographic quotes.
bool IsAddressDelimiter(QChar ACh, bool AOpenBrackets, bool ACloseBrackets, bool APunctuation, bool AUnicode = true);

// 1-based position, counted from APos, of the first blank or unconditional
// delimiter among the ARest characters of AText from APos; 0 when none.
int FindWordEnd(const QString& AText, int APos, int ARest, bool AUnicode = true);

// The address tests: a known prefix ("http://", "www.", "mailto:" ...)
// followed by more text; an at sign with a full stop after it.
bool IsWebAddress(const QString& AWord);
bool IsEmailAddress(const QString& AWord);

// Splits text item AItemNo of the document at the addresses in it; true when
// it was split. With AAssignTags an address piece gets the address as its
// tag ("mailto:" in front of a bare e-mail address). AStyle tells single-byte
// styles from Unicode ones; without it every style counts as Unicode.
bool SplitItemAtAddresses(TRichDocument& ARVData, int AItemNo, bool AAssignTags,
                          const TURLScanStyleCallback& AStyleCallback, const TRVStyle* AStyle = nullptr);

// Scans every text item from AFirstItem on (the whole document by
// default), in table cells too, from the last item to the first so that the
// numbers of the items still to be scanned stay valid; true when any item
// was split.
bool ScanDocumentForAddresses(TRichDocument& ARVData, bool AAssignTags, const TURLScanStyleCallback& AStyleCallback,
                              const TRVStyle* AStyle = nullptr, int AFirstItem = 0);

}  // namespace zel
