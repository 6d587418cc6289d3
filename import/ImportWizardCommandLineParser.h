#pragma once

// The designer's import switches, read from its program arguments:
//   /i:<file> or /import:<file>   import the file (blanks allowed before and
//                                 after the colon; the kind follows the
//                                 extension: .rtf, .zel, .odt, else text)
//   /id, /importdesc              import the text above the first question
//   /is, /importstructure         keep an exam file's exams and sets
//   /ws, /withoutsections         leave an exam file's sections out
//   /nf1 .. /nf4                  the question-number format
// Each switch is a whole argument, matched without regard to case; other
// arguments are left to the caller.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "import/ImportWizardOptions.h"

namespace zel {

class TIWCommandLineParser {
public:
    TIWCommandLineParser();

    void ParseCommandLine(const QStringList& AArguments);

    bool LaunchImportWizard() const { return FLaunchImportWizard; }
    TImportedType ImportType() const { return FImportType; }
    bool ImportDescription() const { return FImportDescription; }
    TQuestionNumberType QuestionNumberType() const { return FQuestionNumberType; }
    bool ImportSections() const { return FImportSections; }
    bool ImportExamStructure() const { return FImportExamStructure; }
    const QString& SourceFileName() const { return FSourceFileName; }

    // The options of the import the switches ask for.
    TIWOptions MakeOptions() const;

private:
    QRegularExpression FRegExpr;
    bool FLaunchImportWizard = false;
    TImportedType FImportType = itTXT;
    bool FImportDescription = false;
    TQuestionNumberType FQuestionNumberType = qntNumberWithDot;
    bool FImportSections = true;
    bool FImportExamStructure = false;
    QString FSourceFileName;
};

}  // namespace zel
