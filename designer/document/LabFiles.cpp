/*
 * Builds a lab from an exported web page. The digits just before the closing INITEXTERNALDISPLAY
 * tag become the start parameter. The name before the first .SWF becomes the movie name and the
 * title, and the movie is loaded from the page's folder.
 */
#include "designer/document/LabFiles.h"

#include "model/ZELLab.h"
#include "platform/Streams.h"

#include <QFileInfo>

namespace zel {

namespace {

bool IsNameChar(char AChar) {
    return (AChar >= 'A' && AChar <= 'Z') || (AChar >= '0' && AChar <= '9') || AChar == ' ' || AChar == '-' ||
           AChar == '_';
}

}  // namespace

std::unique_ptr<TZELLab> ParseLabFromFile(const QString& AFileName) {
    auto lab = std::make_unique<TZELLab>();
    lab->LabHtmlContent.LoadFromFile(AFileName);
    const QByteArray page = lab->LabHtmlContent.Bytes();
    const QByteArray upper = page.toUpper();
    const qsizetype tag = upper.indexOf("</INITEXTERNALDISPLAY>");
    if (tag > 0) {
        qsizetype start = tag;
        while (start > 0 && upper.at(start - 1) >= '0' && upper.at(start - 1) <= '9')
            --start;
        lab->Param1 = QString::fromLatin1(page.mid(start, tag - start));
    }
    const qsizetype movie = upper.indexOf(".SWF");
    if (movie >= 0) {
        qsizetype start = movie;
        // The scan tests the upper-cased copy but takes the page's own bytes, so "Lab_1.swf" keeps
        // its case; it stops at any other character, such as a slash.
        while (start > 0 && IsNameChar(upper.at(start - 1)))
            --start;
        lab->LabName = QString::fromLatin1(page.mid(start, movie - start)) + QStringLiteral(".swf");
    }
    lab->LabTitle = lab->LabName;
    lab->LabFlashContent.LoadFromFile(QFileInfo(AFileName).absolutePath() + QLatin1Char('/') + lab->LabName);
    return lab;
}

}  // namespace zel
