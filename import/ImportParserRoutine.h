#pragma once

// Paragraph routines of the import parsers. They work on a document's
// paragraphs by number, from 0; an index of the paragraph starts is built
// once per document so that walking thousands of paragraphs stays linear.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "platform/richtext/RichDocument.h"

namespace zel {

class TParagraphIndex {
public:
    explicit TParagraphIndex(const TRichDocument& ADocument);
    int Count() const { return static_cast<int>(FStarts.size()) - 1; }
    int FirstItem(int AParagraph) const { return FStarts[static_cast<size_t>(AParagraph)]; }
    // One past the paragraph's last item.
    int EndItem(int AParagraph) const { return FStarts[static_cast<size_t>(AParagraph) + 1]; }

private:
    std::vector<int> FStarts;  // first item of each paragraph, then the item count
};

// The texts of the paragraph's text items joined.
QString GetParagraphText(const TRichDocument& ADocument, const TParagraphIndex& AIndex, int AParagraph);
QString GetParagraphText(const TRichDocument& ADocument, int AFirstItem, int AEndItem);
// As above, with "|" standing for each item that is no text: character
// positions in it are positions in the paragraph.
QString GetLineText(const TRichDocument& ADocument, const TParagraphIndex& AIndex, int AParagraph);
QString GetLineText(const TRichDocument& ADocument, int AFirstItem, int AEndItem);
// One past the last item of the paragraph that starts at AFirstItem: a
// paragraph found without an index.
int ParagraphEndItem(const TRichDocument& ADocument, int AFirstItem);
// Paragraphs AFirst..ALast (inclusive) as a document of their own; empty
// when ALast < AFirst.
TRichDocument CopyParagraphRange(const TRichDocument& ADocument, const TParagraphIndex& AIndex, int AFirst,
                                 int ALast);
// As CopyParagraphRange, but the items are moved out of ADocument: they are
// left empty, so nothing may read those paragraphs afterwards.
TRichDocument TakeParagraphRange(TRichDocument& ADocument, const TParagraphIndex& AIndex, int AFirst, int ALast);
// A range of paragraphs, first and last (inclusive); empty when last < first.
using TParagraphRange = std::pair<int, int>;
// Cuts ADocument into the documents of ARanges (in document order, not
// overlapping); paragraphs outside every range are dropped and ADocument
// ends empty. The items are moved, and the pieces are cut from the end
// with the storage they leave given back at once: a large source is never
// held twice, however its paragraphs fall into pieces.
std::vector<TRichDocument> CutParagraphRanges(TRichDocument& ADocument, const TParagraphIndex& AIndex,
                                              const std::vector<TParagraphRange>& ARanges);
// Each half of a surrogate pair that stands alone becomes U+FFFD, in place
// (so positions in the text stay): the patterns match no text that holds
// one. True when one was replaced.
bool ReplaceLoneSurrogates(QString& AText);
// ADest made anew of AText, one text paragraph per line (CR, LF or CR LF),
// lone surrogates replaced. False, and ADest empty, for a text of more than
// AMaxLines lines (when AMaxLines >= 0); a line break that ends the text
// ends its last line and starts none. AOnLines, when given, hears the share
// of the text's characters made into lines so far, in percent, each time it
// grows.
bool LinesToDocument(const QString& AText, TRichDocument& ADest, qsizetype AMaxLines = -1,
                     const std::function<void(int APercent)>& AOnLines = {});
// ADest made anew of ALines as if they were joined by line feeds: the
// same paragraphs, but a line without breaks or lone surrogates becomes its
// paragraph's text as it is, without a copy. ALines is left empty.
void LinesToDocument(QStringList&& ALines, TRichDocument& ADest);

// Deletes the trailing run of paragraphs that are one blank text item, then
// the leading run, unless the first deletion emptied the document.
void TrimEmptyParagraphs(TRichDocument& ADocument);
// For each paragraph whose line text the pattern matches with at least one
// group, deletes the characters of group 1; AFirstOnly stops after the first.
void DeletePrefixMatch(TRichDocument& ADocument, const QRegularExpression& APattern, bool AFirstOnly);
// Deletes ALength characters of the paragraph from APosition ("|" items
// count one); a paragraph left without items keeps one empty text item.
void DeleteParagraphChars(TRichDocument& ADocument, int AFirstItem, int AEndItem, int APosition, int ALength);

}  // namespace zel
