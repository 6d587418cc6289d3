// Draws the player's skin pictures and writes each as NAME.png into a
// folder, and beside it as NAME.argb, the same picture ready to paint:
// `zel_skin_generator <folder> NAME...`. The build runs it and compiles the
// pictures in under their names; an unknown name fails the build, so the
// list in the build files and the drawings here stay in step.
//
// NAME.argb is the width and height (32-bit, little-endian) and then the
// rows of premultiplied 32-bit pixels in the machine's order, exactly what
// decoding NAME.png to premultiplied pixels gives. The programs paint from
// these bytes where they lie in the program, with no decoding at start-up.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

QColor Rgb(unsigned ARRGGBB) { return QColor::fromRgb(0xFF000000u | ARRGGBB); }

QImage Blank(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A filled triangle pointing down (or up) across the whole picture.
QImage Arrow(int AWidth, int AHeight, bool AUp, QColor AColor) {
    QImage image = Blank(AWidth, AHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AColor);
    QPolygonF shape;
    if (AUp)
        shape << QPointF(0, AHeight) << QPointF(AWidth, AHeight) << QPointF(AWidth / 2.0, 0);
    else
        shape << QPointF(0, 0) << QPointF(AWidth, 0) << QPointF(AWidth / 2.0, AHeight);
    p.drawPolygon(shape);
    return image;
}

// A chevron pointing left or right, for the Previous and Next buttons.
QImage Chevron(bool ALeft, QColor AColor) {
    QImage image = Blank(10, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AColor, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (ALeft)
        p.drawPolyline(QPolygonF() << QPointF(8, 2) << QPointF(2, 8) << QPointF(8, 14));
    else
        p.drawPolyline(QPolygonF() << QPointF(2, 2) << QPointF(8, 8) << QPointF(2, 14));
    return image;
}

void DrawTick(QPainter& APainter, QRectF ABox, QColor AColor, qreal AWidth) {
    APainter.setPen(QPen(AColor, AWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal w = ABox.width();
    const qreal h = ABox.height();
    APainter.drawPolyline(QPolygonF() << ABox.topLeft() + QPointF(w * 0.18, h * 0.52)
                                      << ABox.topLeft() + QPointF(w * 0.42, h * 0.76)
                                      << ABox.topLeft() + QPointF(w * 0.84, h * 0.24));
}

// The picture check box: a square frame, a tick when checked; the disabled
// look doubles as the pressed look.
QImage CheckBox(bool AChecked, bool ADisabled) {
    QImage image = Blank(15, 15);
    QPainter p(&image);
    p.setPen(ADisabled ? Rgb(0xC4C4C4) : Rgb(0x8E8F8F));
    p.setBrush(ADisabled ? Rgb(0xE6E6E6) : Qt::white);
    p.drawRect(0, 0, 14, 14);
    if (AChecked) {
        p.setRenderHint(QPainter::Antialiasing);
        DrawTick(p, QRectF(1, 1, 13, 13), ADisabled ? Rgb(0x9A9A9A) : Rgb(0x215884), 2.2);
    }
    return image;
}

QImage RadioButton(bool AChecked, bool ADisabled) {
    QImage image = Blank(15, 15);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(ADisabled ? Rgb(0xC4C4C4) : Rgb(0x8E8F8F));
    p.setBrush(ADisabled ? Rgb(0xE6E6E6) : Qt::white);
    p.drawEllipse(QRectF(0.5, 0.5, 14, 14));
    if (AChecked) {
        p.setPen(Qt::NoPen);
        p.setBrush(ADisabled ? Rgb(0x9A9A9A) : Rgb(0x215884));
        p.drawEllipse(QRectF(4, 4, 7, 7));
    }
    return image;
}

// The small box of the toggle button.
QImage CheckedButtonBox(bool APressed) {
    QImage image = Blank(11, 11);
    QPainter p(&image);
    p.fillRect(image.rect(), APressed ? Rgb(0xD0D0D0) : Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    DrawTick(p, QRectF(0, 0, 11, 11), Rgb(0x1A354A), 1.8);
    return image;
}

QImage CaptionBackground(int AWidth, int AHeight, QColor ATop, QColor ABottom) {
    QImage image(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 0, AHeight);
    gradient.setColorAt(0, ATop);
    gradient.setColorAt(1, ABottom);
    p.fillRect(image.rect(), gradient);
    return image;
}

// The product mark: a rounded square with a check, then the name in white,
// for the dark caption bars.
QImage Logo(int AWidth, int AHeight, int AMark, int ATextSize) {
    QImage image = Blank(AWidth, AHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(2, (AHeight - AMark) / 2.0, AMark, AMark);
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0x2585D2));
    p.drawRoundedRect(mark, AMark / 5.0, AMark / 5.0);
    DrawTick(p, mark.adjusted(AMark * 0.15, AMark * 0.15, -AMark * 0.15, -AMark * 0.15), Qt::white, AMark / 7.0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(ATextSize);
    font.setBold(true);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("ZEL Player"));
    const QRectF bounds = text.boundingRect();
    p.translate(mark.right() + AMark / 3.0 - bounds.left(), AHeight / 2.0 - bounds.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(text);
    return image;
}

// The status icons of the caption strip, 48 x 48.
QImage WarningIcon() {
    QImage image = Blank(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Rgb(0xC98A00), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Rgb(0xFFC83D));
    p.drawPolygon(QPolygonF() << QPointF(24, 4) << QPointF(45, 43) << QPointF(3, 43));
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0x3A3A3A));
    p.drawRoundedRect(QRectF(21.5, 15, 5, 17), 2, 2);
    p.drawEllipse(QRectF(21.5, 35, 5, 5));
    return image;
}

// The stopwatch beside the countdown, white on the blue status line.
QImage TimerIcon() {
    QImage image = Blank(20, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 4, 16, 16));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 1.5), QPointF(13, 1.5));
    p.drawLine(QPointF(10, 12), QPointF(10, 7));
    p.drawLine(QPointF(10, 12), QPointF(13.5, 14));
    return image;
}

