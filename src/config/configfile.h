#pragma once

#include "configuration.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace rpx {

// Largest file the reader accepts; its length must fit a 16-bit signed number.
inline constexpr qint64 kMaxConfigFileSize = 32767;
// The most lines a file may have (entries 0 to 100).
inline constexpr int kMaxConfigLines = static_cast<int>(kEntryCount);

// Outcome of reading or writing a configuration file. errorNumber is an error number from
// errors.h for the failures that the open flow reports with the internal-error report (a
// missing file, a file too long); it is 0 for the failures reported only as an open error.
struct FileResult {
    bool ok = false;
    int errorNumber = 0;
    QString reason;    // human-readable reason, for messages and the command line
    int lines = 0;     // lines read (after a successful read)
    QByteArray digest; // the file's contents as read or written (FileDigest's form)
};

// A digest of the contents of the file at path (SHA-256), to tell later whether another
// program changed the file; empty when it cannot be read.
QByteArray FileDigest(const QString& path);

// Reads a configuration from a device that is open for reading. Each line, without its line
// end (CR LF, LF, or nothing at the end of the data), gives the text after its first "=" (the
// whole line when it has none) to the next entry, starting at entry 0. Fewer than 48 lines
// change only the entries that have a line; more than 101 lines fail. The entries change
// only when the whole read succeeds.
FileResult ReadConfigFile(QIODevice& device, Entries& data);

// Reads the file at path as above. A missing file fails with err::FileNotFound and a file
// longer than 32767 bytes with err::Overflow, before any line is read.
FileResult ReadConfigFile(const QString& path, Entries& data);

// True when the last four characters of name are exactly ".410".
[[nodiscard]] bool HasConfigExtension(const QString& name);

// Writes entries 0 to 47 to a device open for writing, one per line, each ending in CR LF,
// byte for byte as Latin-1. A value that contains "=" is written after one leading "=", so
// that the reader gives it back unchanged.
FileResult WriteConfigFile(QIODevice& device, const Entries& data);

// Writes entries 0 to 47 to path so that the file on disk is always either the complete old
// file or the complete new one.
FileResult WriteConfigFile(const QString& path, const Entries& data);

} // namespace rpx
