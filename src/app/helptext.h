#pragma once

#include <QString>

namespace rpx {

// The help texts of the editor's windows: 0 the start-up tip, 1 Setup, 3 Codes, 4 Timers,
// 5 Zones, 6 CW, 7 Voice. Any other number gives the empty text. Lines end in CR LF.
QString BuildHelpText(int n);

// The keyboard's way through window n (3 to 7), said after its help text: which keys reach the
// cells and open the keypad. Empty for the other windows.
QString KeyboardHelpText(int n);

// What window n (3 to 7) is for, in a sentence: what a screen reader says as it opens, before
// where its help is. Empty for the other windows.
QString WindowPurpose(int n);

// Window n's help pane: its help text, then the keyboard's way through it.
QString HelpPaneText(int n);

} // namespace rpx
