#pragma once

#include <functional>

class QCoreApplication;

namespace rpx {

// When the session asks the program to end (SIGTERM, SIGINT or SIGHUP on POSIX systems), close is
// run from the event loop, as if the user had chosen Exit. On Windows the session closes the
// windows itself, which the main window already handles as Exit: nothing to add there.
// sessionend_posix.cpp or sessionend_win.cpp, as CMake chooses.
void CloseOnSessionEnd(QCoreApplication& app, std::function<void()> close);

} // namespace rpx
