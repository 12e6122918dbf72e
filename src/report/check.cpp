/*
 * Turns a configuration's entries into a list of findings worded for the user. CheckConfiguration
 * gives the entries and options to a Checker, whose run looks at the file's line count, then at
 * each field by its kind, then at the access codes against one another, and last at the spoken
 * lengths. These steps share one list of findings, and the last step reads what the field checks
 * put there, so it must come after them. A bad value adds a finding and does not stop the run, so
 * one call can report several problems.
 */
#include "check.h"

#include "base/errors.h"
#include "config/values.h"
#include "voice/speech.h"
#include "voice/vocabulary.h"

#include <algorithm>
#include <QRegularExpression>

namespace rpx {

namespace {

using Level = Finding::Level;

// The codes that must not clash: the unlock number and the ten control codes.
QList<const Field*> AccessCodes()
{
    // The unlock number comes first, so when a control code equals it, codesApart puts the finding
    // on the control code.
    QList<const Field*> codes{&FieldOf(FieldKind::UnlockNumber)};
    for (int n = 1; n <= FieldCount(FieldKind::ControlCode); ++n)
        codes << &FieldOf(FieldKind::ControlCode, n);
    return codes;
}

// Keeps references to the entries and options, so both must outlive it. Findings pile up in
// findings_, so a second run on the same object would list everything twice.
class Checker {
public:
    Checker(const Entries& data, const CheckOptions& options) : data_(data), options_(options) {}

    QList<Finding> run()
    {
        // A count of -1 passes all three line tests without a finding, and so does a count of
        // exactly kFieldCount.
        if (options_.fileLines >= 0 && options_.fileLines < kFieldCount)
            add(Level::Error, nullptr,
                QStringLiteral("The file has only %1 of its 48 lines: the entries it lacks go up "
                               "empty, or as they were before it was opened.")
                    .arg(options_.fileLines));
        if (options_.fileLines == kFieldCount + 1)
            add(Level::Note, nullptr,
                QStringLiteral("The file has %1 lines: line %1 is not part of the configuration "
                               "and is ignored.")
                    .arg(options_.fileLines));
        else if (options_.fileLines > kFieldCount + 1)
            add(Level::Note, nullptr,
                QStringLiteral("The file has %1 lines: lines %2 to %1 are not part of the "
                               "configuration and are ignored.")
                    .arg(options_.fileLines)
                    .arg(kFieldCount + 1));
        for (const Field& f : Fields())
            field(f);
        codesApart();
        // Must follow the field loop: it keeps quiet about a message that already has an error.
        lengths();
        return findings_;
    }

private:
    const QString& value(const Field& f) const { return data_[static_cast<std::size_t>(f.entry)]; }
    void add(Level level, const Field* f, const QString& text)
    {
        findings_ << Finding{level, f, text};
    }

    // Picks the check by kind alone and does not look at the spare flag, so a spare timer or
    // control code is judged like the others. The switch has no default, which lets a compiler
    // warn when a new kind is not handled.
    void field(const Field& f)
    {
        const QString& v = value(f);
        switch (f.kind) {
        case FieldKind::Header:
            if (v != QLatin1String(kConfigHeader))
                add(Level::Error, &f,
                    QStringLiteral("The first line is \"%1\", not \"RPX-410\": the upload refuses "
                                   "this file.")
                        .arg(v));
            break;
        case FieldKind::ZonePattern:
            if (!QRegularExpression(QStringLiteral("^[01]{8}$")).match(v).hasMatch())
                add(Level::Warning, &f,
                    QStringLiteral("\"%1\" is not 8 characters of \"0\" and \"1\": only the "
                                   "channels marked \"1\" are switched on.")
                        .arg(v));
            break;
        case FieldKind::UnlockNumber:
        case FieldKind::ControlCode:
            code(f, v);
            break;
        case FieldKind::LongTimer:
            longTimer(f, v);
            break;
        case FieldKind::ShortTimer:
            shortTimer(f, v);
            break;
        case FieldKind::CourtesyBeep:
            beep(f, v);
            break;
        case FieldKind::CwMessage:
            cw(f, v);
            break;
        case FieldKind::VoiceMessage:
            voice(f, v);
            break;
        case FieldKind::SparePattern:
            break;
        }
    }

