#pragma once

#include <memory>
#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace rpx {

// One copy of the editor at a time. The first copy holds a lock and listens on a local socket
// beside it; a second copy started with a file hands the file's path to the first and ends.
//
// The lock and the socket live in a folder that only the user owns, so that nobody else can
// take the lock first or talk to the socket. A request is the path's length (4 bytes, high
// byte first) and the path's bytes as the file system names it, so any name arrives whole,
// newlines included. The first copy acknowledges it, the second start confirms that it still
// waits, and only then is the file opened, afterwards, from the event loop: whatever the
// file's opening asks, and however long the user takes to answer, the second copy has long
// ended by then. A request whose sender has gone before it confirmed (it gave up waiting on a
// copy that was stopped) is dropped, never opened later.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,       // this copy holds the lock; call listen() once the application runs
        Running,     // another copy holds it and listens: hand the file over
        Unavailable, // no usable lock (problem() says why): run without the hand-over
    };

    // folder: where the lock and the socket live; empty when there is no private folder.
    explicit SingleInstance(const QString& folder);
    ~SingleInstance() override;

    // Takes the lock. Needs no application object, so a second copy can hand its file over
    // before anything heavy is loaded.
    Claim claim();
    // Why the lock could not be used (after Claim::Unavailable).
    [[nodiscard]] QString problem() const { return problem_; }
    // For the first copy, once the application object exists: listens for hand-overs. False
    // (with problem()) when the socket cannot be made; the editor then runs without it.
    bool listen();

    // From a second copy: hands path to the first and waits for its acknowledgment, never
    // longer than timeoutMs in all (connecting, sending, the answer). False, with the reason
    // in *why, when the first could not be reached or did not acknowledge in time; the file is
    // then not opened by it.
    bool handOver(const QString& path, QString* why = nullptr, int timeoutMs = 5000) const;

    // The bytes of a request for path, and the two answers: the running copy's acknowledgment
    // and the second start's confirmation.
    static QByteArray Request(const QString& path);
    static inline const QByteArray kAcknowledged = QByteArrayLiteral("ok\n");
    static inline const QByteArray kConfirmed = QByteArrayLiteral("go\n");

    // The folder for the lock: the runtime folder when it is the user's own and closed to
    // others, otherwise "rpx410-editor" in the user's cache folder (made with mode 0700). Empty,
    // with the reason in *why, when neither is usable. A folder that is not used is left
    // exactly as it was.
    static QString DefaultFolder(QString* why = nullptr);
    // True when path is a folder (not a link to one) owned by this user that no one else may
    // enter (mode 0700: no bit for the group or others). Changes nothing. The reason in *why.
    static bool IsPrivateFolder(const QString& path, QString* why = nullptr);

signals:
    // The first copy was handed a file to open. Emitted from the event loop, after the
    // sender has been answered.
    void fileHandedOver(const QString& path);

private:
    void serve();
    void stopListening();
    // Connections that wait for their request to finish.
    [[nodiscard]] int waiting() const;
    // Takes connections as they come, or not; stops for a moment after accepting failed.
    void setAccepting(bool on);
    void pauseAccepting();
    // The system's runtime folder, when it has one for the lock.
    static QString RuntimeFolder();
    // True when a copy listens on the socket.
    [[nodiscard]] bool SomeoneListens() const;

    QString folder_;
    QString lockPath_;
    QString socketPath_;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
    // The transport: a plain Unix socket (no network library at start), or Qt's local server
    // where there are no Unix sockets.
    int listenFd_ = -1;
    // What listens: the Unix socket's QSocketNotifier, or the QLocalServer.
    std::unique_ptr<QObject> listener_;
};

} // namespace rpx
