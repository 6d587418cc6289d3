/*
 * Paints the player's skin pictures with QPainter on transparent ARGB images and hands them out by
 * resource name. A static table maps each name to a lambda that calls one of the painters with its
 * own colours or word, so nothing is painted until a name is first asked for. SkinPicture looks in
 * its cache first, paints and stores the picture on the first request, and returns a shared null
 * image for a name the table lacks.
 */
#include "views/SkinPictures.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace zel {

namespace {

QImage Blank(int AWidth, int AHeight) {
    // Premultiplied ARGB filled transparent, so antialiased strokes blend into see-through edges
    // rather than onto a background colour.
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A sheet with a folded corner and three text lines: an exam file.
QImage ExamIcon(const QColor& AEdge, const QColor& ALines) {
    QImage image = Blank(12, 14);
    QPainter painter(&image);
    // The top-right corner is cut from (8,0) to (11,3); the two lines below draw the fold's edges
    // inside that cut.
    QPolygon sheet({QPoint(0, 0), QPoint(8, 0), QPoint(11, 3), QPoint(11, 13), QPoint(0, 13)});
    painter.setPen(AEdge);
    painter.setBrush(Qt::white);
    painter.drawPolygon(sheet);
    painter.drawLine(8, 0, 8, 3);
    painter.drawLine(8, 3, 11, 3);
    painter.setPen(ALines);
    // Three text lines at y 5, 8 and 11, running from x 2 to 9 inside the sheet's 0 to 11 width.
    for (int y : {5, 8, 11})
        painter.drawLine(2, y, 9, y);
    return image;
}

// The sort arrows: a small filled triangle pointing down or up.
QImage SortArrow(bool ADown) {
    QImage image = Blank(10, 5);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3C, 0x5A, 0x78));
    // With no pen only the fill shows; down puts the base on the top edge and the tip at (5,5),
    // and up mirrors it.
    if (ADown)
        painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(5, 5)}));
    else
        painter.drawPolygon(QPolygon({QPoint(0, 5), QPoint(10, 5), QPoint(5, 0)}));
    return image;
}

QImage CheckMark() {
    QImage image = Blank(14, 14);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1E, 0x7D, 0x32), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(2.5, 7.5), QPointF(5.5, 10.5), QPointF(11.5, 3.5)}));
    return image;
}

// The result badges of the review list: a rounded plate with a mark and the
// word in the picture's language.
QImage ResultBadge(bool ACorrect, const QString& AWord) {
    QImage image = Blank(59, 15);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = ACorrect ? QColor(0xDF, 0xF5, 0xDC) : QColor(0xFB, 0xE0, 0xDF);
    const QColor ink = ACorrect ? QColor(0x1E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28);
    painter.setPen(ink);
    painter.setBrush(fill);
    // The half-pixel offset puts the 1-pixel border on pixel centres, so the 58 by 14 plate stays
    // inside the 59 by 15 image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 58, 14), 4, 4);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The tick or cross sits in the left 13 pixels; the word is centred in the rest, from x 13 to
    // 58.
    if (ACorrect) {
        painter.drawPolyline(QPolygonF({QPointF(4, 7.5), QPointF(6.5, 10), QPointF(11, 4.5)}));
    } else {
        painter.drawLine(QPointF(4.5, 4.5), QPointF(10, 10));
        painter.drawLine(QPointF(10, 4.5), QPointF(4.5, 10));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRect(13, 0, 45, 15), Qt::AlignCenter, AWord);
    return image;
}

const QHash<QString, std::function<QImage()>>& Painters() {
    static const QHash<QString, std::function<QImage()>> painters = {
        {QStringLiteral("EXAM_ICO"), [] { return ExamIcon(QColor(0x5A, 0x78, 0x96), QColor(0x9C, 0xB4, 0xCC)); }},
        {QStringLiteral("EXAM_ICO_SEL"), [] { return ExamIcon(QColor(0xC0, 0x72, 0x1E), QColor(0xE8, 0xA8, 0x5C)); }},
        {QStringLiteral("DROPDOWNBTN"), [] { return SortArrow(true); }},
        {QStringLiteral("DROPDOWNBTN2"), [] { return SortArrow(false); }},
        {QStringLiteral("CHECK_ICO"), [] { return CheckMark(); }},
        {QStringLiteral("CORRECT_ICO"), [] { return ResultBadge(true, QStringLiteral("Correct")); }},
        {QStringLiteral("INCORRECT_ICO"), [] { return ResultBadge(false, QStringLiteral("Incorrect")); }},
        {QStringLiteral("CORRECT_RU_ICO"), [] { return ResultBadge(true, QStringLiteral("Верно")); }},
        {QStringLiteral("INCORRECT_RU_ICO"), [] { return ResultBadge(false, QStringLiteral("Неверно")); }},
    };
    return painters;
}

}  // namespace

const QImage& SkinPicture(const QString& AName) {
    static QHash<QString, QImage> cache;
    static const QImage none;
    // Once painted, a name is served from the cache and never painted again.
    const auto cached = cache.constFind(AName);
    if (cached != cache.constEnd())
        return *cached;
    const auto painter = Painters().constFind(AName);
    // Unknown names get the static null image, which is not put in the cache.
    if (painter == Painters().constEnd())
        return none;
    return *cache.insert(AName, (*painter)());
}

}  // namespace zel
