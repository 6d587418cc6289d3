#pragma once

// Saving a file without ever putting the copy on disk at risk: the new
// content goes into a fresh file in the same folder, is flushed, and only
// then renamed over the old one. A failing disk or writer leaves the old
// file as it was.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "model/CRC32Fast.h"
#include "platform/Streams.h"

namespace zel {

using TFileContentWriter = std::function<void(TStream& ADest)>;

// Writes AFileName anew through AWrite, which gets an empty TSaveStream over
// the new file: what it writes goes to the disk as it goes. The new
// file is locked with AShareMode from the moment it exists, so it is never
// open to others under its final name; the returned stream holds that lock
// for the caller (its FileName is the temporary name it was created under).
//
// An existing file must be writable; when another program holds it locked
// the save is refused with EFOpenError, unless AHeldLock is the caller's own
// open stream of that very file. Symbolic links are followed: the file they
// point to is replaced. On failure the temporary file is removed and the
// exception propagates.
//
// The temporary is named ".<file name>.<8 hex digits>.tmp". One left behind
// by a save that was killed before its rename is removed at the next save
// of the same file, unless a program holds it (a save in progress locks its
// temporary with AShareMode; a save asked to take no lock leaves it open to
// that clean-up).
std::unique_ptr<TFileStream> SaveFileReplacing(const QString& AFileName, const TFileContentWriter& AWrite,
                                               const TFileStream* AHeldLock = nullptr,
                                               unsigned AShareMode = fmShareExclusive);

// A new file that another writer fills by its name (a PDF printer), made
// the way a save makes one: the writer writes TemporaryName, a fresh file
// beside AFileName, and Commit puts it in AFileName's place. Until then,
// and when the writer fails, the object goes without Commit or the process
// ends on SIGTERM, AFileName stays as it was and the temporary is removed.
class TReplacingFile {
public:
    // The temporary exists once this returns. Raises EFCreateError when the
    // folder takes no file or AFileName is there but no writable file.
    explicit TReplacingFile(const QString& AFileName);
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    const QString& TemporaryName() const;
    // For a writer that reports no failed write (a temporary it left cut
    // short says that one failed): whether the temporary can grow past its
    // end now. 0 when it can, else the system's reason (ENOSPC, EDQUOT,
    // EFBIG...). The temporary is left as it stood.
    int GrowthError() const;
    // Flushes the temporary to the disk and renames it over AFileName. A full
    // disk raises EWriteError, a failed rename EFCreateError; the temporary
    // is removed then and AFileName is unchanged.
    void Commit();

private:
    QString FFileName;
    QByteArray FTargetPath;
    QString FFolder;
    std::unique_ptr<TFileStream> FHeld;
    bool FCommitted = false;
};

// For the end of the process (SIGTERM), from any thread: removes the
// temporary of a save in progress and keeps every save from making or
// renaming one afterwards. The file being saved stays as it was.
void RemoveSaveTemporariesForExit();

// Called with the temporary's name once it holds the new content, just
// before it replaces the file; tests stop a save there.
void SetBeforeReplaceHook(std::function<void(const QString& ATemporary)> AHook);

// What a save writes its temporary through, so that the content is never
// held whole in memory: writes gather in a buffer of ABufferSize bytes that
// goes to AFile (empty, from its start) when it is full, summed with CRC-32
// on the way, so that the trailer needs no second read either. Bytes
// written again behind the buffer (a size field filled in once what it
// measures is written) are written in place, and the sum is corrected for
// them. Reading flushes the buffer and reads the file.
//
// A full disk raises EWriteError with the localized text that says so and
// that AFileName on disk is unchanged; another failure names AFileName (the
// file the user saves, never the temporary) and the system's reason.
class TSaveStream : public TCRC32SummingStream {
public:
    TSaveStream(TFileStream& AFile, const QString& AFileName, qint64 ABufferSize = 1 << 20);

    qint64 Read(void* ABuffer, qint64 ACount) override;
    qint64 Write(const void* ABuffer, qint64 ACount) override;
    qint64 Size() const override { return FFlushed + static_cast<qint64>(FBuffer.size()); }
    void SetSize(qint64 ANewSize) override;
    quint32 WholeCRC32() override;

    // Writes out what the buffer holds and flushes the file to the disk.
    void Finish();

private:
    void PutAt(qint64 AAt, const char* AData, qint64 ACount);
    void Append(const char* AData, qint64 ACount);
    void FlushBuffer();
    void Patch(qint64 AAt, const char* AData, qint64 ACount);
    void WriteZeros(qint64 ACount);
    qint64 ReadAt(qint64 AAt, char* AData, qint64 ACount);

    TFileStream& FFile;
    QString FFileName;
    qint64 FCapacity;
    std::vector<char> FBuffer;
    // Bytes 0 to FFlushed - 1 are in the file and summed in FCrc (the raw
    // register); the buffer holds those from FFlushed on.
    qint64 FFlushed = 0;
    quint32 FCrc = 0xFFFFFFFFu;
};

}  // namespace zel
