#pragma once

namespace rpx {

// The program's additions to what assistive technology is told, installed once before the
// first window is built: combo boxes named by their label (Qt's own interface names a combo
// box by its current text, so a screen reader says "800 - 1000, combo box" and never what it
// is for).
void InstallAccessibility();

} // namespace rpx
