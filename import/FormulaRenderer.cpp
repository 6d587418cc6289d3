/*
 * Lays out formula trees and paints them into an image. Each node class computes its Width, Ascent
 * and Descent in Measure from a base font, measuring its children first, and caches fonts and
 * offsets there. Draw then paints at a left x and a baseline using only those cached values, so
 * Measure must run on a tree before Draw; DrawExpression calls them in that order. The Make
 * functions are the only way to build the hidden node classes, and each returns an owning pointer.
 * Superscripts, subscripts and root indexes are measured with a smaller font, so their size
 * follows the base size.
 */
#include "import/FormulaRenderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zel {

namespace {

// Scales to 70% of the pixel size but never below 6 px: 20 px gives 14, while 8 px gives int(5.6)
// = 5, which is raised to 6. It relies on the font having a pixel size, which DrawExpression sets.
QFont Smaller(const QFont& AFont) {
    QFont font = AFont;
    font.setPixelSize(std::max(6, int(AFont.pixelSize() * 0.7)));
    return font;
}

// A run of text in its own family and style. Measure builds the font from the base size, and Draw
// reuses it without measuring again.
class TTextExpression : public TExpression {
public:
    TTextExpression(QString AText, QString AFamily, bool AItalic, bool ABold, bool AUnderline)
        : FText(std::move(AText)), FFamily(std::move(AFamily)), FItalic(AItalic), FBold(ABold), FUnderline(AUnderline) {}
    void Measure(const QFont& ABase) override {
        FFont = ABase;
        FFont.setFamily(FFamily);
        FFont.setItalic(FItalic);
        FFont.setBold(FBold);
        FFont.setUnderline(FUnderline);
        const QFontMetricsF metrics(FFont);
        // Italic text gets an extra tenth of the line height as room for the slanted last glyph.
        Width = metrics.horizontalAdvance(FText) + (FItalic ? metrics.height() * 0.1 : 0);
        Ascent = metrics.ascent();
        Descent = metrics.descent();
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        APainter.setFont(FFont);
        APainter.drawText(QPointF(AX, ABaseline), FText);
    }

private:
    QString FText;
    QString FFamily;
    bool FItalic;
    bool FBold;
    bool FUnderline;
    QFont FFont;
};

// An operator sign in Times New Roman, with 0.15 of the line height of padding on each side:
// Measure adds 0.3 of the height to the width, and Draw shifts the glyph right by 0.15.
class TSignExpression : public TExpression {
public:
    explicit TSignExpression(TSignKind AKind) : FKind(AKind) {}
    void Measure(const QFont& ABase) override {
        FFont = ABase;
        FFont.setFamily(QStringLiteral("Times New Roman"));
        const QFontMetricsF metrics(FFont);
        Width = metrics.horizontalAdvance(Text()) + metrics.height() * 0.3;
        Ascent = metrics.ascent();
        Descent = metrics.descent();
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        APainter.setFont(FFont);
        const QFontMetricsF metrics(FFont);
        APainter.drawText(QPointF(AX + metrics.height() * 0.15, ABaseline), Text());
    }

private:
    // Minus uses the Unicode minus sign rather than the hyphen. A kind not listed here gives an
    // empty string, so the sign is only padding.
    QString Text() const {
        switch (FKind) {
        case TSignKind::Plus:
            return QStringLiteral("+");
        case TSignKind::Minus:
            return QString(QChar(0x2212));
        case TSignKind::Equals:
            return QStringLiteral("=");
        case TSignKind::AsymptoticallyEqual:
            return QString(QChar(0x2243));
        case TSignKind::Congruent:
            return QString(QChar(0x2245));
        case TSignKind::Parallel:
            return QString(QChar(0x2225));
        case TSignKind::Perpendicular:
            return QString(QChar(0x22A5));
        case TSignKind::Angle:
            return QString(QChar(0x2220));
        case TSignKind::Arrow:
            return QString(QChar(0x2192));
        }
        return QString();
    }
    TSignKind FKind;
    QFont FFont;
};

// Items sit side by side on one baseline. The width is their sum, and the ascent and descent are
// their maxima, e.g. items (10, asc 12, desc 3) and (8, asc 15, desc 2) give width 18, ascent 15,
// descent 3.
class TChainExpression : public TExpression {
public:
    explicit TChainExpression(std::vector<TExpressionPtr> AItems) : FItems(std::move(AItems)) {}
    void Measure(const QFont& AFont) override {
        Width = Ascent = Descent = 0;
        for (auto& item : FItems) {
            item->Measure(AFont);
            Width += item->Width;
            Ascent = std::max(Ascent, item->Ascent);
            Descent = std::max(Descent, item->Descent);
        }
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        for (const auto& item : FItems) {
            item->Draw(APainter, AX, ABaseline);
            // Advances by the width each item got in Measure, so the layout matches the measured
            // total.
            AX += item->Width;
        }
    }

private:
    std::vector<TExpressionPtr> FItems;
};

class TFractionExpression : public TExpression {
public:
    TFractionExpression(TExpressionPtr ANumerator, TExpressionPtr ADenominator)
        : FNumerator(std::move(ANumerator)), FDenominator(std::move(ADenominator)) {}
    void Measure(const QFont& AFont) override {
        FNumerator->Measure(AFont);
        FDenominator->Measure(AFont);
        // The bar sits on the math axis, half the x-height above the baseline, so the fraction is
        // centred on the surrounding operators.
        FAxis = QFontMetricsF(AFont).xHeight() / 2;
        FGap = std::max(2.0, AFont.pixelSize() * 0.15);
        // At 20 px the gap is max(2, 3) = 3. A numerator 30 wide over a denominator 50 wide gives
        // width 56, with both parts centred in it by Draw.
        Width = std::max(FNumerator->Width, FDenominator->Width) + 2 * FGap;
        Ascent = FAxis + FGap + FNumerator->Height();
        Descent = FGap + FDenominator->Height() - FAxis;
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        const double bar = ABaseline - FAxis;
        APainter.drawLine(QPointF(AX + 1, bar), QPointF(AX + Width - 1, bar));
        // The numerator's baseline is placed so that its descent ends a gap above the bar; the
        // denominator's ascent starts a gap below it.
        FNumerator->Draw(APainter, AX + (Width - FNumerator->Width) / 2, bar - FGap - FNumerator->Descent);
        FDenominator->Draw(APainter, AX + (Width - FDenominator->Width) / 2, bar + FGap + FDenominator->Ascent);
    }

private:
    TExpressionPtr FNumerator;
    TExpressionPtr FDenominator;
    double FAxis = 0;
    double FGap = 0;
};

class TRootExpression : public TExpression {
public:
    TRootExpression(TExpressionPtr ARadicand, TExpressionPtr AIndex)
        : FRadicand(std::move(ARadicand)), FIndex(std::move(AIndex)) {}
    void Measure(const QFont& AFont) override {
        FRadicand->Measure(AFont);
        // The sign is 0.6 of the pixel size wide, e.g. 12 at 20 px.
        FSign = AFont.pixelSize() * 0.6;
        FIndexWidth = 0;
        if (FIndex) {
            FIndex->Measure(Smaller(AFont));
            // The index overlaps the left half of the sign, so only the part beyond that adds
            // width: an index 10 wide with a 12-wide sign adds 10 - 6 = 4.
            FIndexWidth = std::max(0.0, FIndex->Width - FSign * 0.5);
        }
        Width = FIndexWidth + FSign + FRadicand->Width + 2;
        // 3 px above the radicand leave room for the overbar.
        Ascent = FRadicand->Ascent + 3;
        Descent = FRadicand->Descent;
        if (FIndex)
            Ascent = std::max(Ascent, FIndex->Height() + FRadicand->Ascent * 0.3);
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        const double top = ABaseline - FRadicand->Ascent - 3;
        const double bottom = ABaseline + FRadicand->Descent;
        const double x = AX + FIndexWidth;
        QPainterPath path;
        // The tick starts 40% up the sign, rises to 45% at 0.3 of its width, drops to the bottom
        // at 0.55, climbs to the top at the full width, then runs as the overbar over the radicand
        // plus 2 px.
        path.moveTo(x, bottom - (bottom - top) * 0.4);
        path.lineTo(x + FSign * 0.3, bottom - (bottom - top) * 0.45);
        path.lineTo(x + FSign * 0.55, bottom);
        path.lineTo(x + FSign, top);
        path.lineTo(x + FSign + FRadicand->Width + 2, top);
        APainter.drawPath(path);
        if (FIndex)
            FIndex->Draw(APainter, AX, bottom - (bottom - top) * 0.45 - FIndex->Descent - 1);
        FRadicand->Draw(APainter, x + FSign + 1, ABaseline);
    }

private:
    TExpressionPtr FRadicand;
    TExpressionPtr FIndex;
    double FSign = 0;
    double FIndexWidth = 0;
};

class TBracketExpression : public TExpression {
public:
    TBracketExpression(TExpressionPtr AContent, TBracketKind AOpen, TBracketKind AClose)
        : FContent(std::move(AContent)), FOpen(AOpen), FClose(AClose) {}
    void Measure(const QFont& AFont) override {
        FContent->Measure(AFont);
        // Each bracket is 0.35 of the pixel size wide with a 4 px minimum. Together with 1 px of
        // margin on each side this gives content + 2 * bracket + 2.
        FBracket = std::max(4.0, AFont.pixelSize() * 0.35);
        Width = FContent->Width + 2 * FBracket + 2;
        // The bracket reaches 1 px beyond the content above and below.
        Ascent = FContent->Ascent + 1;
        Descent = FContent->Descent + 1;
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        const double top = ABaseline - Ascent;
        const double bottom = ABaseline + Descent;
        DrawBracket(APainter, FOpen, AX + 1, top, bottom, false);
        FContent->Draw(APainter, AX + FBracket + 1, ABaseline);
        DrawBracket(APainter, FClose, AX + Width - FBracket - 1, top, bottom, true);
    }

private:
    // Inner is the edge facing the content and outer the edge away from it, so ARight mirrors the
    // same shapes. The round curve's control point lies 0.3 of the bracket width past the outer
    // edge; the curly brace comes to a point at the outer edge, 3 px above and below the middle;
    // bars are a single vertical line in the middle.
    void DrawBracket(QPainter& APainter, TBracketKind AKind, double AX, double ATop, double ABottom, bool ARight) const {
        const double w = FBracket - 1;
        const double inner = ARight ? AX : AX + w;
        const double outer = ARight ? AX + w : AX;
        const double mid = (ATop + ABottom) / 2;
        QPainterPath path;
        switch (AKind) {
        case TBracketKind::Round:
            path.moveTo(inner, ATop);
            path.quadTo(outer - (inner - outer) * 0.3, mid, inner, ABottom);
            break;
        case TBracketKind::Square:
            path.moveTo(inner, ATop);
            path.lineTo(outer, ATop);
            path.lineTo(outer, ABottom);
            path.lineTo(inner, ABottom);
            break;
        case TBracketKind::Curly:
            path.moveTo(inner, ATop);
            path.quadTo((inner + outer) / 2, ATop, (inner + outer) / 2, mid - 3);
            path.lineTo(outer, mid);
            path.lineTo((inner + outer) / 2, mid + 3);
            path.quadTo((inner + outer) / 2, ABottom, inner, ABottom);
            break;
        case TBracketKind::Bars:
            path.moveTo((inner + outer) / 2, ATop);
            path.lineTo((inner + outer) / 2, ABottom);
            break;
        }
        APainter.drawPath(path);
    }
    TExpressionPtr FContent;
    TBracketKind FOpen;
    TBracketKind FClose;
    double FBracket = 0;
};

class TScriptExpression : public TExpression {
public:
    TScriptExpression(TExpressionPtr ABase, TExpressionPtr AScript, bool ASuperscript)
        : FBase(std::move(ABase)), FScript(std::move(AScript)), FSuper(ASuperscript) {}
    void Measure(const QFont& AFont) override {
        FBase->Measure(AFont);
        FScript->Measure(Smaller(AFont));
        Width = FBase->Width + FScript->Width + 1;
        // FShift is how far the script's baseline sits above the base's. A superscript rises to
        // 45% of the base ascent; a subscript is negative, dropping below the base's descent by
        // 0.4 of its own ascent. With base ascent 16 and script ascent 11, the shift is 7.2 and
        // the ascent becomes max(16, 18.2) = 18.2.
        FShift = FSuper ? FBase->Ascent * 0.45 : -FBase->Descent - FScript->Ascent * 0.4;
        Ascent = std::max(FBase->Ascent, FShift + FScript->Ascent);
        Descent = std::max(FBase->Descent, FScript->Descent - FShift);
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        FBase->Draw(APainter, AX, ABaseline);
        FScript->Draw(APainter, AX + FBase->Width + 1, ABaseline - FShift);
    }

private:
    TExpressionPtr FBase;
    TExpressionPtr FScript;
    bool FSuper;
    double FShift = 0;
};

class TCapExpression : public TExpression {
public:
    TCapExpression(TExpressionPtr ABase, TCapKind AKind) : FBase(std::move(ABase)), FKind(AKind) {}
    void Measure(const QFont& AFont) override {
        // The mark is 0.3 of the pixel size tall, at least 4 px, and is added above the base. Its
        // line runs at half that height below the node's top, and a vector adds two strokes
        // forming an arrowhead at the right end.
        FCap = std::max(4.0, AFont.pixelSize() * 0.3);
        if (FBase) {
            FBase->Measure(AFont);
            Width = FBase->Width;
            Ascent = FBase->Ascent + FCap;
            Descent = FBase->Descent;
        } else {
            // Without a base, the cap spans one pixel size over the font's ascent and has no
            // descent.
            Width = AFont.pixelSize();
            Ascent = QFontMetricsF(AFont).ascent();
            Descent = 0;
        }
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        const double y = ABaseline - Ascent + FCap / 2;
        APainter.drawLine(QPointF(AX + 1, y), QPointF(AX + Width - 1, y));
        if (FKind == TCapKind::Vector) {
            APainter.drawLine(QPointF(AX + Width - 1, y), QPointF(AX + Width - 1 - FCap / 2, y - FCap / 3));
            APainter.drawLine(QPointF(AX + Width - 1, y), QPointF(AX + Width - 1 - FCap / 2, y + FCap / 3));
        }
        if (FBase)
            FBase->Draw(APainter, AX, ABaseline);
    }

private:
    TExpressionPtr FBase;
    TCapKind FKind;
    double FCap = 0;
};

class TMatrixExpression : public TExpression {
public:
    TMatrixExpression(std::vector<TExpressionPtr> ACells, int ARows, int AColumns)
        : FCells(std::move(ACells)), FRows(std::max(0, ARows)), FColumns(std::max(0, AColumns)) {
        if (FRows == 0 || FColumns == 0)
            FRows = FColumns = 0;
        FCells.resize(static_cast<size_t>(FRows) * static_cast<size_t>(FColumns));
    }
    void Measure(const QFont& AFont) override {
        FColumnWidths.assign(static_cast<size_t>(FColumns), 0);
        FRowAscents.assign(static_cast<size_t>(FRows), 0);
        FRowDescents.assign(static_cast<size_t>(FRows), 0);
        // Columns are a half pixel size apart and rows a quarter, since the row gap is FGap / 2.
        FGap = AFont.pixelSize() * 0.5;
        for (int r = 0; r < FRows; ++r)
            for (int c = 0; c < FColumns; ++c)
                if (auto& cell = FCells[static_cast<size_t>(r * FColumns + c)]) {
                    cell->Measure(AFont);
                    FColumnWidths[c] = std::max(FColumnWidths[c], cell->Width);
                    FRowAscents[r] = std::max(FRowAscents[r], cell->Ascent);
                    FRowDescents[r] = std::max(FRowDescents[r], cell->Descent);
                }
        Width = 0;
        for (double w : FColumnWidths)
            Width += w;
        Width += FColumns > 1 ? (FColumns - 1) * FGap : 0;
        double height = 0;
        for (int r = 0; r < FRows; ++r)
            height += FRowAscents[r] + FRowDescents[r];
        height += FRows > 1 ? (FRows - 1) * FGap / 2 : 0;
        const double axis = QFontMetricsF(AFont).xHeight() / 2;
        // The grid is centred on the math axis. For two rows of ascent 14 and descent 4 at 20 px,
        // the height is 18 + 18 + 5 = 41; with an axis of 4 this gives an ascent of 24.5 and a
        // descent of 16.5.
        Ascent = height / 2 + axis;
        Descent = height - Ascent;
    }
    void Draw(QPainter& APainter, double AX, double ABaseline) const override {
        double y = ABaseline - Ascent;
        for (int r = 0; r < FRows; ++r) {
            double x = AX;
            const double baseline = y + FRowAscents[r];
            for (int c = 0; c < FColumns; ++c) {
                if (const auto& cell = FCells[static_cast<size_t>(r * FColumns + c)])
                    cell->Draw(APainter, x + (FColumnWidths[c] - cell->Width) / 2, baseline);
                x += FColumnWidths[c] + FGap;
            }
            y += FRowAscents[r] + FRowDescents[r] + FGap / 2;
        }
    }

private:
    std::vector<TExpressionPtr> FCells;
    int FRows;
    int FColumns;
    std::vector<double> FColumnWidths;
    std::vector<double> FRowAscents;
    std::vector<double> FRowDescents;
    double FGap = 0;
};

}  // namespace

