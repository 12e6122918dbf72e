/*
 * Arranges the field catalogue's defaults by entry index, finds a field's value through that
 * catalogue, and loads, snapshots and compares the configuration entries alone, so extra lines
 * from a long file never count as a change.
 */
#include "configuration.h"

namespace rpx {

const std::array<const char*, kConfigEntries>& DefaultEntries()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::array<const char*, kConfigEntries> defaults = [] {
        std::array<const char*, kConfigEntries> d{};
        for (const Field& f : Fields())
            d[static_cast<std::size_t>(f.entry)] = f.defaultValue;
        return d;
    }();
    return defaults;
}

const QString& ValueOf(const Entries& data, FieldKind kind, int number)
{
    return data[static_cast<std::size_t>(FieldOf(kind, number).entry)];
}

QString& ValueOf(Entries& data, FieldKind kind, int number)
{
    return data[static_cast<std::size_t>(FieldOf(kind, number).entry)];
}

void Configuration::LoadDefaults(const QString& factoryUnlockNumber)
{
    const auto& defaults = DefaultEntries();
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        ControllerData[i] = QString::fromLatin1(defaults[i]);
    // Must follow the loop, which has just put the catalogue's own default into this entry.
    unlockNumber() = factoryUnlockNumber;
}

void Configuration::MarkSaved()
{
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        SavedData[i] = ControllerData[i];
}

bool Configuration::DataUnchanged() const
{
    for (std::size_t i = 0; i < kConfigEntries; ++i) {
        if (ControllerData[i] != SavedData[i])
            return false;
    }
    return true;
}

} // namespace rpx
