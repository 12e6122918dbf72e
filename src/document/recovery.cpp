#include "recovery.h"

#include "base/diskfile.h"
#include "config/configfile.h"

#include <algorithm>
#include <cerrno>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace rpx {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr qint64 kLargestCopy = 1'000'000;

const QString kCopySuffix = QStringLiteral(".json");
const QString kBehindSuffix = QStringLiteral(".behind.json");
const QString kLockSuffix = QStringLiteral(".lock");

QString OriginName(RecoveryCopy::Origin origin)
{
    switch (origin) {
    case RecoveryCopy::Origin::Defaults:
        return QStringLiteral("defaults");
    case RecoveryCopy::Origin::Record:
        return QStringLiteral("record");
    case RecoveryCopy::Origin::File:
        break;
    }
    return QStringLiteral("file");
}

// A text a line of a .410 file can hold: Latin-1, without a line break.
bool FitsConfigLine(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() > 0xFF || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    });
}

// The run a copy's file name belongs to: "<id>.json" or "<id>.behind.json".
QString IdOf(const QString& fileName)
{
    // A lock alone: its run was killed before it wrote a copy.
    if (fileName.startsWith(QLatin1String("copy-")) && fileName.endsWith(kLockSuffix))
        return fileName.chopped(kLockSuffix.size());
    if (fileName.endsWith(kBehindSuffix))
        return fileName.chopped(kBehindSuffix.size());
    if (fileName.endsWith(kCopySuffix))
        return fileName.chopped(kCopySuffix.size());
    return {};
}

std::shared_ptr<QLockFile> LockOf(const QString& folder, const QString& id)
{
    auto lock = std::make_shared<QLockFile>(folder + QLatin1Char('/') + id + kLockSuffix);
    lock->setStaleLockTime(0); // a lock whose editor is gone is stale at once
    return lock;
}

#ifdef Q_OS_UNIX
// Whether anyone holds the lock file at path: Qt's lock keeps its file open with flock() taken,
// which another open of it, in this process too, cannot take.
bool HeldOpen(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true; // cannot tell: left alone
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}
#else
bool HeldOpen(const QString&)
{
    return true; // no process number of this run's is used again while it runs there
}
#endif

// Removes a file when it is a regular file of the user's own.
void RemoveOwnFile(const QString& path)
{
    if (QFileInfo::exists(path) && NotOwnFile(path).isEmpty())
        QFile::remove(path);
}

#ifdef Q_OS_WIN
bool ProcessRunning(qint64 pid)
{
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED; // another user's, and running
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}
#else
bool ProcessRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
#endif

// A lock older than this that names no editor (empty: the power went before its contents
// reached the disk; or unreadable) is nobody's. A younger one may be a starting editor's that
// has not written its name yet.
constexpr qint64 kNamelessLockAge = 5; // seconds

// Looks at the lock of a copy before Qt's lock reads it (reading a named pipe would wait for
// ever): false, with the reason in *why, when something other than a regular file of the user's
// own stands there. A lock that names no running editor of this machine (empty or unreadable
// once it is kNamelessLockAge old, or its process gone) is removed, which needs no room on the
// disk (Qt's own removal of a stale lock needs room for a second file). Whether a lock naming a
// running process is its editor's (not a process that took its number after a restart) is left
// to Qt's lock, which knows the program's name and the machine's boot.
bool LookAtLock(const QString& path, QString* why)
{
    if (!PathExists(path))
        return true;
    if (const QString problem = NotOwnFile(path); !problem.isEmpty()) {
        if (why)
            *why = QStringLiteral("its lock %1 cannot be examined: %2")
                       .arg(ShownPath(path),
                            problem.startsWith(QLatin1String("it ")) ? problem.mid(3) : problem);
        return false;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    const bool named = QLockFile(path).getLockInfo(&pid, &host, &application);
    const qint64 age = QFileInfo(path)
                           .fileTime(QFileDevice::FileModificationTime)
                           .secsTo(QDateTime::currentDateTimeUtc());
    const bool nobodys =
        named ? (host.isEmpty() || host == QSysInfo::machineHostName()) && !ProcessRunning(pid)
              : age >= kNamelessLockAge;
    if (nobodys)
        QFile::remove(path);
    return true;
}

} // namespace

RecoveryCopy::RecoveryCopy(QString folder) : folder_(std::move(folder))
{
    // A name no other run has: the time and a random part.
    id_ = QStringLiteral("copy-%1-%2")
              .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")))
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Held from the start, while the disk has room for the lock: a disk that fills later
    // still lets the copy say that it fell behind.
    if (!folder_.isEmpty())
        hold(nullptr);
}

RecoveryCopy::~RecoveryCopy() = default;
RecoveryCopy::RecoveryCopy(RecoveryCopy&&) noexcept = default;
RecoveryCopy& RecoveryCopy::operator=(RecoveryCopy&&) noexcept = default;

