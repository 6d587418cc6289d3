#pragma once

// A small formula layout and drawing module: an expression tree of signs,
// texts, variables, indices, fractions, roots, brackets, caps, chains and
// matrices, measured with the fonts of a size and drawn with QPainter.

#include <QFont>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace zel {

class TExpression {
public:
    virtual ~TExpression() = default;
    // Lays the expression out for the base font; sets Width, Ascent, Descent.
    virtual void Measure(const QFont& AFont) = 0;
    // Draws with the left end of the baseline at (AX, ABaseline).
    virtual void Draw(QPainter& APainter, double AX, double ABaseline) const = 0;
    double Width = 0;
    double Ascent = 0;
    double Descent = 0;
    double Height() const { return Ascent + Descent; }
};

using TExpressionPtr = std::unique_ptr<TExpression>;

enum class TSignKind { Plus, Minus, Equals, AsymptoticallyEqual, Congruent, Parallel, Perpendicular, Angle, Arrow };
enum class TBracketKind { Round, Square, Curly, Bars };
enum class TCapKind { Bar, Vector };

// A text in a face ("Times New Roman" for numbers and operators); variables
// are italic unless a style says otherwise.
TExpressionPtr MakeText(const QString& AText, const QString& AFamily = QStringLiteral("Times New Roman"),
                        bool AItalic = false, bool ABold = false, bool AUnderline = false);
TExpressionPtr MakeVariable(const QString& AText, bool ABold = false, bool AItalic = true, bool AUnderline = false);
TExpressionPtr MakeSign(TSignKind AKind);
TExpressionPtr MakeChain(std::vector<TExpressionPtr> AItems);
TExpressionPtr MakeFraction(TExpressionPtr ANumerator, TExpressionPtr ADenominator);
// AIndex may be null (square root).
TExpressionPtr MakeRoot(TExpressionPtr ARadicand, TExpressionPtr AIndex = nullptr);
TExpressionPtr MakeBrackets(TExpressionPtr AContent, TBracketKind AOpen, TBracketKind AClose);
TExpressionPtr MakeScript(TExpressionPtr ABase, TExpressionPtr AScript, bool ASuperscript);
// ABase may be null (an arrow cap on its own).
TExpressionPtr MakeCap(TExpressionPtr ABase, TCapKind AKind);
// Cells row by row; an empty matrix draws nothing and divides by nothing.
TExpressionPtr MakeMatrix(std::vector<TExpressionPtr> ACells, int ARows, int AColumns);

// The expression drawn black on white at font size APointSize; a null image
// when the expression is empty or unreasonably large.
QImage DrawExpression(TExpression& AExpression, int APointSize = 12);

}  // namespace zel
