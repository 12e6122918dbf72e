#pragma once

#include "config/fields.h"

#include <QList>
#include <QString>

namespace rpx {

// One entry of the configuration (0 to 47) and the value it is to hold.
struct EntryValue {
    int entry = 0;
    QString value;
};

// The value for field number of kind.
inline EntryValue ValueFor(FieldKind kind, int number, const QString& value)
{
    return EntryValue{FieldOf(kind, number).entry, value};
}

// The one door through which a window changes the configuration: each owner's action (a
// keypad entry accepted, a message built, the zone window left, the CW window's OK) is one call,
// and becomes one step the owner can take back, however quickly the next one follows. The
// windows read the configuration and know nothing of what stands behind the door (the
// document's undo stack).
class ConfigurationChanges {
public:
    virtual ~ConfigurationChanges() = default;
    // The entries take these values, as one step. Entries that hold their value already are
    // no part of it; when none changes, there is no step. True when a step was made.
    virtual bool change(const QList<EntryValue>& values) = 0;
};

} // namespace rpx
