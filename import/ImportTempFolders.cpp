#include "import/ImportTempFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace zel {

namespace {

const QLatin1String kPrefix("zel-import-");

QMutex& FoldersMutex() {
    static QMutex mutex;
    return mutex;
}

QSet<QString>& Folders() {
    static QSet<QString> folders;
    return folders;
}

QString Parent(const QString& AParent) { return AParent.isEmpty() ? QDir::tempPath() : AParent; }

int TerminatePipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    // Nothing but the write is safe here; the folders go on the main thread.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(TerminatePipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TImportFolder::TImportFolder() : FDir(ImportFolderTemplate()) {
    if (FDir.isValid()) {
        QMutexLocker lock(&FoldersMutex());
        Folders().insert(FDir.path());
    }
}

TImportFolder::~TImportFolder() {
    QMutexLocker lock(&FoldersMutex());
    Folders().remove(FDir.path());
}

QString ImportFolderTemplate(const QString& AParent) {
    return QStringLiteral("%1/%2%3-XXXXXX").arg(Parent(AParent), kPrefix).arg(QCoreApplication::applicationPid());
}

void RemoveImportFolders() {
    QSet<QString> folders;
    {
        QMutexLocker lock(&FoldersMutex());
        folders = Folders();
    }
    for (const QString& folder : folders)
        QDir(folder).removeRecursively();
}

int SweepStaleImportFolders(const QString& AParent) {
    int removed = 0;
    const QDir parent(Parent(AParent));
    const QFileInfoList entries =
        parent.entryInfoList({kPrefix + QLatin1String("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Only our own: "zel-import-<pid>-XXXXXX", a real folder of this user.
        if (entry.isSymLink() || entry.ownerId() != ::getuid())
            continue;
        const QString rest = entry.fileName().mid(kPrefix.size());
        const int dash = rest.indexOf(u'-');
        bool ok = false;
        const qint64 pid = dash > 0 ? rest.left(dash).toLongLong(&ok) : 0;
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (QDir(entry.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

void RemoveImportFoldersOnTerminate() {
    if (TerminatePipe[0] >= 0 || ::pipe2(TerminatePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(TerminatePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        RemoveImportFolders();
        // Then the end the signal asked for, as if it had not been caught.
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace zel
