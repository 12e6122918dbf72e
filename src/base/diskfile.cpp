#include "diskfile.h"

#include "diskfile_platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

// The rules every platform shares; what the system's own calls decide (what a name is, who
// owns it, links) is in diskfile_posix.cpp and diskfile_win.cpp.

namespace rpx {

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

const QString kNulInName =
    QStringLiteral("the name holds a NUL character, which no file's name can hold");

QString TemporaryName(const QString& fileName)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int k = 0; k < 6; ++k)
        random +=
            QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return fileName + QStringLiteral(".rpx410-") + random + QStringLiteral(".tmp");
}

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
    if (path.contains(QChar(0)))
        return fail(kNulInName);
    if (const QString kind = NotARegularFile(path); !kind.isEmpty())
        return fail(kind);
    if (const QString link = refused(); !link.isEmpty())
        return fail(link);
    // Asked again just before the new file takes the old one's place: a link planted in the
    // meantime is seen then, before anything replaces the file it points at.
    if (WriteThroughTemporary(path, bytes, why, permissions, refused))
        return true;
    if (why)
        *why += ReplaceFailureHint(path);
    return false;
}

} // namespace

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why,
                    QFileDevice::Permissions permissions)
{
    return WriteWholeFile(path, bytes, why, permissions, false);
}

bool WriteOwnFile(const QString& path, const QByteArray& bytes, QString* why,
                  QFileDevice::Permissions permissions)
{
    return WriteWholeFile(path, bytes, why, permissions, true);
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
    if (!QtReaches(path))
        return 0; // a name Qt's listing cannot give back: its leftovers are left
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QString name = target.fileName();
    if (name.isEmpty())
        return 0;
    // Only the program's own temporary names (TemporaryName): a file of the owner's beside it
    // ("site.410.backup", "site.410.old123") is never touched.
    static const QRegularExpression temporary(QStringLiteral("^\\.rpx410-[A-Za-z0-9]{6}\\.tmp$"));
    int removed = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList candidates = dir.entryList({name + QStringLiteral(".rpx410-??????.tmp")},
                                                 QDir::Files | QDir::Hidden | QDir::System);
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

// A byte of a name that is not UTF-8, as PathFromNative keeps it (a low surrogate alone).
bool IsKeptByte(const QString& text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    return u >= 0xDC80 && u <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

QString KeptByteShown(char16_t u)
{
    return QStringLiteral("\\x%1").arg(int(u - 0xDC00), 2, 16, QLatin1Char('0'));
}

QString Escaped(const QString& text, bool keepLines)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        const bool kept = keepLines && (u == u'\t' || u == u'\n');
        const bool control = (u < 0x20 && !kept) || (u >= 0x7F && u <= 0x9F);
        if (control)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (IsKeptByte(text, i))
            out += KeptByteShown(u);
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
    const QString shown = QDir::toNativeSeparators(path);
    QString out;
    out.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        out += IsKeptByte(shown, i) ? KeptByteShown(shown[i].unicode()) : QString(shown[i]);
    return out;
}

QString TerminalName(const QString& name)
{
    return Escaped(name, false);
}

QString ShownName(const QString& path)
{
    return Escaped(QFileInfo(path).fileName(), false);
}

} // namespace rpx
