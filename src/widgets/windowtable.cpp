/*
 * Keeps the fixed facts about the editor's windows in one constant table and answers questions
 * about them by kind. The longer help texts are built by small functions that the table points to,
 * so the table itself holds only literals, numbers and pointers and needs no set-up at run time. A
 * lookup goes through WindowOf, which scans the table; the help, keyboard and purpose functions
 * turn the entry's pointers into strings, with an empty string where the pointer is null.
 * HelpPaneText puts two of these strings together. Nothing here changes after compilation, so the
 * functions can be called in any order.
 */
#include "windowtable.h"

#include <array>
#include <QStringList>

namespace rpx {

namespace {

// Joins lines with CR LF; an empty string is an empty line.
QString Lines(const QStringList& lines)
{
    // The separator goes between items, never after the last: "A", an empty string and "B" give A,
    // CR LF, CR LF, B, which reads as one blank line between them. A text that must end in a line
    // break has to add it itself, as SetupHelp does.
    return lines.join(QStringLiteral("\r\n"));
}

// The help functions take no arguments and return a QString because the table keeps their
// addresses in WindowEntry::help. The text is built anew on each call, when HelpText asks for it.
QString StartTipHelp()
{
    // Neighbouring literals inside one QStringLiteral become a single string, so a paragraph is
    // one item and gets no line break of its own. Each piece therefore has to carry the space that
    // parts it from the next, or two words would run together.
    return Lines(
        {QStringLiteral("RPX-410 Windows Editor"), QString(),
         QStringLiteral("After closing this dialog box, begin by pressing the SETUP button and "
                        "execute the \"Find Serial Port\" button. After the serial connection "
                        "setup, continue with the \"FILE FOLDER\" button to either load preset "
                        "default values or load an existing file into the editor.")});
}

// The one help text here that ends with CR LF. Its entry has no keyboard help, so HelpPaneText
// hands it on with that ending in place.
QString SetupHelp()
{
    // Paragraphs are one item each, while the contact lines at the end are separate items so that
    // they break exactly where they stand. The final CR LF is added outside Lines, which puts none
    // after its last item.
    return Lines({
               QStringLiteral("Getting Started"),
               QStringLiteral(
                   "You can load the editor with default values by clicking on the \"Load "
                   "Editor With Default Values\" button. File name Default.410 will be listed "
                   "on the bottom panel of the editor and you are ready to continue with your "
                   "editing.  You can use the SAVE-AS command (File menu) to rename the file."),
               QString(),
               QStringLiteral("Serial Port Setup"),
               QStringLiteral(
                   "Connect a serial cable between your computer's active serial port and the "
                   "LK-410 interface module. Insure you have no other opened programs which "
                   "are using the serial port. Connect a jumper cable between the LK-410 (J3) "
                   "and the RPX-410 controller (J5). Check the cable is installed correctly "
                   "and that the five pins are aligned properly to prevent damage. "),
               QStringLiteral(
                   "Set the RPX-410 Dip Switch #8 to ON and apply +12 volts to the "
                   "controller.  After a short warm-up time, click on the \"Find Serial "
                   "Port\" button. Your computer will determine which port is connected to "
                   "the LK-410/RPX-410 and report the success or failure of a data ping. "),
               QString(),
               QStringLiteral(
                   "It is advisable to conduct this test before each data upload.  This will "
                   "insure the data link from your computer to the LK-410 and RPX-410 are "
                   "working OK prior to an upload."),
               QString(),
               QStringLiteral("Startup Help"),
               QStringLiteral(
                   "If you do not want the startup help, uncheck the help check boxes to "
                   "inhibit the help messages at the start of the RPX-410 editor program"),
               QString(),
               // Contact lines.
               QStringLiteral("RPX-410 Editor"),
               QStringLiteral("Help and updates: see the README file that came with"),
               QStringLiteral("this program."),
               QStringLiteral("When reporting a problem, please give the editor version"),
               QStringLiteral("(About menu), the .410 file concerned and the exact"),
               QStringLiteral("message shown."),
           }) +
           QStringLiteral("\r\n");
}

// This text covers the mouse; the keyboard's way through the same window stands apart in the
// entry's keyboardHelp, and HelpPaneText shows one after the other. A change to how a code is
// entered may need both altered.
QString CodesHelp()
{
    // The lengths named here, one to seven digits for a code and seven for the unlock number, are
    // plain prose: nothing ties them to the code that accepts an entry, so they must be kept in
    // step by hand.
    return Lines(
        {QStringLiteral("Control Code And Prefix Number"), QString(),
         QStringLiteral("To change a code, place your mouse over the code cell of interest and "
                        "click. Use the key pad to enter a new code and click OK.  Codes can be "
                        "from one to seven digits. To save the code table click OK"),
         QString(),
         QStringLiteral("The RPX-410 unlock number window displays the current unlock number. "
                        "To change the seven digit number place your mouse over the unlock "
                        "number cell and click. Use the key pad to enter a new 7 digit unlock "
                        "number then click OK.")});
}

QString TimersHelp()
{
    // The two examples use different units. A long timer is entered in whole seconds, so three
    // minutes are 3 x 60 = 180; a short one is entered in tenths, so 10 means 1.0 second and 99
    // the upper limit of 9.9.
    return Lines(
        {QStringLiteral("Timer Settings"), QString(),
         QStringLiteral(
             "The RPX-410 timer window displays the current settings of the timers.  To "
             "change a timer, place your mouse over the timer cell of interest and click.  "
             "Use the key pad to enter a new timer setting then click OK.  There are two "
             "timer ranges: 1-1800 seconds (Long timers) and 0.1-9.9 seconds (Short timers). "
             "The short timer is entered in double digit numbers."),
         QString(),
         QStringLiteral("Example: To set a long timer for three (3) minutes, enter 180. To "
                        "set a short timer for one (1) second, enter 10."),
         QString(),
         QStringLiteral("To save the timer table after you have set your values, click OK.")});
}

QString ZonesHelp()
{
    // An empty item before the closing sentence sets it off with a blank line, the same layout as
    // in the timer and CW texts.
    return Lines(
        {QStringLiteral("Zone Channels"), QString(),
         QStringLiteral("The RPX-410 has four (4) zones with eight control channels in each "
                        "zone.  Place your mouse arrow on the zone tab of interest and click.  "
                        "This will display the channels turned on in the zone.  To change a "
                        "channel, click on the check box."),
         QString(), QStringLiteral("Click OK to save the zone settings.")});
}

QString CwHelp()
{
    // The two lines on + and # are items of their own with no empty item between them, so they
    // stand directly under each other as a small key, with a blank line before and after.
    return Lines(
        {QStringLiteral("CW Message"), QString(),
         QStringLiteral("Memory space is provided for a CW identification. The buffer will "
                        "accept a maximum of 16 characters. To begin constructing a new CW "
                        "message, click CLEAR to erase the existing message then click on the "
                        "letters and numbers listed in the table."),
         QString(), QStringLiteral("+  =  \"AR\"  End of Message"),
         QStringLiteral("#  =  \"SK\"  End Of Work"), QString(),
         QStringLiteral("Click OK to save the CW message")});
}

QString VoiceHelp()
{
    // Each message is its own item, so the list breaks after every name. The numbers are typed
    // into the strings, not counted: a message added or moved means renumbering the lines after it
    // and checking the "12" in the first paragraph.
    return Lines(
        {QStringLiteral("The controller supports 12 voice messages of up to 15 words each. To "
                        "edit a message, select message group then place your mouse over the "
                        "message cell of interest and click.  The editing window will appear.  "
                        "Select the desired voice word table.  Click CLEAR to erase the existing "
                        "message.  To construct a new message, click on the letters, words and "
                        "numbers in the voice word table. The words will be displayed in the "
                        "word construction box.  When the new message is complete, click OK."),
         QString(), QStringLiteral("MESSAGE TABLE"), QStringLiteral("  1. Repeater ID Message"),
         QStringLiteral("  2. Weather Report Message"),
         QStringLiteral("  3. Logic Input #1 Message"),
         QStringLiteral("  4. Logic Input #2 Message"),
         QStringLiteral("  5. Logic Input #3 Message"),
         QStringLiteral("  6. Logic Input #4 Message"), QStringLiteral("  7. Beacon Message"),
         QStringLiteral("  8. Link Connect Message"),
         QStringLiteral("  9. Link Disconnect Message"),
         QStringLiteral("10. Link Auto Time Out Message"), QStringLiteral("11. Message 11"),
         QStringLiteral("12. Message 12")});
}

// The table of windows, in the order of the Controller menu.
constexpr std::array<WindowEntry, 10> kWindows = {{
    {
        .kind = WindowKind::StartTip,
        .key = nullptr,
        .title = "Program Start Tip",
        .menuText = nullptr,
        .keys = nullptr,
        .needsConfiguration = false,
        .toolbarPlace = 0,
        .picture = "setup",
        .tooltip = nullptr,
        .buttonHelp = nullptr,
        .guideSection = "The main window",
        .help = StartTipHelp,
        .keyboardHelp = nullptr,
        .purpose = nullptr,
    },
    {
        .kind = WindowKind::Setup,
        .key = "Setup",
        .title = "RPX-410 Setup",
        .menuText = "&Setup...",
        .keys = "Ctrl+1",
        .needsConfiguration = false,
        .toolbarPlace = 1,
        .picture = "setup",
        .tooltip = "Serial Port Setup",
        .buttonHelp =
            "Setup serial port and test serial communications. Load editor with default values.",
        .guideSection = "Setup",
        .help = SetupHelp,
        .keyboardHelp = nullptr,
        .purpose = nullptr,
    },
    {
        .kind = WindowKind::Codes,
        .key = "Codes",
        .title = " RPX-410 Control Codes",
        .menuText = "C&ontrol Codes...",
        .keys = "Ctrl+2",
        .needsConfiguration = true,
        .toolbarPlace = 4,
        .picture = "codes",
        .tooltip = "Unlock Number and Control Codes",
        .buttonHelp = "Edit codes, prefix, and unlock number.",
        .guideSection = "Control Codes",
        .help = CodesHelp,
        .keyboardHelp =
            "By keyboard: Tab to a code cell or to the unlock number cell and press Space or "
            "Enter to open the key pad. Type the new code (Backspace takes the last key away, "
            "Delete clears it), then press Enter for OK or Escape for Cancel.",
        .purpose = "Codes and unlock number: Space on a code enters it.",
    },
    {
        .kind = WindowKind::Timers,
        .key = "Timers",
        .title = " RPX-410 Timers",
        .menuText = "&Timers...",
        .keys = "Ctrl+3",
        .needsConfiguration = true,
        .toolbarPlace = 5,
        .picture = "timers",
        .tooltip = "Timer Settings",
        .buttonHelp = "Edit long and short timer values.",
        .guideSection = "Timers",
        .help = TimersHelp,
        .keyboardHelp =
            "By keyboard: Tab to a timer cell and press Space or Enter to open the key pad. "
            "Type the new setting, then press Enter for OK or Escape for Cancel.",
        .purpose = "Timers: Space on a timer enters it.",
    },
    {
        .kind = WindowKind::Zones,
        .key = "Zones",
        .title = " RPX-410 Zone Channels",
        .menuText = "&Zone Channels...",
        .keys = "Ctrl+4",
        .needsConfiguration = true,
        .toolbarPlace = 6,
        .picture = "zones",
        .tooltip = "Configure Zone Channels",
        .buttonHelp = "Edit zone channels.",
        .guideSection = "Zone Channels",
        .help = ZonesHelp,
        .keyboardHelp =
            "By keyboard: Ctrl+Tab goes to the next zone (or Tab to the zone tabs and use the "
            "arrow keys); Tab to a channel and press Space to turn it on or off.",
        .purpose = "Zones: Ctrl+Tab to the next zone, Space turns a channel on or off.",
    },
    {
        .kind = WindowKind::CwMessage,
        .key = "CwMessage",
        .title = " RPX-410 CW Message and Courtesy Beep",
        .menuText = "C&W Message and Courtesy Beeps...",
        .keys = "Ctrl+5",
        .needsConfiguration = true,
        .toolbarPlace = 7,
        .picture = "cw",
        .tooltip = "Setup CW Messages",
        .buttonHelp = "Edit CW message and select courtesy tone settings",
        .guideSection = "CW Message and Courtesy Beeps",
        .help = CwHelp,
        .keyboardHelp =
            "By keyboard: Tab to the table of characters, choose one with the arrow keys and "
            "press Enter or Space to add it. Backspace takes the last character away.",
        .purpose = "CW identification and courtesy beeps: Clear, then Enter on each "
                   "character.",
    },
    {
        .kind = WindowKind::Voice,
        .key = "Voice",
        .title = " RPX-410 Voice Messages",
        .menuText = "&Voice Messages...",
        .keys = "Ctrl+6",
        .needsConfiguration = true,
        .toolbarPlace = 8,
        .picture = "voice",
        .tooltip = "Setup Voice Messages",
        .buttonHelp = "Modify voice synthesizer messages.",
        .guideSection = "Voice Messages",
        .help = VoiceHelp,
        .keyboardHelp =
            "By keyboard: Tab to a message cell and press Space or Enter to open the editing "
            "window. There, Tab to the voice word table, choose a word with the arrow keys (or "
            "type its first letters) and press Enter or Space to add it. Backspace takes the "
            "last word away.",
        .purpose = "Voice messages: Space on a message builds it word by word.",
    },
    {
        .kind = WindowKind::Keypad,
        .key = nullptr,
        .title = "RPX-410",
        .menuText = nullptr,
        .keys = nullptr,
        .needsConfiguration = true,
        .toolbarPlace = 0,
        .picture = nullptr,
        .tooltip = nullptr,
        .buttonHelp = nullptr,
        .guideSection = "The keypad",
        .help = nullptr,
        .keyboardHelp = nullptr,
        .purpose = nullptr,
    },
    {
        .kind = WindowKind::Words,
        .key = nullptr,
        .title = " Voice Synthesizer Editor Dialog Box",
        .menuText = nullptr,
        .keys = nullptr,
        .needsConfiguration = true,
        .toolbarPlace = 0,
        .picture = nullptr,
        .tooltip = nullptr,
        .buttonHelp = nullptr,
        .guideSection = "Word construction",
        .help = nullptr,
        .keyboardHelp = nullptr,
        .purpose = nullptr,
    },
    {
        .kind = WindowKind::About,
        .key = nullptr,
        .title = "About RPX-410 Editor",
        .menuText = nullptr,
        .keys = nullptr,
        .needsConfiguration = false,
        .toolbarPlace = 0,
        .picture = kProgramPicture,
        .tooltip = nullptr,
        .buttonHelp = nullptr,
        .guideSection = "The main window",
        .help = nullptr,
        .keyboardHelp = nullptr,
        .purpose = nullptr,
    },
}};

} // namespace

// Gives all ten entries, including the four without a menu item. A caller that builds a menu or
// toolbar from them has to pass over a null menuText and a toolbarPlace of 0. Should the array's
// size be raised without a new entry, the spare element would be all zeros and count as a second
// StartTip here.
std::span<const WindowEntry> Windows()
{
    // The span only points at the table and copies nothing. The table lives as long as the
    // program, so the span and the entries reached through it stay valid.
    return kWindows;
}

// Finds the entry by comparing kinds and does not use the kind as an index, so the table may be
// ordered for the menu whatever the order of the enum. If two entries shared a kind, the first
// would win.
const WindowEntry& WindowOf(WindowKind kind)
{
    // The loop variable must stay a reference: it is what the function returns, and a copy would
    // be gone once the function had returned.
    for (const WindowEntry& w : kWindows) {
        if (w.kind == kind)
            return w;
    }
    // The compiler may assume this point is never reached, so a kind without an entry is undefined
    // behaviour, not an empty result. A new WindowKind therefore needs its table entry in the same
    // change.
    Q_UNREACHABLE(); // every kind has its entry (the window table's test)
}

QString HelpText(WindowKind kind)
{
    const WindowEntry& w = WindowOf(kind);
    // The keypad, the word dialog and the About box have no help function, and calling through a
    // null pointer would be undefined; they give an empty string instead.
    return w.help ? w.help() : QString();
}

QString KeyboardHelpText(WindowKind kind)
{
    // A null pointer becomes an empty string, so no check is needed here. Each byte is read as one
    // Latin-1 character: a letter stored as two UTF-8 bytes in the table would come out as two
    // wrong characters, so these texts are best kept to ASCII.
    return QString::fromLatin1(WindowOf(kind).keyboardHelp);
}

QString WindowPurpose(WindowKind kind)
{
    // Null turns into an empty string here as well. The five windows that have a purpose, from
    // Codes to Voice, are the same five that have keyboard help.
    return QString::fromLatin1(WindowOf(kind).purpose);
}

// Joins the two texts with exactly one blank line between them, whether or not the help text
// already ends its last line. For Codes the result is "...then click OK.", CR LF, CR LF, "By
// keyboard: Tab to a code cell...".
QString HelpPaneText(WindowKind kind)
{
    const QString keys = KeyboardHelpText(kind);
    QString text = HelpText(kind);
    // Without keyboard help there is nothing to set apart, so the text goes back unchanged, and
    // the pane does not end in a stray blank line. For the keypad both texts are empty, and so is
    // the result.
    if (keys.isEmpty())
        return text;
    // Ends the last line of the help only if it is still open. Adding the break regardless would
    // leave two blank lines after a text that closes its own last line.
    if (!text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    // The last line is closed by now, so this second CR LF makes the blank line itself.
    return text + QStringLiteral("\r\n") + keys;
}

} // namespace rpx
