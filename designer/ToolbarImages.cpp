/*
 * Makes the designer's command pictures and the icons built on them: each picture is a drawing on
 * a 16 x 16 grid, scaled to whatever size is asked for, and a picture kept as pixels in
 * ToolbarImagePixels.h stands in for its drawing at the size it was kept at. DesignerToolbarIcon
 * and KeptPixelIcon wrap a picture in TDrawnIconEngine, which maps each request to one of its
 * sizes, draws that pixmap on first use and leaves the rest to a plain QIcon of it. For a disabled
 * command, while the style greys pixel by pixel, the engine builds the greyed picture from the
 * kept symbols and a greyed copy of the set's colours. GreyedColours makes that copy once per set
 * and remakes it when the style or the palette changes, and a generation count tells each engine
 * when its own greyed pixmap is stale.
 */
#include "designer/ToolbarImages.h"

#include "designer/ToolbarImagePixels.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <vector>

namespace zel {

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled to the pixmap.
using TDraw = std::function<void(QPainter&)>;

// The colours the drawings share; a change here shows only at the drawn sizes, since at a set's
// kept size the kept pixels are shown instead.
const QColor kInk(0x30, 0x30, 0x30);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x2A, 0x6E, 0xC8);
const QColor kGreen(0x2E, 0x9A, 0x3C);
const QColor kRed(0xC8, 0x32, 0x2A);
const QColor kYellow(0xE8, 0xB8, 0x30);

// Callers give the rectangle on half units, so a one-unit outline at 16 pixels covers whole pixels
// instead of two half-lit rows; {3.5, 1.5, 9, 13} runs from 3.5 to 12.5 across.
void Page(QPainter& P, const QRectF& ARect, const QColor& AFill = kPaper) {
    P.setPen(QPen(kInk, 1));
    P.setBrush(AFill);
    P.drawRect(ARect);
}

// ACount rules two units apart from ATop; Lines(P, 5, 5, 4, 5) draws at y 5, 7, 9 and 11, each
// from x 5 to 10.
void Lines(QPainter& P, qreal ALeft, qreal ATop, int ACount, qreal AWidth) {
    P.setPen(QPen(kBlue, 1));
    for (int i = 0; i < ACount; ++i)
        P.drawLine(QPointF(ALeft, ATop + 2 * i), QPointF(ALeft + AWidth, ATop + 2 * i));
}

