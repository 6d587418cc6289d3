#pragma once

// Find and Replace All on stored documents, done as the editor cells do it
// when their search finds a match and Replace puts the new text over it,
// one match after another: Replace All over a whole exam then needs no
// editor for the texts it only changes, and leaves them as the editor would.
//
// The editor's search runs paragraph by paragraph: a match never crosses a
// paragraph, may run across items of one, a no-break space is found as a
// blank, and a whole word is one with no letter or digit beside it. A match
// is replaced only when it reads as the text to find (Replace compares the
// found text with it; a no-break space does not), and not in a protected
// paragraph. The new text takes the item of the match's last character;
// items left empty go. Downwards the search goes on behind the new text;
// upwards in front of it.

#include "platform/richtext/RichSearchOptions.h"

#include <QString>

namespace zel {

class TRichDocument;
class TRVStyle;

// Whether the editor's search finds AText in the document.
bool EditorFindsText(const TRichDocument& ADocument, const QString& AText, TRVESearchOptions AOptions);
// Replaces as Replace All in an editor holding the document, from its start
// (down) or its end (up); AStyle tells the protected paragraphs (none
// without). The number of replacements.
int EditorReplaceText(TRichDocument& ADocument, const QString& AText, const QString& AReplacement,
                      TRVESearchOptions AOptions, const TRVStyle* AStyle);

// The same for a text that an editor shows as one paragraph.
bool EditorFindsInPlainText(const QString& AIn, const QString& AText, TRVESearchOptions AOptions);
int EditorReplaceInPlainText(QString& AIn, const QString& AText, const QString& AReplacement,
                             TRVESearchOptions AOptions);

// Whether documents can be searched this way for AText: a text with a
// paragraph or line break, or an object's place, cannot be told apart from
// the structure it would cross.
bool EditorSearchableText(const QString& AText);

}  // namespace zel
