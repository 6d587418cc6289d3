#pragma once

// Find and Replace All in a question's stored texts without its editor page:
// the texts the page shows in its cells (question text, case study,
// choices, explanation, the answers of a blank), searched and replaced as
// the page's cells do it (RichReplace.h), and written back as the page
// writes them when it is left. Replace All over a large exam loads only the
// question it ends on into its page.
//
// A question whose data the page would show otherwise than they are stored
// (an older form, a count out of the page's range, a block it cannot read)
// is the page's to search: the answer is then ptsPageOnly, or -1.

#include "platform/richtext/RichSearchOptions.h"

#include <QString>

namespace zel {

class TQuestion;
class TRVStyle;

enum TPageTextSearch { ptsNotFound, ptsFound, ptsPageOnly };

// Whether the question's page would find AText, searching its cells from the
// start (down) or the end (up).
TPageTextSearch FindQuestionText(const TQuestion& AQuestion, const QString& AText, TRVESearchOptions AOptions,
                                 const TRVStyle& AStyle);

// Replace All in the question's texts, as on its page from the start (down)
// or the end (up); the number of replacements, -1 when only the page can.
int ReplaceQuestionText(TQuestion& AQuestion, const QString& AText, const QString& AReplacement,
                        TRVESearchOptions AOptions, const TRVStyle& AStyle);

}  // namespace zel
