// Fuzzes the rich-text document stream reader: any input must load or be
// refused without a crash, and what loads must save and load again to the
// same document.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Streams.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    static const TRVStyle style = MakeStyleMain();
    const QByteArray bytes(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
    for (const TRVStyle* sheet : {static_cast<const TRVStyle*>(nullptr), &style}) {
        TMemoryStream stream(bytes);
        TRichDocument doc;
        if (!doc.TryLoadFromStream(stream, sheet))
            continue;
        const QByteArray saved = doc.SaveToBytes();
        TRichDocument again;
        again.LoadFromBytes(saved, sheet);
        if (!(again == doc))
            std::abort();
        // The readers of the document's content must cope with whatever loaded.
        doc.PlainText();
        doc.ContainsText(QStringLiteral("a"), rvseoDown | rvseoMultiItem | rvseoWholeWord);
        TRichSearchHit hit;
        doc.FindText(QStringLiteral("e"), 0, hit);
        for (int p = 0; p < doc.ParagraphCount() && p < 64; ++p)
            doc.ParagraphText(p);
    }
    // Style records read from the same bytes.
    {
        TMemoryStream stream(bytes);
        TFontInfo font;
        TParaInfo para;
        TRVListInfo list;
        try {
            ReadStyleRecord(font, stream);
        } catch (const EReadError&) {
        }
        stream.SetPosition(0);
        try {
            ReadStyleRecord(para, stream);
        } catch (const EReadError&) {
        }
        stream.SetPosition(0);
        try {
            ReadStyleRecord(list, stream);
        } catch (const EReadError&) {
        }
    }
    return 0;
}
