#pragma once

// Options of a search in rich text, shared by the document's own search, the
// view and editor, and the exam objects that search their texts.

namespace zel {

enum TRVESearchOption : unsigned {
    rvseoMatchCase = 0x01,
    rvseoDown = 0x02,
    rvseoWholeWord = 0x04,
    rvseoMultiItem = 0x08,  // a match may run across items of one paragraph
    rvseoSmartStart = 0x10,
};
using TRVESearchOptions = unsigned;

}  // namespace zel