QImage ErrorIcon() {
    QImage image = Blank(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0xD83B3B));
    p.drawEllipse(QRectF(3, 3, 42, 42));
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(32, 32));
    p.drawLine(QPointF(32, 16), QPointF(16, 32));
    return image;
}

QImage QuestionIcon() {
    QImage image = Blank(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0x2E7BC6));
    p.drawEllipse(QRectF(3, 3, 42, 42));
    QPainterPath hook;
    hook.moveTo(17, 18);
    hook.cubicTo(17, 10, 31, 10, 31, 18);
    hook.cubicTo(31, 23, 24, 23, 24, 29);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(21.5, 33, 5, 5));
    return image;
}

// The main window's start button face.
QImage StartButton(QColor ATop, QColor ABottom, QColor AEdge) {
    QImage image = Blank(138, 43);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 43);
    gradient.setColorAt(0, ATop);
    gradient.setColorAt(1, ABottom);
    p.setPen(QPen(AEdge, 1));
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(0.5, 0.5, 137, 42), 5, 5);
    return image;
}

QImage TabScrollButton(bool ALeft) {
    QImage image(20, 21, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(image.rect(), Rgb(0xF5F5F5));
    p.setPen(Rgb(0xA09683));
    p.drawRect(0, 0, 19, 20);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0x4E4E4E));
    if (ALeft)
        p.drawPolygon(QPolygonF() << QPointF(12.5, 6) << QPointF(12.5, 15) << QPointF(7, 10.5));
    else
        p.drawPolygon(QPolygonF() << QPointF(7.5, 6) << QPointF(7.5, 15) << QPointF(13, 10.5));
    return image;
}

// The password dialog's padlock: a steel shackle over a golden body with a
// dark keyhole.
QImage LockIcon() {
    QImage image = Blank(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Rgb(0x6F7B86), 5, Qt::SolidLine, Qt::FlatCap));
    QPainterPath shackle;
    shackle.moveTo(14, 24);
    shackle.lineTo(14, 15);
    shackle.arcTo(QRectF(14, 5, 20, 20), 180, -180);
    shackle.lineTo(34, 24);
    p.drawPath(shackle);
    QLinearGradient body(0, 21, 0, 45);
    body.setColorAt(0, Rgb(0xF6C94A));
    body.setColorAt(1, Rgb(0xC98A12));
    p.setPen(QPen(Rgb(0x9A6A0E), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(7.5, 21.5, 33, 24), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(0x4A3206));
    p.drawEllipse(QRectF(20.5, 27, 7, 7));
    p.drawPolygon(QPolygonF() << QPointF(22.5, 32) << QPointF(25.5, 32) << QPointF(26.5, 40) << QPointF(21.5, 40));
    return image;
}

