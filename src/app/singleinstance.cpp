#include "singleinstance.h"

#include "app/handoverprotocol.h"
#include "base/diskfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace rpx {

namespace handover {

QString NoAnswerWithin(int timeoutMs)
{
    return QStringLiteral("the running editor did not answer within %1 s (it may be stopped or "
                          "busy)")
        .arg(timeoutMs / 1000.0);
}

namespace {

// The length of a request's path, from its first 4 bytes.
quint32 RequestLength(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

} // namespace

RequestReader::Step RequestReader::take(const QByteArray& bytes)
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
        const QByteArray name = buffer_.mid(4, qsizetype(length));
        // No file's name holds a NUL: the system would read the name only up to it, and reach
        // another file ("/etc/passwd\0.410").
        if (name.contains('\0'))
            return Step::Refused;
        path_ = PathOf(name);
        buffer_.remove(0, 4 + qsizetype(length));
        havePath_ = true;
        return Step::Path;
    }
    const QByteArray& confirmed = SingleInstance::kConfirmed;
    if (buffer_.size() < confirmed.size())
        return confirmed.startsWith(buffer_) ? Step::Waiting : Step::Refused;
    return buffer_.startsWith(confirmed) ? Step::Confirmed : Step::Refused;
}

} // namespace handover

QByteArray SingleInstance::Request(const QString& path)
{
    const QByteArray name = handover::PathBytes(path);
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
    return rpx::IsPrivateFolder(path, why);
}

QString SingleInstance::DefaultFolder(QString* why)
{
    QString problem;
    // The runtime folder where the system has one, checked here rather than by
    // QStandardPaths, which warns on standard error about a folder it does not like.
    const QString runtime = RuntimeFolder();
    if (!runtime.isEmpty() && IsPrivateFolder(runtime, &problem))
        return QDir::cleanPath(runtime);
    // Otherwise (and on Windows, where Qt's runtime location is the user's home folder itself,
    // which the lock would clutter) a folder of the user's own, never the shared temporary
    // folder: on Windows in AppData\Local.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        if (why)
            *why = QStringLiteral("the user has no cache folder");
        return {};
    }
    QString folder = QDir::cleanPath(cache + QStringLiteral("/rpx410-editor"));
    // Made closed to others from the start; one that is there already is only looked at.
    if (!MakeOwnFolder(folder, &problem)) {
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

} // namespace rpx
