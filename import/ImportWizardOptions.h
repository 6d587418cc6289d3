#pragma once

// Types shared by every import path: the source kinds, the question-number
// formats with their patterns, and the options of one import.

#include <QString>

#include "model/ZELFileProperties.h"

namespace zel {

enum TImportedType { itTXT = 0, itRTF = 1, itZEL = 2, itODT = 3 };

enum TQuestionNumberType {
    qntNumberWithDot = 0,
    qntQPrefixedNumberWithDot = 1,
    qntQPrefixedNumberOnSeparateLine = 2,
    qntQPrefixWithDot = 3,
    qntUserPrefix = 4,
};

// The pattern of a number format (taken modulo 128); the user prefix gives
// the process-wide IW_FORMAT_REGEX_N5; any other value an empty text.
QString GetQuestionNumberPattern(int AType);
// The process-wide pattern of qntUserPrefix, built from the prefix the user
// typed. Pattern characters in the prefix are taken literally, so a prefix
// such as "Q(1" cannot break the parse.
QString& IW_FORMAT_REGEX_N5();
QString MakeUserPrefixPattern(const QString& APrefix);

// The settings of one import; the defaults are those of a first run.
class TIWOptions {
public:
    TImportedType ImportedType = itTXT;
    TZELFileType ZELFileType = vftStandard;
    bool ImportDescription = true;
    TQuestionNumberType QuestionNumberType = qntNumberWithDot;
    QString TXTSourceFileName;
    QString RTFSourceFileName;
    QString ZELSourceFileName;
    QString ODTSourceFileName;
    bool ZELImportExamStructure = true;
    bool ZELImportSections = true;
    bool ZELImportDescription = true;

    // The source file name field of the chosen kind.
    QString SourceFileName() const;
    void SetSourceFileName(const QString& AFileName);
    void SetAllSourceFileNames(const QString& AFileName);

    // The wizard's settings between runs: the subkey "ImportWizard" of the
    // program's registry key. A missing value keeps what the field holds;
    // the exam file's type and the user prefix are not stored.
    void Load();
    void Save() const;
};

}  // namespace zel
