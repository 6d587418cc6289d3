#pragma once

// Shared by the import benches: one parse of a source file and its import
// into a new exam document, as the wizard's last step runs it.

#include <QString>

#include "import/ImportProcessor.h"
#include "import/ImportWizardOptions.h"
#include "import/RTFExamParser.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"

namespace zel::bench {

// The number of exams the import made (kept from the optimiser).
template <class TParser>
int ParseAndImport(const QString& APath, TImportedType AType) {
    TZELExamDocument document;
    TParser parser(document.Style());
    parser.Parse(APath, GetQuestionNumberPattern(qntNumberWithDot), AType == itRTF);
    TIWOptions options;
    options.ImportedType = AType;
    options.SetAllSourceFileNames(APath);
    TImportProcessor processor(document);
    processor.Options = &options;
    processor.ExamParser = &parser;
    processor.ImportRTF(true);
    return document.ExamCollection().ItemCount();
}

}  // namespace zel::bench
