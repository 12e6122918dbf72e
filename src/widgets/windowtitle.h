#pragma once

class QWidget;

namespace rpx {

// Qt gives the window system the program's name as the title of a window whose own title is
// empty. Call this from the window's showEvent: on X11 it puts the empty title back, so the
// window system shows exactly the title the window has. Elsewhere it does nothing.
void KeepEmptyTitleEmpty(QWidget* window);

} // namespace rpx
