#pragma once

#include "widgets/windowtable.h"

class QWidget;

namespace rpx {

// A window of the table: its title and the user guide's section for it (F1) from its entry.
void TakeWindowEntry(QWidget* window, WindowKind kind);

// Qt gives the window system the program's name as the title of a window whose own title is
// empty. Call this from the window's showEvent: on X11 it puts the empty title back, so the
// window system shows exactly the title the window has. Elsewhere it does nothing.
void KeepEmptyTitleEmpty(QWidget* window);

} // namespace rpx