QString RecoveryCopy::DefaultFolder(QString* why)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QStringList problems;
    for (const QString& base : {data, cache}) {
        if (base.isEmpty())
            continue;
        QString folder = QDir::cleanPath(base + QStringLiteral("/recovery"));
        QString problem;
        if (MakeOwnFolder(folder, &problem))
            return folder;
        problems << problem;
    }
    if (why)
        *why = problems.isEmpty() ? QStringLiteral("the user has no data folder")
                                  : problems.join(QStringLiteral("; "));
    return {};
}

QString RecoveryCopy::path() const
{
    return folder_ + QLatin1Char('/') + id_ + kCopySuffix;
}

QString RecoveryCopy::behindPath() const
{
    return folder_ + QLatin1Char('/') + id_ + kBehindSuffix;
}

bool RecoveryCopy::hold(QString* why)
{
    if (lock_ && lock_->isLocked())
        return true;
    QString problem;
    if (folder_.isEmpty() || !MakeOwnFolder(folder_, &problem)) {
        if (why)
            *why = folder_.isEmpty() ? QStringLiteral("there is no private folder for it")
                                     : QStringLiteral("its folder is not used, %1").arg(problem);
        return false;
    }
    lock_ = LockOf(folder_, id_);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        if (why)
            *why = QStringLiteral("its lock in %1 cannot be taken").arg(ShownPath(folder_));
        return false;
    }
    return true;
}

bool RecoveryCopy::write(const Entries& entries, const QString& file, Origin origin,
                         const QByteArray& digest, QString* why)
{
    const bool written = [&] {
        if (!hold(why))
            return false;
        QJsonArray values; // the 48 entries of a configuration
        for (std::size_t i = 0; i < kConfigEntries; ++i)
            values.append(entries[i]);
        QJsonObject root;
        root.insert(QStringLiteral("version"), 1);
        root.insert(QStringLiteral("time"),
                    QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        root.insert(QStringLiteral("file"), file);
        root.insert(QStringLiteral("origin"), OriginName(origin));
        root.insert(QStringLiteral("digest"), QString::fromLatin1(digest.toHex()));
        root.insert(QStringLiteral("entries"), values);
        return WriteOwnFile(path(), QJsonDocument(root).toJson(QJsonDocument::Compact), why,
                            kOwnerOnlyFile);
    }();
    if (written) {
        RemoveOwnFile(behindPath());
        return true;
    }
    // The copy that stands no longer holds the last change: it says so by its name (a rename
    // needs no room on a full disk).
    if (lock_ && QFileInfo::exists(path()) && NotOwnFile(path()).isEmpty()) {
        RemoveOwnFile(behindPath());
        QFile::rename(path(), behindPath());
    }
    return false;
}

void RecoveryCopy::remove()
{
    if (!lock_)
        return; // nothing written by this run
    RemoveOwnFile(path());
    RemoveOwnFile(behindPath());
    lock_.reset(); // the lock leaves with the copy
}

RecoveryCopy::Found RecoveryCopy::read() const
{
    Found found = Read(path());
    if (!found.present)
        found = Read(behindPath());
    return found;
}

RecoveryCopy::Found RecoveryCopy::Read(const QString& name)
{
    Found found;
    found.path = name;
    const QFileInfo info(name);
    if (!info.exists() && !info.isSymLink())
        return found;
    found.present = true;
    auto refuse = [&found](const QString& why) {
        found.problem = why;
        return found;
    };
    if (const QString why = NotOwnFile(name); !why.isEmpty())
        return refuse(why);
    QFile f;
    QString why;
    if (!OpenRegularFile(f, name, &why))
        return refuse(why);
    if (f.size() > kLargestCopy)
        return refuse(QStringLiteral("it is too large to be a recovery copy"));
    const QString notACopy = QStringLiteral("it is cut short or not a recovery copy");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    const QJsonObject root = doc.object();
    const QJsonArray values = root.value(QStringLiteral("entries")).toArray();
    const QDateTime time =
        QDateTime::fromString(root.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        values.size() != qsizetype(kConfigEntries) || !time.isValid())
        return refuse(notACopy);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values[i].isString() || !FitsConfigLine(values[i].toString()))
            return refuse(notACopy);
        found.entries[std::size_t(i)] = values[i].toString();
    }
    // The file the changes belong to is where Save writes: a configuration's name, as Save As
    // would take it.
    const QJsonValue file = root.value(QStringLiteral("file"));
    if (!file.isString() || !HasConfigExtension(file.toString()) ||
        QFileInfo(file.toString()).fileName() == QLatin1String(".410") ||
        !QDir::isAbsolutePath(file.toString()))
        return refuse(notACopy);
    const QString origin = root.value(QStringLiteral("origin")).toString();
    if (origin == QLatin1String("defaults"))
        found.origin = Origin::Defaults;
    else if (origin == QLatin1String("record"))
        found.origin = Origin::Record;
    else if (origin == QLatin1String("file"))
        found.origin = Origin::File;
    else
        return refuse(notACopy);
    found.time = time;
    found.behind = name.endsWith(kBehindSuffix);
    found.digest = QByteArray::fromHex(root.value(QStringLiteral("digest")).toString().toLatin1());
    found.file = file.toString();
    found.usable = true;
    return found;
}

