#pragma once

// What assistive technology reads of a rich view that may show choice rows
// as paragraphs: the view's text as Qt reads a view showing those rows as
// their tables (their cells, in Qt's own offsets, boundaries and
// attributes), with the view's selection, caret and geometry at the same
// places. Views that never show rows as paragraphs keep Qt's own reading.

namespace zel {

// Registers the reading with Qt once per process; TRichView calls it.
void InstallRichViewAccessible();

}  // namespace zel
