#pragma once

#include <QString>

namespace rpx {

// The help texts of the editor's windows: 0 the start-up tip, 1 Setup, 3 Codes, 4 Timers,
// 5 Zones, 6 CW, 7 Voice. Any other number gives the empty text. Lines end in CR LF.
QString BuildHelpText(int n);

} // namespace rpx
