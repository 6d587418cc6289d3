#pragma once

// The tag of a table that a print document lays out as a row of pages:
// each cell after its first (a choice's text after its letter) is to its
// content what the editor's page is, so the row spans the printed column,
// a line is aligned in the whole of its cell and a table in the cell has
// its own width of it.

#include <QString>

namespace zel {

inline const QString RichPageRowTag = QStringLiteral("page row");

}  // namespace zel
