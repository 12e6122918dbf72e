#pragma once

#include <memory>
#include <QMap>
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
    [[nodiscard]] bool contains(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Writes pending changes to permanent storage, readable and writable by the user alone.
    // False, with the reason in *why, when they could not be written (a store in memory
    // writes nothing and is not a failure: its problem() was said).
    bool sync(QString* why = nullptr);
    [[nodiscard]] QString fileName() const;
    // True when the store's file has lines it could not read; what could be read is in the
    // store, and the next write leaves the unreadable lines out.
    [[nodiscard]] bool hasFormatError() const;
    // Copies the store's file as it is now to the same name with ".bad" appended (replacing an
    // older copy), so that a later write loses nothing of the user's. Returns the copy's path,
    // or nothing when it could not be made.
    [[nodiscard]] QString keepCopyAside() const;
    // Why the store's file is neither read nor written ("it is a named pipe, not a file", a
    // link another user made, a file or folder of another user's or one that others may
    // write), or empty when it is usable. An unusable file leaves the store
    // working in memory for this run: values set are kept until the program ends.
    [[nodiscard]] QString problem() const { return problem_; }

private:
    struct FromFile {};
    SettingsStore(FromFile, const QString& path);
    void readNow();
    std::unique_ptr<QSettings> settings_;
    QString fileName_;
    QString problem_;
    QMap<QString, QString> memory_; // the values, while the file cannot be used
    bool formatError_ = false; // the first reading of the file met lines it could not read
};

inline const QString kEditorSection = QStringLiteral("EDITOR");

} // namespace rpx
