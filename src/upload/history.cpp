#include "history.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace rpx {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject ToJson(const UploadRecord& r)
{
    QJsonArray entries;
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        entries.append(r.entries[i]);
    QJsonObject o;
    o.insert(QStringLiteral("time"), r.time.toUTC().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("device"), r.device);
    o.insert(QStringLiteral("port"), r.port);
    o.insert(QStringLiteral("file"), r.file);
    o.insert(QStringLiteral("entries"), entries);
    o.insert(QStringLiteral("image"), QString::fromLatin1(r.image.toHex()));
    return o;
}

bool FromJson(const QJsonObject& o, UploadRecord& r)
{
    const QJsonArray entries = o.value(QStringLiteral("entries")).toArray();
    if (entries.size() != qsizetype(kConfigEntries))
        return false;
    r.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    if (!r.time.isValid())
        return false;
    r.device = o.value(QStringLiteral("device")).toString();
    r.port = o.value(QStringLiteral("port")).toInt();
    r.file = o.value(QStringLiteral("file")).toString();
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        r.entries[i] = entries.at(qsizetype(i)).toString();
    r.image = QByteArray::fromHex(o.value(QStringLiteral("image")).toString().toLatin1());
    return true;
}

} // namespace

QString UploadHistoryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/uploads");
}

HistoryWrite WriteUploadRecord(const UploadRecord& record, const QString& folder)
{
    HistoryWrite result;
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        result.error = QStringLiteral("the folder %1 could not be made").arg(folder);
        return result;
    }
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    const QString stamp = record.time.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = dir.filePath(stamp + QStringLiteral(".json"));
    for (int n = 2; QFile::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.json").arg(stamp).arg(n));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    file.setPermissions(kOwnerOnlyFile);
    const QByteArray json = QJsonDocument(ToJson(record)).toJson();
    if (file.write(json) != json.size() || !file.flush() || !file.commit()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    result.ok = true;
    result.path = path;
    return result;
}

QList<UploadRecord> ReadUploadHistory(const QString& folder)
{
    QList<UploadRecord> records;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly) || f.size() > 1'000'000)
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        UploadRecord r;
        if (!doc.isObject() || !FromJson(doc.object(), r))
            continue;
        r.path = f.fileName();
        records << r;
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const UploadRecord& a, const UploadRecord& b) { return a.time > b.time; });
    return records;
}

} // namespace rpx
