#pragma once

#include "config/configuration.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace rpx {

// The upload history: since the controller cannot be read back, every upload that completes
// leaves a record of what was sent, in the program's data folder; an attempt that failed on
// the line leaves a record of what the link saw. A record holds the repeater's access codes,
// so only its owner may read it.

struct UploadRecord {
    QDateTime time;       // when the upload completed
    QString device;       // the serial device it went through
    int port = 0;         // the port number, 1 to 4
    QString file;         // the configuration file's name (empty for the defaults unsaved)
    bool unsaved = false; // what was sent were unsaved changes to file, not what file holds
    Entries entries;      // entries 0 to 47 as they were sent
    QByteArray image;     // the 544 bytes sent
    QString path;         // where the record is kept (when read back)
    // A failed attempt: the controller holds nothing of it. What the link saw is kept so that
    // the owner can show what happened; it is never opened as a configuration.
    bool failed = false;
    QString step;         // the step that failed ("the start of the upload (SOH)")
    bool stopped = false; // ... or at which its owner stopped it
    QString seen;         // the details: device, adapter, what was sent and what came back, causes
};

// What a record or sheet names as its configuration: "(not saved)" without a file, "unsaved
// changes to /srv/site.410" when what was sent or printed is not what the file holds, or the
// file (as the system writes paths), so that a site logbook never points at a file that does
// not hold what was sent.
[[nodiscard]] QString SourceText(const QString& file, bool unsaved);

// The folder of the records: "uploads" in the program's data folder.
QString UploadHistoryFolder();

struct HistoryWrite {
    bool ok = false;
    QString path;  // the record's file
    QString error; // why it could not be written
};

// Writes a record atomically: the folder is made readable by its owner alone (0700) and the
// file too (0600).
HistoryWrite WriteUploadRecord(const UploadRecord& record,
                               const QString& folder = UploadHistoryFolder());

// The records of a folder, newest first, and the record files that could not be read (cut
// short, not JSON, entries that are not 48 texts, no time, not the 544 bytes sent, not a
// regular file), by name, so that nothing is left out without a word.
struct UploadHistory {
    QList<UploadRecord> records;
    QStringList unreadable;
};
UploadHistory ReadUploadHistory(const QString& folder = UploadHistoryFolder());

} // namespace rpx
