#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace rpx {

// What a failed replacement of path may add to the system's reason (on Windows, that another
// program may hold the file open); empty where there is nothing to add.
[[nodiscard]] QString ReplaceFailureHint(const QString& path);

// Writes bytes to path as WriteWholeFile does, with the system's own calls, for a name Qt's
// file classes cannot reach (QtReaches). False with the system's reason in *why.
bool WriteNatively(const QString& path, const QByteArray& bytes, QString* why,
                   QFileDevice::Permissions permissions);

} // namespace rpx
