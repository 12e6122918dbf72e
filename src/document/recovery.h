#pragma once

#include "config/configuration.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace rpx {

// The recovery copy: while there are unsaved changes the editor keeps them in the user's own
// data folder, written whole after each change, so that a crash, a kill or a dead battery loses
// nothing; saving, discarding at a question or a clean exit removes it. At the next start the
// editor offers what it holds.
class RecoveryCopy {
public:
    // Where the changes came from: a file (saving writes there), the defaults, an upload record.
    enum class Origin { File, Defaults, Record };

    // What the folder holds at start.
    struct Found {
        bool present = false; // something stands where the copy belongs
        bool usable = false;  // it is a copy this editor wrote for this user, whole
        QString problem;      // why it is not used ("belongs to another user"), when present
        QDateTime time;       // when it was written
        QString file;         // the file the changes belong to (the name shown, for the others)
        Origin origin = Origin::File;
        QByteArray digest; // the file's contents as the editor had last read or written them
        Entries entries{};
    };

    // folder: the copy's folder (made with mode 0700 when missing; an existing folder keeps
    // its mode).
    explicit RecoveryCopy(QString folder = DefaultFolder());

    // "recovery" beside the upload history, in the program's data folder.
    static QString DefaultFolder();
    [[nodiscard]] QString path() const;

    // Writes the entries, the file they belong to (and what the editor knew of its contents)
    // and the time, whole (the old copy stays whole after any failure), readable by the user
    // alone. False with the system's reason in *why.
    bool write(const Entries& entries, const QString& file, Origin origin,
               const QByteArray& digest, QString* why);
    // Removes the copy (nothing to recover any more).
    void remove() const;
    // Reads what stands at the copy's place. A link, something that is not a regular file,
    // another user's file, a copy cut short or one without 48 texts is never used.
    [[nodiscard]] Found read() const;
    // Moves an unusable copy of the user's own aside (".bad"), so it is named only once; one
    // of another user, a link or not a file is left exactly as it is. Returns the new name, or
    // empty when it was left.
    QString setAside() const;

private:
    QString folder_;
};

} // namespace rpx