TExpressionPtr MakeText(const QString& AText, const QString& AFamily, bool AItalic, bool ABold, bool AUnderline) {
    return std::make_unique<TTextExpression>(AText, AFamily, AItalic, ABold, AUnderline);
}

// Always Times New Roman. It takes bold before italic, while MakeText takes italic before bold.
TExpressionPtr MakeVariable(const QString& AText, bool ABold, bool AItalic, bool AUnderline) {
    return std::make_unique<TTextExpression>(AText, QStringLiteral("Times New Roman"), AItalic, ABold, AUnderline);
}

TExpressionPtr MakeSign(TSignKind AKind) { return std::make_unique<TSignExpression>(AKind); }

TExpressionPtr MakeChain(std::vector<TExpressionPtr> AItems) {
    return std::make_unique<TChainExpression>(std::move(AItems));
}

TExpressionPtr MakeFraction(TExpressionPtr ANumerator, TExpressionPtr ADenominator) {
    return std::make_unique<TFractionExpression>(std::move(ANumerator), std::move(ADenominator));
}

TExpressionPtr MakeRoot(TExpressionPtr ARadicand, TExpressionPtr AIndex) {
    return std::make_unique<TRootExpression>(std::move(ARadicand), std::move(AIndex));
}

TExpressionPtr MakeBrackets(TExpressionPtr AContent, TBracketKind AOpen, TBracketKind AClose) {
    return std::make_unique<TBracketExpression>(std::move(AContent), AOpen, AClose);
}

