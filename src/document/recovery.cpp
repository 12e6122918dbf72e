#include "recovery.h"

#include "base/diskfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rpx {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr qint64 kLargestCopy = 1'000'000;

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

} // namespace

RecoveryCopy::RecoveryCopy(QString folder) : folder_(std::move(folder)) {}

QString RecoveryCopy::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery");
}

QString RecoveryCopy::path() const
{
    return folder_ + QStringLiteral("/recovery.json");
}

bool RecoveryCopy::write(const Entries& entries, const QString& file, Origin origin,
                         const QByteArray& digest, QString* why)
{
    if (!MakeOwnFolder(folder_)) {
        if (why)
            *why = QStringLiteral("the folder %1 could not be made").arg(folder_);
        return false;
    }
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
    return WriteWholeFile(path(), QJsonDocument(root).toJson(QJsonDocument::Compact), why,
                          kOwnerOnlyFile);
}

void RecoveryCopy::remove() const
{
    // Only a copy of the user's own: anything else standing there is not the editor's.
    const Found found = read();
    if (found.usable)
        QFile::remove(path());
}

RecoveryCopy::Found RecoveryCopy::read() const
{
    Found found;
    const QString name = path();
    const QFileInfo info(name);
    if (!info.exists() && !info.isSymLink())
        return found;
    found.present = true;
    auto refuse = [&found](const QString& why) {
        found.problem = why;
        return found;
    };
    if (info.isSymLink())
        return refuse(QStringLiteral("it is a link"));
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        return refuse(QStringLiteral("it cannot be examined"));
    if (st.st_uid != ::geteuid())
        return refuse(QStringLiteral("it belongs to another user"));
#endif
    QFile f;
    QString why;
    if (!OpenRegularFile(f, name, &why))
        return refuse(why);
    if (f.size() > kLargestCopy)
        return refuse(QStringLiteral("it is too large to be a recovery copy"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    const QJsonObject root = doc.object();
    const QJsonArray values = root.value(QStringLiteral("entries")).toArray();
    const QDateTime time =
        QDateTime::fromString(root.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        values.size() != qsizetype(kConfigEntries) || !time.isValid() ||
        !root.value(QStringLiteral("file")).isString())
        return refuse(QStringLiteral("it is cut short or not a recovery copy"));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values[i].isString())
            return refuse(QStringLiteral("it is cut short or not a recovery copy"));
        found.entries[std::size_t(i)] = values[i].toString();
    }
    const QString origin = root.value(QStringLiteral("origin")).toString();
    found.origin = origin == QLatin1String("defaults") ? Origin::Defaults
                   : origin == QLatin1String("record") ? Origin::Record
                                                       : Origin::File;
    found.time = time;
    found.digest = QByteArray::fromHex(root.value(QStringLiteral("digest")).toString().toLatin1());
    found.file = root.value(QStringLiteral("file")).toString();
    found.usable = true;
    return found;
}

QString RecoveryCopy::setAside() const
{
    const QString name = path();
    const QFileInfo info(name);
    if (info.isSymLink() || !info.isFile())
        return {};
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0 || st.st_uid != ::geteuid())
        return {};
#endif
    const QString bad = name + QStringLiteral(".bad");
    QFile::remove(bad);
    return QFile::rename(name, bad) ? bad : QString();
}

} // namespace rpx
