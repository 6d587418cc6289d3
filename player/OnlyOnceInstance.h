#pragma once

// One player per user and data folder: the first start listens on a local
// socket; a later start hands its parameters over it and ends. The socket's
// name is derived from the user id and the data folder, it lives in the
// user's private runtime folder where there is one, only the user may open
// it, and the receiver drops a peer of another user. The socket is a plain
// Unix stream socket watched by the event loop: the network module and the
// libraries it brings are not loaded at every start for it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

class QSocketNotifier;
class QTimer;

namespace zel::player {

// The socket's name (a full path when the user's runtime folder exists)
// for the running user and the current data folder.
QString SingleInstanceServerName();

// The most a second start hands over; longer parameter lists only bring the
// running player to the front.
constexpr int MaxPassedParametersSize = 64 * 1024;

// The parameters a later start hands over: a relative exam file name made
// absolute against the start's own working folder.
QStringList HandOverParameters(const QStringList& AParameters, const QString& AWorkingFolder);

// True when a running player took the parameters (the caller then ends);
// false when none answers within the wait (the caller starts as usual).
bool PassParametersToRunningInstance(const QStringList& AParameters, int AWaitMilliseconds = 3000);

// The running player's end: parameters of later starts arrive in order on
// the UI thread.
class TSingleInstanceReceiver : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstanceReceiver(QObject* AParent = nullptr);
    ~TSingleInstanceReceiver() override;

    // Starts listening (a stale socket left by a crashed player is
    // replaced); false when the name cannot be taken, or when another
    // player on the data folder still runs (AnotherPlayerRuns), answering
    // or not.
    bool Listen();
    bool IsListening() const;
    bool AnotherPlayerRuns() const;
    QString ServerName() const;

Q_SIGNALS:
    // A later start ran with these parameters (empty when it had none or
    // when they were too long to pass).
    void OnParametersReceived(const QStringList& AParameters);

private:
    struct TConnection {
        QSocketNotifier* Notifier = nullptr;
        QByteArray Received;
        // Order of arrival, and when a peer that sent too little goes.
        quint64 Since = 0;
        QDeadlineTimer Deadline;
    };

    void NewConnection();
    void ReadFrom(int ADescriptor);
    void Drop(int ADescriptor);
    void DropStale();
    void Close();
    void ReleaseLock();

    int FListener = -1;
    // The lock that makes this the data folder's one player.
    int FLock = -1;
    bool FAnotherPlayerRuns = false;
    quint64 FConnectionCount = 0;
    QTimer* FSweepTimer = nullptr;
    QSocketNotifier* FListenerNotifier = nullptr;
    // The socket file this receiver made, removed when it stops.
    QString FPath;
    std::map<int, TConnection> FConnections;
};

// Whether the peer of a connected local socket runs as this user (a peer
// that cannot be asked does not).
bool PeerIsSameUser(int ADescriptor);

}  // namespace zel::player