// The zoom box: a rounded plate with the loupe at the top and room for the
// plus and minus signs the box draws itself.
QImage ZoomBackground() {
    QImage image = Blank(33, 85);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Rgb(0xBCBBB8), 1));
    p.setBrush(QColor(0xF5, 0xF5, 0xF5, 230));
    p.drawRoundedRect(QRectF(0.5, 0.5, 32, 84), 4, 4);
    p.setPen(Rgb(0xD7D6D2));
    p.drawLine(QPointF(5, 27.5), QPointF(28, 27.5));
    p.drawLine(QPointF(5, 55.5), QPointF(28, 55.5));
    return image;
}

QImage Loupe(QColor AColor) {
    QImage image = Blank(33, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AColor, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(9, 3, 12, 12));
    p.setPen(QPen(AColor, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19.5, 13.5), QPointF(24.5, 19.5));
    return image;
}

// A sheet with a folded corner and three text lines: an exam file.
QImage ExamIcon(const QColor& AEdge, const QColor& ALines) {
    QImage image = Blank(12, 14);
    QPainter painter(&image);
    QPolygon sheet({QPoint(0, 0), QPoint(8, 0), QPoint(11, 3), QPoint(11, 13), QPoint(0, 13)});
    painter.setPen(AEdge);
    painter.setBrush(Qt::white);
    painter.drawPolygon(sheet);
    painter.drawLine(8, 0, 8, 3);
    painter.drawLine(8, 3, 11, 3);
    painter.setPen(ALines);
    for (int y : {5, 8, 11})
        painter.drawLine(2, y, 9, y);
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
// word in the picture's language. The plate is as wide as the longer word of
// its language needs in the font it is drawn in (whatever face stands in for
// it here), so that both badges of a language are equally wide and neither
// word runs into the mark or under the frame.
QImage ResultBadge(bool ACorrect, const QString& AWord, const QString& APairWord) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The word's whole extent from its pen position: its advance or its ink,
    // whichever reaches further, and ink left of the pen too.
    auto extent = [&](const QString& AText) {
        const QRect ink = metrics.boundingRect(AText);
        return std::max(metrics.horizontalAdvance(AText), ink.right() + 1) - std::min(0, ink.left());
    };
    // The mark takes columns 3 to 11; the word starts after two clear
    // columns and ends three clear columns before the frame's last one.
    constexpr int kTextLeft = 14;
    constexpr int kTextRight = 4;
    const int room = std::max(extent(AWord), extent(APairWord));
    const int width = kTextLeft + room + kTextRight;
    QImage image = Blank(width, 15);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = ACorrect ? QColor(0xDF, 0xF5, 0xDC) : QColor(0xFB, 0xE0, 0xDF);
    const QColor ink = ACorrect ? QColor(0x1E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28);
    painter.setPen(ink);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, 14), 4, 4);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    if (ACorrect) {
        painter.drawPolyline(QPolygonF({QPointF(4, 7.5), QPointF(6.5, 10), QPointF(11, 4.5)}));
    } else {
        painter.drawLine(QPointF(4.5, 4.5), QPointF(10, 10));
        painter.drawLine(QPointF(10, 4.5), QPointF(4.5, 10));
    }
    painter.setFont(font);
    painter.setPen(ink);
    // The shorter word stands in the middle of the room.
    const int left = kTextLeft + (room - extent(AWord)) / 2 - std::min(0, metrics.boundingRect(AWord).left());
    painter.drawText(QRect(left, 0, width - left, 15), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, AWord);
    return image;
}

// The score report's bar chart: a track 515 pixels wide and bars 511
// wide, all 18 high. The report draws a bar's first V pixels 2 pixels
// inside the track, so the widest bar (a score of 1000) fills the track up
// to its right frame.
constexpr int kChartTrackWidth = 515;
constexpr int kChartBarWidth = 511;
constexpr int kChartHeight = 18;

