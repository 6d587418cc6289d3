// Fuzzes the plain-text question parser and the import of what it parsed:
// any text must parse or be refused with an import error, and every parsed
// question must convert and save.

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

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
    // The parser reads a file: each input is written into a folder of this
    // run's own and goes again when the input is done, so a long run leaves
    // nothing behind in the temporary folder.
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    static const QString path = folder.filePath(QStringLiteral("input.txt"));
    struct TRemoveInput {
        ~TRemoveInput() { QFile::remove(path); }
    } removeInput;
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
