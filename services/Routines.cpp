/*
 * File-system helpers for the data and temporary folders: path delimiters, folder creation, one
 * temporary folder per process and recursive emptying. PrepareTempSubFolder combines them, making
 * or emptying a named sub-folder of the temporary folder with ClearFolder.
 */
#include "services/Routines.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace zel {

bool IsWindowsVistaOr7() { return false; }

bool EnsureFolder(const QString& APath) {
    if (APath.trimmed().isEmpty())
        return false;
    return QDir().mkpath(APath);
}

QString GetCommonAppDataFolder() {
    // The environment variable wins whenever it holds anything but blanks.
    QString folder = qEnvironmentVariable("ZEL_DATA_DIR");
    if (folder.trimmed().isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return IncludeTrailingBackslash(folder);
}

QString IncludeTrailingBackslash(const QString& APath) {
    const QString path = APath.trimmed();
    if (path.isEmpty())
        return QString();
    // For example, " /tmp/a " gives "/tmp/a/", and "/tmp/a/" stays as it is.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString GetTempFolder() {
    // Made on first use and kept for the life of the process; QTemporaryDir removes the folder
    // when this static is destroyed at exit. A failed attempt is dropped, so the next call tries
    // again.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zel-XXXXXX"));
        if (!folder->isValid()) {
            folder.reset();
            return QString();
        }
    }
    return folder->path();
}

bool ClearFolder(const QString& APath) {
    const QString path = APath.trimmed();
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Symlinked folders are refused, so the contents of their target are never deleted.
    if (!info.isDir() || info.isSymLink() || QDir(path).isRoot())
        return false;
    bool ok = true;
    QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            if (!entry.fileName().startsWith(QLatin1Char('.')))
                ok = ClearFolder(entry.absoluteFilePath()) && ok;
            continue;
        }
        QFile file(entry.absoluteFilePath());
        // Write permission is added only to real files, so a link's target is never changed, and
        // removing a link deletes only the link.
        if (!entry.isSymLink())
            file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        ok = file.remove() && ok;
    }
    return ok;
}

QString PrepareTempSubFolder(const QString& AName) {
    const QString base = GetTempFolder();
    // fileName keeps only the last part: "a/b" gives "b" and "../x" gives "x", so the result lies
    // directly in the temporary folder.
    const QString name = QFileInfo(AName.trimmed()).fileName();
    if (base.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    const QString folder = base + QLatin1Char('/') + name;
    if (QFileInfo(folder).isDir())
        ClearFolder(folder);
    else if (!QDir().mkdir(folder))
        return QString();
    return IncludeTrailingBackslash(folder);
}

}  // namespace zel