    void code(const Field& f, const QString& v)
    {
        // The two kinds differ in length rules. The unlock number needs exactly 7 keys, so an
        // empty one is an error; a control code has only an upper limit, f.high, so an empty one
        // passes.
        const bool unlock = f.kind == FieldKind::UnlockNumber;
        if (unlock && v.size() != 7) {
            add(Level::Error, &f,
                QStringLiteral("The unlock number must have exactly 7 keys; \"%1\" has %2.")
                    .arg(v)
                    .arg(v.size()));
        } else if (!unlock && v.size() > f.high) {
            add(Level::Error, &f,
                QStringLiteral("\"%1\" has %2 keys: a control code holds at most %3.")
                    .arg(v)
                    .arg(v.size())
                    .arg(f.high));
        }
        // The characters are checked whatever the length check found, so one code can get two
        // findings. The loop stops at the first bad character to keep it to one finding for this
        // reason.
        for (const QChar c : v) {
            if (!kKeypadCharacters.contains(c)) {
                add(Level::Error, &f,
                    QStringLiteral(
                        "\"%1\" holds \"%2\", which the keypad cannot send (only 0 to 9, "
                        "A, B, C, * and #).")
                        .arg(v, QString(c)));
                break;
            }
        }
    }

    void longTimer(const Field& f, const QString& v)
    {
        int n = 0;
        // Empty or unreadable text has been dealt with in number, so the range checks below see
        // real numbers only.
        if (!number(f, v, n, QStringLiteral("seconds")))
            return;
        // The tests run from the most to the least serious, so a value gets at most one of these
        // three findings. Above 2047 the low 11 bits are what remains: 2100 & 0x7FF is 2100 -
        // 2048, so the text says 52 s.
        if (n < 0) {
            add(Level::Error, &f, QStringLiteral("%1 s: a negative time cannot be sent.").arg(n));
        } else if (n > 2047) {
            add(Level::Error, &f,
                QStringLiteral("%1 s does not fit the controller's 11 bits: it would receive %2 s.")
                    .arg(n)
                    .arg(n & 0x7FF));
        } else if (n > f.high) {
            add(Level::Warning, &f,
                QStringLiteral("%1 s is more than the %2 s the Timers window accepts.")
                    .arg(n)
                    .arg(f.high));
        }
        // These warnings are separate from the range tests above, so a value can collect one from
        // each. The field's number within its kind serves as the LongTimer value.
        const auto which = static_cast<LongTimer>(f.number);
        const bool timeOut =
            which == LongTimer::RepeaterTimeOut || which == LongTimer::RemoteBaseTimeOut;
        if ((timeOut || which == LongTimer::RepeaterId) && n == 0)
            add(Level::Warning, &f,
                QStringLiteral("0 s: the %1 is switched off.").arg(FieldCaption(f)));
        // The limit itself passes: with the default of 600, an interval of 600 s gives no warning
        // and 601 s does.
        if (which == LongTimer::RepeaterId && n > options_.idTimerLimitSeconds)
            add(Level::Warning, &f,
                QStringLiteral("%1 s between identifications is more than %2 s: most licences "
                               "require the repeater to identify at least every 10 minutes.")
                    .arg(n)
                    .arg(options_.idTimerLimitSeconds));
    }

    // Reads a number; says what is wrong when there is none. An empty value is "not set",
    // which only some timers warn about.
    bool number(const Field& f, const QString& v, int& n, const QString& unit)
    {
        // False means that there is no number to judge, whether the text is empty or unreadable;
        // callers must then leave n alone. Empty text is handled before parsing so that it is not
        // reported as a bad number.
        if (v.isEmpty()) {
            // Short timers come through here too, and their numbers would be mistaken for long
            // timers, so the kind is tested before which is used.
            const auto which = static_cast<LongTimer>(f.number);
            if (f.kind == FieldKind::LongTimer &&
                (which == LongTimer::RepeaterTimeOut || which == LongTimer::RemoteBaseTimeOut ||
                 which == LongTimer::RepeaterId))
                add(Level::Warning, &f,
                    QStringLiteral("Empty: the %1 is sent as 0, switched off.")
                        .arg(FieldCaption(f)));
            return false;
        }
        if (ParseDecimal16(v, n, DecimalForm::Lenient) != err::None) {
            add(Level::Error, &f,
                QStringLiteral("\"%1\" is not a whole number of %2: the upload cannot convert it.")
                    .arg(v, unit));
            return false;
        }
        return true;
    }

