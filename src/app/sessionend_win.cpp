#include "sessionend.h"

namespace rpx {

void CloseOnSessionEnd(QCoreApplication&, std::function<void()>)
{
    // Windows ends a session by closing the program's windows: the main window's close is
    // already Exit.
}

} // namespace rpx
