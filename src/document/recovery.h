#pragma once

#include "config/configuration.h"

#include <memory>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class QLockFile;

namespace rpx {

// The recovery copy: while there are unsaved changes the editor keeps them in the user's own
// data folder, written whole after each change, so that a crash, a kill or a dead battery loses
// nothing. Each running editor keeps a copy of its own ("<id>.json"), held by a lock beside it
// ("<id>.lock") for as long as the editor runs; only the run that holds a copy removes it
// (saved, no changes left, a clean exit), or the owner by Discard at the next start. At start
// the editor offers the copies whose editor is no longer running, oldest first.
//
// When a write fails (a full disk), the copy that stands is renamed "<id>.behind.json": it
// then says that the changes after it could not be kept, and the next start says so.
class RecoveryCopy {
public:
    // Where the changes came from: a file (saving writes there), the defaults, an upload record.
    enum class Origin { File, Defaults, Record };

    // What stands at a copy's place.
    struct Found {
        bool present = false;     // something stands where the copy belongs
        bool usable = false;      // it is a copy this editor wrote for this user, whole
        QString problem;          // why it is not used ("belongs to another user"), when present
        bool lockRefused = false; // its lock cannot be examined: the copy itself may be sound
        QString path;             // where it stands
        QDateTime time;           // when it was written
        bool behind = false;      // changes made after time could not be kept
        QString file;             // the file the changes belong to (the name shown, for the others)
        Origin origin = Origin::File;
        QByteArray digest; // the file's contents as the editor had last read or written them
        Entries entries{};
    };

    // A copy left by a run that is gone, held by this run (no other editor offers it) until
    // it is given back (the destructor), adopted or discarded.
    struct Left {
        Found found;
        std::shared_ptr<QLockFile> lock;
    };

    // folder: the copies' folder (made with mode 0700 when missing; one that is not the
    // user's own with mode 0700 is not used). This run's copy gets a name of its own.
    explicit RecoveryCopy(QString folder);
    ~RecoveryCopy();
    RecoveryCopy(RecoveryCopy&&) noexcept;
    RecoveryCopy& operator=(RecoveryCopy&&) noexcept;

    // "recovery" beside the upload history, in the program's data folder; when that folder is
    // not the user's own with mode 0700, "recovery" in the user's cache folder. Empty, with
    // the reason in *why, when neither can be used.
    static QString DefaultFolder(QString* why = nullptr);
    [[nodiscard]] const QString& folder() const { return folder_; }
    // This run's copy.
    [[nodiscard]] QString path() const;

    // Writes this run's copy: the entries, the file they belong to (and what the editor knew
    // of its contents) and the time, whole, readable by the user alone, only as a regular file
    // of the user's own in a private folder. On failure the copy that stands is marked as
    // behind; false with the reason in *why.
    bool write(const Entries& entries, const QString& file, Origin origin, const QByteArray& digest,
               QString* why);
    // Removes this run's copy (nothing to recover any more). A copy another run wrote is
    // never touched.
    void remove();
    // Reads this run's copy.
    [[nodiscard]] Found read() const;
    // Reads a copy. A link, something that is not a regular file, another user's file, a copy
    // cut short, one without 48 texts or with a text a .410 file cannot hold, or naming no
    // .410 file, is never used.
    [[nodiscard]] static Found Read(const QString& name);

    // The copies of runs that are gone, oldest first, none of them held (each lock is taken
    // while it is looked at and given back, so that any number of copies needs one lock at a
    // time). Leftovers of their writes cut short by a kill are removed. A copy whose lock cannot
    // be examined (a named pipe, a link, another user's) is among them, not usable, saying why.
    [[nodiscard]] std::vector<Left> takeLeftCopies() const;

    // What taking a left copy's lock came to.
    enum class HoldResult {
        Held,          // held by this run now
        WithoutLock,   // its editor is gone, but no lock can be made (a full disk)
        HeldElsewhere, // an editor runs with it (or took it just now)
        Refused,       // its lock is not a regular file of the user's own: *why says so
    };
    // Takes a left copy's lock, so that no other editor offers it while this one does (Held or
    // WithoutLock: it may be offered). A lock that names no running editor (empty, unreadable,
    // its process gone) does not hide its copy.
    static HoldResult Hold(Left& left, QString* why = nullptr);
    // The copy becomes this run's own: further changes are written there and it leaves as
    // this run's copy does.
    void adopt(Left& left);
    // Removes a left copy (the owner's Discard).
    static void Discard(Left& left);
    // Moves an unusable copy of the user's own aside (".bad"), so it is named only once; one
    // of another user, a link or not a file is left exactly as it is. Returns the new name, or
    // empty when it was left.
    static QString SetAside(const QString& name);

private:
    [[nodiscard]] QString behindPath() const;
    bool hold(QString* why);

    QString folder_;
    QString id_;
    std::shared_ptr<QLockFile> lock_;
};

} // namespace rpx
