#pragma once

#include <functional>
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace rpx {

// What a failed replacement of path may add to the system's reason (on Windows, that another
// program may hold the file open); empty where there is nothing to add.
[[nodiscard]] QString ReplaceFailureHint(const QString& path);

// Writes bytes to a temporary file of the program's own naming (TemporaryName) beside path (or
// beside the file a permitted link names), written, flushed and synced to the disk, then put in
// its place in one step. refusedNow is asked again just before that step: a link planted in the
// meantime is not written through. A file that stood there keeps its mode; permissions, when
// given, replace it. False with the system's reason in *why; the temporary file is then gone.
bool WriteThroughTemporary(const QString& path, const QByteArray& bytes, QString* why,
                           QFileDevice::Permissions permissions,
                           const std::function<QString()>& refusedNow);

// A name for a temporary file beside a file named fileName: "<fileName>.rpx410-XXXXXX.tmp",
// six random letters or digits. No person names a file so, and only such files are ever removed
// as a write's leftovers.
[[nodiscard]] QString TemporaryName(const QString& fileName);

} // namespace rpx
