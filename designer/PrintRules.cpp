/*
 * Implements the print rules that need no screen. It turns a typed copy count into 1..32767 and
 * cuts and trims the footer. It maps printer states and status values to codes and localized
 * names. It also holds the preview's zoom items, typed zoom, page-command states and page text.
 * The functions keep no state apart from a static name table. The preview frame uses
 * PreviewZoomItem, ParsePreviewZoomText and PreviewZoomText for its zoom box, and
 * PreviewPageCommandStates and PreviewPageText for its tool bar and status bar.
 */
#include "designer/PrintRules.h"

#include "platform/Texts.h"
#include "services/base/TextFormat.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zel {

int CopyCountFromText(const QString& AText) {
    bool ok = false;
    // toInt fails on anything that is not a whole number after trimming; the -1 put in its place
    // is then clamped to MinCopyCount: "abc" gives 1, "0" gives 1, " 40000 " gives 32767.
    int value = AText.trimmed().toInt(&ok);
    if (!ok)
        value = -1;
    return std::clamp(value, MinCopyCount, MaxCopyCount);
}

// Cut to 300 characters first, then trimmed, so blanks at either end count toward the limit: 10
// leading blanks and 300 letters keep only 290 letters.
QString NormalizePrintFooter(const QString& AText) { return AText.left(MaxPrintFooterLength).trimmed(); }

// Idle maps to ready, Active to printing, and both Aborted and Error to the error code.
quint32 PrinterStatusCode(QPrinter::PrinterState AState) {
    switch (AState) {
        case QPrinter::Idle:
            return PrinterStatusReady;
        case QPrinter::Active:
            return PrinterStatusPrinting;
        case QPrinter::Aborted:
        case QPrinter::Error:
            return PrinterStatusError;
    }
    // Reached only for a state value outside the four enumerators.
    return PrinterStatusError;
}

QString PrinterStatusText(quint32 AStatus) {
    // Pairs each status value with the key of its localized text.
    static const std::array<std::pair<quint32, const char*>, 22> kNames = {{
        {0x0, "PRINTER_STATUS_READY"},
        {0x2, "PRINTER_STATUS_ERROR"},
        {0x4, "PRINTER_STATUS_PENDING_DELETION"},
        {0x8, "PRINTER_STATUS_PAPER_JAM"},
        {0x10, "PRINTER_STATUS_PAPER_OUT"},
        {0x20, "PRINTER_STATUS_MANUAL_FEED"},
        {0x40, "PRINTER_STATUS_PAPER_PROBLEM"},
        {0x100, "PRINTER_STATUS_IO_ACTIVE"},
        {0x200, "PRINTER_STATUS_BUSY"},
        {0x400, "PRINTER_STATUS_PRINTING"},
        {0x800, "PRINTER_STATUS_OUTPUT_BIN_FULL"},
        {0x1000, "PRINTER_STATUS_NOT_AVAILABLE"},
        {0x2000, "PRINTER_STATUS_WAITING"},
        {0x4000, "PRINTER_STATUS_PROCESSING"},
        {0x8000, "PRINTER_STATUS_INITIALIZING"},
        {0x10000, "PRINTER_STATUS_WARMING_UP"},
        {0x20000, "PRINTER_STATUS_TONER_LOW"},
        {0x40000, "PRINTER_STATUS_NO_TONER"},
        {0x80000, "PRINTER_STATUS_PAGE_PUNT"},
        {0x100000, "PRINTER_STATUS_USER_INTERVENTION"},
        {0x200000, "PRINTER_STATUS_OUT_OF_MEMORY"},
        {0x400000, "PRINTER_STATUS_DOOR_OPEN"},
    }};
    // Looks for an exact match, so a value with several bits set matches no entry and falls
    // through to the unknown text with the value in decimal.
    for (const auto& [value, key] : kNames)
        if (value == AStatus)
            return LocalizedText(QString::fromLatin1(key));
    return FormatText(LocalizedText(QStringLiteral("PRINTER_STATUS_UNKNOWN")), {QString::number(AStatus)});
}

bool PreviewZoomItem(int AIndex, TPreviewZoom& AZoom) {
    static constexpr int kPercents[] = {500, 200, 150, 100, 75, 50, 25, 10};
    // Items 0..7 take a custom percentage from the table in the zoom box's order: index 4 gives
    // 75.
    if (AIndex >= 0 && AIndex < 8) {
        AZoom = {pzmCustom, kPercents[AIndex]};
        return true;
    }
    // Items 8 and 9 change only the mode and keep the caller's Percent; ChooseZoomItem fills it
    // with the current zoom beforehand. Any other index leaves AZoom untouched.
    if (AIndex == 8) {
        AZoom = {pzmPageWidth, AZoom.Percent};
        return true;
    }
    if (AIndex == 9) {
        AZoom = {pzmFullPage, AZoom.Percent};
        return true;
    }
    return false;
}

TZoomTextResult ParsePreviewZoomText(const QString& AText, int& APercent) {
    QString text = AText;
    // Every "%" is removed, wherever it is, then the rest is trimmed: "75 %" gives 75, accepted;
    // "5%" is out of range; "" or "abc" is not a number. APercent is written only when the text is
    // accepted.
    text.remove(QLatin1Char('%'));
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return ztrNotNumber;
    if (value < MinPreviewZoom || value > MaxPreviewZoom)
        return ztrOutOfRange;
    APercent = value;
    return ztrAccepted;
}

// 150 gives "150%", the same form as the zoom box's own items.
QString PreviewZoomText(int APercent) { return QString::number(APercent) + QLatin1Char('%'); }

TPreviewPageCommands PreviewPageCommandStates(bool AInPreview, int APage, int APageCount) {
    TPreviewPageCommands result;
    result.Close = AInPreview;
    // Close depends only on being in preview; with no pages every page command stays off.
    if (!AInPreview || APageCount < 1)
        return result;
    // For page 2 of 3 all four are on; for 3 of 3 only First and Previous; for 1 of 1 none.
    result.First = APage != 1;
    result.Previous = APage > 1;
    result.Next = APage != APageCount;
    result.Last = APage != APageCount;
    return result;
}

// The format's first argument is the page and the second the page count.
QString PreviewPageText(int APage, int APageCount) {
    return QStringLiteral("  ") + FormatText(LocalizedText(QStringLiteral("PREVIEW_PAGE_FORMAT_STRING")),
                                             {QString::number(APage), QString::number(APageCount)});
}

}  // namespace zel
