/*
 * Turns the code page numbers and font charsets found in RTF into iconv converter names, and
 * decodes byte runs to UTF-16 through iconv. Converters are opened lazily, one per code page, kept
 * for the life of the process and used under one mutex, so parallel readers share them but decode
 * one at a time. Unknown pages and converters that fail to open fall back to Latin-1.
 */
#include "platform/richtext/RTFCodePages.h"

#include <cerrno>
#include <iconv.h>
#include <map>
#include <mutex>

namespace zel::rtf {

namespace {

// A code page with no entry here counts as unknown in every function below.
const char* IconvName(int ACodePage) {
    switch (ACodePage) {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 866:
        return "CP866";
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "GBK";
    case 949:
        return "CP949";
    case 950:
        return "BIG5";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1252:
        return "CP1252";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 10000:
        return "MACINTOSH";
    default:
        return nullptr;
    }
}

}  // namespace

bool IsKnownCodePage(int ACodePage) { return IconvName(ACodePage) != nullptr; }

// Charset 2 maps to 0, which is no known code page, so DecodeCodePage reads such bytes as Latin-1
// and each byte keeps its own value.
int CodePageOfCharset(int ACharset, int ADefault) {
    switch (ACharset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 2:
        return 0;  // symbol fonts: bytes stand for themselves
    default:
        return ADefault;
    }
}

// Opening a decoder is costly, so the decoders of the code pages met so far
// are kept for the run and shared under a lock (RTF may be read off the UI
// thread).
QString DecodeCodePage(const QByteArray& ABytes, int ACodePage) {
    if (ABytes.isEmpty())
        return QString();
    const char* name = IconvName(ACodePage);
    if (!name)
        return QString::fromLatin1(ABytes);
    struct THandles {
        std::mutex Lock;
        std::map<int, iconv_t> Map;
        ~THandles() {
            for (auto& [page, handle] : Map)
                if (handle != reinterpret_cast<iconv_t>(-1))
                    iconv_close(handle);
        }
    };
    static THandles handles;
    const std::lock_guard<std::mutex> guard(handles.Lock);
    auto it = handles.Map.find(ACodePage);
    if (it == handles.Map.end())
        it = handles.Map.emplace(ACodePage, iconv_open("UTF-16LE", name)).first;
    iconv_t handle = it->second;
    if (handle == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(ABytes);
    // Resets the converter's shift state, which a previous call may have left mid-sequence.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const input pointer, so the bytes are copied.
    QByteArray input = ABytes;
    // Four output bytes per input byte cover a surrogate pair even if a single byte made one: 3
    // input bytes get a 20-byte buffer.
    QByteArray output(input.size() * 4 + 8, Qt::Uninitialized);
    char* in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    while (inLeft > 0) {
        if (iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        // A full buffer ends the conversion with what fit.
        if (errno == E2BIG)
            break;
        // A byte the code page does not map: keep a question mark.
        ++in;
        --inLeft;
        // After a skipped byte the state is reset so the next byte starts a fresh sequence; the
        // question mark is written as UTF-16LE, low byte first.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        if (outLeft >= 2) {
            *out++ = '?';
            *out++ = 0;
            outLeft -= 2;
        }
    }
    const qsizetype produced = output.size() - static_cast<qsizetype>(outLeft);
    return QString(reinterpret_cast<const QChar*>(output.constData()), produced / 2);
}

}  // namespace zel::rtf
