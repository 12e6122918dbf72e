#include "singleinstance.h"

#include "base/diskfile.h"

#include <memory>
#include <QDir>
#include <QFileInfo>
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
#include <windows.h>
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

// No path is longer than this; a longer request is not a path.
constexpr quint32 kLongestPath = 64 * 1024;
// A connection that does not finish its request and confirmation in this time is closed.
constexpr int kIdleMs = 10000;

// A path's bytes in a request: as the file system names it (on Windows, whose names are
// UTF-16, as UTF-8).
QByteArray PathBytes(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

QString PathOf(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

// Why a hand-over failed when its time ran out.
QString NoAnswerWithin(int timeoutMs)
{
    return QStringLiteral("the running editor did not answer within %1 s (it may be stopped or "
                          "busy)")
        .arg(timeoutMs / 1000.0);
}

// The length of a request's path, from its first 4 bytes.
quint32 RequestLength(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// One request taken in, step by step, from whatever the peer sends: the path, then (after the
// acknowledgment) the confirmation.
class RequestReader {
public:
    enum class Step { Waiting, Path, Confirmed, Refused };
    // Takes bytes in; returns what the request has come to.
    Step take(const QByteArray& bytes)
    {
        buffer_ += bytes;
        if (!havePath_) {
            if (buffer_.size() < 4)
                return Step::Waiting;
            const quint32 length = RequestLength(buffer_);
            if (length == 0 || length > kLongestPath)
                return Step::Refused;
            if (quint32(buffer_.size()) < 4 + length)
                return Step::Waiting;
            path_ = PathOf(buffer_.mid(4, qsizetype(length)));
            buffer_.remove(0, 4 + qsizetype(length));
            havePath_ = true;
            return Step::Path;
        }
        const QByteArray& confirmed = SingleInstance::kConfirmed;
        if (buffer_.size() < confirmed.size())
            return confirmed.startsWith(buffer_) ? Step::Waiting : Step::Refused;
        return buffer_.startsWith(confirmed) ? Step::Confirmed : Step::Refused;
    }
    [[nodiscard]] const QString& path() const { return path_; }

private:
    QByteArray buffer_;
    bool havePath_ = false;
    QString path_;
};

} // namespace

QByteArray SingleInstance::Request(const QString& path)
{
    const QByteArray name = PathBytes(path);
    const auto n = quint32(name.size());
    QByteArray bytes;
    bytes.append(char((n >> 24) & 0xFF))
        .append(char((n >> 16) & 0xFF))
        .append(char((n >> 8) & 0xFF))
        .append(char(n & 0xFF));
    return bytes + name;
}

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
    if ((st.st_mode & 077) != 0)
        return fail(QStringLiteral("open to other users (mode %1)")
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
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
#endif
    // Otherwise (and on Windows, where Qt's runtime location is the user's home folder itself,
    // which the lock would clutter) a folder of the user's own, never the shared temporary
    // folder: on Windows in AppData\Local.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        if (why)
            *why = QStringLiteral("the user has no cache folder");
        return {};
    }
    const QString folder = QDir::cleanPath(cache + QStringLiteral("/rpx410-editor"));
    // Made closed to others from the start; one that is there already is only looked at.
    MakeOwnFolder(folder);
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
    // Without blocking: a copy that is stopped (Ctrl+Z) with its queue of connections full
    // answers EAGAIN, and it is there all the same.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const bool listening =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
        errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return listening;
#else
    // Qt's local server is the named pipe \\.\pipe\<name>. A lock whose editor is gone (or
    // whose number Windows gave to another process) has no pipe: the editor starts without the
    // hand-over instead of sending every file to nobody.
    const QString prefix = QStringLiteral("\\\\.\\pipe\\");
    const QString pipe = socketPath_.startsWith(prefix) ? socketPath_ : prefix + socketPath_;
    const std::wstring name = pipe.toStdWString();
    if (WaitNamedPipeW(name.c_str(), 1))
        return true;
    return GetLastError() == ERROR_SEM_TIMEOUT; // there, every instance of it busy
#endif
}

#ifdef Q_OS_UNIX

namespace {

// One connection from a second start: its request read, acknowledged at once, and once the
// sender confirms, taken from the event loop (take is called queued). A sender that has gone
// by the time its request is read, or before it confirms, leaves nothing behind.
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
        QByteArray received;
        bool closed = false;
        for (;;) {
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                received.append(chunk, n);
                if (received.size() > qsizetype(kLongestPath) + 64)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        switch (reader_.take(received)) {
        case RequestReader::Step::Waiting:
            if (closed)
                end();
            return;
        case RequestReader::Step::Path:
            // A sender that has already given up is not answered, and its file not opened.
            if (closed || ::send(fd_, SingleInstance::kAcknowledged.constData(),
                                 std::size_t(SingleInstance::kAcknowledged.size()),
                                 MSG_NOSIGNAL) != SingleInstance::kAcknowledged.size())
                end();
            return;
        case RequestReader::Step::Confirmed:
            QTimer::singleShot(0, parent(), [take = take_, path = reader_.path()] { take(path); });
            end();
            return;
        case RequestReader::Step::Refused:
            end();
            return;
        }
    }
    void end()
    {
        notifier_.setEnabled(false);
        deleteLater();
    }

    int fd_;
    std::function<void(const QString&)> take_;
    QSocketNotifier notifier_;
    RequestReader reader_;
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
    // Plain calls that never block, each waiting at most until one deadline for the whole
    // hand-over: no application object, no event loop, and never a hang on a copy that is
    // stopped.
    QElapsedTimer timer;
    timer.start();
    const auto left = [&] { return int(qMax<qint64>(0, timeoutMs - timer.elapsed())); };
    const QString late = NoAnswerWithin(timeoutMs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    auto waitFor = [&](short events) {
        for (;;) {
            pollfd wait{fd, events, 0};
            const int n = ::poll(&wait, 1, left());
            if (n < 0 && errno == EINTR)
                continue;
            return n > 0;
        }
    };
    // A full queue of connections (EAGAIN) empties as the running copy takes them: try again
    // until the deadline.
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t size = sizeof error;
            if (!waitFor(POLLOUT) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
                error != 0)
                return fail(late);
            break;
        }
        if (errno != EAGAIN)
            return fail(QStringLiteral("the running editor cannot be reached (%1)")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (left() == 0)
            return fail(late);
        ::poll(nullptr, 0, qMin(50, left()));
    }
    auto sendAll = [&](const QByteArray& bytes) {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + sent,
                                     std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT))
                continue;
            return false;
        }
        return true;
    };
    if (!sendAll(Request(path)))
        return fail(left() == 0 ? late
                                : QStringLiteral("the running editor did not take the file's "
                                                 "name (%1)")
                                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Handed over once the running copy says it has the path, and this start says it still
    // waits for it.
    QByteArray answer;
    while (answer.size() < kAcknowledged.size()) {
        if (!waitFor(POLLIN))
            return fail(late);
        char chunk[16];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return fail(QStringLiteral("the running editor closed the connection without an "
                                       "answer"));
        answer.append(chunk, n);
    }
    if (!answer.startsWith(kAcknowledged))
        return fail(QStringLiteral("the running editor gave an unexpected answer"));
    if (!sendAll(kConfirmed))
        return fail(QStringLiteral("the running editor went away before it took the file"));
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
        auto reader = std::make_shared<RequestReader>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
            const QByteArray received = socket->readAll();
            const bool closed = socket->state() != QLocalSocket::ConnectedState;
            switch (reader->take(received)) {
            case RequestReader::Step::Waiting:
                return;
            case RequestReader::Step::Path:
                if (closed) {
                    socket->abort();
                    return;
                }
                socket->write(kAcknowledged);
                socket->flush();
                return;
            case RequestReader::Step::Confirmed:
                QTimer::singleShot(0, this,
                                   [this, path = reader->path()] { emit fileHandedOver(path); });
                socket->disconnectFromServer();
                return;
            case RequestReader::Step::Refused:
                socket->abort();
                return;
            }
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
    // One deadline for the whole hand-over.
    QElapsedTimer timer;
    timer.start();
    const auto left = [&] { return int(qMax<qint64>(0, timeoutMs - timer.elapsed())); };
    const QString late = NoAnswerWithin(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(left()))
        return fail(
            QStringLiteral("the running editor cannot be reached (%1)").arg(socket.errorString()));
    socket.write(Request(path));
    if (!socket.waitForBytesWritten(left()))
        return fail(late);
    while (socket.bytesAvailable() < kAcknowledged.size()) {
        if (left() == 0 || !socket.waitForReadyRead(left()))
            return fail(late);
    }
    if (!socket.read(kAcknowledged.size()).startsWith(kAcknowledged))
        return fail(QStringLiteral("the running editor gave an unexpected answer"));
    socket.write(kConfirmed);
    if (!socket.waitForBytesWritten(qMax(left(), 1000)))
        return fail(QStringLiteral("the running editor went away before it took the file"));
    socket.disconnectFromServer();
    return true;
}

#endif

} // namespace rpx
