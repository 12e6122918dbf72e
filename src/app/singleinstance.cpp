#include "singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <QSocketNotifier>
#else
#include <QLocalServer>
#include <QLocalSocket>
#endif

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

SingleInstance::~SingleInstance()
{
    stopListening();
}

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

#ifdef Q_OS_UNIX

namespace {

// One connection from a second start: each line it sends is a path, answered at once with
// "ok"; what the path is for happens later, from the event loop (take is called queued).
class HandOverConnection : public QObject {
public:
    HandOverConnection(int fd, QObject* parent, std::function<void(const QString&)> take)
        : QObject(parent), fd_(fd), take_(std::move(take)), notifier_(fd, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, &HandOverConnection::readSome);
        QTimer::singleShot(kIdleMs, this, &HandOverConnection::end); // a peer that says nothing
    }
    ~HandOverConnection() override { ::close(fd_); }

private:
    void readSome()
    {
        char chunk[4096];
        bool closed = false;
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                buffer_.append(chunk, n);
                continue;
            }
            closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
            const QString path = QString::fromUtf8(buffer_.left(end)).trimmed();
            buffer_.remove(0, end + 1);
            [[maybe_unused]] const ssize_t sent = ::send(fd_, "ok\n", 3, MSG_NOSIGNAL);
            if (!path.isEmpty())
                QTimer::singleShot(0, parent(), [take = take_, path] { take(path); });
        }
        if (closed || buffer_.size() > kLongestLine)
            end();
    }
    void end()
    {
        notifier_.setEnabled(false);
        deleteLater();
    }

    int fd_;
    std::function<void(const QString&)> take_;
    QSocketNotifier notifier_;
    QByteArray buffer_;
};

// The socket's address; false when the path does not fit one.
bool AddressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    return true;
}

} // namespace

bool SingleInstance::listen()
{
    if (!lock_)
        return false;
    sockaddr_un address{};
    if (!AddressOf(socketPath_, address)) {
        problem_ = QStringLiteral("the socket's path %1 is too long").arg(socketPath_);
        return false;
    }
    // The lock is ours, so a socket left behind by a copy that died is stale.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        problem_ = QStringLiteral("the socket %1 cannot be made (%2)")
                       .arg(socketPath_, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    listenFd_ = fd;
    listenNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(listenNotifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::serve);
    return true;
}

void SingleInstance::serve()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        new HandOverConnection(fd, this,
                               [this](const QString& path) { emit fileHandedOver(path); });
    }
}

void SingleInstance::stopListening()
{
    listenNotifier_.reset();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(QFile::encodeName(socketPath_).constData());
    }
}

bool SingleInstance::handOver(const QString& path, QString* why, int timeoutMs) const
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    sockaddr_un address{};
    if (socketPath_.isEmpty() || !AddressOf(socketPath_, address))
        return fail(QStringLiteral("there is no private folder for the socket"));
    // Plain blocking calls with a time limit: no application object, no event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(QStringLiteral("the running editor cannot be reached (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    const QByteArray line = path.toUtf8() + '\n';
    for (qsizetype sent = 0; sent < line.size();) {
        const ssize_t n =
            ::send(fd, line.constData() + sent, std::size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(QStringLiteral("the running editor did not take the file's name (%1)")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
        sent += n;
    }
    // Handed over once the running copy says it has the path.
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (!answer.contains('\n')) {
        const qint64 left = timeoutMs - timer.elapsed();
        pollfd wait{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&wait, 1, int(left)) <= 0)
            return fail(QStringLiteral("the running editor did not answer within %1 s")
                            .arg(timeoutMs / 1000.0));
        char chunk[64];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(QStringLiteral("the running editor closed the connection without an "
                                       "answer"));
        answer.append(chunk, n);
    }
    if (!answer.startsWith("ok\n"))
        return fail(QStringLiteral("the running editor gave an unexpected answer"));
    return true;
}

#else // the local server of Qt, on systems without Unix sockets

bool SingleInstance::listen()
{
    if (!lock_)
        return false;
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
            // One path per line, UTF-8, each answered at once and taken from the event loop.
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

void SingleInstance::stopListening()
{
    server_.reset();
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
    return true;
}

#endif

} // namespace rpx
