#include "singleinstance.h"

#include "app/handoverprotocol.h"

#include <memory>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <windows.h>

// The hand-over over Qt's local server (a named pipe), as Windows has no Unix sockets.

namespace rpx {

namespace handover {

// Windows' names are UTF-16: a path travels as UTF-8.
QByteArray PathBytes(const QString& path)
{
    return path.toUtf8();
}

QString PathOf(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace handover

QString SingleInstance::RuntimeFolder()
{
    return {}; // Qt's runtime location on Windows is the home folder itself
}

bool SingleInstance::SomeoneListens() const
{
    // Qt's local server is the named pipe \\.\pipe\<name>. A lock whose editor is gone (or
    // whose number Windows gave to another process) has no pipe: the editor starts without the
    // hand-over instead of sending every file to nobody.
    const QString prefix = QStringLiteral("\\\\.\\pipe\\");
    const QString pipe = socketPath_.startsWith(prefix) ? socketPath_ : prefix + socketPath_;
    const std::wstring name = pipe.toStdWString();
    if (WaitNamedPipeW(name.c_str(), 1))
        return true;
    return GetLastError() == ERROR_SEM_TIMEOUT; // there, every instance of it busy
}

bool SingleInstance::listen()
{
    if (!lock_)
        return false;
    QLocalServer::removeServer(socketPath_);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) {
        problem_ = QStringLiteral("the socket %1 cannot be made (%2)")
                       .arg(socketPath_, server->errorString());
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::serve);
    listener_ = std::move(server);
    return true;
}

void SingleInstance::serve()
{
    auto* server = static_cast<QLocalServer*>(listener_.get());
    while (QLocalSocket* socket = server ? server->nextPendingConnection() : nullptr) {
        if (waiting() >= handover::kMostWaiting) {
            socket->abort(); // too many at once: this one is turned away
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        socket->setObjectName(QStringLiteral("handOverConnection"));
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(handover::kIdleMs, socket, [socket] { socket->abort(); });
        auto reader = std::make_shared<handover::RequestReader>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] {
            const QByteArray received = socket->readAll();
            const bool closed = socket->state() != QLocalSocket::ConnectedState;
            for (handover::RequestReader::Step step = reader->take(received);;
                 step = reader->next()) {
                switch (step) {
                case handover::RequestReader::Step::Waiting:
                    return;
                case handover::RequestReader::Step::Path:
                    if (closed) {
                        socket->abort();
                        return;
                    }
                    socket->write(kAcknowledged);
                    socket->flush();
                    continue;
                case handover::RequestReader::Step::Confirmed:
                    QTimer::singleShot(
                        0, this, [this, path = reader->path()] { emit fileHandedOver(path); });
                    socket->disconnectFromServer();
                    return;
                case handover::RequestReader::Step::Refused:
                    socket->abort();
                    return;
                }
            }
        });
    }
}

void SingleInstance::stopListening()
{
    listener_.reset();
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
    const QString late = handover::NoAnswerWithin(timeoutMs);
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

int SingleInstance::waiting() const
{
    return int(
        findChildren<QObject*>(QStringLiteral("handOverConnection"), Qt::FindDirectChildrenOnly)
            .size());
}

void SingleInstance::setAccepting(bool on)
{
    Q_UNUSED(on) // Qt's local server takes connections as they come
}

void SingleInstance::pauseAccepting() {}

} // namespace rpx
