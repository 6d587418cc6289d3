#pragma once

// The screenless rules of printing in the designer: which parts the print
// dialog's check boxes stand for, the copy count and footer limits, the
// printer status texts, and the print preview's zoom and page commands.

#include <QPrinter>
#include <QString>

#include "model/ZELPrintOptions.h"

namespace zel {

// The options the designer prints with until the author chooses others:
// every part but the candidate's responses.
constexpr TZELPrintOptions DefaultDesignerPrintOptions = 0x0BFF;

// The print dialog's options from the bits of its checked boxes: the item
// case study is always printed, the candidate's responses never (an exam
// being written has none).
constexpr TZELPrintOptions PrintOptionsFromChecks(TZELPrintOptions ACheckedBits) {
    return (ACheckedBits & 0x0FFF & ~TZELPrintOptions(vpoUserResponse)) | vpoItemCaseStudy;
}
// Whether the dialog has a check box for the option bit (0..11).
constexpr bool PrintOptionHasCheckBox(int ABit) { return ABit >= 0 && ABit <= 11 && ABit != 5 && ABit != 10; }

// Copies: 1 to 32767, typed in at most four digits.
constexpr int MinCopyCount = 1;
constexpr int MaxCopyCount = 32767;
constexpr int MaxCopyCountDigits = 4;
// The copy count a typed text stands for: the text as an integer (not one:
// -1) brought into 1..32767.
int CopyCountFromText(const QString& AText);
// Collation means something from two copies on.
constexpr bool CollateAllowed(int ACopyCount) { return ACopyCount > 1; }

// The page footer: at most 300 characters, without blanks at either end.
constexpr int MaxPrintFooterLength = 300;
QString NormalizePrintFooter(const QString& AText);

// Printer status values as the print dialog shows them (the spooler's
// status bits; only single values have a name).
constexpr quint32 PrinterStatusReady = 0;
constexpr quint32 PrinterStatusError = 0x2;
constexpr quint32 PrinterStatusPrinting = 0x400;
// The status value of a printer as the system reports its state.
quint32 PrinterStatusCode(QPrinter::PrinterState AState);
// The localized text of a status value; a value without a name (also a
// combination of several) reads "Unknown Status " and the number.
QString PrinterStatusText(quint32 AStatus);

// Print preview zoom.
constexpr int MinPreviewZoom = 10;
constexpr int MaxPreviewZoom = 500;
enum TPreviewZoomMode { pzmCustom, pzmPageWidth, pzmFullPage };
struct TPreviewZoom {
    TPreviewZoomMode Mode = pzmCustom;
    int Percent = 100;  // with pzmCustom
    bool operator==(const TPreviewZoom&) const = default;
};
constexpr int PreviewZoomItemCount = 10;
// The effect of an item of the zoom box: 0..7 the percentages 500, 200,
// 150, 100, 75, 50, 25, 10, 8 page width, 9 full page. False for any other
// index.
bool PreviewZoomItem(int AIndex, TPreviewZoom& AZoom);
enum TZoomTextResult { ztrAccepted, ztrNotNumber, ztrOutOfRange };
// A typed zoom: every "%" removed, the rest an integer from 10 to 500.
TZoomTextResult ParsePreviewZoomText(const QString& AText, int& APercent);
// The zoom box text of a percentage.
QString PreviewZoomText(int APercent);

// The preview's page commands (pages count from 1).
struct TPreviewPageCommands {
    bool First = false;
    bool Previous = false;
    bool Next = false;
    bool Last = false;
    bool Close = false;
    bool operator==(const TPreviewPageCommands&) const = default;
};
TPreviewPageCommands PreviewPageCommandStates(bool AInPreview, int APage, int APageCount);
// The page panel's text: two blanks, then "Page n of m".
QString PreviewPageText(int APage, int APageCount);

}  // namespace zel
