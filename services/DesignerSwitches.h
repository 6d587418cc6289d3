#pragma once

// The designer's command-line switches, read in one place: the import that
// the switches ask for and the start-up check of the file the command line
// names both read an argument here, so they never disagree on what is a
// switch and what is a file.
//   /i:<file> or /import:<file>   import the file (blanks allowed before and
//                                 after the colon, quotes around the name)
//   /id, /importdesc              import the text above the first question
//   /is, /importstructure         keep an exam file's exams and sets
//   /ws, /withoutsections         leave an exam file's sections out
//   /nf1 .. /nf4                  the question-number format
// Each switch is a whole argument, matched without regard to case.

#include <QString>
#include <QStringList>

namespace zel {

// dsImportWithoutFile: "/i" or "/import" with nothing after the colon, or
// with no colon at all (the file given as an argument of its own).
enum class TDesignerSwitchKind {
    dsNone,
    dsImport,
    dsImportWithoutFile,
    dsImportDescription,
    dsImportStructure,
    dsWithoutSections,
    dsNumberFormat
};

struct TDesignerSwitch {
    TDesignerSwitchKind Kind = TDesignerSwitchKind::dsNone;
    // dsImport: the source file.
    QString FileName;
    // dsNumberFormat: 1 to 4.
    int NumberFormat = 0;
};

// What AArgument is; dsNone for anything that is no switch (a file).
TDesignerSwitch ReadDesignerSwitch(const QString& AArgument);
// The first argument that is an import switch without its file; empty when
// there is none.
QString ImportSwitchWithoutFile(const QStringList& AArguments);

}  // namespace zel