std::vector<RecoveryCopy::Left> RecoveryCopy::takeLeftCopies() const
{
    std::vector<Left> left;
    if (folder_.isEmpty() || !IsPrivateFolder(folder_))
        return left;
    const QDir dir(folder_);
    QStringList ids;
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString id = IdOf(name);
        if (!id.isEmpty() && id != id_ && !ids.contains(id))
            ids << id;
    }
    for (const QString& id : ids) {
        Left copy;
        copy.found.path = dir.filePath(id + kCopySuffix);
        // A lock that names this very process but that nobody holds is an earlier run's that
        // had the same number (a container's processes are numbered anew at each start): Qt's
        // lock would take it for a live one.
        const QString lockPath = dir.filePath(id + kLockSuffix);
        qint64 pid = 0;
        QString host;
        if (NotOwnFile(lockPath).isEmpty() &&
            QLockFile(lockPath).getLockInfo(&pid, &host, nullptr) &&
            pid == QCoreApplication::applicationPid() && host == QSysInfo::machineHostName() &&
            !HeldOpen(lockPath))
            QFile::remove(lockPath);
        QString problem;
        switch (Hold(copy, &problem)) {
        case HoldResult::HeldElsewhere:
            continue;             // its editor still runs
        case HoldResult::Refused: // copy.found says why
            copy.found.present = true;
            copy.found.problem = problem;
            left.push_back(std::move(copy));
            continue;
        case HoldResult::Held:
        case HoldResult::WithoutLock:
            break;
        }
        const QString behind = dir.filePath(id + kBehindSuffix);
        // The run is gone: what its writes left half done is nobody's any more.
        RemoveWriteLeftovers(copy.found.path, 0);
        Found found = Read(copy.found.path);
        if (found.present)
            RemoveOwnFile(behind); // the copy was written again after it fell behind
        else
            found = Read(behind);
        // Given back at once: one lock at a time, however many copies were left (it is taken
        // again while the copy is offered).
        copy.lock.reset();
        if (!found.present)
            continue;
        if (!found.time.isValid())
            found.time = QFileInfo(found.path).fileTime(QFileDevice::FileModificationTime);
        copy.found = found;
        left.push_back(std::move(copy));
    }
    std::stable_sort(left.begin(), left.end(),
                     [](const Left& a, const Left& b) { return a.found.time < b.found.time; });
    return left;
}

RecoveryCopy::HoldResult RecoveryCopy::Hold(Left& left, QString* why)
{
    if (left.lock && left.lock->isLocked())
        return HoldResult::Held;
    const QString folder = QFileInfo(left.found.path).absolutePath();
    const QString id = IdOf(QFileInfo(left.found.path).fileName());
    auto lock = LockOf(folder, id);
    if (!LookAtLock(lock->fileName(), why)) {
        left.found.lockRefused = true;
        return HoldResult::Refused;
    }
    if (lock->tryLock(0)) {
        left.lock = std::move(lock);
        return HoldResult::Held;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return HoldResult::HeldElsewhere; // an editor took it just now
    // Its editor is gone, but no lock can be made (a full disk): offered all the same.
    left.lock.reset();
    return HoldResult::WithoutLock;
}

void RecoveryCopy::adopt(Left& left)
{
    remove();
    folder_ = QFileInfo(left.found.path).absolutePath();
    id_ = IdOf(QFileInfo(left.found.path).fileName());
    lock_ = std::move(left.lock);
}

void RecoveryCopy::Discard(Left& left)
{
    const QString id = IdOf(QFileInfo(left.found.path).fileName());
    const QString folder = QFileInfo(left.found.path).absolutePath();
    RemoveOwnFile(folder + QLatin1Char('/') + id + kCopySuffix);
    RemoveOwnFile(folder + QLatin1Char('/') + id + kBehindSuffix);
    left.lock.reset();
}

QString RecoveryCopy::SetAside(const QString& name)
{
    if (!NotOwnFile(name).isEmpty() || !QFileInfo(name).isFile())
        return {};
    const QString bad = name + QStringLiteral(".bad");
    RemoveOwnFile(bad);
    return QFile::rename(name, bad) ? bad : QString();
}

} // namespace rpx
