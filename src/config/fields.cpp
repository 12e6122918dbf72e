/*
 * Holds the fixed description of the 48 configuration entries and the captions of the zone
 * channels, and answers lookups into both. The two tables are constants, so the references and
 * pointers handed out stay good for the whole run and nobody has to free or lock them. A row's
 * position is its entry number, checked while compiling, which lets FieldAt index directly;
 * FieldOf, FieldByKey and FieldCount scan the rows instead. Lookups that return a reference fall
 * back to some row for a bad argument, while an unknown key gives nullptr and an unknown channel
 * an empty string.
 */
#include "fields.h"

#include <QList>

namespace rpx {

namespace {

// Entry, key, caption, window, kind, number, spare, default, valid form, low, high, unit,
// image offset and length, keypad (layout, longest entry, heading, check rule).
// clang-format off
constexpr std::array<Field, kFieldCount> kFields = {{
    {0, "header", "Header", FieldGroup::None, FieldKind::Header, 1, true, "RPX-410", "exactly \"RPX-410\"", 7, 7, "", -1, 0, {}},
    {1, "zone.1", "Zone 1", FieldGroup::Zones, FieldKind::ZonePattern, 1, false, "10011101", "8 characters \"0\" or \"1\", channel 1 first", 8, 8, "", 0, 1, {}},
    {2, "zone.2", "Zone 2", FieldGroup::Zones, FieldKind::ZonePattern, 2, false, "10010001", "8 characters \"0\" or \"1\", channel 1 first", 8, 8, "", 1, 1, {}},
    {3, "zone.3", "Zone 3", FieldGroup::Zones, FieldKind::ZonePattern, 3, false, "11110000", "8 characters \"0\" or \"1\", channel 1 first", 8, 8, "", 2, 1, {}},
    {4, "zone.4", "Zone 4", FieldGroup::Zones, FieldKind::ZonePattern, 4, false, "10101010", "8 characters \"0\" or \"1\", channel 1 first", 8, 8, "", 3, 1, {}},
    {5, "zone.5", "Zone Pattern 5 (spare)", FieldGroup::None, FieldKind::SparePattern, 1, true, "00000000", "8 characters \"0\" or \"1\"", 8, 8, "", -1, 0, {}},
    {6, "zone.6", "Zone Pattern 6 (spare)", FieldGroup::None, FieldKind::SparePattern, 2, true, "00000000", "8 characters \"0\" or \"1\"", 8, 8, "", -1, 0, {}},
    {7, "zone.7", "Zone Pattern 7 (spare)", FieldGroup::None, FieldKind::SparePattern, 3, true, "00000000", "8 characters \"0\" or \"1\"", 8, 8, "", -1, 0, {}},
    {8, "zone.8", "Zone Pattern 8 (spare)", FieldGroup::None, FieldKind::SparePattern, 4, true, "00000000", "8 characters \"0\" or \"1\"", 8, 8, "", -1, 0, {}},
    {9, "code.unlock", "Controller Unlock Code", FieldGroup::Codes, FieldKind::UnlockNumber, 1, false, "4826193", "exactly 7 keypad characters (0-9, A, B, C, *, #)", 7, 7, "", 8, 8, {3, 7, "Unlock Code", 0}},
    {10, "code.control_operator_prefix", "Control Operator Prefix", FieldGroup::Codes, FieldKind::ControlCode, 1, false, "362", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 16, 8, {3, 7, "Control Code", 0}},
    {11, "code.voice_message_demo", "Voice Message Demo Code", FieldGroup::Codes, FieldKind::ControlCode, 2, false, "383", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 24, 8, {3, 7, "Voice Demo Code", 0}},
    {12, "code.pad_test", "Pad Test Code", FieldGroup::Codes, FieldKind::ControlCode, 3, false, "547", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 32, 8, {3, 7, "Pad Test Code", 0}},
    {13, "code.weather_report", "Weather Report Code", FieldGroup::Codes, FieldKind::ControlCode, 4, false, "729", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 40, 8, {3, 7, "Weather Report Code", 0}},
    {14, "code.link_down", "Link Down Code", FieldGroup::Codes, FieldKind::ControlCode, 5, false, "6347", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 48, 8, {3, 7, "Link Down Code", 0}},
    {15, "code.link_up", "Link Up Code", FieldGroup::Codes, FieldKind::ControlCode, 6, false, "6356", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 56, 8, {3, 7, "Link Up Code", 0}},
    {16, "code.link_receive_only", "Link Receive Only Code", FieldGroup::Codes, FieldKind::ControlCode, 7, false, "6362", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 64, 8, {3, 7, "Link Rec Only Code", 0}},
    {17, "code.link_port_control", "Link Port Control Code", FieldGroup::Codes, FieldKind::ControlCode, 8, false, "964", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 72, 8, {3, 7, "Link Control Code", 0}},
    {18, "code.spare_9", "Control Code 9 (spare)", FieldGroup::None, FieldKind::ControlCode, 9, true, "", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 80, 8, {3, 7, "Spare", 0}},
    {19, "code.spare_10", "Control Code 10 (spare)", FieldGroup::None, FieldKind::ControlCode, 10, true, "", "up to 7 keypad characters (0-9, A, B, C, *, #), or empty", 0, 7, "", 88, 8, {3, 7, "Spare", 0}},
    {20, "timer.repeater_timeout", "Repeater Time-Out Timer", FieldGroup::Timers, FieldKind::LongTimer, 1, false, "180", "whole seconds, 1 to 1800, or empty", 1, 1800, "s", 96, 2, {1, 4, "Repeater Time Out", 2}},
    {21, "timer.remote_base_timeout", "Remote Base Time-Out Timer", FieldGroup::Timers, FieldKind::LongTimer, 2, false, "180", "whole seconds, 1 to 1800, or empty", 1, 1800, "s", 98, 2, {1, 4, "Link Time Out", 2}},
    {22, "timer.repeater_id", "Repeater I.D. Timer", FieldGroup::Timers, FieldKind::LongTimer, 3, false, "480", "whole seconds, 1 to 1800, or empty", 1, 1800, "s", 100, 2, {1, 4, "ID Timer", 2}},
    {23, "timer.link_auto_disconnect", "Link Auto Disconnect Timer", FieldGroup::Timers, FieldKind::LongTimer, 4, false, "600", "whole seconds, 1 to 1800, or empty", 1, 1800, "s", 102, 2, {1, 4, "Link Inactivity", 2}},
    {24, "timer.beacon", "Beacon Timer", FieldGroup::Timers, FieldKind::LongTimer, 5, false, "60", "whole seconds, 1 to 1800, or empty", 1, 1800, "s", 104, 2, {1, 4, "Beacon Timer", 2}},
    {25, "timer.user_input_message", "User Input Message Timer", FieldGroup::Timers, FieldKind::LongTimer, 6, false, "600", "whole seconds, 1 to 1800, or empty", 1, 1800, "s", 106, 2, {1, 4, "User Input Message Timer", 2}},
    {26, "timer.spare_long_7", "Long Timer 7 (spare)", FieldGroup::None, FieldKind::LongTimer, 7, true, "", "whole seconds, 1 to 1800, or empty", 1, 1800, "s", 108, 2, {}},
    {27, "timer.cor_drop_to_beep", "COR Drop To Courtesy Beep Timer", FieldGroup::Timers, FieldKind::ShortTimer, 1, false, "10", "tenths of a second, 0 to 99 (10 is 1.0 s), or empty", 0, 99, "0.1 s", 110, 2, {1, 2, "COR Drop To Beep", 0}},
    {28, "timer.beep_to_ptt_drop", "Courtesy Beep To PTT Drop Timer", FieldGroup::Timers, FieldKind::ShortTimer, 2, false, "40", "tenths of a second, 0 to 99 (10 is 1.0 s), or empty", 0, 99, "0.1 s", 112, 2, {1, 2, "Beep To PTT Drop", 0}},
    {29, "timer.spare_short_3", "Short Timer 3 (spare)", FieldGroup::None, FieldKind::ShortTimer, 3, true, "", "tenths of a second, 0 to 99 (10 is 1.0 s), or empty", 0, 99, "0.1 s", 114, 2, {}},
    {30, "timer.spare_short_4", "Short Timer 4 (spare)", FieldGroup::None, FieldKind::ShortTimer, 4, true, "", "tenths of a second, 0 to 99 (10 is 1.0 s), or empty", 0, 99, "0.1 s", 116, 2, {}},
    {31, "beep.repeater_not_linked", "Repeater when not Linked ", FieldGroup::CwAndBeeps, FieldKind::CourtesyBeep, 1, false, "5", "a beep choice, 0 to 6", 0, 6, "", 118, 1, {}},
    {32, "beep.repeater_linked", "Repeater when Linked ", FieldGroup::CwAndBeeps, FieldKind::CourtesyBeep, 2, false, "1", "a beep choice, 0 to 6", 0, 6, "", 119, 1, {}},
    {33, "beep.link_transmit_active", "Link with Transmit Active", FieldGroup::CwAndBeeps, FieldKind::CourtesyBeep, 3, false, "2", "a beep choice, 0 to 6", 0, 6, "", 120, 1, {}},
    {34, "beep.link_receive_only", "Link with Receive Only", FieldGroup::CwAndBeeps, FieldKind::CourtesyBeep, 4, false, "4", "a beep choice, 0 to 6", 0, 6, "", 121, 1, {}},
    {35, "cw.message", "CW Message", FieldGroup::CwAndBeeps, FieldKind::CwMessage, 1, false, "RPX410/R", "up to 16 characters of the CW set", 0, 16, "", 512, 17, {}},
    {36, "voice.1", "Repeater ID Message", FieldGroup::Voice, FieldKind::VoiceMessage, 1, false, "275,004,456,010,746", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 128, 32, {}},
    {37, "voice.2", "Weather Report Message", FieldGroup::Voice, FieldKind::VoiceMessage, 2, false, "111,112,113,114", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 160, 32, {}},
    {38, "voice.3", "Logic Input #1 Message", FieldGroup::Voice, FieldKind::VoiceMessage, 3, false, "344,695,153", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 192, 32, {}},
    {39, "voice.4", "Logic Input #2 Message", FieldGroup::Voice, FieldKind::VoiceMessage, 4, false, "896,223,156", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 224, 32, {}},
    {40, "voice.5", "Logic Input #3 Message", FieldGroup::Voice, FieldKind::VoiceMessage, 5, false, "481,223,159", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 256, 32, {}},
    {41, "voice.6", "Logic Input #4 Message", FieldGroup::Voice, FieldKind::VoiceMessage, 6, false, "450,824,162", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 288, 32, {}},
    {42, "voice.7", "Beacon Message", FieldGroup::Voice, FieldKind::VoiceMessage, 7, false, "275,004,456,010,254", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 320, 32, {}},
    {43, "voice.8", "Link Connect Message", FieldGroup::Voice, FieldKind::VoiceMessage, 8, false, "561,656", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 352, 32, {}},
    {44, "voice.9", "Link Disconnect Message", FieldGroup::Voice, FieldKind::VoiceMessage, 9, false, "561,654", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 384, 32, {}},
    {45, "voice.10", "Link Auto Time Out Message", FieldGroup::Voice, FieldKind::VoiceMessage, 10, false, "561,838,664", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 416, 32, {}},
    {46, "voice.11", "Message 11", FieldGroup::Voice, FieldKind::VoiceMessage, 11, false, "595,011", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 448, 32, {}},
    {47, "voice.12", "Message 12", FieldGroup::Voice, FieldKind::VoiceMessage, 12, false, "595,012", "up to 15 three-digit word codes joined by \",\", or empty", 0, 15, "", 480, 32, {}},
}};
// clang-format on

constexpr std::array<std::array<const char*, 8>, 4> kChannels = {{
    {"1.  Repeater Transmitter Enable", "2.  Repeater CTCSS Enable", "3.  CTCSS AND-OR Enable",
     "4.  Repeater Identification Enable", "5.  Courtesy Tone Enable", "6.  Hang Time Enable",
     "7.  DTMF Muting Enable", "8.  Repeater Time-Out Enable"},
    {"1.  Link Transmit Enable", "2.  Link CTCSS Enable", "3.  Link Receive Only Enable",
     "4.  Link Control Enable", "5.  Link Voice Enable", "6.  Link Auto Disconnect Enable",
     "7.  Link To Repeater Output", "8.  Link Time-Out Enable"},
    {"1.  Logic Input #1 Enable", "2.  Logic Input #2 Enable", "3.  Logic Input #3 Enable",
     "4.  Logic Input #4 Enable", "5.  Switch Output #1 Enable", "6.  Switch Output #2 Enable",
     "7.  Switch Output #3 Enable", "8.  Switch Output #4 Enable"},
    {"1.  DTMF Pad Test Enable", "2.  Beacon Mode", "3.  Weather Report Enable",
     "4.  Fan Control Enable", "5.  Voice Identification Enable",
     "6.  Voice Identification Link Inhibit Enable", "7.  Forced DTMF  \"D\"  key Enable",
     "8.  CTCSS Encoder Switch Enable"},
}};

// The table is in entry order: entry n is row n.
constexpr bool InEntryOrder()
{
    // Compares each row's first column with its position: with the row of entry 20 moved up to
    // index 19, the loop stops at i = 19. A row missing from the end is caught too, since the
    // array fills its place with zeros and entry 0 at index 47 does not match.
    for (int i = 0; i < kFieldCount; ++i) {
        if (kFields[static_cast<std::size_t>(i)].entry != i)
            return false;
    }
    return true;
}
// A misplaced row stops the build here, instead of making FieldAt return another entry's limits
// and image bytes at run time. Only the order is checked: keys that differ, numbers that run from
// 1 without a gap within a kind, and image bytes that do not overlap are for whoever edits the
// table to keep.
static_assert(InEntryOrder(), "the field catalogue must list entries 0 to 47 in order");

} // namespace

// Hands out the table itself, not a copy, so the address of a row taken from it is the same one
// that FieldAt, FieldOf and FieldByKey give.
const std::array<Field, kFieldCount>& Fields()
{
    return kFields;
}

// An entry out of range, such as -1 or 48, gives row 0, the header, and reports nothing. A caller
// that must tell a bad number from the header can compare the returned field's entry with the one
// it asked for.
const Field& FieldAt(int entry)
{
    // This has to come before the cast below: -1 as std::size_t would be a huge index, far outside
    // the array.
    if (entry < 0 || entry >= kFieldCount)
        entry = 0;
    return kFields[static_cast<std::size_t>(entry)];
}

// Needs both arguments because numbers start again at 1 in each kind: number 3 is Zone 3, the Pad
// Test Code or the Repeater I.D. Timer, depending on the kind. The spare rows are numbered along
// with the others, so control code 9 is found at entry 18. The ControlCode, LongTimer, ShortTimer
// and CourtesyBeep enums follow this column: LinkDown is 5, and control code 5 is entry 14.
const Field& FieldOf(FieldKind kind, int number)
{
    const Field* first = nullptr;
    for (const Field& f : kFields) {
        if (f.kind != kind)
            continue;
        if (f.number == number)
            return f;
        // Remembers the first row of the kind in case the number never turns up. Long timer 9, for
        // example, passes over entries 20 to 26 without a match and ends as entry 20, the
        // repeater's time-out timer.
        if (!first)
            first = &f;
    }
    // The header row is the last resort, for a kind without a single row. Each kind in the enum
    // has one today, so this matters only for a kind added there before its row is added here.
    return first ? *first : kFields[0];
}

// The key must match in full and in case: "timer.beacon" gives entry 24, "Timer.Beacon" gives
// nullptr, and so does an empty key. Check the result before using it, as there is no fallback row
// here.
const Field* FieldByKey(QStringView key)
{
    for (const Field& f : kFields) {
        // QLatin1String only wraps the characters of the table, so the scan makes no string for
        // each row. That suits keys in plain ASCII, which a new key should be too.
        if (key == QLatin1String(f.key))
            return &f;
    }
    return nullptr;
}

// Counts the spare rows as well: ten control codes, though only eight have a window, and seven
// long timers. As numbers have no gaps within a kind, 1 to this count are just the numbers FieldOf
// finds without its fallback.
int FieldCount(FieldKind kind)
{
    int n = 0;
    for (const Field& f : kFields)
        n += f.kind == kind ? 1 : 0;
    return n;
}

QString FieldCaption(const Field& field)
{
    // Besides trimming the ends, simplified() turns each inner run of blanks into a single one. It
    // works on a new string, so the table keeps the caption as the window shows it.
    return QString::fromLatin1(field.caption).simplified();
}

// The caption comes back with its number and its double blanks, unlike one from FieldCaption. The
// channel is also the place of the switch in the zone's pattern, counted from the left: zone 2,
// channel 3 is "3.  Link Receive Only Enable", and the third character of that zone's default
// "10010001" is "0".
QString ZoneChannelCaption(int zone, int channel)
{
    // Zones 5 to 8 exist only as spare patterns without channel names, so they get an empty string
    // like any other number out of range. The test must precede the subtraction below, where a
    // zone or channel 0 would become -1 and then a huge index.
    if (zone < 1 || zone > 4 || channel < 1 || channel > 8)
        return {};
    return QString::fromLatin1(
        kChannels[static_cast<std::size_t>(zone - 1)][static_cast<std::size_t>(channel - 1)]);
}

} // namespace rpx
