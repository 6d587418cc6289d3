#pragma once

// The text of printed PDF files, read back with poppler's pdftotext, for
// the tests that find what a print put on its pages.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace zel::test {

inline bool HasPdfText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// The text of each page of a PDF file; empty when it cannot be read.
inline QStringList PdfPages(const QString& AFileName) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), AFileName,
                                             QStringLiteral("-")});
    if (!tool.waitForFinished(60000))
        return {};
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

}  // namespace zel::test
