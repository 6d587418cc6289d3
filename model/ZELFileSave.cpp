#include "model/ZELFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/Texts.h"

namespace zel {

namespace {

// The temporaries of saves in progress, for the end of the process: a save
// makes, renames and removes its temporary holding this lock, so that one
// removal at the end finds every temporary there is and no save makes or
// renames one afterwards.
std::mutex& TemporariesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<QByteArray>& Temporaries() {
    static std::vector<QByteArray> paths;
    return paths;
}

void ForgetTemporary(const QByteArray& APath) {
    std::vector<QByteArray>& paths = Temporaries();
    paths.erase(std::remove(paths.begin(), paths.end(), APath), paths.end());
}

// Removes the temporary APath and forgets it.
void DropTemporary(const QByteArray& APath) {
    const std::lock_guard<std::mutex> lock(TemporariesMutex());
    ::unlink(APath.constData());
    ForgetTemporary(APath);
}

std::function<void(const QString&)>& BeforeReplaceHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

QString ErrnoText(int AError) { return QString::fromLocal8Bit(std::strerror(AError)); }

[[noreturn]] void RaiseCreateError(const QString& AFileName, int AError) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, ErrnoText(AError)));
}

[[noreturn]] void RaiseWriteError(const QString& AFileName, int AError) {
    if (AError == ENOSPC || AError == EDQUOT)
        throw EWriteError(LocalizedText(QStringLiteral("SAVE_DISK_FULL")).replace(QStringLiteral("%s"), AFileName));
    throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, ErrnoText(AError)));
}

QString ResolveTarget(const QString& AFileName) {
    const QFileInfo info(AFileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool SameFile(int AHandle, const QByteArray& APath) {
    struct stat held {};
    struct stat target {};
    return ::fstat(AHandle, &held) == 0 && ::stat(APath.constData(), &target) == 0 &&
           held.st_dev == target.st_dev && held.st_ino == target.st_ino;
}

// The temporary a save of ABaseName makes next to it: ".<name>.<8 hex
// digits>.tmp", hidden, in the same folder.
QString TemporaryName(const QString& AFolder, const QString& ABaseName, quint32 ANumber) {
    return QStringLiteral("%1/.%2.%3.tmp").arg(AFolder, ABaseName).arg(ANumber, 8, 16, QLatin1Char('0'));
}

bool IsTemporaryOf(const QString& AEntry, const QString& ABaseName) {
    const QString prefix = QLatin1Char('.') + ABaseName + QLatin1Char('.');
    const QString suffix = QStringLiteral(".tmp");
    if (AEntry.size() != prefix.size() + 8 + suffix.size() || !AEntry.startsWith(prefix) || !AEntry.endsWith(suffix))
        return false;
    for (const QChar c : AEntry.mid(prefix.size(), 8))
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    return true;
}

// Removes what saves of ABaseName left behind when they were killed
// between writing their temporary and the rename. A save in progress holds
// a lock on its temporary, so only those nobody holds go; each is locked
// while it is removed, so a save that is just starting cannot adopt it
// meanwhile. Only the user's own regular files are touched.
void RemoveStaleTemporaries(const QString& AFolder, const QString& ABaseName) {
    const QStringList entries =
        QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!IsTemporaryOf(entry, ABaseName))
            continue;
        const QString name = AFolder + QLatin1Char('/') + entry;
        const QByteArray path = QFile::encodeName(name);
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
            continue;
        try {
            TFileStream held(name, fmOpenReadWrite | fmShareExclusive);
            if (SameFile(held.Handle(), path))
                ::unlink(path.constData());
        } catch (const EFOpenError&) {
            // Held by a save in progress, or gone already.
        }
    }
}

