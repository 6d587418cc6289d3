/*
 * Serializes the whole document to its content stream in the newest format: head and key version,
 * the key block twice, properties, styles, description, sections, labs and exams, then the
 * trailer. Write empties the stream first, and each absent linked part is written as an empty item
 * or a zero int32.
 */
#include "model/ZELWriter.h"

#include "model/ExamEncryption.h"
#include "model/ZELClipboard.h"
#include "model/ZELExamCollection.h"
#include "model/ZELFileProperties.h"
#include "model/ZELLabCollection.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

TZELWriter::TZELWriter(TStream* AContentStream) : TZELStreamProcessor(AContentStream) {}

TZELWriter::TZELWriter(std::unique_ptr<TStream> AContentStream) : TZELStreamProcessor(std::move(AContentStream)) {}

void TZELWriter::Write() {
    TStream& stream = *FContentStream;
    // Truncating and rewinding leaves only the new file in a reused stream; FCounter also restarts
    // at 0.
    stream.SetSize(0);
    stream.SetPosition(0);
    FCounter = 0;

    const quint8 head[4] = {ZELSignatureByte1, ZELSignatureByte2, ZELWrittenVersionMajor, ZELWrittenVersionMinor};
    stream.WriteBuffer(head, sizeof head);

    WriteStreamInteger(ZELWrittenKeyVersion, stream);
    TMemoryStream keyBlock;
    MakeKeyBlock(keyBlock);
    // The new key block becomes the current one before any AES item is written, since the
    // WriteAesBlob calls below take no key block of their own.
    AssignMemoryStream(CurrentKeyBlock(), keyBlock);
    WriteScrambledBlob40(keyBlock, stream);
    TMemoryStream keyBlockCopy;
    // The key block is stored twice: as it is, then as the copy EncryptKeyBlock makes.
    EncryptKeyBlock(keyBlock, keyBlockCopy);
    WriteScrambledBlob40(keyBlockCopy, stream);

    if (ZELFilePropertiesLink) {
        // Properties always use the layout of version 62, linked or not.
        ZELFilePropertiesLink->WriteToStream(stream, 62);
    } else {
        TZELFileProperties empty;
        empty.WriteToStream(stream, 62);
    }
    DoStreamProcessing();

    TMemoryStream styles;
    if (MainStyleLink) {
        WriteCustomStyles(*MainStyleLink, styles);
    } else {
        // Without a style source, two int32 zeros fill the styles blob.
        WriteStreamInteger(0, styles);
        WriteStreamInteger(0, styles);
    }
    WriteAesBlob(styles, stream);
    DoStreamProcessing();

    // An empty document is stored as an empty item, as when there is no
    // description at all.
    TMemoryStream description;
    if (DescriptionEditControlLink && !DescriptionEditControlLink->IsEmpty())
        DescriptionEditControlLink->SaveToStream(description);
    WriteAesBlob(description, stream);
    DoStreamProcessing();

    // Sections go straight into the file stream, not inside an AES blob like the labs after them.
    if (SectionCollectionLink)
        SectionCollectionLink->WriteToStreamZEL40Format(stream);
    else
        WriteStreamInteger(0, stream);

    // The labs' movies go straight into the file, never copied whole.
    WriteAesBlobOf(
        [this](TStream& AOut) {
            if (LabCollectionLink)
                LabCollectionLink->WriteToStreamZEL40Format(AOut);
            else
                WriteStreamInteger(0, AOut);
        },
        stream);
    DoStreamProcessing();

    if (ExamCollectionLink) {
        WithProgressHook(*ExamCollectionLink, [&] { ExamCollectionLink->WriteToStreamZEL40Format(0, stream); });
    } else {
        WriteStreamInteger(0, stream);
    }

    WriteExamFileTrailer(stream);
    DoStreamProcessing();
}

}  // namespace zel