// A round-capped shaft ending in a filled triangle that points along AFrom to ATo, so the
// direction comes only from the order of the two points.
void Arrow(QPainter& P, QPointF AFrom, QPointF ATo, const QColor& AColor) {
    P.setPen(QPen(AColor, 2, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(AFrom, ATo);
    const QPointF d = ATo - AFrom;
    // The floor keeps the division finite when both points are the same; the head then shrinks to
    // the single point ATo.
    const qreal len = std::max(0.001, std::hypot(d.x(), d.y()));
    const QPointF u(d.x() / len, d.y() / len);
    const QPointF n(-u.y(), u.x());
    QPolygonF head;
    // Tip half a unit beyond ATo, back corners three units behind and three to each side; for
    // AFrom (3, 8) and ATo (12, 8), u is (1, 0) and n is (0, 1), giving (13.5, 8), (9, 11) and (9,
    // 5).
    head << ATo + u * 1.5 << ATo - u * 3 + n * 3 << ATo - u * 3 - n * 3;
    // The head is filled only, so the shaft's two-unit pen does not round off its point.
    P.setPen(Qt::NoPen);
    P.setBrush(AColor);
    P.drawPolygon(head);
}

// The left curve is the right one mirrored about x = 8: each x becomes 16 - x, as 3 to 13 and 14
// to 2.
void Curve(QPainter& P, bool ARight) {
    QPainterPath path;
    if (ARight) {
        path.moveTo(3, 12);
        path.cubicTo(3, 4, 10, 3, 12, 7);
    } else {
        path.moveTo(13, 12);
        path.cubicTo(13, 4, 6, 3, 4, 7);
    }
    P.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    // No brush, or the open path would be filled up to the chord between its ends.
    P.setBrush(Qt::NoBrush);
    P.drawPath(path);
    QPolygonF head;
    if (ARight)
        head << QPointF(14, 9) << QPointF(9, 8) << QPointF(13, 4);
    else
        head << QPointF(2, 9) << QPointF(7, 8) << QPointF(3, 4);
    P.setPen(Qt::NoPen);
    P.setBrush(kBlue);
    P.drawPolygon(head);
}

void Magnifier(QPainter& P, QPointF ACentre) {
    P.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(ACentre + QPointF(2.5, 2.5), ACentre + QPointF(6, 6));
    P.setPen(QPen(kInk, 1.5));
    P.setBrush(QColor(0xD8, 0xEC, 0xFF));
    P.drawEllipse(ACentre, 3.5, 3.5);
}

// Always centred on (12, 12) and six units across; callers draw it last so it sits over the page.
void Plus(QPainter& P) {
    P.setPen(QPen(kGreen, 2));
    P.drawLine(QPointF(12, 9), QPointF(12, 15));
    P.drawLine(QPointF(9, 12), QPointF(15, 12));
}

void TreeNodes(QPainter& P) {
    P.setPen(QPen(kInk, 1));
    P.drawLine(QPointF(3.5, 4), QPointF(3.5, 12.5));
    P.drawLine(QPointF(3.5, 8.5), QPointF(7, 8.5));
    P.drawLine(QPointF(3.5, 12.5), QPointF(7, 12.5));
    P.setBrush(kYellow);
    P.drawRect(QRectF(1.5, 1.5, 5, 4));
    P.setBrush(kPaper);
    P.drawRect(QRectF(7.5, 6.5, 7, 4));
    P.drawRect(QRectF(7.5, 10.5, 7, 4));
}

// Built on first call and kept for the program's life, so references into it stay good; keys are
// the image numbers DesignerToolbarIcon takes, and a number with no entry gives a null icon.
const std::map<int, TDraw>& Pictures() {
    static const std::map<int, TDraw> pictures = {
        // New standard exam, new case-study exam
        {0, [](QPainter& P) { Page(P, {3.5, 1.5, 9, 13}); Lines(P, 5, 5, 4, 5); Plus(P); }},
        {1, [](QPainter& P) {
             Page(P, {2.5, 1.5, 9, 12}, QColor(0xFF, 0xF4, 0xD0));
             Page(P, {4.5, 3.5, 9, 12});
             Lines(P, 6, 6, 3, 5);
             Plus(P);
         }},
        // Open: a folder
        {2, [](QPainter& P) {
             P.setPen(QPen(kInk, 1));
             P.setBrush(kYellow);
             P.drawRect(QRectF(1.5, 4.5, 12, 9));
             P.setBrush(QColor(0xF6, 0xD8, 0x70));
             QPolygonF lid;
             // Drawn after the back so the open lid covers the front of the folder.
             lid << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
             P.drawPolygon(lid);
         }},
        // Save: a disk
        {3, [](QPainter& P) {
             P.setPen(QPen(kInk, 1));
             P.setBrush(kBlue);
             P.drawRect(QRectF(1.5, 1.5, 13, 13));
             P.setBrush(kPaper);
             P.drawRect(QRectF(4.5, 1.5, 7, 5));
             P.setBrush(QColor(0xC0, 0xC0, 0xC0));
             P.drawRect(QRectF(4.5, 9.5, 7, 5));
         }},
        // Print: a printer
        {4, [](QPainter& P) {
             Page(P, {4.5, 1.5, 7, 5});
             P.setBrush(QColor(0xA0, 0xA0, 0xA0));
             P.drawRect(QRectF(1.5, 6.5, 13, 6));
             Page(P, {4.5, 10.5, 7, 4});
             P.setPen(QPen(kGreen, 1));
             P.drawPoint(QPointF(12.5, 8.5));
         }},
        // Print preview: a page under a magnifier
        {5, [](QPainter& P) { Page(P, {1.5, 1.5, 10, 13}); Lines(P, 3, 4, 4, 6); Magnifier(P, {9, 9}); }},
        // Cut: scissors
        {6, [](QPainter& P) {
             P.setPen(QPen(kInk, 1.5));
             P.drawLine(QPointF(4, 1), QPointF(10, 10));
             P.drawLine(QPointF(12, 1), QPointF(6, 10));
             P.setBrush(Qt::NoBrush);
             P.setPen(QPen(kRed, 1.5));
             P.drawEllipse(QPointF(5, 12.5), 2.5, 2.5);
             P.drawEllipse(QPointF(11, 12.5), 2.5, 2.5);
         }},
        // Copy: two pages
        {7, [](QPainter& P) {
             Page(P, {1.5, 1.5, 8, 10});
             Lines(P, 3, 4, 3, 5);
             Page(P, {6.5, 4.5, 8, 10});
             Lines(P, 8, 7, 3, 5);
         }},
        // Paste: a clipboard with a page
        {8, [](QPainter& P) {
             P.setPen(QPen(kInk, 1));
             P.setBrush(QColor(0xB0, 0x80, 0x40));
             P.drawRect(QRectF(1.5, 2.5, 10, 12));
             P.setBrush(QColor(0xC0, 0xC0, 0xC0));
             P.drawRect(QRectF(4.5, 1.5, 4, 2));
             Page(P, {6.5, 6.5, 8, 8});
             Lines(P, 8, 9, 3, 5);
         }},
        {9, [](QPainter& P) { Curve(P, false); }},
        {10, [](QPainter& P) { Curve(P, true); }},
        // Delete: a red cross
        {11, [](QPainter& P) {
             P.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
             P.drawLine(QPointF(3, 3), QPointF(13, 13));
             P.drawLine(QPointF(13, 3), QPointF(3, 13));
         }},
        // Find, Replace
        {12, [](QPainter& P) { Magnifier(P, {6.5, 6.5}); }},
        {13, [](QPainter& P) {
             Magnifier(P, {5, 5});
             Arrow(P, {8, 13}, {14, 13}, kGreen);
         }},
        // Insert picture: a framed landscape
        {14, [](QPainter& P) {
             Page(P, {1.5, 2.5, 13, 11}, QColor(0xD8, 0xEC, 0xFF));
             P.setPen(Qt::NoPen);
             P.setBrush(kGreen);
             QPolygonF hill;
             hill << QPointF(2, 13) << QPointF(7, 7) << QPointF(10, 10) << QPointF(12, 8) << QPointF(14, 13);
             P.drawPolygon(hill);
             P.setBrush(kYellow);
             P.drawEllipse(QPointF(11, 5.5), 1.5, 1.5);
         }},
        // Exam Explorer: a tree
        {15, [](QPainter& P) { TreeNodes(P); }},
        // Properties: a grid of rows
        {16, [](QPainter& P) {
             Page(P, {1.5, 1.5, 13, 13});
             P.setPen(QPen(kInk, 1));
             // Rules at y 5.5, 8.5 and 11.5.
             for (int y = 5; y <= 11; y += 3)
                 P.drawLine(QPointF(2, y + 0.5), QPointF(14, y + 0.5));
             P.drawLine(QPointF(6.5, 2), QPointF(6.5, 14));
         }},
        // Contents: a book
        {17, [](QPainter& P) {
             P.setPen(QPen(kInk, 1));
             P.setBrush(kBlue);
             P.drawRect(QRectF(2.5, 1.5, 11, 13));
             P.setBrush(kPaper);
             P.drawRect(QRectF(4.5, 3.5, 7, 3));
         }},
        // Previous, next item
        {18, [](QPainter& P) { Arrow(P, {13, 8}, {4, 8}, kBlue); }},
        {19, [](QPainter& P) { Arrow(P, {3, 8}, {12, 8}, kBlue); }},
        // Go To: an arrow onto a page
        {20, [](QPainter& P) { Page(P, {6.5, 1.5, 8, 13}); Lines(P, 8, 4, 5, 5); Arrow(P, {1, 8}, {7, 8}, kGreen); }},
        // Move up, move down
        {21, [](QPainter& P) { Arrow(P, {8, 14}, {8, 4}, kGreen); }},
        {22, [](QPainter& P) { Arrow(P, {8, 2}, {8, 12}, kGreen); }},
        // New question: a question mark on a page
        {23, [](QPainter& P) {
             Page(P, {1.5, 1.5, 10, 13});
             P.setPen(QPen(kBlue, 1.5));
             P.setBrush(Qt::NoBrush);
             QPainterPath mark;
             mark.moveTo(4.5, 5);
             mark.cubicTo(4.5, 2.5, 9, 2.5, 9, 5);
             mark.cubicTo(9, 7, 6.5, 7, 6.5, 9.5);
             P.drawPath(mark);
             P.drawPoint(QPointF(6.5, 12));
             Plus(P);
         }},
        // New exam: a bound stack of pages
        {24, [](QPainter& P) {
             Page(P, {1.5, 3.5, 10, 11}, QColor(0xE8, 0xE8, 0xE8));
             Page(P, {3.5, 1.5, 10, 11});
             Lines(P, 5, 4, 4, 6);
             Plus(P);
         }},
        // New testlet, new question set
        {25, [](QPainter& P) {
             Page(P, {1.5, 1.5, 11, 9}, QColor(0xFF, 0xF4, 0xD0));
             Lines(P, 3, 4, 3, 7);
             Plus(P);
         }},
        {26, [](QPainter& P) {
             P.setPen(QPen(kInk, 1));
             P.setBrush(kYellow);
             P.drawRect(QRectF(1.5, 3.5, 11, 9));
             Plus(P);
         }},
        // What's This: an arrow with a question mark
        {27, [](QPainter& P) {
             P.setPen(QPen(kInk, 1));
             P.setBrush(kPaper);
             QPolygonF pointer;
             pointer << QPointF(1.5, 1.5) << QPointF(1.5, 12) << QPointF(4.5, 9) << QPointF(7, 14)
                     << QPointF(8.5, 13) << QPointF(6, 8.5) << QPointF(9.5, 8.5);
             P.drawPolygon(pointer);
             P.setPen(QPen(kBlue, 1.5));
             P.setBrush(Qt::NoBrush);
             QPainterPath mark;
             mark.moveTo(10, 3);
             mark.cubicTo(10, 0.5, 14.5, 0.5, 14.5, 3);
             mark.cubicTo(14.5, 5, 12.5, 5, 12.5, 7);
             P.drawPath(mark);
             P.drawPoint(QPointF(12.5, 9.5));
         }},
        // The web: a globe
        {28, [](QPainter& P) {
             P.setPen(QPen(kBlue, 1));
             P.setBrush(QColor(0xD8, 0xEC, 0xFF));
             P.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             P.setBrush(Qt::NoBrush);
             P.drawEllipse(QPointF(8, 8), 3, 6.5);
             P.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
         }},
        // Categorized, alphabetic
        {42, [](QPainter& P) {
             P.setPen(QPen(kInk, 1));
             P.setBrush(QColor(0xE0, 0xE0, 0xE0));
             P.drawRect(QRectF(1.5, 1.5, 4, 4));
             P.drawRect(QRectF(1.5, 8.5, 4, 4));
             Lines(P, 7, 3, 1, 7);
             Lines(P, 7, 10, 2, 7);
         }},
        {43, [](QPainter& P) {
             P.setPen(QPen(kBlue, 1.5));
             P.setBrush(Qt::NoBrush);
             P.drawLine(QPointF(2, 8), QPointF(4.5, 1.5));
             P.drawLine(QPointF(4.5, 1.5), QPointF(7, 8));
             P.drawLine(QPointF(3, 5.5), QPointF(6, 5.5));
             P.drawLine(QPointF(2, 10), QPointF(7, 10));
             P.drawLine(QPointF(7, 10), QPointF(2, 15));
             P.drawLine(QPointF(2, 15), QPointF(7, 15));
             Arrow(P, {12, 2}, {12, 13}, kInk);
         }},
    };
    return pictures;
}

QPixmap Draw(const TDraw& ADraw, int ASize) {
    QPixmap pixmap(ASize, ASize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ASize / 16.0, ASize / 16.0);
    ADraw(painter);
    return pixmap;
}

// ---- the kept pixels ----

const TToolbarPixelPicture* PixelPicture(const TToolbarPixelSet& ASet, int AIndex) {
    // Null when the set keeps no picture of that number, which KeptPixelIcon takes as "draw every
    // size".
    const TToolbarPixelPicture* end = ASet.Pictures + ASet.PictureCount;
    const TToolbarPixelPicture* found =
        std::find_if(ASet.Pictures, end, [AIndex](const TToolbarPixelPicture& APicture) { return APicture.Index == AIndex; });
    return found == end ? nullptr : found;
}

// The picture in the colours AColours (the set's or their greyed run), each
// pixel's colour found from the places of its symbols.
QPixmap PixelPixmap(int ASide, const TToolbarPixelPicture& APicture, const QRgb* AColours) {
    // Each symbol's place in ToolbarPixelSymbols, made once; masking with 127 keeps any byte
    // inside the table, and a byte that is no symbol reads as place 0.
    static const std::array<uchar, 128> places = [] {
        std::array<uchar, 128> result{};
        for (int i = 0; ToolbarPixelSymbols[i]; ++i)
            result[uchar(ToolbarPixelSymbols[i]) & 127] = uchar(i);
        return result;
    }();
    // The number of symbols: a two-symbol pixel with places 2 and 5 takes colour 2 × base + 5 of
    // the picture's run.
    static const int base = int(qstrlen(ToolbarPixelSymbols));
    // The offset works the same against the set's colours and the greyed copy, since the copy
    // keeps their order and count.
    const QRgb* colours = AColours + APicture.FirstColour;
    const auto* symbol = reinterpret_cast<const uchar*>(APicture.Pixels);
    // The colours are kept premultiplied, so they go into this format as they are; the image is
    // not cleared because each row below writes all ASide pixels, which needs Pixels to hold ASide
    // × ASide × Width symbols.
    QImage image(ASide, ASide, QImage::Format_ARGB32_Premultiplied);
    uchar* bits = image.bits();
    for (int y = 0; y < ASide; ++y) {
        // Rows are stepped by bytesPerLine, which stays right even if the image pads its rows.
        auto* line = reinterpret_cast<QRgb*>(bits + y * image.bytesPerLine());
        if (APicture.Width == 1) {
            for (int x = 0; x < ASide; ++x)
                line[x] = colours[places[*symbol++ & 127]];
            continue;
        }
        for (int x = 0; x < ASide; ++x, symbol += 2)
            line[x] = colours[places[symbol[0] & 127] * base + places[symbol[1] & 127]];
    }
    return QPixmap::fromImage(std::move(image));
}

// Qt greys a picture for a disabled command pixel by pixel, each pixel by
// its own colour alone (Fusion and the common style do). So the greyed
// colours of every kept picture are made in one pass, by the style and with
// the palette Qt would use, and a greyed picture is its symbols looked up in
// them. Made again when the style or the palette changes; other styles
// grey their own way, through Qt.
struct TGreyedColours {
    // The set's colours after greying, in the set's order.
    std::vector<QRgb> Colours;
    // Goes null if the style is destroyed, so a new style at the same address is still seen as a
    // change.
    QPointer<QStyle> Style;
    qint64 PaletteKey = 0;
    // Goes up on each remake, so an engine holding an older number draws its greyed picture again.
    int Generation = 0;
};

// Goes by class names as the meta-objects report them, so a subclass of either style under another
// name is greyed by Qt.
bool GreysPixelByPixel(const QStyle* AStyle) {
    const auto isFusion = [](const QStyle* AStyle) {
        return AStyle && qstrcmp(AStyle->metaObject()->className(), "QFusionStyle") == 0;
    };
    if (isFusion(AStyle))
        return true;
    // The designer's own style leaves pictures to the one it wraps.
    const auto* proxy = qobject_cast<const QProxyStyle*>(AStyle);
    return proxy && qstrcmp(AStyle->metaObject()->className(), "zel::TMainToolbarStyle") == 0 &&
           isFusion(proxy->baseStyle());
}

const TGreyedColours* GreyedColours(const TToolbarPixelSet& ASet) {
    // No styles without a QApplication, so the kept pictures are not greyed from here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QStyle* style = QApplication::style();
    if (!GreysPixelByPixel(style))
        return nullptr;
    // One entry per set, found by the set's address and kept for the program's life.
    static std::map<const TToolbarPixelSet*, TGreyedColours> sets;
    TGreyedColours& greyed = sets[&ASet];
    const QPalette palette = QGuiApplication::palette();
    if (greyed.Colours.empty() || greyed.Style != style || greyed.PaletteKey != palette.cacheKey()) {
        // All the set's colours as one row, so a single call greys every one of them; this holds
        // only because the style greys each pixel by its own colour alone.
        QImage strip(ASet.ColourCount, 1, QImage::Format_ARGB32_Premultiplied);
        std::copy_n(ASet.Colours, ASet.ColourCount, reinterpret_cast<QRgb*>(strip.scanLine(0)));
        QStyleOption option(0);
        option.palette = palette;
        const QImage result = style->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(strip), &option)
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A style that returns another size did more than recolour, so Qt greys the picture
        // itself.
        if (result.size() != strip.size())
            return nullptr;
        const auto* line = reinterpret_cast<const QRgb*>(result.constScanLine(0));
        greyed.Colours.assign(line, line + ASet.ColourCount);
        greyed.Style = style;
        greyed.PaletteKey = palette.cacheKey();
        ++greyed.Generation;
    }
    return &greyed;
}

// Hands each request to a plain icon of the one pixmap a full set would
// pick for it, drawing that pixmap on first use.
class TDrawnIconEngine final : public QIconEngine {
public:
    // FIcons starts as one null icon per size and each is drawn when first asked for.
    TDrawnIconEngine(std::function<QPixmap(int)> ADraw, QList<int> ASizes,
                     const TToolbarPixelSet* ASet = nullptr, const TToolbarPixelPicture* APixels = nullptr)
        : FDraw(std::move(ADraw)), FSizes(std::move(ASizes)), FIcons(FSizes.size()), FSet(ASet), FPixels(APixels) {}

    void paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode, QIcon::State AState) override {
        IconFor(ARect.size()).paint(APainter, ARect, Qt::AlignCenter, AMode, AState);
    }
    // With sizes {16, 24, 32} and a kept side of 24, a 24 x 24 request takes the greyed kept
    // picture, 20 x 20 (it would have to shrink) and 32 x 32 (another size is picked) go to Qt,
    // and so does any request on a screen with a ratio above 1.
    QPixmap pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override {
        // A disabled command's kept picture, greyed as Qt greys it when it
        // is the pixmap Qt would pick and need not shrink.
        if (AMode == QIcon::Disabled && FPixels && !FSizes.isEmpty() && FSizes[Pick(ASize)] == FSet->Side &&
            FSet->Side <= ASize.width() && FSet->Side <= ASize.height() && qGuiApp->devicePixelRatio() <= 1)
            if (const TGreyedColours* greyed = GreyedColours(*FSet)) {
                // Drawn again only when the colours were remade since this engine last greyed.
                if (FGreyedGeneration != greyed->Generation) {
                    FGreyed = PixelPixmap(FSet->Side, *FPixels, greyed->Colours.data());
                    FGreyedGeneration = greyed->Generation;
                }
                return FGreyed;
            }
        return IconFor(ASize).pixmap(ASize, AMode, AState);
    }
    QPixmap scaledPixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState, qreal AScale) override {
        return IconFor(ASize).pixmap(ASize / AScale, AScale, AMode, AState);
    }
    QSize actualSize(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override {
        return IconFor(ASize).actualSize(ASize, AMode, AState);
    }
    // One square per size, in the order given.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int size : FSizes)
            sizes << QSize(size, size);
        return sizes;
    }
    bool isNull() override { return FSizes.isEmpty(); }
    QString key() const override { return QStringLiteral("ZELDrawnIcon"); }
    // The copy keeps the pixmaps this engine has already drawn.
    QIconEngine* clone() const override { return new TDrawnIconEngine(*this); }

