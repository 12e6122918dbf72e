#pragma once

#include <QString>

namespace rpx {

// What a failed replacement of path may add to the system's reason (on Windows, that another
// program may hold the file open); empty where there is nothing to add.
[[nodiscard]] QString ReplaceFailureHint(const QString& path);

} // namespace rpx
