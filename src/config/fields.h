#pragma once

#include <array>
#include <QString>
#include <QStringView>

namespace rpx {

// The field catalogue: what each of the 48 entries of a configuration is. It is the one place
// that knows that entry 20 is the repeater's time-out timer; the defaults, the controller
// image, the windows and the command line all ask it.

// The window that edits a field (None: no window; the header and the spare entries).
enum class FieldGroup { None, Zones, Codes, Timers, CwAndBeeps, Voice };

enum class FieldKind {
    Header,       // "RPX-410": marks a configuration of this controller
    ZonePattern,  // eight "0"/"1" channel switches of a zone
    SparePattern, // a zone pattern the controller does not use
    UnlockNumber, // exactly seven keypad characters
    ControlCode,  // up to seven keypad characters, or empty
    LongTimer,    // whole seconds
    ShortTimer,   // tenths of a second
    CourtesyBeep, // a beep choice, 0 to 6
    CwMessage,    // up to 16 characters of the CW set
    VoiceMessage, // up to 15 three-digit word codes joined by ","
};

// How the keypad dialog edits a field: key layout, longest entry, heading and check rule.
struct KeypadEntry {
    int layout = 0; // 0: the field is not edited on the keypad
    int maxLength = 0;
    const char* heading = "";
    int rule = 0;
};

struct Field {
    int entry;                // the entry of ControllerData, 0 to 47
    const char* key;          // a stable name for scripts and files: "timer.repeater_timeout"
    const char* caption;      // the field's name as its window shows it
    FieldGroup group;         // the window that edits it
    FieldKind kind;           //
    int number;               // its number among the fields of its kind, from 1
    bool spare;               // no window edits it
    const char* defaultValue; // as the factory defaults load it
    const char* form;         // the form of a valid value, in words
    int low;                  // numbers: the least value the window accepts; texts: length
    int high;                 // numbers: the greatest; texts: the longest length
    const char* unit;         // "s", "0.1 s" or ""
    int imageOffset;          // the first byte of the controller image it fills; -1: none
    int imageLength;          // how many bytes from there belong to it
    KeypadEntry keypad;       // how the keypad edits it
};

inline constexpr int kFieldCount = 48;

// Every field, in entry order.
const std::array<Field, kFieldCount>& Fields();
// The field of entry n (0 to 47).
const Field& FieldAt(int entry);
// The field number n (from 1) of a kind; the kind's first field for a number it lacks.
const Field& FieldOf(FieldKind kind, int number = 1);
// The field with this key, or nullptr.
const Field* FieldByKey(QStringView key);
// How many fields a kind has.
int FieldCount(FieldKind kind);
// The caption as a line of text reads it: the window's blanks around and within it removed
// ("Repeater when not Linked ").
QString FieldCaption(const Field& field);

// Names for the fields of the kinds that have several.
enum class ControlCode {
    ControlOperatorPrefix = 1,
    VoiceMessageDemo,
    PadTest,
    WeatherReport,
    LinkDown,
    LinkUp,
    LinkReceiveOnly,
    LinkPortControl,
    Spare9,
    Spare10,
};
enum class LongTimer {
    RepeaterTimeOut = 1,
    RemoteBaseTimeOut,
    RepeaterId,
    LinkAutoDisconnect,
    Beacon,
    UserInputMessage,
    Spare7,
};
enum class ShortTimer { CorDropToCourtesyBeep = 1, CourtesyBeepToPttDrop, Spare3, Spare4 };
enum class CourtesyBeep {
    RepeaterNotLinked = 1,
    RepeaterLinked,
    LinkTransmitActive,
    LinkReceiveOnly
};

// The zone windows' channel names ("3.  CTCSS AND-OR Enable"): zone 1 to 4, channel 1 to 8.
QString ZoneChannelCaption(int zone, int channel);

} // namespace rpx
