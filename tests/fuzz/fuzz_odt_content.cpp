// Fuzzes the walk over the body of an OpenDocument's content.xml: any XML
// must give a document or be refused with an import error, without a crash
// and without deep recursion.

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "import/ImportWizardOptions.h"
#include "import/ODTExamParser.h"
#include "platform/richtext/RVStyle.h"

using namespace zel;

namespace {
int gArgc = 1;
char gName[] = "fuzz_odt_content";
char* gArgv[] = {gName, nullptr};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(gArgc, gArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    static TODTExamParser* parser = [] {
        auto* p = new TODTExamParser(MakeStyleMain());
        p->PrepareForContent(GetQuestionNumberPattern(qntNumberWithDot));
        return p;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    TRichDocument document;
    try {
        parser->ParseContent(bytes, document);
    } catch (const EZELImportError&) {
        return 0;
    }
    TRichDocument again;
    again.LoadFromBytes(document.SaveToBytes());
    if (!(again == document))
        std::abort();
    return 0;
}
