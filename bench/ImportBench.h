#pragma once

// Shared by the import benches: one parse of a source file and its import
// into a new exam document, as the wizard's last step runs it.

#include <QDir>
#include <QFile>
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

// A source of one question whose header line is AMegabytes long (words of
// five characters), written once into AFolder; plain text or RTF.
inline QString LongLineSource(const QString& AFolder, int AMegabytes, bool ARtf) {
    const QString path = QDir(AFolder).filePath(QStringLiteral("line%1.%2").arg(AMegabytes).arg(QLatin1String(ARtf ? "rtf" : "txt")));
    if (QFile::exists(path))
        return path;
    const QByteArray line = "1. " + QByteArray("word ").repeated(AMegabytes * 1024 * 1024 / 5);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    if (ARtf)
        file.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard " + line + "\\par A. a\\par Answer: A\\par}");
    else
        file.write(line + "\nA. a\nAnswer: A\n");
    return path;
}

}  // namespace zel::bench
