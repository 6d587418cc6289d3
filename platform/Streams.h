#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>

#include "platform/ZELException.h"

namespace zel {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Seekable byte stream. Read and Write move as many bytes as they can and say
// how many; ReadBuffer and WriteBuffer insist on all of them.
class TStream {
public:
    virtual ~TStream() = default;

    virtual qint64 Read(void* ABuffer, qint64 ACount) = 0;
    virtual qint64 Write(const void* ABuffer, qint64 ACount) = 0;
    // Moves the position (never before the start; past the end is allowed)
    // and returns it.
    virtual qint64 Seek(qint64 AOffset, TSeekOrigin AOrigin);
    virtual qint64 Size() const = 0;
    virtual void SetSize(qint64 ANewSize) = 0;

    qint64 Position() const { return FPosition; }
    void SetPosition(qint64 APosition) { Seek(APosition, TSeekOrigin::soBeginning); }
    // Bytes between the position and the end (never negative).
    qint64 Remaining() const;

    void ReadBuffer(void* ABuffer, qint64 ACount);
    void WriteBuffer(const void* ABuffer, qint64 ACount);
    // The next ACount bytes where the stream already keeps them in memory,
    // so a reader can use them without copying; the position does not move,
    // and the pointer holds until the stream is next read, written or
    // resized. Null when the stream keeps no such bytes or fewer than ACount
    // remain.
    virtual const char* ViewAt(qint64 ACount);
    // Copies ACount bytes from ASource at its position; 0 copies all of
    // ASource from its start. Returns the bytes copied.
    qint64 CopyFrom(TStream& ASource, qint64 ACount);

protected:
    qint64 FPosition = 0;
};

// Stream over a QByteArray held in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArray AData) : FData(std::move(AData)) {}

    qint64 Read(void* ABuffer, qint64 ACount) override;
    qint64 Write(const void* ABuffer, qint64 ACount) override;
    qint64 Size() const override { return FData.size(); }
    void SetSize(qint64 ANewSize) override;
    const char* ViewAt(qint64 ACount) override;

    void Clear();
    char* Memory() { return FData.data(); }
    const char* Memory() const { return FData.constData(); }
    const QByteArray& Bytes() const { return FData; }
    void SetBytes(QByteArray AData);

    // Replaces the content by all of ASource from its start; position 0.
    void LoadFromStream(TStream& ASource);
    // Writes the whole content to ADest at ADest's position.
    void SaveToStream(TStream& ADest) const;
    void LoadFromFile(const QString& AFileName);
    void SaveToFile(const QString& AFileName) const;

private:
    QByteArray FData;
};

// Read-only view of another stream for many small reads at nearby places:
// each read is served from a block read from the source at once, and the
// size is asked once. The source must not change while the view is used;
// its position is moved by the view.
class TBufferedReadStream : public TStream {
public:
    explicit TBufferedReadStream(TStream& ASource, qint64 ABlockSize = 4096);

    qint64 Read(void* ABuffer, qint64 ACount) override;
    // Raises EWriteError: the view only reads.
    qint64 Write(const void* ABuffer, qint64 ACount) override;
    qint64 Size() const override { return FSize; }
    void SetSize(qint64 ANewSize) override;
    const char* ViewAt(qint64 ACount) override;

    TStream& Source() const { return FSource; }

private:
    // True when the block holds the ACount bytes at the position, reading
    // a new block from there when it does not.
    bool Holds(qint64 ACount);

    TStream& FSource;
    qint64 FSize;
    qint64 FBlockSize;
    QByteArray FBlock;
    qint64 FBlockStart = 0;
};

// File open modes: one access mode, or'ed with one share mode.
enum TFileMode : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmCreate = 0xFF00,  // create or truncate, read and write
    fmShareDenyNone = 0x0040,
    fmShareDenyWrite = 0x0020,
    fmShareExclusive = 0x0010,
};

// Stream over a file descriptor. Share modes are advisory open-file-description
// locks, honoured by both programs: exclusive takes a write lock, deny-write a
// read lock, deny-none none. A lock held elsewhere makes the open fail with
// EFOpenError, as a sharing violation would. A named pipe, a socket or a
// folder is refused with EFNotRegularFile at once: opening one never waits
// for a writer.
class TFileStream : public TStream {
public:
    TFileStream(const QString& AFileName, unsigned AMode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    qint64 Read(void* ABuffer, qint64 ACount) override;
    qint64 Write(const void* ABuffer, qint64 ACount) override;
    qint64 Size() const override;
    void SetSize(qint64 ANewSize) override;

    const QString& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }
    // False for a device; the exam files' open paths take plain files only.
    bool IsRegularFile() const;
    // Pushes written data to the disk; raises EWriteError when it cannot.
    void Flush();

private:
    QString FFileName;
    int FHandle = -1;
};

// True when another open file description holds a lock on the file that
// the given share mode would conflict with.
bool FileIsLocked(const QString& AFileName, unsigned AShareMode);

// Creates the folder and every missing parent, each new one open to its
// owner only (whatever the process umask); folders that exist keep their
// permissions. True when the folder exists afterwards.
bool CreateOwnerOnlyFolder(const QString& APath);

}  // namespace zel
