// Fuzzes the RTF reader (import and paste take RTF from outside): any input
// must read or be refused without a crash, and what it reads must stream.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichRTF.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    TRVStyle style = MakeStyleMain();
    TRichDocument doc;
    if (!TryReadRTF(bytes, doc, style))
        return 0;
    TRichDocument again;
    again.LoadFromBytes(doc.SaveToBytes(), &style);
    if (!(again == doc))
        std::abort();
    // What was read can be written again.
    WriteRTF(doc, style);
    return 0;
}
