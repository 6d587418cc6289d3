#pragma once

// Searching stored documents and composing print previews, without a view:
// the model works on documents directly.

#include <QString>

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
void AddPreviewLine(TRichDocument& AView, const QString& AText, int AStyleNo, int AParaNo = 0);
void AddPreviewEmptyLine(TRichDocument& AView);
// A heading on a new page (no page break at the very start).
void AddPreviewHeadingOnNewPage(TRichDocument& AView, const QString& AText);
// Count exhibits of the exhibit list (name, kind byte, picture block), each
// under a heading, then an empty line.
void AddExhibitsToPreview(TRichDocument& AView, TMemoryStream& AExhibits, int ACount, bool ANamed);

}  // namespace zel