    void shortTimer(const Field& f, const QString& v)
    {
        int n = 0;
        if (!number(f, v, n, QStringLiteral("tenths of a second")))
            return;
        // The values that pass are 0 to 99, that is 0.0 to 9.9 s.
        if (n < 0)
            add(Level::Error, &f,
                QStringLiteral("%1 tenths: a negative time cannot be sent.").arg(n));
        else if (n >= 100)
            add(Level::Error, &f,
                QStringLiteral("%1 tenths of a second is 100 or more: the controller receives "
                               "0.0 s for this timer (both of its bytes are sent as 0).")
                    .arg(n));
    }

    void beep(const Field& f, const QString& v)
    {
        if (v.isEmpty()) {
            // The image needs a number here: an upload ends with internal error 13.
            add(Level::Error, &f,
                QStringLiteral("Empty: a courtesy beep needs one of the seven beep choices (0 to "
                               "6); nothing can be uploaded without it."));
            return;
        }
        // The range is tested only after a successful parse, because || stops at the first true
        // condition. Unreadable text and a number out of range share one message.
        int n = -1;
        if (ParseDecimal16(v, n, DecimalForm::Lenient) != err::None || n < 0 ||
            n >= kCourtesyBeepChoices)
            add(Level::Error, &f,
                QStringLiteral("\"%1\" is not one of the seven beep choices (0 to 6).").arg(v));
    }

    void cw(const Field& f, const QString& v)
    {
        if (v.isEmpty()) {
            add(Level::Warning, &f,
                QStringLiteral("Empty: the repeater sends no CW identification."));
            return;
        }
        // There is no return after this finding, so a message that is too long still has its
        // characters checked.
        if (v.size() > kMaxCwCharacters)
            add(Level::Error, &f,
                QStringLiteral("%1 characters: the CW identification holds at most %2.")
                    .arg(v.size())
                    .arg(kMaxCwCharacters));
        // Reports the first character outside the set and stops, however many there are.
        for (const QChar c : v) {
            if (!kCwCharacters.contains(c)) {
                add(Level::Error, &f,
                    QStringLiteral("\"%1\" is not in the CW character set; it would be sent as "
                                   "\"0\".")
                        .arg(c));
                break;
            }
        }
    }

    void voice(const Field& f, const QString& v)
    {
        // A voice message may be empty; unlike an empty CW message it gets no finding.
        if (v.isEmpty())
            return;
        // Static, so the pattern is compiled on the first call and then reused. "001,023" matches;
        // "1,23" and "001," do not.
        static const QRegularExpression list(QStringLiteral("^[0-9]{3}(,[0-9]{3})*$"));
        if (!list.match(v).hasMatch()) {
            add(Level::Error, &f,
                QStringLiteral("\"%1\" is not a list of three-digit word codes joined by \",\".")
                    .arg(v));
            // Splitting into codes makes sense only for a well-formed list, so the word checks are
            // skipped.
            return;
        }
        const QStringList codes = VoiceCodes(v);
        // TooManyWords gives the finding's text itself, and an empty string when there is nothing
        // to report.
        if (const QString tooMany = MessageSpeech::TooManyWords(v); !tooMany.isEmpty())
            add(Level::Error, &f, tooMany);
        for (const QString& code : codes) {
            if (CodeToWord(code).isEmpty()) {
                add(Level::Error, &f,
                    QStringLiteral("Word code %1 is not in the controller's vocabulary.")
                        .arg(code));
                break;
            }
        }
    }

