#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QFile;

namespace rpx {

// The rules for every file the program reads or writes, in one place:
// - an input is a regular file: a pipe, socket, device or folder is refused without being
//   read (a pipe would block for ever);
// - an output is written whole or not at all, and the old file stays whole after any failure;
// - an output is never one of the inputs, and nothing but a configuration is written under a
//   .410 name.

// Why path cannot be read as a file ("it is a named pipe, not a file"), or empty when it is a
// regular file or does not exist (the caller reports a missing file in its own words).
[[nodiscard]] QString NotARegularFile(const QString& path);

// Opens path for reading only when it is a regular file, without blocking on anything else.
// False with the reason in *why.
bool OpenRegularFile(QFile& file, const QString& path, QString* why);

// True when a and b name the same file: the same canonical path, or the same file reached by
// another name (a hard link).
[[nodiscard]] bool SameFile(const QString& a, const QString& b);

// Why output may not be written (it is one of the inputs, or it has a configuration's .410
// name), or empty when it may.
[[nodiscard]] QString RefusedOutput(const QString& output, const QStringList& inputs);

// Writes bytes to path through a temporary file in the same folder that takes the old file's
// place only when complete. False with the reason in *why; the old file is then unchanged.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why);

// Text from a file or record made safe for a terminal: control characters (C0 but tab and
// line feed, DEL, C1) shown as "\x1b"; everything else as it is.
[[nodiscard]] QString TerminalSafe(const QString& text);

} // namespace rpx
