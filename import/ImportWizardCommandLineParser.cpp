#include "import/ImportWizardCommandLineParser.h"

#include <QFileInfo>

namespace zel {

namespace {

QRegularExpression Switch(const char* APattern) {
    return QRegularExpression(QString::fromLatin1(APattern), QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

TIWCommandLineParser::TIWCommandLineParser() = default;

void TIWCommandLineParser::ParseCommandLine(const QStringList& AArguments) {
    // The file runs to the end of the argument; blanks around it and a
    // quote left around it are not part of the name.
    static const QRegularExpression importSwitch = Switch("^(/i|/import)[ ]*:[ ]*\"?(.*?)\"?[ ]*$");
    static const QRegularExpression descriptionSwitch = Switch("^(/id|/importdesc)$");
    static const QRegularExpression structureSwitch = Switch("^(/is|/importstructure)$");
    static const QRegularExpression sectionsSwitch = Switch("^(/ws|/withoutsections)$");
    static const QRegularExpression numberSwitch = Switch("^(/nf[1-4])$");
    for (const QString& argument : AArguments) {
        if (const QRegularExpressionMatch m = importSwitch.match(argument); m.hasMatch()) {
            FLaunchImportWizard = true;
            FSourceFileName = m.captured(2);
            const QString extension = QFileInfo(FSourceFileName).suffix().toLower();
            if (extension == QStringLiteral("rtf"))
                FImportType = itRTF;
            else if (extension == QStringLiteral("zel"))
                FImportType = itZEL;
            else if (extension == QStringLiteral("odt"))
                FImportType = itODT;
            else
                FImportType = itTXT;
        } else if (descriptionSwitch.match(argument).hasMatch()) {
            FImportDescription = true;
        } else if (structureSwitch.match(argument).hasMatch()) {
            FImportExamStructure = true;
        } else if (sectionsSwitch.match(argument).hasMatch()) {
            FImportSections = false;
        } else if (const QRegularExpressionMatch n = numberSwitch.match(argument); n.hasMatch()) {
            FQuestionNumberType = TQuestionNumberType(n.captured(1).right(1).toInt() - 1);
        }
    }
}

TIWOptions TIWCommandLineParser::MakeOptions() const {
    TIWOptions options;
    options.SetAllSourceFileNames(FSourceFileName);
    options.ImportedType = FImportType;
    options.QuestionNumberType = FQuestionNumberType;
    options.ImportDescription = FImportDescription;
    options.ZELImportDescription = FImportDescription;
    options.ZELImportSections = FImportSections;
    options.ZELImportExamStructure = FImportExamStructure;
    return options;
}

}  // namespace zel
