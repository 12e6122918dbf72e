#pragma once

#include "config/fields.h"

#include <array>
#include <cstddef>
#include <QString>

namespace rpx {

// Number of entries in the configuration table (indices 0 to 100).
inline constexpr std::size_t kEntryCount = 101;
// Entries 0 to 47 are the configuration; 48 to 100 only hold extra lines of a long file.
inline constexpr std::size_t kConfigEntries = kFieldCount;

using Entries = std::array<QString, kEntryCount>;

// Entry 0 of every configuration of this controller; the upload refuses any other.
inline constexpr const char* kConfigHeader = "RPX-410";

// The controller's factory unlock number, the value the editor's defaults start from unless
// the editor's settings name another ("FactoryUnlockNumber").
inline constexpr const char* kFactoryUnlockNumber = "4826193";

// The defaults of entries 0 to 47, in index order, as the field catalogue gives them.
const std::array<const char*, kConfigEntries>& DefaultEntries();

// The value of field number `number` of a kind in a table of entries.
const QString& ValueOf(const Entries& data, FieldKind kind, int number = 1);
QString& ValueOf(Entries& data, FieldKind kind, int number = 1);

// The one configuration of the program and its snapshot as last loaded or saved.
class Configuration {
public:
    Entries ControllerData;
    Entries SavedData;

    // Sets entries 0 to 47 to the factory configuration with this unlock number. Entries 48 to
    // 100, the snapshot and the current file name are left alone; enabling the editing
    // commands is the caller's.
    void
    LoadDefaults(const QString& factoryUnlockNumber = QString::fromLatin1(kFactoryUnlockNumber));
    // Copies entries 0 to 47 into the snapshot.
    void MarkSaved();
    // True when entries 0 to 47 equal the snapshot exactly (case-sensitive).
    [[nodiscard]] bool DataUnchanged() const;

    // The value of a field, by kind and number (see the catalogue), or by name.
    QString& value(FieldKind kind, int number = 1) { return ValueOf(ControllerData, kind, number); }
    [[nodiscard]] const QString& value(FieldKind kind, int number = 1) const
    {
        return ValueOf(ControllerData, kind, number);
    }
    QString& header() { return value(FieldKind::Header); }
    QString& zonePattern(int zone) { return value(FieldKind::ZonePattern, zone); }
    QString& unlockNumber() { return value(FieldKind::UnlockNumber); }
    QString& controlCode(ControlCode code) { return value(FieldKind::ControlCode, int(code)); }
    QString& longTimer(LongTimer timer) { return value(FieldKind::LongTimer, int(timer)); }
    QString& shortTimer(ShortTimer timer) { return value(FieldKind::ShortTimer, int(timer)); }
    QString& courtesyBeep(CourtesyBeep beep) { return value(FieldKind::CourtesyBeep, int(beep)); }
    QString& cwMessage() { return value(FieldKind::CwMessage); }
    QString& voiceMessage(int message) { return value(FieldKind::VoiceMessage, message); }
};

} // namespace rpx
