#pragma once

// The byte layout of a table's, a cell's and a control's own properties. The
// document stream holds them, and the converted Qt document carries them as
// format properties, so both read and write them here.

#include "platform/richtext/RVBinaryIO.h"
#include "platform/richtext/RichDocument.h"

namespace zel::rvio {

// The table's colours, borders, spacing, padding, width and options (not its
// size nor its cells). Values out of range are brought into it.
void WriteTableFormat(TWriter& w, const TRichTable& ATable);
void ReadTableFormat(TReader& r, TRichTable& ATable);

// The cell's colour, visible borders, widths and alignment (not its spans nor
// its document).
void WriteCellFormat(TWriter& w, const TRichTableCell& ACell);
void ReadCellFormat(TReader& r, TRichTableCell& ACell);

// Everything of a control but its widget; an unknown kind is damage.
void WriteControl(TWriter& w, const TRichControl& AControl);
void ReadControl(TReader& r, TRichControl& AControl);

// An item's vertical alignment; an unknown one reads as the baseline.
TRVVAlign ReadVAlign(TReader& r);

}  // namespace zel::rvio
