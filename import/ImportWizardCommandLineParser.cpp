/*
 * Reads the designer's switches into the settings of one import and hands them on as wizard
 * options. ParseCommandLine passes every argument through ReadDesignerSwitch and keeps what each
 * switch sets, so it must run before MakeOptions. A later switch of the same kind overwrites an
 * earlier one.
 */
#include "import/ImportWizardCommandLineParser.h"

#include <QFileInfo>

#include "services/DesignerSwitches.h"

namespace zel {

TIWCommandLineParser::TIWCommandLineParser() = default;

void TIWCommandLineParser::ParseCommandLine(const QStringList& AArguments) {
    for (const QString& argument : AArguments) {
        const TDesignerSwitch item = ReadDesignerSwitch(argument);
        switch (item.Kind) {
        case TDesignerSwitchKind::dsImport: {
            FLaunchImportWizard = true;
            FSourceFileName = item.FileName;
            // Only the lowercased suffix picks the kind: "Exam.RTF" gives itRTF, and a name with
            // no suffix or any other one falls to itTXT.
            const QString extension = QFileInfo(FSourceFileName).suffix().toLower();
            if (extension == QStringLiteral("rtf"))
                FImportType = itRTF;
            else if (extension == QStringLiteral("zel"))
                FImportType = itZEL;
            else if (extension == QStringLiteral("odt"))
                FImportType = itODT;
            else
                FImportType = itTXT;
            break;
        }
        case TDesignerSwitchKind::dsImportWithoutFile:
            // The main window refuses such a command line before it imports.
            break;
        case TDesignerSwitchKind::dsImportDescription:
            FImportDescription = true;
            break;
        case TDesignerSwitchKind::dsImportStructure:
            FImportExamStructure = true;
            break;
        case TDesignerSwitchKind::dsWithoutSections:
            FImportSections = false;
            break;
        case TDesignerSwitchKind::dsNumberFormat:
            // The switch counts formats one above the enum's values, so a format of 3 becomes the
            // enum value 2.
            FQuestionNumberType = TQuestionNumberType(item.NumberFormat - 1);
            break;
        case TDesignerSwitchKind::dsNone:
            break;
        }
    }
}

TIWOptions TIWCommandLineParser::MakeOptions() const {
    TIWOptions options;
    // Every kind's file name gets the source, so SourceFileName returns it whichever ImportedType
    // is set.
    options.SetAllSourceFileNames(FSourceFileName);
    options.ImportedType = FImportType;
    options.QuestionNumberType = FQuestionNumberType;
    options.ImportDescription = FImportDescription;
    // The one description switch feeds both the parsed-import and the exam-file description flags.
    options.ZELImportDescription = FImportDescription;
    options.ZELImportSections = FImportSections;
    options.ZELImportExamStructure = FImportExamStructure;
    return options;
}

}  // namespace zel
