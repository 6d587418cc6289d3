/*
 * Implements the stream types: a base with a clamped position, exact-count read and write helpers
 * and chunked copying; a read-only wrapper that serves a source through one cached block; a
 * growable in-memory stream; and a file stream over a POSIX descriptor. The file stream reads and
 * writes with pread and pwrite at its own position, and emulates share modes with
 * open-file-description locks. Its constructor works in a fixed order: it opens non-blocking,
 * rejects anything that is not a file, restores blocking, takes or checks the lock, and truncates
 * last. Free helpers test another program's lock and build folders that only the owner may enter.
 */
#include "platform/Streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/WorkPoll.h"

namespace zel {

namespace {

// The strerror text is converted from the local 8-bit encoding so that system messages keep their
// characters.
QString SystemErrorText(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

}  // namespace

// Never negative: a position past the end gives 0 (size 10, position 15 → 0).
qint64 TStream::Remaining() const { return std::max<qint64>(0, Size() - Position()); }

// Only 0 is a floor; the position may go past Size. Any origin other than soCurrent or soEnd
// counts from 0. Example: position 4, Seek(-10, soCurrent) → 0.
qint64 TStream::Seek(qint64 AOffset, TSeekOrigin AOrigin) {
    qint64 base = 0;
    if (AOrigin == TSeekOrigin::soCurrent)
        base = FPosition;
    else if (AOrigin == TSeekOrigin::soEnd)
        base = Size();
    FPosition = std::max<qint64>(0, base + AOffset);
    return FPosition;
}

// A short read becomes EReadError, so callers get all ACount bytes or an exception. A count of
// zero or less does nothing.
void TStream::ReadBuffer(void* ABuffer, qint64 ACount) {
    if (ACount <= 0)
        return;
    if (Read(ABuffer, ACount) != ACount)
        throw EReadError(QStringLiteral("Stream read error"));
}

// A short write becomes EWriteError, as ReadBuffer does for reads.
void TStream::WriteBuffer(const void* ABuffer, qint64 ACount) {
    if (ACount <= 0)
        return;
    if (Write(ABuffer, ACount) != ACount)
        throw EWriteError(QStringLiteral("Stream write error"));
}

// No direct view by default; callers then fall back to Read.
const char* TStream::ViewAt(qint64 /*ACount*/) { return nullptr; }

// ACount 0 rewinds the source and copies all of it; any other count copies from the source's
// current position. A negative count copies nothing. The single buffer is reused, so 100000 bytes
// move as 61440 then 38560. A short chunk throws and leaves the bytes already written in place.
qint64 TStream::CopyFrom(TStream& ASource, qint64 ACount) {
    if (ACount == 0) {
        ASource.SetPosition(0);
        ACount = ASource.Size();
    }
    if (ACount < 0)
        return 0;
    constexpr qint64 kBufferSize = 61440;
    QByteArray buffer(static_cast<int>(std::min(ACount, kBufferSize)), Qt::Uninitialized);
    qint64 left = ACount;
    while (left > 0) {
        PollWork();
        const qint64 n = std::min(left, kBufferSize);
        ASource.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.constData(), n);
        left -= n;
    }
    return ACount;
}

// ---- TBufferedReadStream ----

TBufferedReadStream::TBufferedReadStream(TStream& ASource, qint64 ABlockSize)
    : FSource(ASource), FSize(ASource.Size()), FBlockSize(std::max<qint64>(1, ABlockSize)) {}

// True when the cached block covers FPosition..FPosition+ACount. Otherwise it reloads a block
// starting at FPosition, clipped at FSize: block size 4096, size 10000, position 8000 gives 2000
// bytes. A request larger than a block, or one at the end, never reloads.
bool TBufferedReadStream::Holds(qint64 ACount) {
    if (FPosition >= FBlockStart && FPosition + ACount <= FBlockStart + FBlock.size())
        return true;
    if (ACount > FBlockSize || FPosition >= FSize)
        return false;
    FBlock.resize(static_cast<int>(std::min(FBlockSize, FSize - FPosition)));
    FSource.SetPosition(FPosition);
    const qint64 n = FSource.Read(FBlock.data(), FBlock.size());
    // The source may deliver fewer bytes, or -1, so the block shrinks to what was actually read.
    FBlock.resize(static_cast<int>(std::max<qint64>(0, n)));
    FBlockStart = FPosition;
    return ACount <= FBlock.size();
}

// Counts are clipped to the size taken at construction; growth of the source after that is not
// seen.
qint64 TBufferedReadStream::Read(void* ABuffer, qint64 ACount) {
    if (ACount <= 0 || FPosition >= FSize)
        return 0;
    ACount = std::min(ACount, FSize - FPosition);
    if (!Holds(ACount)) {
        // Larger than a block, or the source gave fewer bytes than its size:
        // straight from the source.
        FSource.SetPosition(FPosition);
        const qint64 n = FSource.Read(ABuffer, ACount);
        FPosition += std::max<qint64>(0, n);
        return n;
    }
    std::memcpy(ABuffer, FBlock.constData() + (FPosition - FBlockStart), static_cast<size_t>(ACount));
    FPosition += ACount;
    return ACount;
}

// The wrapper is read-only: writing raises.
qint64 TBufferedReadStream::Write(const void* /*ABuffer*/, qint64 /*ACount*/) {
    throw EWriteError(QStringLiteral("Stream write error"));
}

void TBufferedReadStream::SetSize(qint64 /*ANewSize*/) { throw EWriteError(QStringLiteral("Stream write error")); }

// The pointer goes into the cached block and holds only until a later Read or ViewAt reloads that
// block.
const char* TBufferedReadStream::ViewAt(qint64 ACount) {
    if (ACount <= 0 || FPosition + ACount > FSize || !Holds(ACount))
        return nullptr;
    return FBlock.constData() + (FPosition - FBlockStart);
}

// ---- TMemoryStream ----

qint64 TMemoryStream::Read(void* ABuffer, qint64 ACount) {
    // Returns fewer bytes near the end, and 0 at or past it.
    if (ACount <= 0 || FPosition >= FData.size())
        return 0;
    const qint64 n = std::min<qint64>(ACount, FData.size() - FPosition);
    std::memcpy(ABuffer, FData.constData() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

// Writing past the end grows the data. Position 12 on 8 bytes, writing 4, gives size 16 with bytes
// 8..11 zeroed.
qint64 TMemoryStream::Write(const void* ABuffer, qint64 ACount) {
    if (ACount <= 0)
        return 0;
    const qint64 end = FPosition + ACount;
    const qint64 old = FData.size();
    if (end > old) {
        FData.resize(end);
        // A position sought past the end leaves a gap; it reads as zeros,
        // never as whatever the buffer held before.
        if (FPosition > old)
            std::memset(FData.data() + old, 0, static_cast<size_t>(FPosition - old));
    }
    std::memcpy(FData.data() + FPosition, ABuffer, static_cast<size_t>(ACount));
    FPosition = end;
    return ACount;
}

// Growth is zero-filled, and the position is pulled back inside the new size.
void TMemoryStream::SetSize(qint64 ANewSize) {
    const qint64 old = FData.size();
    FData.resize(std::max<qint64>(0, ANewSize));
    if (FData.size() > old)
        std::memset(FData.data() + old, 0, static_cast<size_t>(FData.size() - old));
    if (FPosition > FData.size())
        FPosition = FData.size();
}

// Points straight into FData and stays valid only until FData next changes.
const char* TMemoryStream::ViewAt(qint64 ACount) {
    if (ACount < 0 || FPosition + ACount > FData.size())
        return nullptr;
    return FData.constData() + FPosition;
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

// Takes the bytes by move and rewinds.
void TMemoryStream::SetBytes(QByteArray AData) {
    FData = std::move(AData);
    FPosition = 0;
}

// Reads into a local array first, so a failed read throws before the old content is replaced.
void TMemoryStream::LoadFromStream(TStream& ASource) {
    ASource.SetPosition(0);
    const qint64 n = ASource.Size();
    QByteArray data(n, Qt::Uninitialized);
    ASource.ReadBuffer(data.data(), n);
    FData = std::move(data);
    FPosition = 0;
}

// Writes at the destination's current position and leaves this stream's position alone.
void TMemoryStream::SaveToStream(TStream& ADest) const { ADest.WriteBuffer(FData.constData(), FData.size()); }

void TMemoryStream::LoadFromFile(const QString& AFileName) {
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// Flush makes the data reach the disk before the file closes at scope end.
void TMemoryStream::SaveToFile(const QString& AFileName) const {
    TFileStream file(AFileName, fmCreate);
    SaveToStream(file);
    file.Flush();
}

// ---- TFileStream ----

namespace {

// The lock covers the whole file (l_len 0 reaches to the end). Returns true only when a
// conflicting lock exists; a failing fcntl counts as unlocked.
bool QueryLock(int AHandle, short AType) {
    struct flock lock {};
    lock.l_type = AType;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (fcntl(AHandle, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}

// Does not wait: returns false at once when a conflicting lock is held. OFD locks belong to this
// descriptor and are released when it closes.
bool TakeLock(int AHandle, short AType) {
    struct flock lock {};
    lock.l_type = AType;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return fcntl(AHandle, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

// The mode's high byte selects create, its low two bits the access and bits 4–7 the share
// restriction.
TFileStream::TFileStream(const QString& AFileName, unsigned AMode) : FFileName(AFileName) {
    const QByteArray path = QFile::encodeName(AFileName);
    const bool create = (AMode & 0xFF00) == fmCreate;
    const unsigned access = AMode & 0x0003;
    const unsigned share = AMode & 0x00F0;
    // Without O_NONBLOCK, opening a named pipe would wait for its writer.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (create)
        flags |= O_RDWR | O_CREAT;
    else if (access == fmOpenWrite)
        flags |= O_WRONLY;
    else if (access == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    // The 0644 permissions apply only when O_CREAT creates the file.
    FHandle = ::open(path.constData(), flags, 0644);
    if (FHandle < 0) {
        const int err = errno;
        const QString text = create ? QStringLiteral("Cannot create file \"%1\". %2")
                                    : QStringLiteral("Cannot open file \"%1\". %2");
        if (create)
            throw EFCreateError(text.arg(AFileName, SystemErrorText(err)));
        throw EFOpenError(text.arg(AFileName, SystemErrorText(err)));
    }
    struct stat st {};
    // Rejects pipes, sockets and directories, closing the descriptor before throwing.
    if (::fstat(FHandle, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        throw EFNotRegularFile(QStringLiteral("Cannot open file \"%1\". It is not a regular file.").arg(AFileName));
    }
    ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
    bool locked = true;
    const bool writable = create || access != fmOpenRead;
    // A write-only descriptor cannot take a read lock, so under deny-write it only checks that no
    // reader holds one. An exclusive read-only open first checks for a writer's lock, then holds a
    // read lock.
    if (share == fmShareExclusive || (create && share == 0))
        locked = writable ? TakeLock(FHandle, F_WRLCK) : (!QueryLock(FHandle, F_WRLCK) && TakeLock(FHandle, F_RDLCK));
    else if (share == fmShareDenyWrite)
        locked = (flags & O_WRONLY) ? !QueryLock(FHandle, F_RDLCK) : TakeLock(FHandle, F_RDLCK);
    else if (writable)
        // Opening for writing without a share restriction still respects
        // a reader that denies writers.
        locked = !QueryLock(FHandle, F_WRLCK);
    // The descriptor is closed first so that a failed open keeps nothing open.
    if (!locked) {
        ::close(FHandle);
        FHandle = -1;
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(AFileName, QStringLiteral("The file is in use by another program.")));
    }
    // Truncate only once the lock is ours, so a held file is never emptied.
    if (create && ::ftruncate(FHandle, 0) != 0) {
        const int err = errno;
        ::close(FHandle);
        FHandle = -1;
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, SystemErrorText(err)));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0)
        ::close(FHandle);
}

namespace {

// Moves bytes with pread or pwrite at APosition until all are moved, the file
// ends or an error stops it; returns how many moved.
template <class TByte, class TTransfer>
qint64 TransferAll(TTransfer ATransfer, int AHandle, TByte* ABuffer, qint64 ACount, qint64& APosition) {
    // pread and pwrite may move fewer bytes than asked, so it loops. EINTR retries; 0 (end of
    // file) or an error ends it. The descriptor's own offset is never used.
    qint64 total = 0;
    while (total < ACount) {
        const ssize_t n = ATransfer(AHandle, ABuffer + total, static_cast<size_t>(ACount - total), APosition);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += n;
        APosition += n;
    }
    return total;
}

}  // namespace

// Short only at end of file or on error; FPosition advances by the bytes read.
qint64 TFileStream::Read(void* ABuffer, qint64 ACount) {
    return TransferAll(::pread, FHandle, static_cast<char*>(ABuffer), ACount, FPosition);
}

qint64 TFileStream::Write(const void* ABuffer, qint64 ACount) {
    return TransferAll(::pwrite, FHandle, static_cast<const char*>(ABuffer), ACount, FPosition);
}

bool TFileStream::IsRegularFile() const {
    struct stat st {};
    return ::fstat(FHandle, &st) == 0 && S_ISREG(st.st_mode);
}

// fstat gives the current size; a failing fstat yields 0.
qint64 TFileStream::Size() const {
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        return 0;
    return st.st_size;
}

// ftruncate zero-fills when extending; the position is clamped to the new size.
void TFileStream::SetSize(qint64 ANewSize) {
    if (::ftruncate(FHandle, std::max<qint64>(0, ANewSize)) != 0)
        throw EWriteError(QStringLiteral("Stream write error"));
    if (FPosition > ANewSize)
        FPosition = std::max<qint64>(0, ANewSize);
}

void TFileStream::Flush() {
    // EINVAL and EROFS mean the file cannot be synced, so they count as flushed.
    if (::fsync(FHandle) != 0 && errno != EINVAL && errno != EROFS)
        throw EWriteError(QStringLiteral("Stream write error"));
}

// Opens the file only to ask, and a missing or unreadable file reports false. Exclusive asks about
// a write lock, which any holder blocks; other modes ask about a read lock, which only a writer
// blocks.
bool FileIsLocked(const QString& AFileName, unsigned AShareMode) {
    const QByteArray path = QFile::encodeName(AFileName);
    // Never waits on a named pipe; nothing is read.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const short type = (AShareMode & 0x00F0) == fmShareExclusive ? F_WRLCK : F_RDLCK;
    const bool result = QueryLock(fd, type);
    ::close(fd);
    return result;
}

// A blank path fails. With /a existing, /a/b/c collects [/a/b, /a/b/c], so each parent is made
// before its child.
bool CreateOwnerOnlyFolder(const QString& APath) {
    if (APath.trimmed().isEmpty())
        return false;
    const QString path = QDir::cleanPath(QDir(APath).absolutePath());
    // The missing levels, deepest first, up to the first one that exists.
    QStringList missing;
    for (QString level = path; !QFileInfo::exists(level); level = QFileInfo(level).path()) {
        missing.prepend(level);
        // At the root path() returns itself; stopping there keeps a missing root from looping
        // forever.
        if (QFileInfo(level).path() == level)
            break;
    }
    // EEXIST is tolerated because another process may create a level in between.
    for (const QString& level : missing) {
        const QByteArray name = QFile::encodeName(level);
        if (::mkdir(name.constData(), 0700) == 0)
            ::chmod(name.constData(), 0700);  // the umask may have taken bits away
        else if (errno != EEXIST)
            return false;
    }
    // An existing file that is not a folder still yields false.
    return QFileInfo(path).isDir();
}

}  // namespace zel
