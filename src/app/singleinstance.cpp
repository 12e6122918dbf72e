#include "singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace rpx {

SingleInstance::SingleInstance(const QString& folder)
    : lockPath_(folder + QStringLiteral("/rpx410-editor.lock")),
      socketPath_(folder + QStringLiteral("/rpx410-editor.socket"))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::claim()
{
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    // The lock is ours, so a socket left behind by a copy that died is stale.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(socketPath_)) {
        connect(server_.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    // One path per line, UTF-8.
                    while (socket->canReadLine()) {
                        const QString path = QString::fromUtf8(socket->readLine()).trimmed();
                        if (!path.isEmpty())
                            emit fileHandedOver(path);
                        socket->write("ok\n"); // the sender may end now
                    }
                });
            }
        });
    }
    return true;
}

bool SingleInstance::handOver(const QString& path, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(path.toUtf8() + '\n');
    // Sent once the running copy says it has the file.
    const bool sent = socket.waitForBytesWritten(timeoutMs) && socket.waitForReadyRead(timeoutMs) &&
                      socket.readLine().startsWith("ok");
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return sent;
}

} // namespace rpx
