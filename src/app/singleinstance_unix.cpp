#include "singleinstance.h"

#include "app/handoverprotocol.h"
#include "base/diskfile.h"
#include "base/errors.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The hand-over over a plain Unix socket: it needs no network library at start, and a second
// start speaks it with plain calls before any application object exists.

namespace rpx {

namespace handover {

QByteArray PathBytes(const QString& path)
{
    return NativePath(path);
}

QString PathOf(const QByteArray& bytes)
{
    return PathFromNative(bytes);
}

} // namespace handover

QString SingleInstance::RuntimeFolder()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

bool SingleInstance::SomeoneListens() const
{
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
}

namespace {

// One connection from a second start: its request read, acknowledged at once, and once the
// sender confirms, taken from the event loop (take is called queued). A sender that has gone
// by the time its request is read, or before it confirms, leaves nothing behind.
class HandOverConnection : public QObject {
public:
    HandOverConnection(int fd, QObject* parent, std::function<void(const QString&)> take)
        : QObject(parent), fd_(fd), take_(std::move(take)), notifier_(fd, QSocketNotifier::Read)
    {
        setObjectName(QStringLiteral("handOverConnection"));
        connect(&notifier_, &QSocketNotifier::activated, this, &HandOverConnection::readSome);
        QTimer::singleShot(handover::kIdleMs, this,
                           &HandOverConnection::end); // a peer that says nothing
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
                if (received.size() > qsizetype(handover::kLongestPath) + 64)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        // Every step the bytes complete: a sender may write its request and its confirmation
        // at once.
        for (handover::RequestReader::Step step = reader_.take(received);; step = reader_.next()) {
            switch (step) {
            case handover::RequestReader::Step::Waiting:
                if (closed)
                    end();
                return;
            case handover::RequestReader::Step::Path:
                // A sender that has already given up is not answered, and its file not opened.
                if (closed || ::send(fd_, SingleInstance::kAcknowledged.constData(),
                                     std::size_t(SingleInstance::kAcknowledged.size()),
                                     MSG_NOSIGNAL) != SingleInstance::kAcknowledged.size()) {
                    end();
                    return;
                }
                continue;
            case handover::RequestReader::Step::Confirmed:
                QTimer::singleShot(0, parent(),
                                   [take = take_, path = reader_.path()] { take(path); });
                end();
                return;
            case handover::RequestReader::Step::Refused:
                end();
                return;
            }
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
    handover::RequestReader reader_;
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
                       .arg(socketPath_, SystemErrorText(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    listenFd_ = fd;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &SingleInstance::serve);
    listener_ = std::move(notifier);
    setAccepting(true);
    return true;
}

void SingleInstance::serve()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return;
            // No file descriptor left (or another failure of the moment): accepting pauses
            // instead of being tried again at once, over and over.
            pauseAccepting();
            return;
        }
        if (waiting() >= handover::kMostWaiting) {
            ::close(fd); // too many at once: this one is turned away
            continue;
        }
        new HandOverConnection(fd, this,
                               [this](const QString& path) { emit fileHandedOver(path); });
    }
}

int SingleInstance::waiting() const
{
    return int(
        findChildren<QObject*>(QStringLiteral("handOverConnection"), Qt::FindDirectChildrenOnly)
            .size());
}

void SingleInstance::setAccepting(bool on)
{
    if (auto* notifier = static_cast<QSocketNotifier*>(listener_.get()))
        notifier->setEnabled(on);
}

void SingleInstance::pauseAccepting()
{
    setAccepting(false);
    QTimer::singleShot(handover::kAcceptPauseMs, listener_.get(), [this] { setAccepting(true); });
}

void SingleInstance::stopListening()
{
    listener_.reset();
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
    const QString late = handover::NoAnswerWithin(timeoutMs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(SystemErrorText(errno));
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
                            .arg(SystemErrorText(errno)));
        if (left() == 0)
            return fail(late);
        ::poll(nullptr, 0, qMin(50, left()));
    }
    auto sendAll = [&](const QByteArray& bytes) {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent),
                                     MSG_NOSIGNAL);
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
                                      .arg(SystemErrorText(errno)));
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

} // namespace rpx