// Creates a file of a name nobody else has in AFolder and opens it with
// AShareMode; the returned stream's FileName is its path. Errors name
// ATarget, the file the user saves: the temporary is hidden from him.
std::unique_ptr<TFileStream> CreateTemporary(const QString& AFolder, const QString& ABaseName, mode_t AMode,
                                             unsigned AShareMode, const QString& ATarget) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = TemporaryName(AFolder, ABaseName, QRandomGenerator::global()->generate());
        const QByteArray path = QFile::encodeName(name);
        int fd = -1;
        {
            const std::lock_guard<std::mutex> lock(TemporariesMutex());
            fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                Temporaries().push_back(path);
        }
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            RaiseCreateError(ATarget, errno);
        }
        // The saved file keeps the permissions of the one it replaces.
        const int chmodResult = ::fchmod(fd, AMode);
        const int chmodError = errno;
        ::close(fd);
        if (chmodResult != 0) {
            DropTemporary(path);
            RaiseCreateError(ATarget, chmodError);
        }
        std::unique_ptr<TFileStream> stream;
        try {
            stream = std::make_unique<TFileStream>(name, fmOpenReadWrite | AShareMode);
        } catch (const EFOpenError&) {
            // Another save's clean-up took the fresh file for a stale one and
            // is removing it: take another name. Anything else is an error.
            struct stat info {};
            if (FileIsLocked(name, fmShareExclusive) || ::lstat(path.constData(), &info) != 0) {
                const std::lock_guard<std::mutex> lock(TemporariesMutex());
                ForgetTemporary(path);
                continue;
            }
            DropTemporary(path);
            throw;
        }
        // The same clean-up may have removed it before our lock was taken.
        if (SameFile(stream->Handle(), path))
            return stream;
        const std::lock_guard<std::mutex> lock(TemporariesMutex());
        ForgetTemporary(path);
    }
    RaiseCreateError(ATarget, EEXIST);
}

void SyncFolder(const QString& AFolder) {
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames the temporary, which holds the new content, over the file: the
// last step of a save, which the end of the process never sees half done.
void PutInPlace(const QString& ATemporary, const QByteArray& ATargetPath, const QString& AFileName) {
    if (BeforeReplaceHook())
        BeforeReplaceHook()(ATemporary);
    const QByteArray tempPath = QFile::encodeName(ATemporary);
    const std::lock_guard<std::mutex> lock(TemporariesMutex());
    if (::rename(tempPath.constData(), ATargetPath.constData()) != 0)
        RaiseCreateError(AFileName, errno);
    ForgetTemporary(tempPath);
}

mode_t DefaultMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<TFileStream> SaveFileReplacing(const QString& AFileName, const TFileContentWriter& AWrite,
                                               const TFileStream* AHeldLock, unsigned AShareMode) {
    const QString target = ResolveTarget(AFileName);
    const QByteArray targetPath = QFile::encodeName(target);
    const QFileInfo targetInfo(target);

    mode_t mode = DefaultMode();
    struct stat existing {};
    if (::stat(targetPath.constData(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode) || ::access(targetPath.constData(), W_OK) != 0)
            RaiseCreateError(AFileName, S_ISREG(existing.st_mode) ? errno : EISDIR);
        const bool ownLock = AHeldLock && SameFile(AHeldLock->Handle(), targetPath);
        if (!ownLock && FileIsLocked(target, fmShareExclusive))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                                  .arg(AFileName, QStringLiteral("The file is in use by another program.")));
        mode = existing.st_mode & 07777;
    }

    const QString folder = targetInfo.absolutePath();
    RemoveStaleTemporaries(folder, targetInfo.fileName());
    std::unique_ptr<TFileStream> stream =
        CreateTemporary(folder, targetInfo.fileName(), mode, AShareMode, AFileName);
    const QByteArray tempPath = QFile::encodeName(stream->FileName());
    try {
        // The content goes to the temporary as the writer makes it: a large
        // exam is never held a second time in memory. Whatever fails on the
        // way takes only the temporary with it.
        TSaveStream content(*stream, AFileName);
        AWrite(content);
        content.Finish();
        PutInPlace(stream->FileName(), targetPath, AFileName);
    } catch (...) {
        stream.reset();
        DropTemporary(tempPath);
        throw;
    }
    SyncFolder(folder);
    stream->SetPosition(0);
    return stream;
}

// ---- TReplacingFile ----

namespace {

// Where a file of AFileName goes, and the mode it gets: that of the file it
// replaces. Refuses what is there but is no writable file.
mode_t CheckReplaceable(const QString& AFileName, const QByteArray& ATargetPath) {
    struct stat existing {};
    if (::stat(ATargetPath.constData(), &existing) != 0)
        return DefaultMode();
    if (!S_ISREG(existing.st_mode) || ::access(ATargetPath.constData(), W_OK) != 0)
        RaiseCreateError(AFileName, S_ISREG(existing.st_mode) ? errno : EISDIR);
    return existing.st_mode & 07777;
}

}  // namespace

