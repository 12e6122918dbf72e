#pragma once

#include <memory>
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace rpx {

// One copy of the editor at a time. The first copy holds a lock and listens on a local socket
// beside it; a second copy started with a file hands the file's path to the first and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // folder: where the lock and the socket live (the user's runtime folder).
    explicit SingleInstance(const QString& folder);
    ~SingleInstance() override;

    // True when this is the first copy (it now holds the lock and listens).
    bool claim();
    // From a second copy: hands path to the first. False when the first could not be reached.
    bool handOver(const QString& path, int timeoutMs = 3000) const;

    // The folder the program uses for its lock: the runtime folder, or the temporary one.
    static QString DefaultFolder();

signals:
    // The first copy was handed a file to open.
    void fileHandedOver(const QString& path);

private:
    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace rpx
