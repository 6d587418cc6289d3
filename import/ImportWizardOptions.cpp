/*
 * Builds the patterns that find question numbers in imported text and keeps the wizard's options
 * in the application's registry settings. Each number format gives a line-anchored pattern whose
 * first group holds the number and an optional question-type word. Four source file names, one per
 * import kind, sit side by side, and the current ImportedType picks the one that SourceFileName
 * and SetSourceFileName touch. Load reads each value with the current one as its default, so a
 * missing key keeps what is set; Save writes them back under the same keys.
 */
#include "import/ImportWizardOptions.h"

#include <QRegularExpression>

#include "platform/Registry.h"
#include "services/RegistryManager.h"

namespace zel {

namespace {
// Both spellings of fill blank are listed; this group sits inside each pattern's number group.
const QString kTypeWords = QStringLiteral("(HOTSPOT|DRAG DROP|SIMULATION|FILL BLANK|FILLBLANK)");
}

// Built from "QUESTION NO:" on the first call; the returned reference lets a caller put another
// prefix's pattern in place, and every later qntUserPrefix lookup then gets it.
QString& IW_FORMAT_REGEX_N5() {
    static QString pattern = MakeUserPrefixPattern(QStringLiteral("QUESTION NO:"));
    return pattern;
}

// Escaping makes a prefix such as "Q." match literally; after it come optional spaces, an optional
// one to four digits, an optional dot and an optional type word after a space or tab, so "QUESTION
// NO: 12 HOTSPOT" matches with group 2 holding "12".
QString MakeUserPrefixPattern(const QString& APrefix) {
    return QStringLiteral("^[ \\t]*(") + QRegularExpression::escape(APrefix) +
           QStringLiteral("\\s*(\\d{1,4})?\\.?([ \\t]") + kTypeWords + QStringLiteral(")?)");
}

QString GetQuestionNumberPattern(int AType) {
    const QString tail = QStringLiteral("[ \\t]*([ \\t]*(") + kTypeWords + QStringLiteral("))?)");
    // For a non-negative AType this keeps only the low seven bits, so 128 plus a format picks the
    // same pattern as the format itself; an unknown format gives an empty pattern.
    switch (AType % 128) {
    case qntNumberWithDot:
        // "  12. DRAG DROP" matches with group 1 holding "12. DRAG DROP".
        return QStringLiteral("^[ \\t]*(\\d{1,4}\\.") + tail;
    case qntQPrefixedNumberWithDot:
        return QStringLiteral("^[ \\t]*(Q\\d{1,4}\\.") + tail;
    case qntQPrefixedNumberOnSeparateLine:
        // No dot is needed here, so "Q12" alone on its line matches.
        return QStringLiteral("^[ \\t]*(Q\\d{1,4}") + tail;
    case qntQPrefixWithDot:
        return QStringLiteral("^[ \\t]*(Q\\.") + tail;
    case qntUserPrefix:
        return IW_FORMAT_REGEX_N5();
    default:
        return QString();
    }
}

QString TIWOptions::SourceFileName() const {
    switch (ImportedType) {
    case itTXT:
        return TXTSourceFileName;
    case itRTF:
        return RTFSourceFileName;
    case itZEL:
        return ZELSourceFileName;
    case itODT:
        return ODTSourceFileName;
    }
    // Reached only when ImportedType holds none of the four kinds.
    return QString();
}

void TIWOptions::SetSourceFileName(const QString& AFileName) {
    switch (ImportedType) {
    case itTXT:
        TXTSourceFileName = AFileName;
        break;
    case itRTF:
        RTFSourceFileName = AFileName;
        break;
    case itZEL:
        ZELSourceFileName = AFileName;
        break;
    case itODT:
        ODTSourceFileName = AFileName;
        break;
    }
}

namespace {
const QString kSection = QStringLiteral("ImportWizard");
}

void TIWOptions::Load() {
    const TRegistryManager manager;
    TRegistryIniFile ini(manager.ApplicationKey(), manager.RootKey());
    TXTSourceFileName = ini.ReadString(kSection, QStringLiteral("TXTSourceFileName"), TXTSourceFileName);
    RTFSourceFileName = ini.ReadString(kSection, QStringLiteral("RTFSourceFileName"), RTFSourceFileName);
    ZELSourceFileName = ini.ReadString(kSection, QStringLiteral("ZELSourceFileName"), ZELSourceFileName);
    ODTSourceFileName = ini.ReadString(kSection, QStringLiteral("ODTSourceFileName"), ODTSourceFileName);
    const int type = ini.ReadInteger(kSection, QStringLiteral("ImportType"), ImportedType);
    // Any stored value other than TXT, RTF or ZEL, including one out of range, loads as itODT.
    ImportedType = type == itTXT ? itTXT : type == itRTF ? itRTF : type == itZEL ? itZEL : itODT;
    const int format = ini.ReadInteger(kSection, QStringLiteral("QuestionNumberType"), QuestionNumberType);
    // Relies on the enum's order: values from qntNumberWithDot through qntQPrefixWithDot are kept,
    // and anything else becomes qntUserPrefix.
    QuestionNumberType = format >= qntNumberWithDot && format <= qntQPrefixWithDot
                             ? static_cast<TQuestionNumberType>(format)
                             : qntUserPrefix;
    ImportDescription = ini.ReadBool(kSection, QStringLiteral("ImportDescription"), ImportDescription);
    ZELImportExamStructure = ini.ReadBool(kSection, QStringLiteral("ZELImportExamStructure"), ZELImportExamStructure);
    ZELImportSections = ini.ReadBool(kSection, QStringLiteral("ZELImportSections"), ZELImportSections);
    ZELImportDescription = ini.ReadBool(kSection, QStringLiteral("ZELImportDescription"), ZELImportDescription);
}

void TIWOptions::Save() const {
    const TRegistryManager manager;
    TRegistryIniFile ini(manager.ApplicationKey(), manager.RootKey());
    ini.WriteInteger(kSection, QStringLiteral("ImportType"), ImportedType);
    ini.WriteString(kSection, QStringLiteral("TXTSourceFileName"), TXTSourceFileName);
    ini.WriteString(kSection, QStringLiteral("RTFSourceFileName"), RTFSourceFileName);
    ini.WriteString(kSection, QStringLiteral("ZELSourceFileName"), ZELSourceFileName);
    ini.WriteString(kSection, QStringLiteral("ODTSourceFileName"), ODTSourceFileName);
    ini.WriteInteger(kSection, QStringLiteral("QuestionNumberType"), QuestionNumberType);
    ini.WriteBool(kSection, QStringLiteral("ImportDescription"), ImportDescription);
    ini.WriteBool(kSection, QStringLiteral("ZELImportExamStructure"), ZELImportExamStructure);
    ini.WriteBool(kSection, QStringLiteral("ZELImportSections"), ZELImportSections);
    ini.WriteBool(kSection, QStringLiteral("ZELImportDescription"), ZELImportDescription);
}

// Lets a caller that knows only one file name, such as the command-line options, have it read back
// whatever kind is chosen later.
void TIWOptions::SetAllSourceFileNames(const QString& AFileName) {
    TXTSourceFileName = RTFSourceFileName = ZELSourceFileName = ODTSourceFileName = AFileName;
}

}  // namespace zel
