#include "import/ImportWizardOptions.h"

#include <QRegularExpression>

namespace zel {

namespace {
const QString kTypeWords = QStringLiteral("(HOTSPOT|DRAG DROP|SIMULATION|FILL BLANK|FILLBLANK)");
}

QString& IW_FORMAT_REGEX_N5() {
    static QString pattern = MakeUserPrefixPattern(QStringLiteral("QUESTION NO:"));
    return pattern;
}

QString MakeUserPrefixPattern(const QString& APrefix) {
    return QStringLiteral("^[ \\t]*(") + QRegularExpression::escape(APrefix) +
           QStringLiteral("\\s*(\\d{1,4})?\\.?([ \\t]") + kTypeWords + QStringLiteral(")?)");
}

QString GetQuestionNumberPattern(int AType) {
    const QString tail = QStringLiteral("[ \\t]*([ \\t]*(") + kTypeWords + QStringLiteral("))?)");
    switch (AType % 128) {
    case qntNumberWithDot:
        return QStringLiteral("^[ \\t]*(\\d{1,4}\\.") + tail;
    case qntQPrefixedNumberWithDot:
        return QStringLiteral("^[ \\t]*(Q\\d{1,4}\\.") + tail;
    case qntQPrefixedNumberOnSeparateLine:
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
    return QString();
}

void TIWOptions::SetAllSourceFileNames(const QString& AFileName) {
    TXTSourceFileName = RTFSourceFileName = ZELSourceFileName = ODTSourceFileName = AFileName;
}

}  // namespace zel
