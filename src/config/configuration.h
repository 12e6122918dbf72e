#pragma once

#include <array>
#include <cstddef>
#include <QString>

namespace rpx {

// Number of entries in the configuration table (indices 0 to 100).
inline constexpr std::size_t kEntryCount = 101;
// Entries 0 to 47 are the configuration; 48 to 100 only hold extra lines of a long file.
inline constexpr std::size_t kConfigEntries = 48;

using Entries = std::array<QString, kEntryCount>;

// Entry 0 of every configuration of this controller; the upload refuses any other.
inline constexpr const char* kConfigHeader = "RPX-410";

// The controller's factory unlock number, the value the editor's defaults start from. The
// editor takes it from its settings ("FactoryUnlockNumber"), with this as the stored default.
inline constexpr const char* kFactoryUnlockNumber = "4826193";

// The defaults of entries 0 to 47, in index order (entry 9 is the factory unlock number).
const std::array<const char*, kConfigEntries>& DefaultEntries();

// The one configuration of the program and its snapshot as last loaded or saved.
class Configuration {
public:
    Entries ControllerData;
    Entries SavedData;

    // Unlock number the defaults load into entry 9.
    QString FactoryUnlockNumber = QString::fromLatin1(kFactoryUnlockNumber);

    // Sets entries 0 to 47 to the factory configuration. Entries 48 to 100, the snapshot and
    // the current file name are left alone; enabling the editing commands is the caller's.
    void LoadDefaults();
    // Copies entries 0 to 47 into the snapshot.
    void MarkSaved();
    // True when entries 0 to 47 equal the snapshot exactly (case-sensitive).
    [[nodiscard]] bool DataUnchanged() const;
};

} // namespace rpx
