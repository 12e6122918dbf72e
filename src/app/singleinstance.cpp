#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace rpx {

namespace {

// A path is one line; anything longer than this without a line end is not a path.
constexpr qint64 kLongestLine = 64 * 1024;
// A connection that says nothing for this long is closed.
constexpr int kIdleMs = 10000;

} // namespace

SingleInstance::SingleInstance(const QString& folder) : folder_(folder)
{
    if (!folder.isEmpty()) {
        lockPath_ = folder + QStringLiteral("/rpx410-editor.lock");
        socketPath_ = folder + QStringLiteral("/rpx410-editor.socket");
    }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::IsPrivateFolder(const QString& path, QString* why)
{
    auto fail = [why, &path](const QString& reason) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    };
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return fail(QStringLiteral("not an absolute path"));
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return fail(QStringLiteral("does not exist"));
    if (!S_ISDIR(st.st_mode))
        return fail(QStringLiteral("not a folder"));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("belongs to another user"));
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return fail(QStringLiteral("open to other users, and its mode cannot be changed"));
#else
    if (!QFileInfo(path).isDir())
        return fail(QStringLiteral("not a folder"));
#endif
    return true;
}

QString SingleInstance::DefaultFolder(QString* why)
{
    QString problem;
#ifdef Q_OS_UNIX
    // The runtime folder, checked here rather than by QStandardPaths, which warns on standard
    // error about a folder it does not like.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime, &problem))
        return QDir::cleanPath(runtime);
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && IsPrivateFolder(runtime, &problem))
        return QDir::cleanPath(runtime);
#endif
    // Otherwise a folder of the user's own, never the shared temporary folder.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        if (why)
            *why = QStringLiteral("the user has no cache folder");
        return {};
    }
    const QString folder = QDir::cleanPath(cache + QStringLiteral("/rpx410-editor"));
    QDir().mkpath(cache);
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!IsPrivateFolder(folder, &problem)) {
        if (why)
            *why = problem;
        return {};
    }
    return folder;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (folder_.isEmpty()) {
        problem_ = QStringLiteral("there is no private folder for the lock");
        return Claim::Unavailable;
    }
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return Claim::First;
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    // Held by a copy that runs: it listens (or is about to, as it starts).
    if (error == QLockFile::LockFailedError) {
        for (int tries = 0; tries < 20; ++tries) {
            if (SomeoneListens())
                return Claim::Running;
            QThread::msleep(100);
        }
        problem_ = QStringLiteral("the lock %1 is taken, but no editor answers on %2")
                       .arg(lockPath_, socketPath_);
        return Claim::Unavailable;
    }
    problem_ = QStringLiteral("the lock %1 cannot be used (%2)")
                   .arg(lockPath_, error == QLockFile::PermissionError
                                       ? QStringLiteral("permission denied")
                                       : QStringLiteral("unknown error"));
    return Claim::Unavailable;
}

bool SingleInstance::SomeoneListens() const
{
#ifdef Q_OS_UNIX
    // A plain connection attempt: it needs no application object and no event loop.
    const QByteArray name = QFile::encodeName(socketPath_);
    sockaddr_un address{};
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool listening =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return listening;
#else
    return true; // the hand-over itself tells
#endif
}

bool SingleInstance::listen()
{
    if (!lock_)
        return false;
    // The lock is ours, so a socket left behind by a copy that died is stale.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        problem_ = QStringLiteral("the socket %1 cannot be made (%2)")
                       .arg(socketPath_, server_->errorString());
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::serve()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One path per line, UTF-8. Each is acknowledged at once; the file is opened
            // later from the event loop, so that no question or message of its opening runs
            // inside this handler, with the connection it would come back to long gone.
            while (socket->canReadLine()) {
                const QString path = QString::fromUtf8(socket->readLine()).trimmed();
                socket->write("ok\n");
                socket->flush();
                if (!path.isEmpty())
                    QTimer::singleShot(0, this, [this, path] { emit fileHandedOver(path); });
            }
            if (socket->bytesAvailable() > kLongestLine)
                socket->abort();
        });
    }
}

bool SingleInstance::handOver(const QString& path, QString* why, int timeoutMs) const
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (socketPath_.isEmpty())
        return fail(QStringLiteral("there is no private folder for the socket"));
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs))
        return fail(
            QStringLiteral("the running editor cannot be reached (%1)").arg(socket.errorString()));
    socket.write(path.toUtf8() + '\n');
    // Handed over once the running copy says it has the path.
    if (!socket.waitForBytesWritten(timeoutMs))
        return fail(QStringLiteral("the running editor did not take the file's name (%1)")
                        .arg(socket.errorString()));
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return fail(QStringLiteral("the running editor did not answer within %1 s")
                            .arg(timeoutMs / 1000.0));
    }
    if (!socket.readLine().startsWith("ok"))
        return fail(QStringLiteral("the running editor gave an unexpected answer"));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace rpx
