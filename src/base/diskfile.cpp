#include "diskfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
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

QString RefusedOutput(const QString& output, const QStringList& inputs)
{
    for (const QString& input : inputs) {
        if (SameFile(output, input))
            return QStringLiteral("is the input %1; choose another output file").arg(input);
    }
    if (output.endsWith(QLatin1String(".410"), Qt::CaseInsensitive))
        return QStringLiteral("has the name of a configuration file (.410); choose another "
                              "output file");
    return {};
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why)
{
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (const QString kind = NotARegularFile(path); !kind.isEmpty())
        return fail(kind);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // Qt 6.4's commit() ignores a failure to flush its buffer (a full disk, a size limit), so
    // the write and the flush are checked before the new file takes the old one's place.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason.isEmpty() ? QStringLiteral("the file could not be written") : reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QString TerminalSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = (u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7F && u <= 0x9F);
        if (control)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace rpx
