#pragma once

// Web text with paragraphs and lists of every kind, as a browser puts it on
// the clipboard, and the check that a printed PDF places its lines and list
// markers as a view of the same text shows them: spacing, indents, marker
// texts and their size, each in proportion (the screen's pixels are points
// at 72 per its inch).

#include "support/PdfText.h"

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QRegularExpression>
#include <QSizeF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace zel::test {

// Each paragraph or list item starts with a word found nowhere else.
inline QString PastedWebText() {
    return QStringLiteral(
        "<p>alphaword one</p><p>betaword two</p>"
        "<ol type=\"a\"><li>lowaword</li><li>lowbword<ol type=\"i\"><li>romiword</li><li>romiiword</li></ol></li>"
        "<li>lowcword</li></ol>"
        "<ul><li>bulxword<ul><li>bulyword</li></ul></li></ul>"
        "<ol type=\"A\"><li>upaword</li></ol><ol type=\"I\"><li>bigiword</li></ol><ol><li>numaword</li></ol>"
        "<p>gammaword three</p>");
}

inline QStringList PastedWebWords() {
    return {QStringLiteral("alphaword"), QStringLiteral("betaword"),  QStringLiteral("lowaword"),
            QStringLiteral("lowbword"),  QStringLiteral("romiword"),  QStringLiteral("romiiword"),
            QStringLiteral("lowcword"),  QStringLiteral("bulxword"),  QStringLiteral("bulyword"),
            QStringLiteral("upaword"),   QStringLiteral("bigiword"),  QStringLiteral("numaword"),
            QStringLiteral("gammaword")};
}

// Where a view shows a word: the top left of its line at the word, in
// points, and the marker of its list item (a number's text; "*" for a
// drawn bullet; empty outside lists).
struct TShownWord {
    QString Word;
    QPointF At;
    QString Marker;
};

