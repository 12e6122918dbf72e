/*
 * Ties a field of the catalogue to one showing of the keypad: a layout number becomes a set of
 * keys, an edit is handed to the keypad service with what the field says about itself, and an
 * entry is judged by a numbered rule. EditOnKeypad passes on only the rule's number; the judging
 * is in CheckKeypadRule, whose length and range helpers both build their refusals through Refuse.
 * No state is kept here between calls.
 */
#include "keypadrules.h"

#include "base/errors.h"
#include "config/values.h"

#include <array>

namespace rpx {

// Copies the layout's row into out, so layout 3 takes index 2. For a number outside 1 to 8 it
// returns false and leaves out as the caller had it.
bool KeyLayoutFor(int layout, KeyLayout& out)
{
    static constexpr std::array<KeyLayout, 8> kLayouts = {{
        {false, false, false, false, false}, // 1 timers
        {false, true, true, false, false},   // 2
        {true, true, true, false, false},    // 3 codes, unlock number
        {false, false, false, true, false},  // 4
        {false, true, false, false, false},  // 5
        {false, true, true, true, false},    // 6
        {false, false, false, false, true},  // 7
        {false, false, false, false, true},  // 8
    }};
    if (layout < 1 || layout > 8)
        return false;
    out = kLayouts[static_cast<std::size_t>(layout - 1)];
    return true;
}

namespace {

// The entry as a 16-bit whole number: digits only, leading zeros allowed.
bool WholeNumber(const QString& entry, int& out)
{
    return ParseDecimal16(entry, out, DecimalForm::DigitsOnly) == err::None;
}

RuleCheck Refuse(const char* message, const char* title)
{
    return RuleCheck{false, QString::fromLatin1(message), QString::fromLatin1(title)};
}

RuleCheck Length(bool ok, const char* message, const char* title)
{
    return ok ? RuleCheck{} : Refuse(message, title);
}

// Both bounds are inclusive, and v is compared only once the text has parsed. With bounds 1 and
// 1800, "0180" reads as 180 and passes, while "1801" is refused.
RuleCheck Range(const QString& entry, int low, int high, const char* message, const char* title)
{
    int v = 0;
    return WholeNumber(entry, v) && v >= low && v <= high ? RuleCheck{} : Refuse(message, title);
}

} // namespace

QString EditOnKeypad(KeypadService& keypad, const Field& field, const QString& value)
{
    // The description and the required length apply to the next entry, so both must be given
    // before GetKeyPadValue asks for it.
    keypad.describeNextEntry(FieldCaption(field), QString::fromLatin1(field.form));
    // A text of one length only is refused at the keypad, not dropped by its window.
    if (field.kind == FieldKind::UnlockNumber)
        keypad.requireNextLength(field.high);
    return keypad.GetKeyPadValue(field.keypad.layout, field.keypad.maxLength,
                                 QString::fromLatin1(field.keypad.heading), value,
                                 field.keypad.rule);
}

// Rule 0 and a number outside 0 to 11 both reach the default case and come back accepted; only
// valid tells them apart.
RuleCheck CheckKeypadRule(int rule, const QString& entry, bool* valid)
{
    if (valid)
        *valid = rule >= 0 && rule <= 11;
    const auto n = entry.size();
    switch (rule) {
    case 1:
        return Length(n == 4, "Error! Need 4 Digit Entry", "Macro Command");
    case 2:
        return Range(entry, 1, 1800, "Error! Entry must be between 1 and 1800", "Macro Command");
    case 3:
        return Range(entry, 10, 99, "Error! Entry must be between 10 and 99", "Macro Command");
    case 4:
        return Length(n <= 15, "Error! Maximum 15 Digit Entry", "Macro Command");
    case 5:
        return Length(n == 2, "Error! Need 2 Digit Entry", "Macro Command");
    case 6:
        return Length(n == 1, "Error! Frequency between 1 and 8", "Frequency Entry");
    case 7:
        return Length(n == 1, "Error! Time Selection 1..9", "Delay Value");
    case 8:
        return Length(n == 3, "Error! Need 3 Digit Entry", "Area Code Entry");
    case 9:
        return Length(n <= 16, "Error! Maximum 16 Digit Entry", "Telephone Number");
    case 10:
        return Length(n == 7, "Error! Requires a 7 Digit Entry", "Unlock Number");
    case 11:
        return Range(entry, 300, 2500, "Error! Entry 300 - 2500 Hertz", "Frequency Entry");
    default:
        return {};
    }
}

} // namespace rpx
