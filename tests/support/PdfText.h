#pragma once

// The text of printed PDF files, read back with poppler's pdftotext, for
// the tests that find what a print put on its pages.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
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

// A word on a page and its box in points from the page's top left.
struct TPdfWord {
    int Page = 0;  // from 1
    QString Text;
    QRectF Box;
};

// Every word of the pages in reading order; empty when the file cannot be
// read.
inline QList<TPdfWord> PdfWords(const QString& AFileName) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             AFileName, QStringLiteral("-")});
    if (!tool.waitForFinished(60000))
        return {};
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<TPdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(QString::fromUtf8(tool.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(5).isNull() && m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        words.append({page, m.captured(5),
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// A picture drawn on a page, as poppler lists it: the page (from 1), its
// pixels and their resolution where drawn, which give its drawn size.
struct TPdfImage {
    int Page = 0;
    int Width = 0;
    int Height = 0;
    double XPpi = 0;
    double YPpi = 0;
    // The drawn size in millimetres.
    double WidthMm() const { return XPpi > 0 ? Width / XPpi * 25.4 : 0; }
    double HeightMm() const { return YPpi > 0 ? Height / YPpi * 25.4 : 0; }
};

// Every picture drawn on the pages (their masks left out); empty when the
// file cannot be read.
inline QList<TPdfImage> PdfImages(const QString& AFileName) {
    QProcess tool;
    tool.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), AFileName});
    if (!tool.waitForFinished(60000))
        return {};
    QList<TPdfImage> images;
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        if (f.size() < 14 || f[2] != QStringLiteral("image"))
            continue;
        bool ok = false;
        TPdfImage image;
        image.Page = f[0].toInt(&ok);
        if (!ok)
            continue;
        image.Width = f[3].toInt();
        image.Height = f[4].toInt();
        image.XPpi = f[12].toDouble();
        image.YPpi = f[13].toDouble();
        images.append(image);
    }
    return images;
}

// The size of each page in millimetres, as drawn (rotation taken in).
inline QList<QSizeF> PdfPageSizes(const QString& AFileName) {
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("100000"), AFileName});
    if (!tool.waitForFinished(60000))
        return {};
    QList<QSizeF> sizes;
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    static const QRegularExpression rotation(QStringLiteral("^Page\\s+\\d+ rot:\\s+(\\d+)"));
    for (const QString& line : lines) {
        if (const QRegularExpressionMatch m = size.match(line); m.hasMatch())
            sizes.append(QSizeF(m.captured(1).toDouble() / 72 * 25.4, m.captured(2).toDouble() / 72 * 25.4));
        else if (const QRegularExpressionMatch r = rotation.match(line); r.hasMatch() && !sizes.isEmpty() &&
                                                                          (r.captured(1).toInt() / 90) % 2 == 1)
            sizes.last().transpose();
    }
    return sizes;
}

}  // namespace zel::test