inline std::optional<TShownWord> ShownWord(const QTextDocument& ADocument, const QString& AWord, qreal ADpi) {
    const QTextCursor found = ADocument.find(AWord, 0, QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return std::nullopt;
    const QTextBlock block = found.block();
    const QTextLayout* layout = block.layout();
    const int at = found.selectionStart() - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(at) : QTextLine();
    if (!line.isValid())
        return std::nullopt;
    const QRectF bounds = ADocument.documentLayout()->blockBoundingRect(block);
    const QPointF pixels(bounds.left() + line.cursorToX(at), bounds.top() + line.y());
    TShownWord shown{AWord, pixels * 72.0 / ADpi, QString()};
    if (const QTextList* list = block.textList()) {
        switch (list->format().style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare:
            shown.Marker = QStringLiteral("*");
            break;
        default:
            shown.Marker = list->itemText(block);
            break;
        }
    }
    return shown;
}

// Where an editor or view shows a word, from its first letter to its
// last, and the room of its page (the document's frame inside its margins),
// in points; none where the word is not shown whole on one line.
struct TShownSpan {
    qreal Left = 0;
    qreal Right = 0;
    qreal RoomLeft = 0;
    qreal RoomRight = 0;
};

inline std::optional<TShownSpan> ShownSpan(const QTextDocument& ADocument, const QString& AWord, qreal ADpi) {
    const QTextCursor found = ADocument.find(AWord, 0, QTextDocument::FindWholeWords | QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return std::nullopt;
    const QTextBlock block = found.block();
    const QTextLayout* layout = block.layout();
    const int from = found.selectionStart() - block.position();
    const int to = found.selectionEnd() - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(from) : QTextLine();
    if (!line.isValid() || layout->lineForTextPosition(to).lineNumber() != line.lineNumber())
        return std::nullopt;
    QAbstractTextDocumentLayout* pages = ADocument.documentLayout();
    const QRectF bounds = pages->blockBoundingRect(block);
    const QTextFrame* root = ADocument.rootFrame();
    const QTextFrameFormat frame = root->frameFormat();
    const qreal inset = frame.border() + frame.padding();
    const qreal scale = 72.0 / ADpi;
    return TShownSpan{(bounds.left() + line.cursorToX(from)) * scale, (bounds.left() + line.cursorToX(to)) * scale,
                      (frame.leftMargin() + inset) * scale,
                      (pages->frameBoundingRect(const_cast<QTextFrame*>(root)).width() - frame.rightMargin() - inset) *
                          scale};
}

// The printed PDF against the shown document: from each word to the next,
// the same step down and across (within a tenth and 2.5 points, what the
// fonts' rounding to screen pixels makes of a line), and before each item
// of a numbered list its shown number, as high as the item's text and on
// its line.
inline ::testing::AssertionResult PrintedAsShown(const QString& APdf, const QTextDocument& AShown, qreal ADpi) {
    const QList<TPdfWord> printed = PdfWords(APdf);
    QList<TShownWord> shown;
    QList<TPdfWord> words;
    QStringList faults;
    for (const QString& word : PastedWebWords()) {
        const std::optional<TShownWord> view = ShownWord(AShown, word, ADpi);
        const auto pdf = std::find_if(printed.begin(), printed.end(),
                                      [&word](const TPdfWord& AWord) { return AWord.Text == word; });
        if (!view || pdf == printed.end()) {
            faults << word + (view ? QStringLiteral(" not printed") : QStringLiteral(" not shown"));
            continue;
        }
        shown << *view;
        words << *pdf;
    }
    for (qsizetype i = 1; i < shown.size(); ++i) {
        if (words[i].Page != words[i - 1].Page)
            continue;
        const QPointF view = shown[i].At - shown[i - 1].At;
        const QPointF pdf = words[i].Box.topLeft() - words[i - 1].Box.topLeft();
        const auto near = [](qreal APrinted, qreal AShownStep) {
            return std::abs(APrinted - AShownStep) <= std::max(2.5, std::abs(AShownStep) / 10);
        };
        if (!near(pdf.y(), view.y()) || !near(pdf.x(), view.x()))
            faults << QStringLiteral("%1 -> %2: printed %3, %4 pt; shown %5, %6 pt")
                          .arg(shown[i - 1].Word, shown[i].Word)
                          .arg(pdf.x(), 0, 'f', 1)
                          .arg(pdf.y(), 0, 'f', 1)
                          .arg(view.x(), 0, 'f', 1)
                          .arg(view.y(), 0, 'f', 1);
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QString& marker = shown[i].Marker;
        if (marker.isEmpty() || marker == QStringLiteral("*"))
            continue;
        const QRectF text = words[i].Box;
        // The word printed last before the item's text, left of it on its line.
        const TPdfWord* before = nullptr;
        for (const TPdfWord& word : printed)
            if (word.Page == words[i].Page && word.Box.right() <= text.left() &&
                std::abs(word.Box.center().y() - text.center().y()) < text.height() &&
                (!before || word.Box.right() > before->Box.right()))
                before = &word;
        if (!before || before->Text != marker) {
            faults << QStringLiteral("%1: marker %2 printed as %3")
                          .arg(shown[i].Word, marker, before ? before->Text : QStringLiteral("nothing"));
            continue;
        }
        if (std::abs(before->Box.bottom() - text.bottom()) > 0.6 || before->Box.height() < text.height() * 0.95)
            faults << QStringLiteral("%1: marker %2 at %3-%4 pt, its text at %5-%6 pt")
                          .arg(shown[i].Word, marker)
                          .arg(before->Box.top(), 0, 'f', 1)
                          .arg(before->Box.bottom(), 0, 'f', 1)
                          .arg(text.top(), 0, 'f', 1)
                          .arg(text.bottom(), 0, 'f', 1);
    }
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QLatin1Char('\n')).toStdString();
}

// A page of aligned lines and tables as it is pasted, and what its print
// keeps of the editor's layout of it. Each word of the page ends in "%1",
// which the test fills in with a mark of the cell it pastes into.
enum TLayoutCheckKind {
    lcCentred,  // a line centred in the room of its page (a list line: right of its marker)
    lcRight,    // a line at the room's right
    lcPixels,   // a table of pixels from First to Last: as wide
    lcShare,    // a table of Percent of the room from First to Last
    lcFills,    // a table from Inner to InnerLast filling the cell of the one from First to Last
};

struct TLayoutCheck {
    TLayoutCheckKind Kind = lcCentred;
    const char* First = nullptr;
    const char* Last = nullptr;
    int Percent = 0;
    const char* Inner = nullptr;
    const char* InnerLast = nullptr;
};

struct TLayoutCase {
    const char* Name;
    const char* Html;
    std::vector<TLayoutCheck> Checks;
};

inline void PrintTo(const TLayoutCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// The pages the print tests paste into the question and a choice.
inline std::vector<TLayoutCase> LayoutCases() {
    return {
        {"AlignedLines",
         "<p>Leftline%1</p><p align=\"center\">Centred%1</p><p align=\"right\">Righted%1</p>"
         "<ul><li style=\"text-align:center\">Centrelist%1</li></ul>"
         "<ol><li style=\"text-align:right\">Rightlist%1</li></ol>",
         {{lcCentred, "Centred"}, {lcRight, "Righted"}, {lcCentred, "Centrelist"}, {lcRight, "Rightlist"}}},
        {"Pixels",
         "<p>Leftline%1</p><table border=\"1\" width=\"320\"><tr><td>Pxleft%1</td>"
         "<td><p align=\"right\">Pxright%1</p></td></tr></table>",
         {{lcPixels, "Pxleft", "Pxright"}}},
        {"SuccessivePixels",
         "<p>Leftline%1</p><table border=\"1\" width=\"320\"><tr><td>Onea%1</td>"
         "<td><p align=\"right\">Oneb%1</p></td></tr></table>"
         "<table border=\"1\" width=\"500\"><tr><td>Twoa%1</td><td><p align=\"right\">Twob%1</p></td></tr></table>",
         {{lcPixels, "Onea", "Oneb"}, {lcPixels, "Twoa", "Twob"}}},
        {"Share",
         "<p>Leftline%1</p><table border=\"1\" width=\"60%\"><tr><td>Shareleft%1</td>"
         "<td><p align=\"right\">Shareright%1</p></td></tr></table>",
         {{lcShare, "Shareleft", "Shareright", 60}}},
        {"Nested",
         "<p>Leftline%1</p><table border=\"1\" width=\"60%\"><tr><td><p>Outerleft%1</p>"
         "<table border=\"1\" width=\"300\"><tr><td>Innerleft%1</td><td><p align=\"right\">Innerright%1</p></td>"
         "</tr></table><p align=\"right\">Outerright%1</p></td></tr></table>",
         {{lcShare, "Outerleft", "Outerright", 60}, {lcFills, "Outerleft", "Outerright", 0, "Innerleft", "Innerright"}}},
        // Wider than the printed column: printed whole inside it.
        {"Wider",
         "<p>Leftline%1</p><table border=\"1\" width=\"900\"><tr><td>Wideleft%1</td>"
         "<td>Sentencea%1 Sentenceb%1 Sentencec%1 Sentenced%1 Sentencee%1 Sentencef%1 Sentenceg%1</td>"
         "<td><p align=\"right\">Wideright%1</p></td></tr></table>",
         {}},
        // Its columns of pixels wider than the column together.
        {"WiderColumns",
         "<p>Leftline%1</p><table border=\"1\"><tr><td width=\"450\">Columna%1 Columnb%1 Columnc%1</td>"
         "<td width=\"450\"><p align=\"right\">Columnd%1 Columne%1 Columnf%1</p></td></tr></table>",
         {}},
    };
}

// The words of a case's page for a cell's mark.
inline QStringList LayoutWords(const TLayoutCase& ACase, const QString& AMark) {
    QTextDocument page;
    page.setHtml(QString::fromUtf8(ACase.Html).arg(AMark));
    return page.toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The editor's spans of the words.
using TShownSpans = std::map<QString, std::optional<TShownSpan>>;

inline TShownSpans ShownSpans(const QTextDocument& ADocument, const QStringList& AWords, qreal ADpi) {
    TShownSpans spans;
    for (const QString& word : AWords)
        spans[word] = ShownSpan(ADocument, word, ADpi);
    return spans;
}

// Where a printed cell's text stands across the page, in points.
struct TPrintRoom {
    qreal Left = 0;
    qreal Right = 0;
};

// The printed column of a PDF whose first page heads with AHeading at its
// left margin, its right margin as wide; a choice's text stands right of
// its letter's column (21 pixels), inside its row's 2 pixels on each side.
inline std::optional<std::pair<TPrintRoom, TPrintRoom>> PrintRooms(const QString& APdf,
                                                                   const QList<TPdfWord>& APrinted,
                                                                   const QString& AHeading) {
    const QList<QSizeF> sizes = PdfPageSizes(APdf);
    const auto heading = std::find_if(APrinted.begin(), APrinted.end(),
                                      [&](const TPdfWord& AWord) { return AWord.Text == AHeading; });
    if (sizes.isEmpty() || heading == APrinted.end())
        return std::nullopt;
    const qreal page = sizes.front().width() / 25.4 * 72;
    const TPrintRoom column{heading->Box.left(), page - heading->Box.left()};
    constexpr qreal kPoint = 0.75;  // a pixel at 96 per inch
    return std::pair{column, TPrintRoom{column.Left + 23 * kPoint, column.Right - 2 * kPoint}};
}

// The print of a case's page in a cell (its words AWords) against the
// editor's layout of it (AEdited): every word printed whole inside the
// cell's room, and each check's line or table placed in its room as the
// editor places it in its page, in points.
inline ::testing::AssertionResult PrintedAsEdited(const QList<TPdfWord>& APrinted, const QStringList& AWords,
                                                  const std::vector<TLayoutCheck>& AChecks, const QString& AMark,
                                                  const TShownSpans& AEdited, const TPrintRoom& ARoom) {
    QStringList faults;
    std::map<QString, QRectF> printed;
    for (const QString& word : AWords) {
        const auto pdf = std::find_if(APrinted.begin(), APrinted.end(),
                                      [&word](const TPdfWord& AWord) { return AWord.Text == word; });
        if (pdf == APrinted.end()) {
            faults << word + QStringLiteral(" not printed whole");
            continue;
        }
        printed[word] = pdf->Box;
        if (pdf->Box.left() < ARoom.Left - 1 || pdf->Box.right() > ARoom.Right + 1)
            faults << QStringLiteral("%1 printed at %2-%3 pt, out of its room %4-%5 pt")
                          .arg(word)
                          .arg(pdf->Box.left(), 0, 'f', 1)
                          .arg(pdf->Box.right(), 0, 'f', 1)
                          .arg(ARoom.Left, 0, 'f', 1)
                          .arg(ARoom.Right, 0, 'f', 1);
    }
    const auto edited = [&](const char* AWord) -> std::optional<TShownSpan> {
        const auto found = AEdited.find(QString::fromUtf8(AWord) + AMark);
        return found == AEdited.end() ? std::nullopt : found->second;
    };
    const auto box = [&](const char* AWord) -> std::optional<QRectF> {
        const auto found = printed.find(QString::fromUtf8(AWord) + AMark);
        return found == printed.end() ? std::nullopt : std::optional<QRectF>(found->second);
    };
    const auto near = [&](const char* AWhat, const char* AWord, qreal APrinted, qreal AEditor, qreal ATolerance) {
        if (std::abs(APrinted - AEditor) > ATolerance)
            faults << QStringLiteral("%1 %2: printed %3 pt, in the editor %4 pt")
                          .arg(QString::fromUtf8(AWord), QString::fromUtf8(AWhat))
                          .arg(APrinted, 0, 'f', 1)
                          .arg(AEditor, 0, 'f', 1);
    };
    const qreal room = ARoom.Right - ARoom.Left;
    for (const TLayoutCheck& check : AChecks) {
        const std::optional<TShownSpan> first = edited(check.First);
        const std::optional<QRectF> firstBox = box(check.First);
        if (!first) {
            faults << QString::fromUtf8(check.First) + QStringLiteral(" not whole in the editor");
            continue;
        }
        if (!firstBox)
            continue;
        const qreal leftGap = first->Left - first->RoomLeft;
        const qreal rightGap = first->RoomRight - first->Right;
        const qreal printedLeftGap = firstBox->left() - ARoom.Left;
        const qreal printedRightGap = ARoom.Right - firstBox->right();
        switch (check.Kind) {
        case lcCentred:
            if (leftGap < 20)
                faults << QString::fromUtf8(check.First) + QStringLiteral(" not centred in the editor");
            near("left room less right room", check.First, printedLeftGap - printedRightGap, leftGap - rightGap, 4);
            break;
        case lcRight:
            if (leftGap < 20)
                faults << QString::fromUtf8(check.First) + QStringLiteral(" not at the right in the editor");
            near("right room", check.First, printedRightGap, rightGap, 3);
            break;
        case lcPixels:
        case lcShare:
        case lcFills: {
            const std::optional<TShownSpan> last = edited(check.Last);
            const std::optional<QRectF> lastBox = box(check.Last);
            if (!last || !lastBox) {
                faults << QString::fromUtf8(check.Last) + QStringLiteral(" not whole");
                break;
            }
            const qreal span = last->Right - first->Left;
            const qreal printedSpan = lastBox->right() - firstBox->left();
            if (check.Kind == lcPixels) {
                near("table width", check.First, printedSpan, span, 3);
            } else if (check.Kind == lcShare) {
                // What the table's borders and padding take beside its
                // share is the same in both.
                const qreal frame = (first->RoomRight - first->RoomLeft) * check.Percent / 100 - span;
                near("table width", check.First, printedSpan, room * check.Percent / 100 - frame, 4);
            } else {
                const std::optional<TShownSpan> inner = edited(check.Inner);
                const std::optional<TShownSpan> innerLast = edited(check.InnerLast);
                const std::optional<QRectF> innerBox = box(check.Inner);
                const std::optional<QRectF> innerLastBox = box(check.InnerLast);
                if (!inner || !innerLast || !innerBox || !innerLastBox) {
                    faults << QString::fromUtf8(check.Inner) + QStringLiteral(" not whole");
                    break;
                }
                near("table width less its inner table's", check.Inner,
                     printedSpan - (innerLastBox->right() - innerBox->left()), span - (innerLast->Right - inner->Left),
                     3);
            }
            break;
        }
        }
    }
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QLatin1Char('\n')).toStdString();
}

}  // namespace zel::test
