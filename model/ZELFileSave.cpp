#include "model/ZELFileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel {

namespace {

QString ErrnoText(int AError) { return QString::fromLocal8Bit(std::strerror(AError)); }

[[noreturn]] void RaiseCreateError(const QString& AFileName, int AError) {
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, ErrnoText(AError)));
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

// Creates a file of a name nobody else has in AFolder; returns its path.
QString CreateUniqueFile(const QString& AFolder, const QString& ABaseName, mode_t AMode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(AFolder, ABaseName)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(name);
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            RaiseCreateError(name, errno);
        }
        // The saved file keeps the permissions of the one it replaces.
        const int chmodResult = ::fchmod(fd, AMode);
        const int chmodError = errno;
        ::close(fd);
        if (chmodResult != 0) {
            ::unlink(path.constData());
            RaiseCreateError(name, chmodError);
        }
        return name;
    }
    RaiseCreateError(AFolder, EEXIST);
}

void SyncFolder(const QString& AFolder) {
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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

    // The content is made in memory first: the writer computes the trailer
    // over everything it wrote, and a failure there never touches the disk.
    TMemoryStream content;
    AWrite(content);

    const QString folder = targetInfo.absolutePath();
    const QString tempName = CreateUniqueFile(folder, targetInfo.fileName(), mode);
    const QByteArray tempPath = QFile::encodeName(tempName);
    std::unique_ptr<TFileStream> stream;
    try {
        stream = std::make_unique<TFileStream>(tempName, fmOpenReadWrite | AShareMode);
        stream->WriteBuffer(content.Bytes().constData(), content.Size());
        stream->Flush();
        if (::rename(tempPath.constData(), targetPath.constData()) != 0)
            RaiseCreateError(AFileName, errno);
    } catch (...) {
        stream.reset();
        ::unlink(tempPath.constData());
        throw;
    }
    SyncFolder(folder);
    stream->SetPosition(0);
    return stream;
}

}  // namespace zel
