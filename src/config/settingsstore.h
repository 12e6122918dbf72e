#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <thread>

namespace rpx {

// The per-user settings store: text values addressed by application, section and key, kept in
// an INI file (the format Qt's QSettings reads and writes, so a file of an earlier version reads
// as it did). The program's own values live under application "RPX410", section "EDITOR".
//
// Several editors may run at once, each with a store of its own on the same file. A store
// writes only the keys its own editor changed, merged into what the file holds at that moment
// (read, change, write, under the file's lock), so that one editor never puts back what another
// changed. Every write goes through the program's whole-or-nothing writer: a write that fails
// (a full disk) leaves the old file exactly as it was, and says so.
//
// A store belongs to the thread that made it (the window's, in the editor): the serial line's
// work is handed what it needs of the settings as values when it starts. A debug build stops
// at once when another thread reads or changes the store.
class SettingsStore {
public:
    // The platform's per-user store for the application (on Linux an INI file under
    // $XDG_CONFIG_HOME/<application>/).
    explicit SettingsStore(const QString& application = QStringLiteral("RPX410"));
    // A store kept in one INI file, for tests and tools.
    static std::unique_ptr<SettingsStore> AtFile(const QString& path);
    // Writes what is still to be written.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A file far larger than any the program writes is not read ("FactoryUnlockNumber" and
    // four recent paths are a few KiB): the store then lives in memory, saying why.
    static constexpr qint64 kLargestFile = qint64{256} * 1024;
    // How long a write waits for another editor's write to end (which holds the lock for a few
    // milliseconds).
    static constexpr int kLockWaitMs = 2000;

    [[nodiscard]] QString value(const QString& section, const QString& key,
                                const QString& fallback = {}) const;
    [[nodiscard]] bool contains(const QString& section, const QString& key) const;
    // Sets a value; it is written at the next sync only when it differs from what this store
    // last read or set for the key (so a value another editor wrote meanwhile stays).
    void setValue(const QString& section, const QString& key, const QString& value);
    // Sets a value made from the file's own (in update's change: the recent files, this
    // editor's merged into the file's list); it is written at the next sync whatever this
    // store set before, since the file may hold another.
    void setMergedValue(const QString& section, const QString& key, const QString& value);
    // Writes the values set since the last write, merged into the file as it is now, readable
    // and writable by the user alone. False, with the reason in *why, when they could not be
    // written (the file is then as it was, and the values stay to be written next time). A store
    // in memory writes nothing and is not a failure: its problem() was said.
    bool sync(QString* why = nullptr);
    // As sync, with change run first on the values as the file holds them now (under the lock):
    // what it reads with value() is the file's, and what it sets is written. For a value that is
    // a merge of this editor's and another's (the recent files).
    bool update(const std::function<void(SettingsStore&)>& change, QString* why = nullptr);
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
    // write, a file far too large), or empty when it is usable. An unusable file leaves the
    // store working in memory for this run: values set are kept until the program ends.
    [[nodiscard]] QString problem() const { return problem_; }

private:
    struct FromFile {};
    SettingsStore(FromFile, const QString& path);
    void readNow();
    // The file's bytes as they are now, or nothing (with the reason in *why) when they cannot
    // be read; a missing file is empty.
    [[nodiscard]] std::optional<QByteArray> fileBytes(QString* why) const;
    // Stops a debug build when called on a thread other than the store's own.
    void onOwnThread() const;

    std::thread::id ownThread_ = std::this_thread::get_id();

    QString fileName_;
    QString problem_;
    bool usable_ = false;
    QMap<QString, QString> values_; // "SECTION/Key": the file's, and this store's on top
    QMap<QString, QString> known_;  // what this store last read or set, per key
    QSet<QString> pending_;         // set by this store and not written yet
    bool formatError_ = false;      // the first reading of the file met lines it could not read
};

inline const QString kEditorSection = QStringLiteral("EDITOR");

// The INI text of the settings file, as QSettings reads it: the values of its lines ("SECTION/Key"
// to text; a key of no section, or of "[General]", by its name alone), and whether a line could
// not be read.
[[nodiscard]] QMap<QString, QString> ReadIniValues(const QByteArray& data,
                                                   bool* formatError = nullptr);
// data with values set ("SECTION/Key" to text): a key's line is replaced where it stands, a new
// key joins the end of its section (made when missing); every other line stays as it is, but
// for lines that cannot be read, which are left out.
[[nodiscard]] QByteArray WithIniValues(const QByteArray& data,
                                       const QMap<QString, QString>& values);

} // namespace rpx
