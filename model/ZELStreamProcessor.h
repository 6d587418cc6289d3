#pragma once

// Base of the exam-file writer, loader and reader, and the container steps
// the three share: signature and version, key block, trailer.
//
// Container layout: signature 85 A8, version bytes (major, minor), from 50
// the key version, from 40 the key block and its RSA copy, file properties,
// custom styles, description, sections, from 51 the labs, the exams, and a
// trailer of file length, patch word and CRC-32 (version 11: one int32 equal
// to the size minus 4).

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "model/ZELVersionStreams.h"
#include "platform/Streams.h"

namespace zel {

class TTreeNodeHolder;
class TZELFileProperties;
class TZELProgressNotifier;
class TZELSectionCollection;

using TOnStreamProcessingEvent = std::function<void(qint64 APosition, qint64 ASize)>;

constexpr quint8 ZELSignatureByte1 = 0x85;
constexpr quint8 ZELSignatureByte2 = 0xA8;
// What this system writes: version 63 under key version 4.
constexpr int ZELWrittenVersionMajor = 6;
constexpr int ZELWrittenVersionMinor = 3;
constexpr qint32 ZELWrittenKeyVersion = 4;
// Length, patch word and CRC-32.
constexpr qint64 ZELTrailerSize = 12;

// ---- the older-version warning ----

// The warning box lives with the programs above this layer; they install it
// at start-up. Without a handler the warning goes nowhere.
using TFileFormatWarningHandler = std::function<void(const QString& AText)>;
void SetFileFormatWarningHandler(TFileFormatWarningHandler AHandler);
// Shows the localized "FILE_FORMAT_PREV_VERSION" through the handler.
void ShowFileFormatPrevVersionWarning();

// ---- container steps ----

// Reads the signature and the version bytes from the stream's position.
// A wrong signature (or a file too short for one), and a version that no
// writer ever made, raise EZELIncorrectFileFormat; above 63
// EZELFileFormatNextVersion. Returns the version (40 to 45 included: the
// caller shows the warning).
int ReadExamFileVersion(TStream& AStream);

// Checks the trailer over the whole stream without moving its position for
// good: version 11 ends in an int32 equal to the size minus 4; every other
// version in the stored file length (equal to the size), the patch word and
// a CRC-32 equal to that of the whole file. Raises EZELIncorrectFileFormat.
void CheckExamFileTrailer(TStream& AStream, int AVersion);
// The length checks of CheckExamFileTrailer alone; returns the stored CRC-32
// (0 for version 11). Raises EZELIncorrectFileFormat.
quint32 CheckExamFileTrailerLength(TStream& AStream, int AVersion);
// After the exams: the stream must stand exactly at the trailer. Leaves
// the position at the end. Raises EZELIncorrectFileFormat.
void CheckExamFileTrailerPosition(TStream& AStream, int AVersion);

// Reads the parts of an exam file in front of its exams, in file order, for
// the loader and the reader alike: key block, file properties, custom
// styles, description, sections and labs. Every part has a target; a null
// target skips the part. Each part is read in the form of the version that
// ReadVersion found.
class TZELHeaderPartsReader {
public:
    // AVersion is the version whose forms the parts are read in; ReadVersion
    // sets it from the file.
    explicit TZELHeaderPartsReader(TStream& AStream, int AVersion = 0) : FStream(AStream), FVersion(AVersion) {}

    // The signature and the version bytes (ReadExamFileVersion).
    int ReadVersion();
    int Version() const { return FVersion; }
    // Versions with a key block: the int32 key version (from 50; 0 before),
    // the key block into AKeyBlock (replacing it), the RSA copy skipped.
    // Other versions read nothing. Returns the key version. From here on
    // the parts are read with the file's own codec (before it, with the
    // codec of the version: the process-wide modes and current key block).
    qint32 ReadKeyBlock(TMemoryStream& AKeyBlock);
    const TZELCodec& Codec() const { return FCodec ? *FCodec : CodecOfVersion(FVersion); }
    // The file's items with its own pair and key block; nullptr before
    // ReadKeyBlock.
    const TZELFileCodec* FileCodec() const { return FCodec ? &*FCodec : nullptr; }
    // The file name goes into the properties before they are read.
    void ReadProperties(TZELFileProperties* AProperties, const QString& AFileName);
    // The custom style block's content, at position 0.
    void ReadStyles(TMemoryStream* ADest);
    // The description's content, at position 0. From version 40 an item
    // whose flag byte has bit 7 set reads as empty, unless AWhateverItsFlag.
    void ReadDescription(TMemoryStream* ADest, bool AWhateverItsFlag = false);
    void ReadSections(TZELSectionCollection* ASections);
    // Versions with labs: the lab list's stream, at position 0; nothing
    // before them.
    void ReadLabs(TMemoryStream* ADest);

private:
    void ReadBlock(TMemoryStream* ADest);

