#include "services/DesignerSwitches.h"

#include <QRegularExpression>

namespace zel {

namespace {

QRegularExpression Switch(const char* APattern) {
    return QRegularExpression(QString::fromLatin1(APattern), QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

TDesignerSwitch ReadDesignerSwitch(const QString& AArgument) {
    // The file runs to the end of the argument; blanks around it and a
    // quote left around it are not part of the name.
    static const QRegularExpression importSwitch = Switch("^(/i|/import)[ ]*:[ ]*\"?(.*?)\"?[ ]*$");
    static const QRegularExpression descriptionSwitch = Switch("^(/id|/importdesc)$");
    static const QRegularExpression structureSwitch = Switch("^(/is|/importstructure)$");
    static const QRegularExpression sectionsSwitch = Switch("^(/ws|/withoutsections)$");
    static const QRegularExpression numberSwitch = Switch("^/nf([1-4])$");
    TDesignerSwitch result;
    // The switch alone: its file was written apart from it, or not at all.
    static const QRegularExpression bareImportSwitch = Switch("^(/i|/import)[ ]*(:[ ]*(\"[ ]*)*)?$");
    if (bareImportSwitch.match(AArgument).hasMatch()) {
        result.Kind = TDesignerSwitchKind::dsImportWithoutFile;
    } else if (const QRegularExpressionMatch m = importSwitch.match(AArgument); m.hasMatch()) {
        result.Kind = TDesignerSwitchKind::dsImport;
        result.FileName = m.captured(2);
    } else if (descriptionSwitch.match(AArgument).hasMatch()) {
        result.Kind = TDesignerSwitchKind::dsImportDescription;
    } else if (structureSwitch.match(AArgument).hasMatch()) {
        result.Kind = TDesignerSwitchKind::dsImportStructure;
    } else if (sectionsSwitch.match(AArgument).hasMatch()) {
        result.Kind = TDesignerSwitchKind::dsWithoutSections;
    } else if (const QRegularExpressionMatch n = numberSwitch.match(AArgument); n.hasMatch()) {
        result.Kind = TDesignerSwitchKind::dsNumberFormat;
        result.NumberFormat = n.captured(1).toInt();
    }
    return result;
}

QString ImportSwitchWithoutFile(const QStringList& AArguments) {
    for (const QString& argument : AArguments)
        if (ReadDesignerSwitch(argument.trimmed()).Kind == TDesignerSwitchKind::dsImportWithoutFile)
            return argument.trimmed();
    return QString();
}

}  // namespace zel
