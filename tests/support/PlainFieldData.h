#pragma once

// What another designer gives other programs for a part of its text, made
// by its editor as a copy or a drag makes it (plain text beside our own
// format and RTF), or one rich form of it alone, and what each kind of
// plain field takes of it: the table of the tests of plain fields.

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>
#include <vector>

class QMimeData;
class QWidget;

namespace zel::test {

struct TPlainFieldCase {
    const char* Name;
    // New data each time: a drag takes its data away.
    std::function<QMimeData*()> Make;
    // What a field of one line gains.
    QString Line;
    // What a text box of several lines gains.
    QString Box;
    // What a move offered beside a copy comes to: a copy where the field
    // leaves something out, nothing where there is no text.
    Qt::DropAction Move;
};

const std::vector<TPlainFieldCase>& PlainFieldCases();

// The field's text emptied as a person does: all selected, then deleted.
void EmptyField(QWidget* AField);
// AData put on the clipboard and pasted with Ctrl+V into the field that
// has the keys.
void PasteWithKeys(QMimeData* AData);

// Each case dragged in from another program, offering a move and a copy,
// onto ADropAt of ASurface (the field, or its viewport), then pasted:
// the field (AText, emptied by keys before each) gains what a field of one
// line (AOneLine) or a text box takes, the other program learns a copy
// where the field leaves something out, and the keys stay in AField. The
// field must have the keys as it starts.
void CheckPlainField(QWidget* AField, QWidget* ASurface, const std::function<QPoint()>& ADropAt,
                     const std::function<QString()>& AText, bool AOneLine);

// The field's menu opened as a person opens it, by the right button at AAt
// of ASurface (the field, or its viewport), and its Paste chosen with the
// mouse. False, the menu closed, when it offered no Paste that could be
// chosen.
bool PasteByContextMenu(QWidget* ASurface, const QPoint& AAt);

// Pasted by the field's menu, the field (emptied by keys before each, and
// with the keys as it starts) takes what Ctrl+V takes: lines with a
// picture's stand-in between them come on one line (AOneLine) or on their
// lines, without the stand-in, and a web page alone gives its text. A
// picture alone over a selection: the menu's Paste is greyed, and neither
// Ctrl+V nor Shift+Insert changes the field.
void CheckMenuPaste(QWidget* AField, QWidget* ASurface, const QPoint& AAt, const std::function<QString()>& AText,
                    bool AOneLine);

}  // namespace zel::test
