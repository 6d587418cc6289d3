// Fuzzes the exam-file loader: any input must load or be refused with one
// of the file errors, never crash, and leave the read mode at 4.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ExamFileFuzzing.h"
#include "model/ZELExamDocument.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"

using namespace zel;

namespace {

void LoadOnce(const QByteArray& AFile) {
    TZELExamDocument doc(QStringLiteral("fuzz.zel"));
    TMemoryStream stream(AFile);
    bool loaded = false;
    const char* ending = fuzz::Ending([&] { return loaded = doc.Load(stream, QStringLiteral("fuzz.zel")); });
    if (ReadScrambleMode() != 4)
        std::abort();
    // Read as from disk, in one pass, the same file ends the same way.
    {
        TZELExamDocument streamed(QStringLiteral("fuzz.zel"));
        fuzz::TOutsideStream outside(AFile);
        const char* streamedEnding =
            fuzz::Ending([&] { return streamed.Load(outside, QStringLiteral("fuzz.zel")); });
        if (std::strcmp(ending, streamedEnding) != 0 || ReadScrambleMode() != 4)
            std::abort();
    }
    if (!loaded)
        return;
    // What loaded must save again.
    TMemoryStream saved;
    doc.Save(saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArray input(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    LoadOnce(input);
    const QByteArray repaired = fuzz::WithGoodTrailer(input);
    if (repaired != input)
        LoadOnce(repaired);
    return 0;
}