QImage ChartTrack() {
    QImage image(kChartTrackWidth, kChartHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Rgb(0xEDEDED));
    QPainter p(&image);
    p.setPen(Rgb(0xC8C8C8));
    p.drawRect(0, 0, kChartTrackWidth - 1, kChartHeight - 1);
    // Tenths of the scale, faint.
    p.setPen(Rgb(0xDADADA));
    for (int i = 1; i < 10; ++i) {
        const int x = 2 + (kChartBarWidth - 1) * i / 10;
        p.drawLine(x, 1, x, kChartHeight - 2);
    }
    return image;
}

// A flat bar, lighter along its top edge; every pixel is opaque so the
// colour the report's tests look for is the bar's own.
QImage ChartBar(QColor ATop, QColor AFill) {
    QImage image(kChartBarWidth, kChartHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(AFill);
    QPainter p(&image);
    p.setPen(ATop);
    p.drawLine(0, 0, kChartBarWidth - 1, 0);
    p.drawLine(0, 1, kChartBarWidth - 1, 1);
    return image;
}

const std::map<QString, std::function<QImage()>>& Pictures() {
    static const std::map<QString, std::function<QImage()>> pictures = {
        // The caption bars are dark: their glyphs, menu texts and titles
        // are drawn in white.
        {"CAPTION_BG_1", [] { return CaptionBackground(348, 74, Rgb(0x1F4F78), Rgb(0x0C2F4D)); }},
        {"CAPTION_BG_2", [] { return CaptionBackground(716, 61, Rgb(0x1F4F78), Rgb(0x0C2F4D)); }},
        {"CAPTION_LOGO_1", [] { return Logo(324, 73, 44, 34); }},
        {"CAPTION_LOGO_2", [] { return Logo(129, 26, 20, 15); }},
        {"ICO_WARNING", WarningIcon},
        {"ICO_ERROR", ErrorIcon},
        {"ICO_QUESTION", QuestionIcon},
        {"TIMER_ICO", TimerIcon},
        {"LOCK_ICO", LockIcon},
        {"PREV_BTN_ICO", [] { return Chevron(true, Qt::white); }},
        {"NEXT_BTN_ICO", [] { return Chevron(false, Qt::white); }},
        {"PREV_BTN_D_ICO", [] { return Chevron(true, Rgb(0xE4E8EC)); }},
        {"NEXT_BTN_D_ICO", [] { return Chevron(false, Rgb(0xE4E8EC)); }},
        {"BUTTON_START", [] { return StartButton(Rgb(0x2585D2), Rgb(0x0767B4), Rgb(0x05508C)); }},
        {"BUTTON_START_HOVER", [] { return StartButton(Rgb(0x3F9BE6), Rgb(0x1C7CC8), Rgb(0x05508C)); }},
        {"BUTTON_START_DISABLED", [] { return StartButton(Rgb(0xD5DBE0), Rgb(0xC4CED7), Rgb(0xAEB8C1)); }},
        {"CHECKED_BTN_1", [] { return CheckedButtonBox(false); }},
        {"CHECKED_BTN_2", [] { return CheckedButtonBox(true); }},
        {"POPUP_BTN_ICO", [] { return Arrow(10, 8, true, Qt::white); }},
        {"CHECKBOX_CHECKED", [] { return CheckBox(true, false); }},
        {"CHECKBOX_UNCHECKED", [] { return CheckBox(false, false); }},
        {"CHECKBOX_CHECKED_DIS", [] { return CheckBox(true, true); }},
        {"CHECKBOX_UNCHECKED_DIS", [] { return CheckBox(false, true); }},
        {"RADIO_CHECKED", [] { return RadioButton(true, false); }},
        {"RADIO_UNCHECKED", [] { return RadioButton(false, false); }},
        {"RADIO_CHECKED_DIS", [] { return RadioButton(true, true); }},
        {"RADIO_UNCHECKED_DIS", [] { return RadioButton(false, true); }},
        {"DROPDOWNBTN", [] { return Arrow(10, 5, false, Rgb(0x4E4E4E)); }},
        {"DROPDOWNBTN_D", [] { return Arrow(10, 5, false, Rgb(0xB4B4B4)); }},
        {"DROPDOWNBTN_DL", [] { return Arrow(10, 5, false, Rgb(0xC0C0C0)); }},
        {"DROPDOWNBTN_HOVER", [] { return Arrow(10, 5, false, Rgb(0x215884)); }},
        {"DROPDOWNBTN2", [] { return Arrow(10, 5, true, Rgb(0x4E4E4E)); }},
        {"DROPDOWNBTN_D2", [] { return Arrow(10, 5, true, Rgb(0xB4B4B4)); }},
        {"DROPDOWNBTN_HOVER2", [] { return Arrow(10, 5, true, Rgb(0x215884)); }},
        {"FLAT_TAB_LEFT", [] { return TabScrollButton(true); }},
        {"FLAT_TAB_RIGHT", [] { return TabScrollButton(false); }},
        {"BACK_BTN", ZoomBackground},
        {"ZOOM_BTN", [] { return Loupe(Rgb(0x5F5F5F)); }},
        {"ZOOM_BTN_HOVER", [] { return Loupe(Rgb(0x215884)); }},
        {"EXAM_ICO", [] { return ExamIcon(QColor(0x5A, 0x78, 0x96), QColor(0x9C, 0xB4, 0xCC)); }},
        {"EXAM_ICO_SEL", [] { return ExamIcon(QColor(0xC0, 0x72, 0x1E), QColor(0xE8, 0xA8, 0x5C)); }},
        {"CHECK_ICO", CheckMark},
        {"CORRECT_ICO", [] { return ResultBadge(true, QStringLiteral("Correct"), QStringLiteral("Incorrect")); }},
        {"INCORRECT_ICO", [] { return ResultBadge(false, QStringLiteral("Incorrect"), QStringLiteral("Correct")); }},
        {"CORRECT_RU_ICO", [] { return ResultBadge(true, QStringLiteral("Верно"), QStringLiteral("Неверно")); }},
        {"INCORRECT_RU_ICO", [] { return ResultBadge(false, QStringLiteral("Неверно"), QStringLiteral("Верно")); }},
        {"CHART_BACK", ChartTrack},
        {"CHART_BLUE", [] { return ChartBar(Rgb(0x5B9BD5), Rgb(0x2E75B6)); }},
        {"CHART_RED", [] { return ChartBar(Rgb(0xE8706A), Rgb(0xD0342C)); }},
        {"CHART_GREEN", [] { return ChartBar(Rgb(0x6CC070), Rgb(0x2E9B3A)); }},
    };
    return pictures;
}

bool WriteFile(const QString& APath, const QByteArray& ABytes) {
    QFile file(APath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(ABytes) == ABytes.size() && file.flush();
}

void AppendLittleEndian32(QByteArray& ATarget, quint32 AValue) {
    for (int shift = 0; shift < 32; shift += 8)
        ATarget.append(char((AValue >> shift) & 0xFF));
}

// The picture as the PNG decodes, premultiplied, so that painting from
// these bytes shows exactly what painting the decoded PNG did. Empty when
// the PNG does not decode.
QByteArray ReadyPixels(const QByteArray& APng) {
    const QImage image = QImage::fromData(APng, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    QByteArray bytes;
    const qsizetype row = qsizetype(image.width()) * 4;
    bytes.reserve(8 + row * image.height());
    AppendLittleEndian32(bytes, quint32(image.width()));
    AppendLittleEndian32(bytes, quint32(image.height()));
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), row);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Text in the logos needs the font database, which needs an application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zel_skin_generator <folder> NAME...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromLatin1(argv[i]);
        const auto found = Pictures().find(name);
        if (found == Pictures().end()) {
            std::fprintf(stderr, "no drawing for %s\n", argv[i]);
            return 1;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!found->second().save(&buffer, "PNG") || !WriteFile(folder.filePath(name + QStringLiteral(".png")), png) ||
            !WriteFile(folder.filePath(name + QStringLiteral(".argb")), ReadyPixels(png))) {
            std::fprintf(stderr, "cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
