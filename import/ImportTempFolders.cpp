#include "import/ImportTempFolders.h"
#include "model/ZELFileSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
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
    // Nothing but the write is safe here; the folders go on the watchdog
    // thread, which needs nothing of the window's thread however busy it is.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(TerminatePipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TImportFolder::TImportFolder() {
    // Made and listed at once: a folder made while the end removes the
    // listed ones would be left behind.
    QMutexLocker lock(&FoldersMutex());
    FDir = std::make_unique<QTemporaryDir>(ImportFolderTemplate());
    if (FDir->isValid())
        Folders().insert(FDir->path());
}

TImportFolder::~TImportFolder() {
    QMutexLocker lock(&FoldersMutex());
    Folders().remove(FDir->path());
    FDir.reset();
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

namespace {

// Waits for the signal's byte, then removes the folders and ends the
// process as the signal asks, holding the list so that no folder is made
// in between.
void WatchForTerminate() {
    char byte = 0;
    while (::read(TerminatePipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    FoldersMutex().lock();
    for (const QString& folder : Folders())
        QDir(folder).removeRecursively();
    // A save under way leaves neither its temporary nor a torn file.
    RemoveSaveTemporariesForExit();
    std::signal(SIGTERM, SIG_DFL);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
    std::raise(SIGTERM);
}

}  // namespace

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
    if (TerminatePipe[0] >= 0 || ::pipe2(TerminatePipe, O_CLOEXEC) != 0)
        return;
    // The handler never waits on a full pipe.
    ::fcntl(TerminatePipe[1], F_SETFL, ::fcntl(TerminatePipe[1], F_GETFL) | O_NONBLOCK);
    // A thread of its own serves the signal, so that it ends the program at
    // once even while the window's thread imports, lays out or saves; a save
    // in between is safe, as it never writes over the file it replaces, and
    // its temporary goes with the folders.
    std::thread(WatchForTerminate).detach();
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace zel