TReplacingFile::TReplacingFile(const QString& AFileName) : FFileName(AFileName) {
    const QString target = ResolveTarget(AFileName);
    FTargetPath = QFile::encodeName(target);
    const mode_t mode = CheckReplaceable(AFileName, FTargetPath);
    const QFileInfo targetInfo(target);
    FFolder = targetInfo.absolutePath();
    RemoveStaleTemporaries(FFolder, targetInfo.fileName());
    // Held locked, so no save of a file of the same name takes it for one
    // left behind while the writer fills it.
    FHeld = CreateTemporary(FFolder, targetInfo.fileName(), mode, fmShareExclusive, AFileName);
}

TReplacingFile::~TReplacingFile() {
    if (FCommitted || !FHeld)
        return;
    const QByteArray path = QFile::encodeName(FHeld->FileName());
    FHeld.reset();
    DropTemporary(path);
}

const QString& TReplacingFile::TemporaryName() const { return FHeld->FileName(); }

int TReplacingFile::GrowthError() const {
    const int handle = FHeld->Handle();
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        return errno;
    // More than a block of the disk, so a disk that is full takes none of it.
    static const QByteArray probe(64 * 1024, '\0');
    int error = 0;
    for (qint64 written = 0; written < probe.size();) {
        const ssize_t count = ::pwrite(handle, probe.constData() + written, size_t(probe.size() - written),
                                       info.st_size + written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = count < 0 ? errno : ENOSPC;
            break;
        }
        written += count;
    }
    while (::ftruncate(handle, info.st_size) != 0 && errno == EINTR) {
    }
    return error;
}

void TReplacingFile::Commit() {
    const QByteArray tempPath = QFile::encodeName(FHeld->FileName());
    try {
        // The writer's own handle is closed: what it wrote is flushed here.
        if (::fsync(FHeld->Handle()) != 0 && errno != EINVAL && errno != EROFS)
            RaiseWriteError(FFileName, errno);
        PutInPlace(FHeld->FileName(), FTargetPath, FFileName);
    } catch (...) {
        FHeld.reset();
        DropTemporary(tempPath);
        throw;
    }
    FCommitted = true;
    FHeld.reset();
    SyncFolder(FFolder);
}

void RemoveSaveTemporariesForExit() {
    // Never unlocked: the process ends, and no save may make or rename a
    // temporary in the meantime.
    TemporariesMutex().lock();
    for (const QByteArray& path : Temporaries())
        ::unlink(path.constData());
    Temporaries().clear();
}

void SetBeforeReplaceHook(std::function<void(const QString& ATemporary)> AHook) {
    BeforeReplaceHook() = std::move(AHook);
}

// ---- TSaveStream ----

TSaveStream::TSaveStream(TFileStream& AFile, const QString& AFileName, qint64 ABufferSize)
    : FFile(AFile), FFileName(AFileName), FCapacity(std::max<qint64>(ABufferSize, 16)) {
    FBuffer.reserve(static_cast<size_t>(FCapacity));
}

void TSaveStream::PutAt(qint64 AAt, const char* AData, qint64 ACount) {
    while (ACount > 0) {
        const ssize_t count =
            ::pwrite(FFile.Handle(), AData, static_cast<size_t>(std::min<qint64>(ACount, 1 << 30)), AAt);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            RaiseWriteError(FFileName, count < 0 ? errno : ENOSPC);
        AData += count;
        AAt += count;
        ACount -= count;
    }
}

qint64 TSaveStream::ReadAt(qint64 AAt, char* AData, qint64 ACount) {
    qint64 total = 0;
    while (total < ACount) {
        const ssize_t count = ::pread(FFile.Handle(), AData + total, static_cast<size_t>(ACount - total), AAt + total);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            RaiseWriteError(FFileName, errno);
        if (count == 0)
            break;
        total += count;
    }
    return total;
}

void TSaveStream::Append(const char* AData, qint64 ACount) {
    PutAt(FFlushed, AData, ACount);
    FCrc = CRC32Update(FCrc, AData, ACount);
    FFlushed += ACount;
}

void TSaveStream::FlushBuffer() {
    if (FBuffer.empty())
        return;
    Append(FBuffer.data(), static_cast<qint64>(FBuffer.size()));
    FBuffer.clear();
}

