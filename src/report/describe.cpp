/*
 * Turns a configuration's entries into readable lines, plain text and JSON, and compares two
 * configurations by what they read as. Describe is the base: it walks the fields in window order
 * and gives each value its shown form through ShownValue. The text output and CompareFields both
 * work on its lines, while DescribeJson goes through the field catalogue itself. For data that was
 * sent to the controller, ReceivedDifferences finds the fields that read back differently, and the
 * received texts and entries are built from that list.
 */
#include "describe.h"

#include "config/values.h"
#include "cw/sound.h"
#include "report/check.h"
#include "upload/uploadimage.h"
#include "voice/speech.h"
#include "voice/vocabulary.h"

#include <cmath>
#include <cstdlib>
#include <QJsonArray>
#include <QMap>
#include <QSet>

namespace rpx {

namespace {

// A length in seconds to a tenth, as the texts give it.
double Tenths(double seconds)
{
    // Rounds and stays a number: 12.34 becomes 12.3. The overload for int below is another thing,
    // taking a count of tenths and returning text, so the argument's type decides which one a call
    // gets.
    return std::round(seconds * 10.0) / 10.0;
}

} // namespace

namespace {

const QString kNotSet = QStringLiteral("(not set)");

QString GroupTitle(FieldGroup group)
{
    switch (group) {
    case FieldGroup::Codes:
        return QStringLiteral("Control Codes");
    case FieldGroup::Timers:
        return QStringLiteral("Timers");
    case FieldGroup::Zones:
        return QStringLiteral("Zone Channels");
    case FieldGroup::CwAndBeeps:
        return QStringLiteral("CW Message and Courtesy Beep");
    case FieldGroup::Voice:
        return QStringLiteral("Voice Messages");
    case FieldGroup::None:
        break;
    }
    return {};
}

// Voice messages carry their number before the caption, as in "3. " and the caption.
QString Label(const Field& f)
{
    if (f.kind == FieldKind::VoiceMessage)
        return QStringLiteral("%1. %2").arg(f.number).arg(FieldCaption(f));
    return FieldCaption(f);
}

// Tenths of a second as seconds with one decimal: "10" is "1.0 s".
QString Tenths(int v)
{
    // The sign is written separately because whole-number division loses it for small values: -5
    // gives whole 0 and tenth -5, shown as "-0.5 s".
    const int whole = v / 10;
    const int tenth = v % 10;
    return QStringLiteral("%1%2.%3 s")
        .arg(v < 0 ? QStringLiteral("-") : QString())
        .arg(std::abs(whole))
        .arg(std::abs(tenth));
}

// The fields of a group in the order its window shows them.
QList<const Field*> WindowOrder()
{
    // Each call of add makes one pass over the catalogue, so fields of one kind keep their
    // catalogue order. The spares come last, which lets the text gather them under one title. A
    // field whose kind and spare flag match none of the calls below is left out of Describe and of
    // everything built on it.
    QList<const Field*> order;
    auto add = [&](FieldKind kind, bool spares) {
        for (const Field& f : Fields()) {
            if (f.kind == kind && f.spare == spares)
                order << &f;
        }
    };
    add(FieldKind::ControlCode, false);
    add(FieldKind::UnlockNumber, false);
    add(FieldKind::LongTimer, false);
    add(FieldKind::ShortTimer, false);
    add(FieldKind::ZonePattern, false);
    add(FieldKind::CwMessage, false);
    add(FieldKind::CourtesyBeep, false);
    add(FieldKind::VoiceMessage, false);
    add(FieldKind::Header, true);
    add(FieldKind::SparePattern, true);
    add(FieldKind::ControlCode, true);
    add(FieldKind::LongTimer, true);
    add(FieldKind::ShortTimer, true);
    return order;
}

} // namespace

QString ChannelName(int zone, int channel)
{
    return ZoneChannelCaption(zone, channel).simplified();
}

// An unknown code stays visible as "<code?>" instead of being dropped, and clears allKnown. When
// VoiceCodes finds no codes at all, the result is empty and allKnown is true.
QString VoiceWords(const QString& codes, bool* allKnown)
{
    if (allKnown)
        *allKnown = true;
    QStringList words;
    for (const QString& code : VoiceCodes(codes)) {
        const QString word = CodeToWord(code);
        if (word.isEmpty()) {
            words << QStringLiteral("<%1?>").arg(code);
            if (allKnown)
                *allKnown = false;
        } else {
            words << word;
        }
    }
    return words.join(QLatin1Char(' '));
}

// Empty is handled first, so the cases below always have some text. A value that does not fit its
// kind is shown as written with a remark, and v is used only when number is true. A long timer of
// "0180" and one of "180" both give "180 s", which the comparisons below rely on.
QString ShownValue(const Field& f, const QString& value)
{
    if (value.isEmpty())
        return kNotSet;
    int v = 0;
    const bool number = ParseDecimal16(value, v, DecimalForm::Lenient) == 0;
    switch (f.kind) {
    case FieldKind::LongTimer:
        return number ? QStringLiteral("%1 s").arg(v)
                      : QStringLiteral("\"%1\" (not a number)").arg(value);
    case FieldKind::ShortTimer:
        return number ? Tenths(v) : QStringLiteral("\"%1\" (not a number)").arg(value);
    case FieldKind::CourtesyBeep:
        if (number && v >= 0 && v < kCourtesyBeepChoices)
            return CourtesyBeepChoiceText(v).simplified();
        return QStringLiteral("%1 (not a choice)").arg(value);
    case FieldKind::VoiceMessage: {
        const QString words = VoiceWords(value);
        return words.isEmpty() ? QStringLiteral("\"%1\" (no word codes)").arg(value) : words;
    }
    default:
        return value;
    }
}

// A zone pattern gives one line for each channel, numbered from 1; any other field gives a single
// line with channel 0. How many lines there are, and their order, depends on the field catalogue
// and not on the data, so the lines of two configurations can be paired by index.
QList<ShownLine> Describe(const Entries& data)
{
    QList<ShownLine> lines;
    for (const Field* f : WindowOrder()) {
        const QString& value = data[static_cast<std::size_t>(f->entry)];
        const QString group = GroupTitle(f->group);
        if (f->kind == FieldKind::ZonePattern) {
            for (int k = 1; k <= kZoneChannels; ++k) {
                lines << ShownLine{
                    group,
                    QStringLiteral("%1, %2").arg(FieldCaption(*f), ChannelName(f->number, k)),
                    ChannelOn(value, k) ? QStringLiteral("on") : QStringLiteral("off"), f, k};
            }
            continue;
        }
        lines << ShownLine{group, Label(*f), ShownValue(*f, value), f, 0};
    }
    return lines;
}

namespace {

// DescribeText with a note after the value of some fields.
QString DescribeTextWithNotes(const Entries& data, const QMap<int, QString>& notes,
                              const SpokenLengths* lengths = nullptr)
{
    QString text;
    // A starting value that is no group's title, so the first line always gets its title printed.
    QString group = QStringLiteral("(none)");
    for (const ShownLine& line : Describe(data)) {
        const Field& f = *line.field;
        const QString& value = data[static_cast<std::size_t>(f.entry)];
        // The header is mentioned only when it differs from the expected one, and it never opens a
        // group.
        if (f.kind == FieldKind::Header) {
            if (value != QLatin1String(kConfigHeader))
                text += QStringLiteral("\nHeader: \"%1\" (not \"%2\")\n")
                            .arg(value, QLatin1String(kConfigHeader));
            continue;
        }
        // A spare entry at its default says nothing of interest, so only changed spares are
        // listed.
        if (f.spare && value == QLatin1String(f.defaultValue))
            continue;
        const QString title = f.spare ? QStringLiteral("Entries no window edits") : line.group;
        if (title != group) {
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + title + QLatin1Char('\n');
            group = title;
        }
        // Notes are looked up by entry, so a note on a zone pattern is repeated on each of its
        // channel lines.
        QString note = notes.value(f.entry);
        if (lengths && f.kind == FieldKind::VoiceMessage && !value.isEmpty() &&
            !lengths->voiceText(f.number).isEmpty())
            note += QStringLiteral(" (%1)").arg(lengths->voiceText(f.number));
        // Giving all the texts to one arg call fills the places in a single pass, so a "%1" inside
        // a value is not taken for a place to fill.
        text += QStringLiteral("  %1: %2%3\n").arg(line.label, line.shown, note);
        // The identification is the voice message together with the CW ID, so its length follows
        // the voice line; when it is not known, the reason is given instead.
        if (lengths && f.kind == FieldKind::VoiceMessage && f.number == kRepeaterIdMessage) {
            if (!lengths->identificationText().isEmpty())
                text += QStringLiteral("  Identification with the CW ID: %1\n")
                            .arg(lengths->identificationText());
            else
                text += QStringLiteral("  Lengths not known: %1\n").arg(lengths->unknownReason);
        }
        if (f.kind == FieldKind::CwMessage)
            text += QStringLiteral("  Identification length: %1\n")
                        .arg(MorseLengthText(value, kDefaultWpm));
    }
    return text;
}

} // namespace

QString DescribeText(const Entries& data, const SpokenLengths* lengths)
{
    return DescribeTextWithNotes(data, {}, lengths);
}

// Looks only at fields that have an error finding and a place in the image (imageOffset not
// negative). Warnings, notes and findings on the file as a whole are passed over.
QList<ReceivedValue> ReceivedDifferences(const Entries& entries, const QByteArray& sent)
{
    QList<ReceivedValue> out;
    // Membership goes by address, so a finding's field must point at the same catalogue object
    // that Fields() gives in the loop below.
    QSet<const Field*> wrong;
    for (const Finding& finding : CheckConfiguration(entries)) {
        if (finding.level == Finding::Level::Error && finding.field)
            wrong.insert(finding.field);
    }
    for (const Field& f : Fields()) {
        if (!wrong.contains(&f) || f.imageOffset < 0)
            continue;
        const QString& value = entries[static_cast<std::size_t>(f.entry)];
        const QString received = ReadBackField(f, sent);
        // Compares the shown forms, so a timer that is merely written differently but reads the
        // same is not reported.
        if (ShownValue(f, received) != ShownValue(f, value))
            out << ReceivedValue{&f, value, received};
    }
    return out;
}

// Entries that came through as shown keep the file's own spelling; only the differing ones are
// replaced.
Entries ReceivedEntries(const Entries& entries, const QByteArray& sent)
{
    Entries out = entries;
    for (const ReceivedValue& r : ReceivedDifferences(entries, sent))
        out[static_cast<std::size_t>(r.field->entry)] = r.received;
    return out;
}

// Describes what was received and notes the file's value beside each difference. No lengths are
// passed on, so the voice lines carry no durations.
QString DescribeReceivedText(const Entries& entries, const QByteArray& sent)
{
    Entries received = entries;
    QMap<int, QString> notes;
    for (const ReceivedValue& r : ReceivedDifferences(entries, sent)) {
        received[static_cast<std::size_t>(r.field->entry)] = r.received;
        // A zone pattern is quoted whole, because its lines show only on or off for single
        // channels.
        notes[r.field->entry] =
            r.field->kind == FieldKind::ZonePattern
                ? QStringLiteral(" (the file: \"%1\")").arg(r.fileValue)
                : QStringLiteral(" (the file: %1)").arg(ShownValue(*r.field, r.fileValue));
    }
    return DescribeTextWithNotes(received, notes);
}

// Covers the whole catalogue, header and unchanged spares included, unlike the text. Each field is
// stored under its key, so keys must be unique or a later field would replace an earlier one.
QJsonObject DescribeJson(const Entries& data, const SpokenLengths* lengths)
{
    QJsonObject fields;
    for (const Field& f : Fields()) {
        const QString& value = data[static_cast<std::size_t>(f.entry)];
        QJsonObject o;
        o.insert(QStringLiteral("entry"), f.entry);
        o.insert(QStringLiteral("caption"), FieldCaption(f));
        o.insert(QStringLiteral("group"), GroupTitle(f.group));
        o.insert(QStringLiteral("value"), value);
        if (f.kind == FieldKind::ZonePattern) {
            QJsonArray channels;
            for (int k = 1; k <= kZoneChannels; ++k) {
                QJsonObject c;
                c.insert(QStringLiteral("channel"), k);
                c.insert(QStringLiteral("name"), ChannelName(f.number, k));
                c.insert(QStringLiteral("on"), ChannelOn(value, k));
                channels.append(c);
            }
            o.insert(QStringLiteral("channels"), channels);
        } else {
            o.insert(QStringLiteral("shown"), ShownValue(f, value));
        }
        if (f.kind == FieldKind::CwMessage)
            o.insert(QStringLiteral("seconds_at_%1_wpm").arg(kDefaultWpm),
                     MorseSeconds(value, kDefaultWpm));
        if (f.kind == FieldKind::VoiceMessage) {
            o.insert(QStringLiteral("codes"), QJsonArray::fromStringList(VoiceCodes(value)));
            // Messages count from 1 and the array from 0. The length is optional and must be
            // tested before it is read; without it both members are left out.
            if (lengths && lengths->voice[std::size_t(f.number - 1)]) {
                o.insert(QStringLiteral("seconds"),
                         Tenths(*lengths->voice[std::size_t(f.number - 1)]));
                o.insert(QStringLiteral("example_values"),
                         lengths->examples[std::size_t(f.number - 1)]);
            }
        }
        // Seconds are given only for a timer that parses: a short timer of 15 becomes 1.5, a long
        // timer of 180 stays 180.
        int v = 0;
        if ((f.kind == FieldKind::LongTimer || f.kind == FieldKind::ShortTimer) &&
            ParseDecimal16(value, v, DecimalForm::Lenient) == 0)
            o.insert(QStringLiteral("seconds"),
                     f.kind == FieldKind::LongTimer ? double(v) : double(v) / 10.0);
        fields.insert(QLatin1String(f.key), o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("fields"), fields);
    if (lengths) {
        QJsonObject id;
        // The voice length is read without a test of its own, so identification() must return a
        // total only when that length is known. Otherwise the reason takes the place of both
        // numbers.
        if (const std::optional<double> total = lengths->identification()) {
            id.insert(QStringLiteral("seconds"), Tenths(*total));
            id.insert(QStringLiteral("voice_seconds"),
                      Tenths(*lengths->voice[kRepeaterIdMessage - 1]));
        } else {
            id.insert(QStringLiteral("lengths_unknown"), lengths->unknownReason);
        }
        id.insert(QStringLiteral("cw_seconds"), Tenths(lengths->cwSeconds));
        id.insert(QStringLiteral("cw_wpm"), lengths->cwWpm);
        root.insert(QStringLiteral("identification"), id);
    }
    return root;
}

// Walks the two descriptions in step and reports each line whose shown value differs. Entries that
// differ as text but read the same are reported too, marked as the same value.
QList<Difference> CompareFields(const Entries& before, const Entries& after)
{
    QList<Difference> out;
    const QList<ShownLine> a = Describe(before);
    const QList<ShownLine> b = Describe(after);
    bool channelDiffers = false;
    for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
        const Field& f = *a[i].field;
        const QString& va = before[static_cast<std::size_t>(f.entry)];
        const QString& vb = after[static_cast<std::size_t>(f.entry)];
        if (a[i].shown != b[i].shown) {
            out << Difference{a[i].label, a[i].shown, b[i].shown, false};
            channelDiffers = channelDiffers || a[i].channel > 0;
        }
        // The raw texts are compared once for each field, at its only line or at its last channel.
        // If channel 3 of a zone differs, that line is already reported and channelDiffers holds
        // back the raw patterns; the flag is then cleared for the next field.
        const bool lastLineOfField = a[i].channel == 0 || a[i].channel == kZoneChannels;
        if (lastLineOfField) {
            // Written differently, read the same (a timer of "0180" and one of "180").
            if (va != vb && a[i].shown == b[i].shown && !channelDiffers)
                out << Difference{a[i].channel ? FieldCaption(f) : a[i].label,
                                  QStringLiteral("\"%1\"").arg(va),
                                  QStringLiteral("\"%1\"").arg(vb), true};
            channelDiffers = false;
        }
    }
    return out;
}

// One line for each difference, in the order of CompareFields, such as a caption followed by "180
// s → 200 s".
QStringList CompareConfigurations(const Entries& before, const Entries& after)
{
    QStringList out;
    for (const Difference& d : CompareFields(before, after))
        out << QStringLiteral("%1: %2 \u2192 %3%4")
                   .arg(d.field, d.before, d.after,
                        d.sameValue ? QStringLiteral(" (the same value)") : QString());
    return out;
}

} // namespace rpx
