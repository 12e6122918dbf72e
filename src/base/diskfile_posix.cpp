#include "diskfile.h"

#include "base/errors.h"
#include "diskfile_platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// The file rules as POSIX systems decide them: through the descriptor that was opened, the
// owner and the mode.

namespace rpx {

namespace {

// Where a byte that is not part of UTF-8 is kept in a path's text: U+DC00 plus the byte.
constexpr char16_t kKeptByte = 0xDC00;

// The length of the well-formed UTF-8 sequence that begins at bytes[i], or 0 when none does
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, beyond
// U+10FFFF).
int Utf8SequenceAt(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&bytes](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // Only the second byte has a range that depends on the lead; later ones are 0x80 to 0xBF.
    // After E0 or F0 a higher low bound shuts out overlong forms, after ED a lower high bound
    // shuts out surrogates, and after F4 one shuts out values beyond U+10FFFF. Without the ED
    // bound, the bytes ED B2 80 would decode to U+DC80 and look like a kept byte 0x80.
    unsigned char low = 0x80; // what the second byte may be
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of a name cut short.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char c = at(i + k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

// Decodes one sequence at a time, so that a bad byte spoils only itself. In "caf\xe9.410" the lead
// E9 asks for three bytes, but "." (0x2E) is below 0x80, so E9 alone becomes U+DCE9 and decoding
// resumes at the dot.
QString PathFromNative(const QByteArray& bytes)
{
    QString path;
    path.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = Utf8SequenceAt(bytes, i);
        if (length == 0) {
            path += QChar(char16_t(kKeptByte + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        path += QString::fromUtf8(bytes.constData() + i, length);
        i += length;
    }
    return path;
}

QByteArray NativePath(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        // Real pairs must be taken first, because their second half can lie in the range of kept
        // bytes: U+1F480 is D83D DC80, and its DC80 taken alone would be written as the byte 0x80.
        if (c.isHighSurrogate() && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            bytes += path.mid(i, 2).toUtf8();
            ++i;
        } else if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            bytes += char(c.unicode() - kKeptByte); // a byte kept as it was
        } else {
            bytes += QString(c).toUtf8();
        }
    }
    return bytes;
}

bool QtReaches(const QString& path)
{
    // Qt's encoding differs from NativePath's where the text holds a kept byte, so comparing the
    // two results is the whole test.
    return QFile::encodeName(path) == NativePath(path);
}

bool PathExists(const QString& path)
{
    struct stat st {};
    // lstat, so that a link whose target is gone still counts as something standing there.
    return ::lstat(NativePath(path).constData(), &st) == 0;
}

namespace {

QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    return S_ISREG(mode) ? QString() : QStringLiteral("it is not a regular file");
}

} // namespace

QString NotARegularFile(const QString& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file passes. A missing file, or a link that leads
    // nowhere, gives no reason here.
    if (::stat(NativePath(path).constData(), &st) != 0)
        return {};
    return KindOf(st.st_mode);
}

bool OpenRegularFile(QFile& file, const QString& path, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (path.contains(QChar(0)))
        return fail(kNulInName);
    // Opened without blocking and looked at through the open descriptor, so that what is
    // checked is what is read, even when the name changes hands in between.
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(SystemErrorText(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const QString kind = KindOf(st.st_mode);
        ::close(fd);
        return fail(kind.isEmpty() ? QStringLiteral("it is not a regular file") : kind);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

bool SameFile(const QString& a, const QString& b)
{
    if (QtReaches(a) && QtReaches(b)) {
        const QString ca = QFileInfo(a).canonicalFilePath();
        // A missing file has an empty canonical path; without the isEmpty test two missing files
        // would count as the same one.
        if (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath())
            return true;
    }
    struct stat sa {};
    struct stat sb {};
    // Device and inode together identify a file, which catches hard links and also serves names Qt
    // cannot reach. If either file is missing the answer is false.
    return ::stat(NativePath(a).constData(), &sa) == 0 &&
           ::stat(NativePath(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

QString RefusedLink(const QString& path)
{
    struct stat link {};
    if (::lstat(NativePath(path).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return {};
    if (link.st_uid != ::geteuid() && link.st_uid != 0)
        return QStringLiteral("is a link that another user made; it is not followed");
    struct stat folder {};
    const QString parent = QFileInfo(path).absolutePath();
    if (::stat(NativePath(parent).constData(), &folder) != 0)
        return QStringLiteral("is a link in a folder that cannot be examined; it is not followed");
    // Mode 1777, as on /tmp, has both bits. This test comes after the owner's, so even the user's
    // own link is refused in such a folder.
    if ((folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0)
        return QStringLiteral("is a link in a folder shared with other users (%1); it is not "
                              "followed")
            .arg(parent);
    return {};
}

QString NotOwnFile(const QString& path)
{
    struct stat st {};
    if (::lstat(NativePath(path).constData(), &st) != 0)
        return {}; // nothing there
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a link");
    if (QString kind = KindOf(st.st_mode); !kind.isEmpty())
        return kind;
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    return {};
}

bool IsPrivateFolder(const QString& path, QString* why)
{
    auto fail = [why, &path](const QString& reason) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(ShownPath(path), reason);
        return false;
    };
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return fail(QStringLiteral("not an absolute path"));
    const QByteArray name = NativePath(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return fail(QStringLiteral("does not exist"));
    if (!S_ISDIR(st.st_mode))
        return fail(S_ISLNK(st.st_mode) ? QStringLiteral("a link, not a folder")
                                        : QStringLiteral("not a folder"));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("belongs to another user"));
    // 077 covers all bits of the group and others: 0755 & 077 is 055, so the folder is refused and
    // shown as "mode 0755", while 0700 leaves 0.
    if ((st.st_mode & 077) != 0)
        return fail(QStringLiteral("open to other users (mode %1)")
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
    return true;
}

namespace {

// Writes all of bytes at offset 0 of fd; 0 or the system's error.
int WriteAllAt(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    off_t at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, data, std::size_t(left), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        left -= n;
        at += n;
    }
    return 0;
}

// Gives the new file at fd what the old file (st, its extended attributes at old) has that a
// new file does not: its owner and group, and its extended attributes, the access control
// list (system.posix_acl_access) among them. 0, or the system's error of the first that could
// not be given.
int KeepOwnerAndAttributes(int fd, const QByteArray& old, const struct stat& st)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return errno;
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return errno;
    const ssize_t listed = ::listxattr(old.constData(), nullptr, 0);
    if (listed < 0)
        return errno == ENOTSUP ? 0 : errno; // a file system without them: nothing to keep
    QByteArray names(qsizetype(listed), '\0');
    const ssize_t length = ::listxattr(old.constData(), names.data(), std::size_t(names.size()));
    if (length < 0)
        return errno;
    names.truncate(qsizetype(length));
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::getxattr(old.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return errno;
        QByteArray value(qsizetype(size), '\0');
        const ssize_t got =
            ::getxattr(old.constData(), name.constData(), value.data(), std::size_t(value.size()));
        if (got < 0)
            return errno;
        if (::fsetxattr(fd, name.constData(), value.constData(), std::size_t(got), 0) != 0)
            return errno;
    }
    return 0;
}

// Writes bytes into the file at target itself, so that it stays the same file: its other
// names (hard links), its owner, group, access control list and attributes are all kept. The
// room is reserved first (a full disk changes nothing); a write that fails all the same puts
// the old contents back. 0, or the system's error.
int WriteInPlace(const QByteArray& target, const QByteArray& bytes, const struct stat& st)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat opened {};
    int error = ::fstat(fd, &opened) != 0 ? errno : 0;
    if (error == 0 &&
        (!S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev))
        error = EAGAIN; // replaced meanwhile: not the file that was asked about
    QByteArray old;
    if (error == 0) {
        old.resize(qsizetype(opened.st_size));
        qsizetype got = 0;
        while (got < old.size()) {
            const ssize_t n = ::pread(fd, old.data() + got, std::size_t(old.size() - got), got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                break;
            }
            got += n;
        }
    }
    if (error == 0 && bytes.size() > old.size()) {
        const int reserved = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            error = reserved;
    }
    if (error == 0) {
        error = WriteAllAt(fd, bytes);
        if (error == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0)
            error = errno;
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (error != 0) { // the old contents back, as far as the system lets them
            if (WriteAllAt(fd, old) == 0 && ::ftruncate(fd, off_t(old.size())) == 0)
                ::fsync(fd);
        }
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

bool WriteThroughTemporary(const QString& path, const QByteArray& bytes, QString* why,
                           QFileDevice::Permissions permissions,
                           const std::function<QString()>& refusedNow)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    QByteArray target = NativePath(path);
    struct stat st {};
    mode_t mode = 0;
    bool existed = false;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) { // a link that may be followed: the file it names is written
            char resolved[PATH_MAX];
            if (!::realpath(target.constData(), resolved))
                return fail(SystemErrorText(errno));
            target = resolved;
            existed = ::stat(target.constData(), &st) == 0;
        } else {
            existed = true;
        }
        if (existed)
            mode = st.st_mode & 07777;
    }
    // A file with other names stays one file: written in place, or its other names would
    // keep the old contents without a word.
    if (existed && S_ISREG(st.st_mode) && st.st_nlink > 1 && !permissions) {
        if (refusedNow) {
            if (const QString refused = refusedNow(); !refused.isEmpty())
                return fail(refused);
        }
        const int error = WriteInPlace(target, bytes, st);
        return error == 0 ? true : fail(SystemErrorText(error));
    }
    const bool modeGiven = existed || permissions;
    if (permissions)
        mode = (permissions & QFileDevice::ReadOwner ? S_IRUSR : 0) |
               (permissions & QFileDevice::WriteOwner ? S_IWUSR : 0);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = folder + NativePath(TemporaryName(PathFromNative(name)));
        // A new file takes the system's default mode (the umask's); one given a mode is made
        // closed to others and given it once it is ours.
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              modeGiven ? 0600 : 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail(SystemErrorText(errno));
        int error = 0;
        // The new file is the old one's in all but its contents: its owner, group and
        // attributes (root saving a user's file leaves it the user's). Where they cannot be
        // given, the old file is written in place instead, which keeps them.
        if (existed && !permissions && KeepOwnerAndAttributes(fd, target, st) != 0) {
            ::close(fd);
            ::unlink(temporary.constData());
            if (refusedNow) {
                if (const QString refused = refusedNow(); !refused.isEmpty())
                    return fail(refused);
            }
            const int inPlace = WriteInPlace(target, bytes, st);
            return inPlace == 0 ? true : fail(SystemErrorText(inPlace));
        }
        if (modeGiven && ::fchmod(fd, mode) != 0)
            error = errno;
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (error == 0 && left > 0) {
            const ssize_t n = ::write(fd, data, std::size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            data += n;
            left -= n;
        }
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        QString refused;
        if (error == 0 && refusedNow)
            refused = refusedNow();
        if (error == 0 && refused.isEmpty() &&
            ::rename(temporary.constData(), target.constData()) != 0)
            error = errno;
        if (error != 0 || !refused.isEmpty()) {
            ::unlink(temporary.constData());
            return fail(refused.isEmpty() ? SystemErrorText(error) : refused);
        }
        return true;
    }
    return fail(QStringLiteral("no temporary file could be made beside it"));
}

QString ReplaceFailureHint(const QString& path)
{
    Q_UNUSED(path) // a file held open elsewhere is replaced all the same
    return {};
}

QString PathFromArgument(const char* argument)
{
    return PathFromNative(QByteArray(argument));
}

QStringList ProgramArguments(int argc, char* argv[])
{
    QStringList arguments;
    // Starts at 1, since argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i)
        arguments << PathFromArgument(argv[i]);
    return arguments;
}

QString PathFromUrl(const QUrl& url)
{
    // A file manager sends the name's own bytes, percent-encoded; QUrl would read them as
    // UTF-8.
    return PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace rpx
