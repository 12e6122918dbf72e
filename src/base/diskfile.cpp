#include "diskfile.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rpx {

namespace {

#ifdef Q_OS_UNIX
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
#endif

} // namespace

QString NotARegularFile(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return KindOf(st.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("it is a folder, not a file");
    return info.isFile() ? QString() : QStringLiteral("it is not a regular file");
#endif
}

bool OpenRegularFile(QFile& file, const QString& path, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
#ifdef Q_OS_UNIX
    // Opened without blocking and looked at through the open descriptor, so that what is
    // checked is what is read, even when the name changes hands in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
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
#else
    if (const QString kind = NotARegularFile(path); !kind.isEmpty())
        return fail(kind);
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) || fail(file.errorString());
#endif
}

bool SameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    if (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath())
        return true;
#ifdef Q_OS_UNIX
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
#else
    return false;
#endif
}

QString RefusedLink(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat link {};
    if (::lstat(QFile::encodeName(path).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return {};
    if (link.st_uid != ::geteuid() && link.st_uid != 0)
        return QStringLiteral("is a link that another user made; it is not followed");
    struct stat folder {};
    const QString parent = QFileInfo(path).absolutePath();
    if (::stat(QFile::encodeName(parent).constData(), &folder) != 0)
        return QStringLiteral("is a link in a folder that cannot be examined; it is not followed");
    if ((folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0)
        return QStringLiteral("is a link in a folder shared with other users (%1); it is not "
                              "followed")
            .arg(parent);
#else
    Q_UNUSED(path)
#endif
    return {};
}

QString RefusedOutput(const QString& output, const QStringList& inputs)
{
    for (const QString& input : inputs) {
        if (SameFile(output, input))
            return QStringLiteral("is the input %1; choose another output file").arg(input);
    }
    if (output.endsWith(QLatin1String(".410"), Qt::CaseInsensitive))
        return QStringLiteral("has the name of a configuration file (.410); choose another "
                              "output file");
    return RefusedLink(output);
}

namespace {

// The reason of a failed write: Qt's text, or the system's where Qt has only "Unknown error"
// (as QFileDevice says when its buffer cannot be written out).
QString WriteFailure(const QFileDevice& file, int systemError)
{
    const QString reason = file.errorString();
    if (systemError != 0 &&
        (reason.isEmpty() || reason == QLatin1String("Unknown error")))
        return QString::fromLocal8Bit(std::strerror(systemError));
    return reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
}

} // namespace

namespace {

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why,
                    QFileDevice::Permissions permissions, bool ownFileOnly)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // What may stand at path: a link only as RefusedLink allows, or for the program's own data
    // nothing but a regular file of the user's own.
    auto refused = [&] { return ownFileOnly ? NotOwnFile(path) : RefusedLink(path); };
    if (const QString kind = NotARegularFile(path); !kind.isEmpty())
        return fail(kind);
    if (const QString link = refused(); !link.isEmpty())
        return fail(link);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // A link planted between the look above and the opening is seen here, before anything
    // takes the place of the file it points at.
    if (const QString link = refused(); !link.isEmpty()) {
        file.cancelWriting();
        return fail(link);
    }
    if (permissions)
        file.setPermissions(permissions);
    // Qt 6.4's commit() ignores a failure to flush its buffer (a full disk, a size limit), so
    // the write and the flush are checked before the new file takes the old one's place.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = WriteFailure(file, errno);
        file.cancelWriting();
        return fail(reason);
    }
    errno = 0;
    if (!file.commit()) {
        QString reason = WriteFailure(file, errno);
#if defined(Q_OS_WIN)
        // Windows cannot replace a file that another program holds open (a PDF in a reader, a
        // configuration open elsewhere) and says only "Access is denied", which reads as a
        // permission problem. The old file stays as it was.
        if (QFileInfo::exists(path))
            reason += QStringLiteral(" Another program (a PDF reader, say) may have the file "
                                     "open: close it there and try again.");
#endif
        return fail(reason);
    }
    return true;
}

} // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why,
                    QFileDevice::Permissions permissions)
{
    return WriteWholeFile(path, bytes, why, permissions, false);
}

QString NotOwnFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("it is a link");
    if (!info.exists())
        return {};
    if (const QString kind = NotARegularFile(path); !kind.isEmpty())
        return kind;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("it cannot be examined");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
#endif
    return {};
}

bool WriteOwnFile(const QString& path, const QByteArray& bytes, QString* why,
                  QFileDevice::Permissions permissions)
{
    return WriteWholeFile(path, bytes, why, permissions, true);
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
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return fail(QStringLiteral("does not exist"));
    if (!S_ISDIR(st.st_mode))
        return fail(S_ISLNK(st.st_mode) ? QStringLiteral("a link, not a folder")
                                        : QStringLiteral("not a folder"));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("belongs to another user"));
    if ((st.st_mode & 077) != 0)
        return fail(QStringLiteral("open to other users (mode %1)")
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
#else
    if (!QFileInfo(path).isDir())
        return fail(QStringLiteral("not a folder"));
#endif
    return true;
}

bool MakeOwnFolder(const QString& folder, QString* why)
{
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink()) {
        QDir().mkpath(info.absolutePath());
        QDir().mkdir(folder,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return IsPrivateFolder(info.absoluteFilePath(), why);
}

int RemoveWriteLeftovers(const QString& path, int minimumAge)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QString name = target.fileName();
    if (name.isEmpty())
        return 0;
    static const QRegularExpression temporary(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList candidates =
        dir.entryList({name + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& candidate : candidates) {
        if (!temporary.match(candidate.mid(name.size())).hasMatch())
            continue;
        const QString leftover = dir.filePath(candidate);
        if (!NotOwnFile(leftover).isEmpty())
            continue;
        const QDateTime written =
            QFileInfo(leftover).fileTime(QFileDevice::FileModificationTime).toUTC();
        if (written.secsTo(now) < minimumAge)
            continue; // perhaps another editor's write, still going on
        if (QFile::remove(leftover))
            ++removed;
    }
    return removed;
}

namespace {

QString Escaped(const QString& text, bool keepLines)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = keepLines && (u == u'\t' || u == u'\n');
        const bool control = (u < 0x20 && !kept) || (u >= 0x7F && u <= 0x9F);
        if (control)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QString TerminalSafe(const QString& text)
{
    return Escaped(text, true);
}

QString ShownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString TerminalName(const QString& name)
{
    return Escaped(name, false);
}

} // namespace rpx
