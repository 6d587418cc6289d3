/*
 * The container steps of the exam format, the header-part reader and the buffered, summing stream
 * that the loader and the reader parse through. ReadExamFileVersion checks the signature and the
 * version, and the trailer functions check the stored length and the CRC-32. TZELHeaderPartsReader
 * reads the parts in file order; until ReadKeyBlock runs it uses the codec of the version, and
 * after that the file's own codec. TReadBufferedStream serves small reads from its buffer and sums
 * every source byte once, in file order, so ParseChecked can check the CRC in the same pass as the
 * parse. TZELStreamProcessor borrows or owns the content stream, picks the stream to parse and
 * forwards progress.
 */
#include "model/ZELStreamProcessor.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/CRC32Fast.h"
#include "model/ExamEncryption.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELExceptions.h"
#include "model/ZELFileProperties.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"

namespace zel {

namespace {

[[noreturn]] void RaiseBadFormat() { throw EZELIncorrectFileFormat(); }

// A function-local static holds one handler for the whole process, created on first use.
// SetFileFormatWarningHandler replaces it, and a handler that was never set stays empty.
TFileFormatWarningHandler& WarningHandler() {
    static TFileFormatWarningHandler handler;
    return handler;
}

// This moves the stream's position, so callers that need the position later put it back
// themselves.
qint32 Int32At(TStream& AStream, qint64 APosition) {
    AStream.SetPosition(APosition);
    return ReadStreamInteger(AStream);
}

quint32 UInt32At(TStream& AStream, qint64 APosition) { return static_cast<quint32>(Int32At(AStream, APosition)); }

}  // namespace

// ---- warning ----

void SetFileFormatWarningHandler(TFileFormatWarningHandler AHandler) { WarningHandler() = std::move(AHandler); }

void ShowFileFormatPrevVersionWarning() {
    if (WarningHandler())
        WarningHandler()(LocalizedText(QStringLiteral("FILE_FORMAT_PREV_VERSION")));
}

// ---- container steps ----

int ReadExamFileVersion(TStream& AStream) {
    // Four bytes are needed: two for the signature, then major and minor. A shorter stream raises
    // the format error rather than a read error.
    if (AStream.Remaining() < 4)
        RaiseBadFormat();
    const quint8 signature1 = ReadStreamByte(AStream);
    const quint8 signature2 = ReadStreamByte(AStream);
    if (signature1 != ZELSignatureByte1 || signature2 != ZELSignatureByte2)
        RaiseBadFormat();
    const int major = ReadStreamByte(AStream);
    const int minor = ReadStreamByte(AStream);
    // Two version bytes of 6 and 3 give 63, and 4 and 5 give 45.
    const int version = major * 10 + minor;
    // This is tested before readability, so a file such as 7,0 (version 70) raises the
    // next-version error instead of the format error.
    if (version > 63)
        throw EZELFileFormatNextVersion();
    if (!IsPrevFileVersion(version) && !IsReadableFileVersion(version))
        RaiseBadFormat();
    return version;
}

quint32 CheckExamFileTrailerLength(TStream& AStream, int AVersion) {
    const qint64 position = AStream.Position();
    const qint64 size = AStream.Size();
    quint32 stored = 0;
    if (!FileVersionHasCrcTrailer(AVersion)) {
        // In the no-CRC form the last int32 holds the size minus 4. For example, a 100-byte file
        // holds 96 at position 96.
        if (size < 8 || Int32At(AStream, size - 4) != size - 4)
            RaiseBadFormat();
    } else {
        // In the CRC form the int32 12 bytes from the end holds the whole size. For example, a
        // 1000-byte file reads 1000 at position 988.
        if (size < 4 + ZELTrailerSize || Int32At(AStream, size - ZELTrailerSize) != size)
            RaiseBadFormat();
        stored = UInt32At(AStream, size - 4);
    }
    // The position changed inside Int32At and is put back for the caller.
    AStream.SetPosition(position);
    return stored;
}

void CheckExamFileTrailer(TStream& AStream, int AVersion) {
    const qint64 position = AStream.Position();
    const quint32 stored = CheckExamFileTrailerLength(AStream, AVersion);
    if (FileVersionHasCrcTrailer(AVersion) && CRC32OfStream(AStream, 0) != stored)
        RaiseBadFormat();
    AStream.SetPosition(position);
}

void CheckExamFileTrailerPosition(TStream& AStream, int AVersion) {
    const qint64 size = AStream.Size();
    // The trailer starts 12 bytes from the end, or 4 bytes from the end for the no-CRC form. The
    // exams must end exactly there.
    const qint64 expected = size - (FileVersionHasCrcTrailer(AVersion) ? ZELTrailerSize : 4);
    if (AStream.Position() != expected)
        RaiseBadFormat();
    AStream.SetPosition(size);
}

// ---- header parts ----

int TZELHeaderPartsReader::ReadVersion() {
    FVersion = ReadExamFileVersion(FStream);
    // Dropping the file codec makes Codec() fall back to the version's codec until the key block
    // is read again.
    FCodec.reset();
    return FVersion;
}

qint32 TZELHeaderPartsReader::ReadKeyBlock(TMemoryStream& AKeyBlock) {
    if (!FileVersionHasKeyBlock(FVersion)) {
        // Versions without a key block still get a file codec, built with an empty key block.
        FCodec = TZELFileCodec(FVersion, QByteArray());
        return 0;
    }
    qint32 keyVersion = 0;
    if (FileVersionHasKeyVersion(FVersion))
        keyVersion = ReadStreamInteger(FStream);
    TMemoryStream keyBlock;
    // The key block is read in the version-40 scrambled form, and the RSA copy right behind it is
    // passed over.
    ReadScrambledBlob40(FStream, keyBlock);
    SkipItem40(FStream);
    AKeyBlock.SetBytes(keyBlock.Bytes());
    FCodec.emplace(FVersion, keyBlock.Bytes());
    return keyVersion;
}

void TZELHeaderPartsReader::ReadProperties(TZELFileProperties* AProperties, const QString& AFileName) {
    if (!AProperties) {
        // With no target the properties are passed over without being kept.
        TZELFileProperties::PassDataReading(FStream, FVersion, Codec());
        return;
    }
    AProperties->FileName = AFileName;
    AProperties->ReadFromStream(FStream, FVersion, Codec());
}

void TZELHeaderPartsReader::ReadBlock(TMemoryStream* ADest) {
    if (ADest)
        ReadCodecBlob(FStream, *ADest, Codec());
    else
        Codec().SkipBlob(FStream);
}

void TZELHeaderPartsReader::ReadStyles(TMemoryStream* ADest) { ReadBlock(ADest); }

void TZELHeaderPartsReader::ReadDescription(TMemoryStream* ADest, bool AWhateverItsFlag) {
    // This applies only when there is a target, the flag is not forced, the version is generation
    // 4 and bit 7 of the flag is set. The item is then skipped and the target cleared.
    if (ADest && !AWhateverItsFlag && IsGeneration4Version(FVersion) && (PeekItemFlag(FStream) & 0x80) != 0) {
        SkipItem40(FStream);
        ADest->Clear();
        return;
    }
    ReadBlock(ADest);
}

void TZELHeaderPartsReader::ReadSections(TZELSectionCollection* ASections) {
    if (ASections)
        ASections->Read(FStream, Codec());
    else
        TZELSectionCollection::Pass(FStream, Codec());
}

void TZELHeaderPartsReader::ReadLabs(TMemoryStream* ADest) {
    // Versions before labs read nothing here, and the target is left as it was.
    if (FileVersionHasLabs(FVersion))
        ReadBlock(ADest);
}

void WriteExamFileTrailer(TStream& AStream) {
    // The length counts the 12-byte trailer. Written at position 5000, it stores 5012.
    const qint64 length = AStream.Position() + ZELTrailerSize;
    WriteStreamInteger(static_cast<qint32>(length), AStream);
    // The CRC covers the stream from its start, the length field included.
    // A stream that summed its bytes on the way out is not read back.
    const qint64 end = AStream.Position();
    auto* summing = dynamic_cast<TCRC32SummingStream*>(&AStream);
    // A summing stream's running sum is used only when nothing lies past the current end.
    // Otherwise the bytes are read back from the start.
    const quint32 crc = summing && end == summing->Size() ? summing->WholeCRC32() : CRC32OfStream(AStream, 0);
    // Reading the bytes back moves the position, so it is returned to the end before the patch
    // word and the CRC are written.
    AStream.SetPosition(end);
    WriteStreamInteger(static_cast<qint32>(CRC32PatchWord(crc)), AStream);
    WriteStreamInteger(static_cast<qint32>(crc), AStream);
}

// ---- TReadBufferedStream ----

TReadBufferedStream::TReadBufferedStream(TStream& ASource, qint64 ABufferSize)
    : FSource(ASource),
      FBuffer(static_cast<qsizetype>(2 * ABufferSize), Qt::Uninitialized),
      FViewSize(ABufferSize),
      FSize(ASource.Size()) {}

// Only the part that straddles FSummed is added to the sum. For example, with FSummed at 100, a
// 50-byte read at 90 adds bytes 100 to 139, and FSummed becomes 140.
qint64 TReadBufferedStream::FetchAt(qint64 AAt, char* ADest, qint64 ACount) {
    FSource.SetPosition(AAt);
    // A negative count from the source counts as nothing read.
    const qint64 got = std::max<qint64>(0, FSource.Read(ADest, ACount));
    const qint64 end = AAt + got;
    if (AAt <= FSummed && end > FSummed) {
        FCrc = CRC32Update(FCrc, ADest + (FSummed - AAt), end - FSummed);
        FSummed = end;
    }
    return got;
}

void TReadBufferedStream::SumUpTo(qint64 AEnd) {
    // The target is clamped to the size so the loop ends at the end of the file.
    AEnd = std::min(AEnd, FSize);
    while (FSummed < AEnd) {
        const qint64 at = FSummed;
        FBufferStart = at;
        FBufferLength = FetchAt(at, FBuffer.data(), FBuffer.size());
        // If the source ends early, FSummed stays short of the size. WholeCrc then raises the read
        // error.
        if (FBufferLength == 0)
            break;
    }
}

void TReadBufferedStream::Fill(qint64 APosition, qint64 ACount) {
    // The gap up to the position is summed first, so FetchAt never reads past bytes that are still
    // unsummed.
    if (APosition >= FSummed)
        SumUpTo(APosition + 1);
    // A position outside the buffer starts an empty buffer there. A position exactly at the buffer
    // end keeps the buffer, so it can be extended.
    if (APosition < FBufferStart || APosition > BufferEnd()) {
        FBufferStart = APosition;
        FBufferLength = 0;
    }
    if (APosition + ACount <= BufferEnd())
        return;
    // Keep the bytes from the position on; read on behind them.
    const qint64 keep = BufferEnd() - APosition;
    if (keep > 0 && APosition > FBufferStart)
        std::memmove(FBuffer.data(), FBuffer.constData() + (APosition - FBufferStart), static_cast<size_t>(keep));
    FBufferStart = APosition;
    FBufferLength = keep + FetchAt(APosition + keep, FBuffer.data() + keep, FBuffer.size() - keep);
}

qint64 TReadBufferedStream::Read(void* ABuffer, qint64 ACount) {
    auto* out = static_cast<char*>(ABuffer);
    // Most reads of a parse are a few bytes the buffer already holds.
    if (const qint64 at = FPosition - FBufferStart; ACount > 0 && at >= 0 && ACount <= FBufferLength - at) {
        std::memcpy(out, FBuffer.constData() + at, static_cast<size_t>(ACount));
        FPosition += ACount;
        return ACount;
    }
    qint64 total = 0;
    // The count is clamped to what is left. At position 90 of a 100-byte file, a 20-byte read
    // becomes 10.
    ACount = std::max<qint64>(0, std::min(ACount, FSize - FPosition));
    while (total < ACount) {
        const qint64 offset = FPosition - FBufferStart;
        if (offset >= 0 && offset < FBufferLength) {
            const qint64 n = std::min(ACount - total, FBufferLength - offset);
            std::memcpy(out + total, FBuffer.constData() + offset, static_cast<size_t>(n));
            total += n;
            FPosition += n;
            continue;
        }
        const qint64 left = ACount - total;
        // Reads of at least a view's worth go straight into the caller's buffer, but only after
        // the sum has caught up with the position.
        if (left >= FViewSize) {
            if (FPosition > FSummed) {
                SumUpTo(FPosition);
                if (FSummed < FPosition)
                    break;
                continue;  // the last piece summed may hold the first bytes
            }
            const qint64 n = FetchAt(FPosition, out + total, left);
            if (n <= 0)
                break;
            total += n;
            FPosition += n;
            continue;
        }
        // Shorter reads refill the buffer first. If no bytes arrive past the position, the source
        // has ended.
        Fill(FPosition, left);
        if (FPosition >= BufferEnd())
            break;
    }
    return total;
}

qint64 TReadBufferedStream::Write(const void* /*ABuffer*/, qint64 /*ACount*/) {
    throw EWriteError(QStringLiteral("Stream write error"));
}

void TReadBufferedStream::SetSize(qint64 /*ANewSize*/) { throw EWriteError(QStringLiteral("Stream write error")); }

const char* TReadBufferedStream::ViewAt(qint64 ACount) {
    // Views longer than ABufferSize are refused. The buffer is twice that size, so Fill can keep
    // bytes and still read a full view behind them.
    if (ACount < 0 || ACount > FViewSize || FPosition + ACount > FSize)
        return nullptr;
    const qint64 offset = FPosition - FBufferStart;
    if (offset < 0 || offset + ACount > FBufferLength) {
        Fill(FPosition, ACount);
        if (FPosition + ACount > BufferEnd())
            return nullptr;
    }
    return FBuffer.constData() + (FPosition - FBufferStart);
}

quint32 TReadBufferedStream::WholeCrc() {
    SumUpTo(FSize);
    if (FSummed < FSize)
        throw EReadError(QStringLiteral("Stream read error"));
    // The running value is complemented here, which is the final step of CRC-32.
    return ~FCrc;
}

// ---- TZELStreamProcessor ----

TZELStreamProcessor::TZELStreamProcessor(TStream* AContentStream) : FContentStream(AContentStream) {
    if (FContentStream)
        FContentStream->SetPosition(0);
}

TZELStreamProcessor::TZELStreamProcessor(std::unique_ptr<TStream> AContentStream)
    : TZELStreamProcessor(AContentStream.get()) {
    // FContentStream keeps pointing at the stream even after ownership moves into FOwnedStream.
    FOwnedStream = std::move(AContentStream);
}

// The buffered view reads the content stream, so it goes first.
TZELStreamProcessor::~TZELStreamProcessor() { FReadStream.reset(); }

void TZELStreamProcessor::DoStreamProcessing() {
    // While the buffered view exists, its position and size are the ones reported.
    TStream* stream = FReadStream ? FReadStream.get() : FContentStream;
    if (OnStreamProcessingLink && stream)
        OnStreamProcessingLink(stream->Position(), stream->Size());
}

void TZELStreamProcessor::OnProgressNotifyProc(TTreeNodeHolder* /*ASender*/, TStream* AStream, bool AIsReading) {
    if (!OnStreamProcessingLink)
        return;
    if (AIsReading) {
        if (AStream)
            OnStreamProcessingLink(AStream->Position(), AStream->Size());
    } else {
        // Writing has no known total, so the handler gets a running object count and -1 as the
        // size.
        ++FCounter;
        OnStreamProcessingLink(FCounter, -1);
    }
}

TStream& TZELStreamProcessor::ReadStream() {
    // A memory stream is parsed directly. Any other stream gets one buffered view, which is kept
    // for later calls.
    if (dynamic_cast<TMemoryStream*>(FContentStream))
        return *FContentStream;
    if (!FReadStream)
        FReadStream = std::make_unique<TReadBufferedStream>(*FContentStream);
    return *FReadStream;
}

void TZELStreamProcessor::ParseChecked(int AVersion, const std::function<void()>& AParse,
                                       const std::function<void()>& AOnDamage) {
    // Without a view or a CRC trailer there is no summing pass, so the whole file is checked
    // before the parse.
    if (!FReadStream || !FileVersionHasCrcTrailer(AVersion)) {
        // In memory the check costs no read: the whole file first.
        try {
            CheckExamFileTrailer(*FContentStream, AVersion);
        } catch (...) {
            if (AOnDamage)
                AOnDamage();
            // AOnDamage has already run, and the trailer error goes on to the caller unchanged.
            throw;
        }
        AParse();
        return;
    }
    // The length fields straight from the file, so that the view sums
    // nothing out of order.
    const quint32 stored = CheckExamFileTrailerLength(*FContentStream, AVersion);
    auto damaged = [&] {
        try {
            // WholeCrc reads and sums whatever the parse did not read. If the source comes up
            // short, that counts as damage.
            return FReadStream->WholeCrc() != stored;
        } catch (const EStreamError&) {
            return true;
        }
    };
    auto raiseDamaged = [&] {
        if (AOnDamage)
            AOnDamage();
        RaiseBadFormat();
    };
    try {
        AParse();
    } catch (...) {
        // Damage the parse tripped over is reported as damage, whatever
        // the parse made of it.
        if (damaged())
            raiseDamaged();
        // The CRC matches, so the parse's own error is the one that goes on.
        throw;
    }
    // After a successful parse, the rest of the file is summed and compared with the stored CRC.
    if (damaged())
        raiseDamaged();
}

void TZELStreamProcessor::WithProgressHook(TZELProgressNotifier& ANotifier, const std::function<void()>& AAction) {
    // The saved handler is restored in TRestore's destructor, so it comes back even when AAction
    // throws.
    struct TRestore {
        TZELProgressNotifier& Notifier;
        TOnProgressNotifyEvent Saved;
        ~TRestore() { Notifier.OnProgressNotify = std::move(Saved); }
    } restore{ANotifier, std::move(ANotifier.OnProgressNotify)};
    ANotifier.OnProgressNotify = [this](TTreeNodeHolder* ASender, TStream* AStream, bool AIsReading) {
        OnProgressNotifyProc(ASender, AStream, AIsReading);
    };
    AAction();
}

}  // namespace zel