private:
    // The place in FSizes of the size drawn for ASize.
    qsizetype Pick(const QSize& ASize) const {
        // Sizes are compared by area: for {16, 24, 32}, 20 x 20 wants 400, 256 falls short and 576
        // is the smallest that reaches it, so 24 is picked; 16 x 30 wants 480 and also gets 24.
        const qint64 wanted = qint64(ASize.width()) * ASize.height();
        qsizetype best = -1;
        qsizetype largest = 0;
        for (qsizetype i = 0; i < FSizes.size(); ++i) {
            if (FSizes[i] > FSizes[largest])
                largest = i;
            if (qint64(FSizes[i]) * FSizes[i] >= wanted && (best < 0 || FSizes[i] < FSizes[best]))
                best = i;
        }
        // When no size is large enough, as for 40 x 40, the largest is used and Qt scales it.
        return best < 0 ? largest : best;
    }
    // An icon of the single pixmap a full set would pick, so Qt's own painting and greying work on
    // that pixmap.
    QIcon& IconFor(const QSize& ASize) {
        const qsizetype best = Pick(ASize);
        if (FIcons[best].isNull())
            FIcons[best] = QIcon(FDraw(FSizes[best]));
        return FIcons[best];
    }

    std::function<QPixmap(int)> FDraw;
    QList<int> FSizes;
    QList<QIcon> FIcons;
    // The kept pixels of a command picture, for its greyed form.
    const TToolbarPixelSet* FSet;
    const TToolbarPixelPicture* FPixels;
    QPixmap FGreyed;
    int FGreyedGeneration = -1;
};

}  // namespace

