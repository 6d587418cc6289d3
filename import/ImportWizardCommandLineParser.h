#pragma once

// The import the designer's switches ask for (the switches themselves are
// read by ReadDesignerSwitch). The kind of the source follows its
// extension: .rtf, .zel, .odt, else text. Other arguments are left to the
// caller.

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
    bool FLaunchImportWizard = false;
    TImportedType FImportType = itTXT;
    bool FImportDescription = false;
    TQuestionNumberType FQuestionNumberType = qntNumberWithDot;
    bool FImportSections = true;
    bool FImportExamStructure = false;
    QString FSourceFileName;
};

}  // namespace zel
