#pragma once

#include <QString>
#include <span>

namespace rpx {

// Every window of the editor that has a place of its own: its command, its toolbar button,
// its title, its help and the guide's section for it all come from its one entry in the
// window table (windowtable.cpp). A new window is a new kind here, its entry there, and how
// it is made (EditorApp::window); the commands, the toolbar, the help and F1 follow.
enum class WindowKind {
    StartTip,  // "Program Start Tip", shown at start
    Setup,     // the serial port, the start-up options and the previews' sound
    Codes,     // control codes, prefix and unlock number
    Timers,    // the eight timers
    Zones,     // the four zones' channels
    CwMessage, // the CW identification and the courtesy beeps
    Voice,     // the twelve voice messages
    Keypad,    // the keypad an entry is made on
    Words,     // the word construction dialog of a voice message
    About,     // the version
};

struct WindowEntry {
    WindowKind kind;
    // The name of the command that opens it, which is also its toolbar button's word and
    // the key its opening is registered under; nullptr: no command of its own opens it.
    const char* key;
    const char* title; // exactly as the window system shows it
    // Its item in the Controller menu and that item's keys; nullptr: not in the menu.
    const char* menuText;
    const char* keys;
    bool needsConfiguration;  // its command waits for a configuration being edited
    int toolbarPlace;         // its button's place on the toolbar (1 is the left); 0: none
    const char* picture;      // its picture: resources/icons/NAME.svg
    const char* tooltip;      // its toolbar button's tip
    const char* buttonHelp;   // the main window's button help beside the picture
    const char* guideSection; // the heading of the user guide's section about it (F1)
    QString (*help)();        // its help text, lines ending in CR LF; nullptr: none
    const char* keyboardHelp; // the keyboard's way through it, said after its help
    const char* purpose;      // what a screen reader says of it as it opens
};

// Every window's entry, in the order of the Controller menu.
std::span<const WindowEntry> Windows();
// The entry of a kind.
const WindowEntry& WindowOf(WindowKind kind);

// The property of a window that names the user guide's section about it (F1 opens there).
inline constexpr char kGuideSection[] = "guideSection";

// The program's own picture (its icon, the About box's).
inline constexpr char kProgramPicture[] = "upload";

// A window's help text (CR LF line ends); empty for a window without one.
QString HelpText(WindowKind kind);
// The keyboard's way through the window, said after its help text; empty where there is none.
QString KeyboardHelpText(WindowKind kind);
// What the window is for, in a sentence, said as it opens; empty where there is none.
QString WindowPurpose(WindowKind kind);
// The window's help pane: its help text, then the keyboard's way through it.
QString HelpPaneText(WindowKind kind);

} // namespace rpx