void TSaveStream::Patch(qint64 AAt, const char* AData, qint64 ACount) {
    // The register is linear in the bytes summed: bytes changed from Old to
    // New change it by the sum of Old ^ New, carried over the bytes behind.
    constexpr qint64 kPiece = 64 * 1024;
    std::vector<char> old(static_cast<size_t>(std::min(ACount, kPiece)));
    while (ACount > 0) {
        const qint64 n = std::min(ACount, kPiece);
        if (ReadAt(AAt, old.data(), n) != n)
            RaiseWriteError(FFileName, EIO);
        const quint32 change = CRC32Update(0, old.data(), n) ^ CRC32Update(0, AData, n);
        PutAt(AAt, AData, n);
        FCrc ^= CRC32Shift(change, FFlushed - (AAt + n));
        AAt += n;
        AData += n;
        ACount -= n;
    }
}

void TSaveStream::WriteZeros(qint64 ACount) {
    static const char zeros[4096] = {};
    while (ACount > 0) {
        const qint64 n = std::min<qint64>(ACount, sizeof zeros);
        WriteBuffer(zeros, n);
        ACount -= n;
    }
}

qint64 TSaveStream::Write(const void* ABuffer, qint64 ACount) {
    if (ACount <= 0)
        return 0;
    if (FPosition > Size()) {
        // A gap behind the end reads as zeros, as in a file.
        const qint64 target = FPosition;
        FPosition = Size();
        WriteZeros(target - FPosition);
    }
    const auto* data = static_cast<const char*>(ABuffer);
    qint64 left = ACount;
    if (FPosition < FFlushed) {
        const qint64 n = std::min(left, FFlushed - FPosition);
        Patch(FPosition, data, n);
        FPosition += n;
        data += n;
        left -= n;
    }
    while (left > 0) {
        const qint64 offset = FPosition - FFlushed;
        if (FBuffer.empty() && left >= FCapacity) {
            // A large piece goes straight to the file, without a copy.
            Append(data, left);
            FPosition += left;
            break;
        }
        const qint64 n = std::min(left, FCapacity - offset);
        if (n <= 0) {
            FlushBuffer();
            continue;
        }
        if (offset + n > static_cast<qint64>(FBuffer.size()))
            FBuffer.resize(static_cast<size_t>(offset + n));
        std::memcpy(FBuffer.data() + offset, data, static_cast<size_t>(n));
        FPosition += n;
        data += n;
        left -= n;
    }
    return ACount;
}

qint64 TSaveStream::Read(void* ABuffer, qint64 ACount) {
    FlushBuffer();
    const qint64 n = std::min(ACount, Size() - FPosition);
    if (n <= 0)
        return 0;
    const qint64 got = ReadAt(FPosition, static_cast<char*>(ABuffer), n);
    FPosition += got;
    return got;
}

void TSaveStream::SetSize(qint64 ANewSize) {
    ANewSize = std::max<qint64>(ANewSize, 0);
    if (ANewSize >= Size()) {
        const qint64 position = FPosition;
        FPosition = Size();
        WriteZeros(ANewSize - FPosition);
        FPosition = position;
        return;
    }
    if (ANewSize >= FFlushed) {
        FBuffer.resize(static_cast<size_t>(ANewSize - FFlushed));
        return;
    }
    // Cut into what the file holds: the sum starts again over what stays.
    FBuffer.clear();
    while (::ftruncate(FFile.Handle(), ANewSize) != 0)
        if (errno != EINTR)
            RaiseWriteError(FFileName, errno);
    FFlushed = ANewSize;
    FCrc = 0xFFFFFFFFu;
    std::vector<char> piece(64 * 1024);
    for (qint64 at = 0; at < ANewSize;) {
        const qint64 n = ReadAt(at, piece.data(), std::min<qint64>(ANewSize - at, qint64(piece.size())));
        if (n <= 0)
            RaiseWriteError(FFileName, EIO);
        FCrc = CRC32Update(FCrc, piece.data(), n);
        at += n;
    }
}

quint32 TSaveStream::WholeCRC32() { return ~CRC32Update(FCrc, FBuffer.data(), static_cast<qint64>(FBuffer.size())); }

void TSaveStream::Finish() {
    FlushBuffer();
    // Some file systems find the disk full only when the data go out.
    if (::fsync(FFile.Handle()) != 0 && errno != EINVAL && errno != EROFS)
        RaiseWriteError(FFileName, errno);
}

}  // namespace zel
