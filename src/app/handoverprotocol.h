#pragma once

// The hand-over between two starts of the editor, as both platforms speak it: a request is the
// path's length (4 bytes, high byte first) and the path's bytes; the running copy answers
// SingleInstance::kAcknowledged, the second start confirms with SingleInstance::kConfirmed.
// The transports (a Unix socket, Qt's local server on Windows) live in singleinstance_unix.cpp
// and singleinstance_win.cpp; this is what they share.

#include <QByteArray>
#include <QString>

namespace rpx::handover {

// No path is longer than this; a longer request is not a path.
inline constexpr quint32 kLongestPath = 64 * 1024;
// A connection that does not finish its request and confirmation in this time is closed.
inline constexpr int kIdleMs = 10000;
// Connections waiting at once; more are closed as they come (a flood, or a program out of
// file descriptors, must not keep the editor busy).
inline constexpr int kMostWaiting = 16;
// After accepting failed (no file descriptor left), accepting pauses this long.
inline constexpr int kAcceptPauseMs = 250;

// A path's bytes in a request, as the file system names it, and back (per platform).
QByteArray PathBytes(const QString& path);
QString PathOf(const QByteArray& bytes);

// Why a hand-over failed when its time ran out.
QString NoAnswerWithin(int timeoutMs);

// One request taken in, step by step, from whatever the peer sends: the path, then (after the
// acknowledgment) the confirmation. Bytes may come in any pieces, a whole request and its
// confirmation in one.
class RequestReader {
public:
    enum class Step { Waiting, Path, Confirmed, Refused };
    // Takes bytes in; returns the next step the bytes held so far complete. After Path, call
    // next() to see whether the bytes already held complete the confirmation too.
    Step take(const QByteArray& bytes);
    Step next() { return take({}); }
    [[nodiscard]] const QString& path() const { return path_; }

private:
    QByteArray buffer_;
    bool havePath_ = false;
    QString path_;
};

} // namespace rpx::handover
