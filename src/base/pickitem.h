#pragma once

#include <QString>

namespace rpx {

// An item of a pick list: the text shown and its integer item value.
struct PickItem {
    QString text;
    int value = 0;
    bool operator==(const PickItem&) const = default;
};

} // namespace rpx
