#include "diskfile.h"

#include "diskfile_platform.h"
#include "windowstext.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

// The file rules on Windows: names are looked at through Qt; the user's profile holds what
// the program keeps, and Windows has no links a user plants for another.

namespace rpx {

// Windows' names are UTF-16: every one is a QString, and travels as UTF-8.
QString PathFromNative(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray NativePath(const QString& path)
{
    return path.toUtf8();
}

bool QtReaches(const QString& path)
{
    Q_UNUSED(path)
    return true;
}

bool PathExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString PathFromArgument(const char* argument)
{
    return QString::fromLocal8Bit(argument);
}

QStringList ProgramArguments(int argc, char* argv[])
{
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    return QCoreApplication::arguments().mid(1);
}

QString PathFromUrl(const QUrl& url)
{
    return url.toLocalFile();
}

QString NotARegularFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("it is a folder, not a file");
    return info.isFile() ? QString() : QStringLiteral("it is not a regular file");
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
    if (const QString kind = NotARegularFile(path); !kind.isEmpty())
        return fail(kind);
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) || fail(file.errorString());
}

bool SameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    if (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath())
        return true;
    return false;
}

QString RefusedLink(const QString& path)
{
    Q_UNUSED(path)
    return {};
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
    if (!QFileInfo(path).isDir())
        return fail(QStringLiteral("not a folder"));
    return true;
}

bool WriteThroughTemporary(const QString& path, const QByteArray& bytes, QString* why,
                           QFileDevice::Permissions permissions,
                           const std::function<QString()>& refusedNow)
{
    Q_UNUSED(permissions) // the folder's own permissions (the user's profile) are inherited
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    auto wide = [](const QString& name) { return reinterpret_cast<const wchar_t*>(name.utf16()); };
    const QFileInfo info(path);
    const QFileInfo target(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath());
    const QString targetName = QDir::toNativeSeparators(target.absoluteFilePath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = QDir::toNativeSeparators(
            target.absoluteDir().filePath(TemporaryName(target.fileName())));
        const HANDLE file = CreateFileW(wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return fail(WindowsErrorText(GetLastError()));
        }
        QString problem;
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (problem.isEmpty() && left > 0) {
            DWORD written = 0;
            const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 20));
            if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
                problem = WindowsErrorText(GetLastError());
            data += written;
            left -= written;
        }
        // What the system caches reaches the disk before the file takes the old one's place.
        if (problem.isEmpty() && !FlushFileBuffers(file))
            problem = WindowsErrorText(GetLastError());
        CloseHandle(file);
        if (problem.isEmpty() && refusedNow)
            problem = refusedNow();
        if (problem.isEmpty() && !MoveFileExW(wide(temporary), wide(targetName),
                                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            problem = WindowsErrorText(GetLastError());
        if (!problem.isEmpty()) {
            DeleteFileW(wide(temporary));
            return fail(problem);
        }
        return true;
    }
    return fail(QStringLiteral("no temporary file could be made beside it"));
}

QString ReplaceFailureHint(const QString& path)
{
    // Windows cannot replace a file that another program holds open (a PDF in a reader, a
    // configuration open elsewhere) and says only "Access is denied", which reads as a
    // permission problem. The old file stays as it was.
    if (QFileInfo::exists(path))
        return QStringLiteral(" Another program (a PDF reader, say) may have the file open: "
                              "close it there and try again.");
    return {};
}

} // namespace rpx
