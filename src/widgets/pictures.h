#pragma once

#include <QIcon>

namespace rpx {

// Picture k (1 to 10) of the main window's image list, in toolbar order: Setup, File, Save,
// Codes, Timers, Zones, CW Message, Voice, Upload, Exit. Drawn at each size the windows use and its
// double, so sharp on high-density screens too; read only when painted.
QIcon ButtonPicture(int k);
// A named picture from the program's resources (e.g. "asterisk").
QIcon Picture(const char* name);

} // namespace rpx
