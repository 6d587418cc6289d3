#pragma once

// Turns the instruction texts of the exam window (a tiny tag language: bold
// and marked spans, numbered and bulleted lists, one paragraph per line)
// into paragraphs of a rich-text view. The view's style sheet provides text
// styles 1 (b) and 2 (m) and list styles 1 (an item outside any list) and 4
// (items of open lists, by level).

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace zel {

class TRichDocument;
class TRichView;
class TRVStyle;

// Gives AStyle the list styles the processor's paragraphs use where it
// lacks them: 1, a bullet for an item outside any list, and 4, numbers at
// level 0 (ol) and bullets at level 1 (ul), each indented so that its
// marker has room before the text. Styles it already has stay as they are.
void AddTrivialHTMLListStyles(TRVStyle& AStyle);

class TTrivialHTMLProcessor {
public:
    // The view is not owned.
    explicit TTrivialHTMLProcessor(TRichView* ARichView);

    // Splits the text at CR, LF or CR LF and adds it as AddHTML does.
    void AddHTMLFromString(const QString& AText);
    // Empties the view, adds every line as a paragraph and formats the view
    // (also when a line fails).
    void AddHTML(const QStringList& AStrings);

    // The same into a bare document, without a view (the view's own path).
    void AddHTMLToDocument(TRichDocument& ADocument, const QStringList& AStrings);

private:
    void AddLine(TRichDocument& ADocument, const QString& ALine);
    int CurrentStyle() const { return FStyleNoStack.back(); }

    QRegularExpression FRegExpr;
    // Spans and lists left open at the end of a line go on in the next lines,
    // so both stacks live as long as the processor. The style stack always
    // keeps its base style 0.
    std::vector<int> FStyleNoStack;
    std::vector<int> FListStyleNoStack;
    TRichView* FRichView;
};

}  // namespace zel
