// Fuzzes the plain-text question parser and the import of what it parsed:
// any text must parse or be refused with an import error, and every parsed
// question must convert and save.

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/ImportProcessor.h"
#include "import/ImportWizardOptions.h"
#include "import/RTFExamParser.h"
#include "model/ZELExamDocument.h"
#include "model/ZELStream.h"

using namespace zel;

namespace {
int gArgc = 1;
char gName[] = "fuzz_import_text";
char* gArgv[] = {gName, nullptr};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QCoreApplication app(gArgc, gArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/zel-fuzz-text-%1.txt").arg(QCoreApplication::applicationPid());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(AData), static_cast<qint64>(ASize));
    }
    TZELExamDocument document(QStringLiteral("fuzz.zel"));
    TRTFExamParser parser(document.Style());
    const int numberType = ASize > 0 ? AData[0] % 4 : 0;
    try {
        parser.Parse(path, GetQuestionNumberPattern(numberType), false);
    } catch (const EZELException&) {
        if (parser.QuestionCount() != 0 || !parser.TempFilePath().isEmpty())
            std::abort();
        return 0;
    }
    for (int i = 0; i < parser.QuestionCount(); ++i) {
        TRichDocument preview;
        parser.GetQuestion(i)->FillPreview(preview);
    }
    TIWOptions options;
    options.SetAllSourceFileNames(path);
    TImportProcessor processor(document);
    processor.Options = &options;
    processor.ExamParser = &parser;
    processor.ImportODT(true);
    TMemoryStream saved;
    document.Save(saved);
    if (ReadScrambleMode() != 4)
        std::abort();
    return 0;
}
