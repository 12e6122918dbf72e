#pragma once

#include <QIcon>

namespace rpx {

// A named picture from the program's resources (e.g. "asterisk": resources/icons/NAME.svg),
// drawn at each size the windows use and its double, so sharp on high-density screens too;
// read only when painted.
QIcon Picture(const char* name);

} // namespace rpx