    TStream& FStream;
    int FVersion = 0;
    std::optional<TZELFileCodec> FCodec;
};

// Writes the trailer of a finished file: the length (position + 12), then
// the patch word and the CRC-32 of everything before the patch word (the
// stream's own sum when it keeps one, else read back from its start).
void WriteExamFileTrailer(TStream& AStream);

// Reads another stream through a buffer, so that the many small reads of a
// parse cost no system call each. The source must not change while the
// view is in use (exam files are open with writers denied); its size is
// taken once. Large reads go straight to the source; ViewAt shows up to
// ABufferSize bytes in place, refilling the buffer from the position.
//
// Every byte taken from the source is summed with CRC-32 on the way in, in
// file order, so that a parse in one pass also checks the file: bytes a
// seek jumps over are read and summed (whole buffers at a time) when a read
// lands beyond them, and bytes read again are not summed twice.
class TReadBufferedStream : public TStream {
public:
    explicit TReadBufferedStream(TStream& ASource, qint64 ABufferSize = 64 * 1024);

    qint64 Read(void* ABuffer, qint64 ACount) override;
    // Read only: writing raises EWriteError.
    qint64 Write(const void* ABuffer, qint64 ACount) override;
    qint64 Size() const override { return FSize; }
    void SetSize(qint64 ANewSize) override;
    const char* ViewAt(qint64 ACount) override;

    // The CRC-32 of the whole source: what no read has taken yet is read and
    // summed now. The position stays. Raises EReadError when the source
    // gives fewer bytes than its size.
    quint32 WholeCrc();

private:
    // Reads up to ACount bytes at AAt (never beyond what is summed) into
    // ADest and sums those not summed yet; returns the count read.
    qint64 FetchAt(qint64 AAt, char* ADest, qint64 ACount);
    // Reads and sums the source until at least AEnd bytes are summed (or it
    // ends), whole buffers at a time; the buffer keeps the last of them.
    void SumUpTo(qint64 AEnd);
    // Makes the buffer hold ACount bytes from APosition, as far as the
    // source has them.
    void Fill(qint64 APosition, qint64 ACount);
    qint64 BufferEnd() const { return FBufferStart + FBufferLength; }

    TStream& FSource;
    // Twice the view size: a refill keeps the bytes from the position on
    // and reads at least a view's worth behind them.
    QByteArray FBuffer;
    qint64 FViewSize = 0;
    qint64 FBufferStart = 0;
    qint64 FBufferLength = 0;
    qint64 FSize = 0;
    // Bytes 0 to FSummed - 1 of the source are in FCrc (not complemented).
    qint64 FSummed = 0;
    quint32 FCrc = 0xFFFFFFFFu;
};

class TZELStreamProcessor {
public:
    // The stream is positioned at 0. A stream passed by pointer stays the
    // caller's; one handed over is freed with the processor.
    explicit TZELStreamProcessor(TStream* AContentStream);
    explicit TZELStreamProcessor(std::unique_ptr<TStream> AContentStream);
    virtual ~TZELStreamProcessor();
    TZELStreamProcessor(const TZELStreamProcessor&) = delete;
    TZELStreamProcessor& operator=(const TZELStreamProcessor&) = delete;

    TStream* ContentStream() const { return FContentStream; }
    TOnStreamProcessingEvent OnStreamProcessingLink;

    // Reports the stream's position and size to the progress handler.
    void DoStreamProcessing();
    // Hooked into the exam collection's progress while the tree is read
    // (position, size) or written (objects so far, -1).
    void OnProgressNotifyProc(TTreeNodeHolder* ASender, TStream* AStream, bool AIsReading);

protected:
    // Runs AAction with OnProgressNotifyProc hooked into the notifier's
    // progress; the notifier's own handler is back afterwards, also after
    // an error.
    void WithProgressHook(TZELProgressNotifier& ANotifier, const std::function<void()>& AAction);
    // The stream to parse: the content stream itself when it is in memory,
    // else a buffered view of it.
    TStream& ReadStream();
    // Runs AParse, which reads the file through ReadStream from its start to
    // the trailer, with the trailer check. A file read through the buffered
    // view is checked in the same pass: the view sums what AParse reads, the
    // rest is read and summed when AParse is done, and a CRC-32 that does
    // not match raises EZELIncorrectFileFormat even when AParse failed on
    // the damage first (AParse's own error otherwise). A stream in memory is
    // checked whole before AParse runs. The length fields are checked before
    // AParse in both. AOnDamage runs before a failed check raises its error:
    // what was changed before the damage showed must be undone there.
    void ParseChecked(int AVersion, const std::function<void()>& AParse, const std::function<void()>& AOnDamage = {});

    TStream* FContentStream = nullptr;
    int FCounter = 0;

private:
    std::unique_ptr<TStream> FOwnedStream;
    std::unique_ptr<TReadBufferedStream> FReadStream;
};

}  // namespace zel
