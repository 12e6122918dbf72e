#pragma once

#include <memory>
#include <QString>

class QSettings;

namespace rpx {

// The per-user settings store: text values addressed by application, section and key.
// The program's own values live under application "RPX410", section "EDITOR".
class SettingsStore {
public:
    // The platform's per-user store for the application (on Linux an INI file under
    // $XDG_CONFIG_HOME/<application>/).
    explicit SettingsStore(const QString& application = QStringLiteral("RPX410"));
    // A store kept in one INI file, for tests and tools.
    static std::unique_ptr<SettingsStore> AtFile(const QString& path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    [[nodiscard]] QString value(const QString& section, const QString& key,
                                const QString& fallback = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes pending changes to permanent storage.
    void sync();
    [[nodiscard]] QString fileName() const;

private:
    struct FromFile {};
    SettingsStore(FromFile, const QString& path);
    std::unique_ptr<QSettings> settings_;
};

inline const QString kEditorSection = QStringLiteral("EDITOR");

} // namespace rpx
