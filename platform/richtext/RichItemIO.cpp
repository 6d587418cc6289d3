/*
 * Writes the own properties of a table, a table cell and a control through TWriter, and reads them
 * back through TReader. Each Read function takes the fields in exactly the order its Write partner
 * emits them, so a field added to one must be added to the other at the same place. On the way in,
 * numbers are brought into fixed ranges and an unknown enum byte becomes a default. The exception
 * is a control's kind: an unknown one fails the read through Check.
 */
#include "platform/richtext/RichItemIO.h"

#include <algorithm>

namespace zel::rvio {

namespace {

// A byte above rvbDashed reads as rvbSingle instead of failing the read.
TRVBorderStyle ReadBorderStyle(TReader& r) {
    const uint8_t value = r.U8();
    return value <= rvbDashed ? TRVBorderStyle(value) : rvbSingle;
}

}  // namespace

TRVVAlign ReadVAlign(TReader& r) {
    const uint8_t value = r.U8();
    return value <= rvvaBottom ? TRVVAlign(value) : rvvaBaseline;
}

void WriteTableFormat(TWriter& w, const TRichTable& ATable) {
    w.Color(ATable.Color);
    w.I32(ATable.BorderWidth);
    w.Color(ATable.BorderColor);
    w.U8(static_cast<uint8_t>(ATable.BorderStyle));
    w.I32(ATable.CellBorderWidth);
    w.Color(ATable.CellBorderColor);
    w.U8(static_cast<uint8_t>(ATable.CellBorderStyle));
    w.I32(ATable.CellHSpacing);
    w.I32(ATable.CellVSpacing);
    w.I32(ATable.BorderHSpacing);
    w.I32(ATable.BorderVSpacing);
    w.I32(ATable.CellPadding);
    w.I32(ATable.BestWidth);
    w.U32(ATable.Options);
}

void ReadTableFormat(TReader& r, TRichTable& ATable) {
    ATable.Color = r.Color();
    // Each width and spacing is clamped as it is read. For example, a stored border width of 5000
    // reads as 100 and a cell spacing of -7 reads as -1. Options is taken as stored.
    ATable.BorderWidth = std::clamp(r.I32(), 0, 100);
    ATable.BorderColor = r.Color();
    ATable.BorderStyle = ReadBorderStyle(r);
    ATable.CellBorderWidth = std::clamp(r.I32(), 0, 100);
    ATable.CellBorderColor = r.Color();
    ATable.CellBorderStyle = ReadBorderStyle(r);
    ATable.CellHSpacing = std::clamp(r.I32(), -1, 1000);
    ATable.CellVSpacing = std::clamp(r.I32(), -1, 1000);
    ATable.BorderHSpacing = std::clamp(r.I32(), 0, 1000);
    ATable.BorderVSpacing = std::clamp(r.I32(), 0, 1000);
    ATable.CellPadding = std::clamp(r.I32(), 0, 1000);
    ATable.BestWidth = std::clamp(r.I32(), -100, 100000);
    ATable.Options = r.U32();
}

void WriteCellFormat(TWriter& w, const TRichTableCell& ACell) {
    w.Color(ACell.Color);
    // Masking with rvsAllSides keeps the value within one byte. ReadCellFormat masks again, so
    // stray bits in the stream are dropped.
    w.U8(static_cast<uint8_t>(ACell.VisibleBorders & rvsAllSides));
    w.I32(ACell.BestWidth);
    w.I32(ACell.BestHeight);
    w.U8(ACell.VAlign);
}

void ReadCellFormat(TReader& r, TRichTableCell& ACell) {
    ACell.Color = r.Color();
    ACell.VisibleBorders = r.U8() & rvsAllSides;
    ACell.BestWidth = std::clamp(r.I32(), -100, 100000);
    ACell.BestHeight = std::clamp(r.I32(), 0, 100000);
    const uint8_t valign = r.U8();
    ACell.VAlign = valign <= rvcvaBottom ? TRVCellVAlign(valign) : rvcvaTop;
}

void WriteControl(TWriter& w, const TRichControl& AControl) {
    w.U8(AControl.Kind);
    w.String(AControl.Name);
    w.String(AControl.Text);
    w.Bool(AControl.Checked);
    w.I32(AControl.Width);
    w.I32(AControl.Height);
    w.U8(AControl.VAlign);
}

void ReadControl(TReader& r, TRichControl& AControl) {
    const uint8_t kind = r.U8();
    Check(kind <= rckButton);
    AControl.Kind = static_cast<TRichControlKind>(kind);
    AControl.Name = r.String();
    AControl.Text = r.String();
    AControl.Checked = r.Bool();
    AControl.Width = std::clamp(r.I32(), 0, 10000);
    AControl.Height = std::clamp(r.I32(), 0, 10000);
    AControl.VAlign = ReadVAlign(r);
}

}  // namespace zel::rvio