    // What the preview's lengths say: an identification that long is almost never meant; a
    // beacon longer than its interval would hardly leave the channel.
    void lengths()
    {
        const SpokenLengths* l = options_.lengths;
        // Without measured lengths there is nothing to compare.
        if (!l)
            return;
        // A copy of the findings so far, which stays the same while add appends to findings_
        // below.
        const QList<Finding> before = findings_;
        auto hasError = [&](const Field& f) {
            return std::any_of(before.begin(), before.end(), [&](const Finding& x) {
                // Compares addresses, so Fields() and FieldOf must hand out the same Field object
                // for a field.
                return x.field == &f && x.level == Level::Error;
            });
        };
        const Field& id = FieldOf(FieldKind::VoiceMessage, kRepeaterIdMessage);
        const std::optional<double> total = l->identification();
        // An unknown total gives no warning, and neither does a message that already has an error,
        // since its length would say little.
        if (total && *total > kLongestIdentificationSeconds && !hasError(id))
            add(Level::Warning, &id,
                QStringLiteral("The identification takes %1: longer than %2 s is almost never "
                               "meant.")
                    .arg(l->identificationText())
                    .arg(kLongestIdentificationSeconds, 0, 'f', 0));
        const Field& beacon = FieldOf(FieldKind::VoiceMessage, kBeaconMessage);
        const Field& timer = FieldOf(FieldKind::LongTimer, int(LongTimer::Beacon));
        // Messages are numbered from 1 and the lengths indexed from 0.
        const std::optional<double>& said = l->voice[kBeaconMessage - 1];
        int interval = 0;
        // The order matters: said is tested before it is read, and interval is set by the parse
        // before it is compared. A timer of 0 is left out, as any message would be longer than it.
        // With a timer of 10 s, a message of 10.0 s passes and one of 10.5 s is reported.
        if (said && !hasError(beacon) &&
            ParseDecimal16(value(timer), interval, DecimalForm::Lenient) == 0 && interval > 0 &&
            *said > interval)
            add(Level::Warning, &beacon,
                QStringLiteral("The beacon message takes %1, longer than the %2 of %3 s: the "
                               "beacon would hardly leave the channel.")
                    .arg(SpokenLengthText(*said), FieldCaption(timer))
                    .arg(interval));
    }

    // No two access codes the same, and none the beginning of another.
    void codesApart()
    {
        const QList<const Field*> codes = AccessCodes();
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const QString& a = value(*codes[i]);
            // Every string starts with an empty one, so without this test and the one on b, unset
            // codes would clash with all the others.
            if (a.isEmpty())
                continue;
            // Goes through the whole list and not just the later codes, because the shorter code
            // may stand on either side of the longer one.
            for (qsizetype j = 0; j < codes.size(); ++j) {
                const QString& b = value(*codes[j]);
                if (i == j || b.isEmpty())
                    continue;
                // Equal codes meet twice, once from each side; j < i reports the pair once, on the
                // later code. For the codes "12", "123", "12", the third gets an error for
                // equalling the first, and the second gets two warnings, one for each "12" it
                // begins with.
                if (a == b && j < i) {
                    add(Level::Error, codes[i],
                        QStringLiteral("\"%1\" is also the %2: the controller cannot tell them "
                                       "apart.")
                            .arg(a, FieldCaption(*codes[j])));
                } else if (a != b && a.startsWith(b)) {
                    add(Level::Warning, codes[i],
                        QStringLiteral("\"%1\" begins with the %2 \"%3\": the controller acts on "
                                       "the shorter code first.")
                            .arg(a, FieldCaption(*codes[j]), b));
                }
            }
        }
    }

    const Entries& data_;
    const CheckOptions& options_;
    QList<Finding> findings_;
};

} // namespace

QString Finding::levelText() const
{
    switch (level) {
    case Level::Error:
        return QStringLiteral("error");
    case Level::Warning:
        return QStringLiteral("warning");
    case Level::Note:
        break;
    }
    // A note leaves the switch and ends here, so the function returns a text on every path.
    return QStringLiteral("note");
}

QString Finding::fieldCaption() const
{
    return field ? FieldCaption(*field) : QStringLiteral("File");
}

QList<Finding> CheckConfiguration(const Entries& data, const CheckOptions& options)
{
    // The Checker lives until the end of this statement, and the list is returned by value, so the
    // result does not depend on it.
    return Checker(data, options).run();
}

bool HasError(const QList<Finding>& findings)
{
    // Warnings and notes do not count, and an empty list has no error.
    for (const Finding& f : findings) {
        if (f.level == Finding::Level::Error)
            return true;
    }
    return false;
}

} // namespace rpx
