#pragma once

// Searching stored documents and composing print previews, without a view:
// the model works on documents directly.

#include <QString>

#include <memory>

#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

// Text style of headings and paragraph style of the body in previews.
constexpr int PreviewHeadingStyle = 1;
constexpr int PreviewBodyStyle = 0;
inline const QString PreviewTag = QStringLiteral("0");

// Loads the document stored in ARVF (from its start) and searches it
// downwards; case and whole word come from AOptions. A damaged document
// holds nothing to find.
bool SearchTextInRVF(const QString& AText, TStream& ARVF, TRVESearchOptions AOptions);
// Reads one scrambled block from ASource's position and searches it.
bool FindTextInScrambledRVF(const QString& AText, TStream& ASource, TRVESearchOptions AOptions);

// Appends the stored document (from its start) at the end of the preview;
// nothing for an empty stream.
void AddRVFToPreview(TRichDocument& AView, TStream& ARVF);
// With AAsText false: a new one-row table of two cells (the first 21 pixels
// wide) as wide as the page, holding the document in its second cell, for
// the caller to insert (with RichPageRowTag).
// With AAsText true: a heading ("QUESTION n" for ANumber > 0,
// "Explanation/Reference:" for 0, none below 0) in text style 1 and the
// document appended to AView; nothing for an empty document; no table.
std::unique_ptr<TRichTable> AddRVFBlockToPreview(TRichDocument& AView, TStream& ARVF, bool AAsText, int ANumber);
// Borders 0, no horizontal spacing, 2 pixels between rows, no padding.
void SetPreviewTableSpacing(TRichTable& ATable);
void AddPreviewLine(TRichDocument& AView, const QString& AText, int AStyleNo, int AParaNo = 0);
void AddPreviewEmptyLine(TRichDocument& AView);
// A heading on a new page (no page break at the very start).
void AddPreviewHeadingOnNewPage(TRichDocument& AView, const QString& AText);
// Count exhibits of the exhibit list (name, kind byte, picture block), each
// under a heading, then an empty line.
void AddExhibitsToPreview(TRichDocument& AView, TMemoryStream& AExhibits, int ACount, bool ANamed);

}  // namespace zel