TExpressionPtr MakeScript(TExpressionPtr ABase, TExpressionPtr AScript, bool ASuperscript) {
    return std::make_unique<TScriptExpression>(std::move(ABase), std::move(AScript), ASuperscript);
}

TExpressionPtr MakeCap(TExpressionPtr ABase, TCapKind AKind) {
    return std::make_unique<TCapExpression>(std::move(ABase), AKind);
}

TExpressionPtr MakeMatrix(std::vector<TExpressionPtr> ACells, int ARows, int AColumns) {
    return std::make_unique<TMatrixExpression>(std::move(ACells), ARows, AColumns);
}

QImage DrawExpression(TExpression& AExpression, int APointSize) {
    QFont font(QStringLiteral("Times New Roman"));
    // Converts points to pixels at 4/3 with integer division, so 12 pt gives 16 px and 10 pt gives
    // 13.
    font.setPixelSize(APointSize * 4 / 3);
    AExpression.Measure(font);
    // A 2 px margin on each side adds 4 to each dimension.
    const int width = int(std::ceil(AExpression.Width)) + 4;
    const int height = int(std::ceil(AExpression.Height())) + 4;
    // An empty expression, or one wider or taller than 8000 px, yields a null image and nothing is
    // painted.
    if (AExpression.Width <= 0 || AExpression.Height() <= 0 || width > 8000 || height > 8000)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // The baseline is the top margin plus the ascent, so the tallest part touches the margin. The
    // strokes of every node use the black 1 px pen set above.
    AExpression.Draw(painter, 2, 2 + AExpression.Ascent);
    return image;
}

}  // namespace zel
