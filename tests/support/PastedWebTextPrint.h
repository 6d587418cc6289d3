#pragma once

// Web text with paragraphs and lists of every kind, as a browser puts it on
// the clipboard, and the check that a printed PDF places its lines and list
// markers as a view of the same text shows them: spacing, indents, marker
// texts and their size, each in proportion (the screen's pixels are points
// at 72 per its inch).

#include "support/PdfText.h"

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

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

}  // namespace zel::test
