#pragma once

#include "config/configuration.h"
#include "report/spokenlength.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace rpx {

// A configuration as a person reads it: each field by its caption, with its value in the unit
// its window uses, grouped as the windows group them.

// One line of the description.
struct ShownLine {
    QString group; // "Timers"; empty for the header and the spare entries
    QString label; // "Repeater Time-Out Timer", "Zone 2, 3. CTCSS AND-OR Enable"
    QString shown; // "180 s", "on", "Rpx 4 Hundred 10 Repeater"
    const Field* field = nullptr;
    int channel = 0; // for zone lines: the channel, 1 to 8
};

// The value of a field as its window shows it: seconds ("180 s"), tenths as seconds
// ("1.0 s"), the beep choice ("800 - 1000"), voice codes as words; "(not set)" when empty.
QString ShownValue(const Field& field, const QString& value);
// A voice code list as words; a code the vocabulary lacks shows as "<999?>" and clears
// *allKnown.
QString VoiceWords(const QString& codes, bool* allKnown = nullptr);
// The name of channel k of zone z as a line shows it: "3. CTCSS AND-OR Enable".
QString ChannelName(int zone, int channel);

// Every line, in window order: control codes, timers, zone channels, CW and beeps, voice;
// then the header and the spare entries.
QList<ShownLine> Describe(const Entries& data);
// The text of `rpx410 show`: the groups with their lines, the header, and the spare entries
// that hold something other than their default. With lengths, each voice message's length and
// the identification's after the Repeater ID message.
QString DescribeText(const Entries& data, const SpokenLengths* lengths = nullptr);
// The same as JSON, by the catalogue's keys (with lengths: "seconds" and "example_values" of
// each voice message, and "identification").
QJsonObject DescribeJson(const Entries& data, const SpokenLengths* lengths = nullptr);

// What an upload record says the controller received. Where the check calls a field's value
// an error, the bytes sent may say something else (a long timer of 4000 s arrives as 1952 s):
// those fields, with the file's value and the value the bytes carry.
struct ReceivedValue {
    const Field* field = nullptr;
    QString fileValue; // as the file had it
    QString received;  // as the controller received it, in the file's notation
};
QList<ReceivedValue> ReceivedDifferences(const Entries& entries, const QByteArray& sent);
// The entries with each such field set to what the controller received.
Entries ReceivedEntries(const Entries& entries, const QByteArray& sent);
// DescribeText of what the controller received; each such field shows the file's value
// beside it ("1952 s (the file: 4000 s)").
QString DescribeReceivedText(const Entries& entries, const QByteArray& sent);

// A field in which two configurations differ: its label, and the value before and after as
// the windows show them (for a value written differently that reads the same, the two texts in
// quotes, with sameValue set).
struct Difference {
    QString field;
    QString before;
    QString after;
    bool sameValue = false;
};
QList<Difference> CompareFields(const Entries& before, const Entries& after);

// The lines in which two configurations differ, as "label: before → after".
QStringList CompareConfigurations(const Entries& before, const Entries& after);

} // namespace rpx
