#pragma once

#include <memory>

class QWidget;

namespace rpx {

// While the returned object lives, key presses the window system still sends to another
// window of the program, because it has not yet made window the active one, go to window
// instead, as long as window is the modal window in front. Keys typed at once after asking
// for a modal window (Space on a cell, then the value) would otherwise reach a window the
// modal one blocks, which drops them. Nothing where the window system gives no such keys
// (only the X11 one does), or without window.
std::shared_ptr<void> SendKeysTo(QWidget* window);

} // namespace rpx