// No kept pixels, so every size is drawn and disabled pictures are greyed by Qt.
QIcon DrawnIcon(std::function<QPixmap(int ASize)> ADraw, QList<int> ASizes) {
    return QIcon(new TDrawnIconEngine(std::move(ADraw), std::move(ASizes)));
}

// ASet is held by address and must outlive the icon; the sets declared in ToolbarImagePixels.h are
// globals.
QIcon KeptPixelIcon(std::function<QPixmap(int ASize)> ADraw, QList<int> ASizes, const TToolbarPixelSet& ASet,
                    int AIndex) {
    const TToolbarPixelPicture* pixels = PixelPicture(ASet, AIndex);
    if (!pixels)
        return DrawnIcon(std::move(ADraw), std::move(ASizes));
    const TToolbarPixelSet* set = &ASet;
    return QIcon(new TDrawnIconEngine(
        [draw = std::move(ADraw), set, pixels](int ASize) {
            // The kept pixels at the set's side, the drawing at every other size.
            return ASize == set->Side ? PixelPixmap(set->Side, *pixels, set->Colours) : draw(ASize);
        },
        std::move(ASizes), set, pixels));
}

// Null for a number with no drawing; the main tool bars' sizes with their kept set.
QIcon DesignerToolbarIcon(int AIndex) {
    const auto it = Pictures().find(AIndex);
    if (it == Pictures().end())
        return {};
    const TDraw& draw = it->second;
    // Capturing by reference holds because the entry lives in the map Pictures keeps for the
    // program's life.
    return KeptPixelIcon([&draw](int ASize) { return Draw(draw, ASize); }, {16, 24, 32}, MainToolbarPixels, AIndex);
}

// Always drawn, even at a size whose pixels are kept.
QPixmap DrawDesignerToolbarPicture(int AIndex, int ASize) {
    const auto it = Pictures().find(AIndex);
    return it == Pictures().end() ? QPixmap() : Draw(it->second, ASize);
}

QList<int> DesignerToolbarImageIndexes() {
    QList<int> indexes;
    // In ascending order, as the map keeps its keys.
    for (const auto& [index, draw] : Pictures())
        indexes << index;
    return indexes;
}

}  // namespace zel
