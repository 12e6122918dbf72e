#pragma once

#include "config/fields.h"

#include <QString>

namespace rpx {

// Which optional keys a keypad layout (1 to 8) shows; the digits, OK, Cancel and Clear are
// always shown and "D" never.
struct KeyLayout {
    bool letters; // A, B, C
    bool star;
    bool pound;
    bool delay;
    bool tall; // the taller dialog of layouts 7 and 8
};

// The layout's keys, or nothing for a number outside 1 to 8.
bool KeyLayoutFor(int layout, KeyLayout& out);

// The outcome of a check rule (0 to 11) on a non-empty keypad entry.
struct RuleCheck {
    bool accepted = true;
    QString message; // shown under title with the exclamation icon when refused
    QString title;
};
// Applies check rule to entry. Numeric rules read the entry as a 16-bit whole number (leading
// zeros allowed); an entry that is not one is refused with the rule's own message. A rule
// outside 0 to 11 is reported as not applicable through valid = false.
RuleCheck CheckKeypadRule(int rule, const QString& entry, bool* valid = nullptr);

// Shows the keypad for one value and returns the resulting text: the accepted entry after OK,
// value after Cancel.
class KeypadService {
public:
    virtual ~KeypadService() = default;
    virtual QString GetKeyPadValue(int layout, int maxLen, const QString& heading,
                                   const QString& value, int rule) = 0;
    // What the next entry is, for a screen reader to say as the keypad opens: the field's
    // name and the values it takes ("Repeater Time-Out Timer", "whole seconds, 1 to 1800, or
    // empty").
    virtual void describeNextEntry(const QString& field, const QString& form)
    {
        (void)field;
        (void)form;
    }
    // The next entry is taken only with exactly this many keys (0: any), empty included: the
    // field takes no other (the unlock number). Another is refused in the keypad, saying why.
    virtual void requireNextLength(int keys) { (void)keys; }
};

// Edits a field's value on the keypad with the layout, length, heading and rule the field
// catalogue gives it; returns the resulting text.
QString EditOnKeypad(KeypadService& keypad, const Field& field, const QString& value);

} // namespace rpx
