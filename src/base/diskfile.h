#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

class QFile;
class QUrl;

namespace rpx {

// The rules for every file the program reads or writes, in one place:
// - an input is a regular file: a pipe, socket, device or folder is refused without being
//   read (a pipe would block for ever);
// - an output is written whole or not at all, and the old file stays whole after any failure;
// - an output is never one of the inputs, and nothing but a configuration is written under a
//   .410 name.

// A path as the file system names it, and back. On Windows a name is UTF-16 (and travels as
// UTF-8). On Unix a name is bytes, and not every name is UTF-8 ("caf\xe9.410" from a Latin-1
// system): the bytes that are not are kept in the text as U+DC80 to U+DCFF, one each, so that
// any name the system allows comes back to the same bytes (Qt's own conversion would turn them
// into U+FFFD and reach another name, or none). Every path the program is given (the command
// line, the hand-over, a drop, the recent files) comes in through PathFromNative, and every
// rule below reaches the file through NativePath.
[[nodiscard]] QString PathFromNative(const QByteArray& bytes);
[[nodiscard]] QByteArray NativePath(const QString& path);
// True when Qt's own file classes (QFile, QSaveFile, QFileInfo) reach path as it is: it holds
// no byte kept as above.
[[nodiscard]] bool QtReaches(const QString& path);
// True when something (a link included) stands at path.
[[nodiscard]] bool PathExists(const QString& path);
// A path given on the command line, as the system gave it (on Windows in its code page, as
// before any application object exists).
[[nodiscard]] QString PathFromArgument(const char* argument);
// The program's arguments after its name, as the system gave them (needs the application
// object on Windows, which reads them as UTF-16).
[[nodiscard]] QStringList ProgramArguments(int argc, char* argv[]);
// The local file a URL names (a drop), its name's bytes kept as PathFromNative keeps them.
[[nodiscard]] QString PathFromUrl(const QUrl& url);

// Why path cannot be read as a file ("it is a named pipe, not a file"), or empty when it is a
// regular file or does not exist (the caller reports a missing file in its own words).
[[nodiscard]] QString NotARegularFile(const QString& path);

// Why a name with a NUL character is refused by every rule here: the system reads a name only up
// to a NUL, and would reach another file ("/etc/passwd\0.410" is "/etc/passwd").
extern const QString kNulInName;

// Opens path for reading only when it is a regular file, without blocking on anything else.
// False with the reason in *why (kNulInName for a name with a NUL).
bool OpenRegularFile(QFile& file, const QString& path, QString* why);

// True when a and b name the same file: the same canonical path, or the same file reached by
// another name (a hard link).
[[nodiscard]] bool SameFile(const QString& a, const QString& b);

// Why an output at path may not follow the link that stands there, or empty when path is no
// link or a link that may be followed: one that belongs to this user (or to the administrator)
// in a folder that is not shared (world-writable with the sticky bit, as /tmp). Another user's
// link would otherwise have the program replace a file of this user's.
[[nodiscard]] QString RefusedLink(const QString& path);

// Why output may not be written (it is one of the inputs, a link another user may have
// planted, or it has a configuration's .410 name), or empty when it may.
[[nodiscard]] QString RefusedOutput(const QString& output, const QStringList& inputs);

// Writes bytes to path through a temporary file of the program's own naming in the same folder
// ("<name>.rpx410-XXXXXX.tmp"), written, flushed and synced before it takes the old file's place
// in one step. A file that stood there keeps its mode, and on POSIX systems its owner, group,
// access control list and extended attributes; where those cannot be given to a new file, or
// the file has other names (hard links), it is written in place instead (room reserved first,
// the old contents put back after a failed write), so that it stays the same file. Permissions,
// when given, replace the mode (else a new file takes the system's default). A link is
// followed only as RefusedLink allows. False
// with the reason in *why (the system's own words: "No space left on device"); the old file is
// then unchanged and the temporary file gone.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why,
                    QFileDevice::Permissions permissions = {});

// Why path is not a file the program may keep its own data in (a link of any kind, something
// that is not a regular file, another user's file), or empty when it is one or does not exist.
[[nodiscard]] QString NotOwnFile(const QString& path);

// As WriteWholeFile, for the program's own data (the recovery copy): never through a link of
// any kind, never over something that is not a regular file of the user's own.
bool WriteOwnFile(const QString& path, const QByteArray& bytes, QString* why,
                  QFileDevice::Permissions permissions);

// True when path is a folder (not a link to one) owned by this user that no one else may
// enter (mode 0700: no bit for the group or others). Changes nothing. The reason in *why.
bool IsPrivateFolder(const QString& path, QString* why = nullptr);

// Makes folder (and the folders above it) when it is missing, itself closed to others from the
// start (mode 0700). True when folder is then a private folder (IsPrivateFolder): one that is
// there already and belongs to another user, or is open to others, is left exactly as it is
// and not used, with the reason in *why.
bool MakeOwnFolder(const QString& folder, QString* why = nullptr);

// Removes what a write killed between writing and renaming left beside path: files named
// "<path's name>.rpx410-XXXXXX.tmp" (WriteWholeFile's temporary names), when each is a regular
// file of the user's own not written to for at least minimumAge seconds. Nothing else is ever
// removed: not a file of the owner's ("site.410.backup"), nor what other programs left.
// Returns how many were removed.
int RemoveWriteLeftovers(const QString& path, int minimumAge);

// Text from a file or record made safe for a terminal: control characters (C0 but tab and
// line feed, DEL, C1) shown as "\x1b"; everything else as it is.
[[nodiscard]] QString TerminalSafe(const QString& text);
// A name (a path, a device, a file name from a record) made safe for one line of a terminal:
// as TerminalSafe, and tab and line feed escaped too, so that a name cannot forge a line.
[[nodiscard]] QString TerminalName(const QString& name);

// A path as the owner reads it in a window: with the system's own separators
// ("C:\Users\Jürgen\Documents\Relais Süd.410" on Windows), as its file dialogs show it.
[[nodiscard]] QString ShownPath(const QString& path);
// A file's name alone, as a screen reader says it and a one-line message shows it: escaped as
// TerminalName escapes it ("site.410", "caf\xe9.410", "a\nb.410").
[[nodiscard]] QString ShownName(const QString& path);

} // namespace rpx
