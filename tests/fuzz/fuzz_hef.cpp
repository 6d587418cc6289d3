// Fuzzes the update container decoder (containers come from the network):
// any input must decode or be refused without a crash, never write more
// than the limit, and decode exactly the length its header states.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/HEFContainer.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    constexpr int64_t kLimit = 1 << 20;
    TMemoryStream source(bytes);
    TMemoryStream dest;
    THEFError error = THEFError::heNone;
    if (!DecodeHEF(source, dest, kLimit, &error)) {
        if (error == THEFError::heNone || dest.Size() != 0)
            std::abort();
        return 0;
    }
    const uint32_t length = uint32_t(uint8_t(bytes[12])) | uint32_t(uint8_t(bytes[13])) << 8 |
                            uint32_t(uint8_t(bytes[14])) << 16 | uint32_t(uint8_t(bytes[15])) << 24;
    if (dest.Size() != int64_t(length) || dest.Size() > kLimit)
        std::abort();
    return 0;
}
