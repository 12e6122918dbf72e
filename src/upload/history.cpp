/*
 * Keeps upload records as JSON files, one record to a file, and loads them again.
 * WriteUploadRecord makes the folder, picks a free file name from the record's time and stores
 * what ToJson returns; ReadUploadHistory lists the folder, runs each file through FromJson and
 * sorts what was accepted. ToJson and FromJson share the key names and two shapes, a completed
 * upload or a failed attempt, told apart by the presence of "failed". A change to one of the two
 * functions needs the matching change in the other, or existing records end up in the unreadable
 * list.
 */
#include "history.h"

#include "base/diskfile.h"
#include "upload/protocol.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace rpx {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject ToJson(const UploadRecord& r)
{
    // Built for both shapes but inserted for completed uploads alone; a failed attempt's entries
    // and image are dropped.
    QJsonArray entries;
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        entries.append(r.entries[i]);
    QJsonObject o;
    // UTC with milliseconds, so that the text does not depend on the local time zone and uploads
    // within the same second still sort by time.
    o.insert(QStringLiteral("time"), r.time.toUTC().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("device"), r.device);
    o.insert(QStringLiteral("port"), r.port);
    o.insert(QStringLiteral("file"), r.file);
    // Written when true and left out otherwise; toBool() in FromJson turns the missing key into
    // false.
    if (r.unsaved)
        o.insert(QStringLiteral("unsaved"), true);
    if (!r.failed) {
        o.insert(QStringLiteral("entries"), entries);
        o.insert(QStringLiteral("image"), QString::fromLatin1(r.image.toHex()));
    } else {
        o.insert(QStringLiteral("failed"), true);
        o.insert(QStringLiteral("step"), r.step);
        o.insert(QStringLiteral("seen"), r.seen);
        if (r.stopped)
            o.insert(QStringLiteral("stopped"), true);
    }
    return o;
}

// Fills r while it checks, so r may be half filled when this returns false and must then be thrown
// away. It also does not reset r.failed for a completed upload: pass a fresh record.
bool FromJson(const QJsonObject& o, UploadRecord& r)
{
    if (o.contains(QStringLiteral("failed"))) {
        // A failed attempt: when, where, the step and what was seen; the bytes may be missing.
        if (!o.value(QStringLiteral("failed")).isBool() ||
            !o.value(QStringLiteral("failed")).toBool())
            return false;
        // Port and file are not checked for a failed attempt: if missing, they read as 0 and an
        // empty name.
        for (const char* key : {"time", "device", "step", "seen"}) {
            if (!o.value(QLatin1String(key)).isString())
                return false;
        }
        if (o.contains(QStringLiteral("stopped")) && !o.value(QStringLiteral("stopped")).isBool())
            return false;
        r.time =
            QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
        if (!r.time.isValid())
            return false;
        r.failed = true;
        r.device = o.value(QStringLiteral("device")).toString();
        r.port = o.value(QStringLiteral("port")).toInt();
        r.file = o.value(QStringLiteral("file")).toString();
        r.unsaved = o.value(QStringLiteral("unsaved")).toBool();
        r.step = o.value(QStringLiteral("step")).toString();
        r.seen = o.value(QStringLiteral("seen")).toString();
        r.stopped = o.value(QStringLiteral("stopped")).toBool();
        return true;
    }
    // Every part a record needs, each of its own type: a record that says anything else is
    // not one this program wrote, and showing it would mislead.
    const QJsonValue entries = o.value(QStringLiteral("entries"));
    // The size is settled here so that the loop at the end can index the array up to
    // kConfigEntries without another check.
    if (!entries.isArray() || entries.toArray().size() != qsizetype(kConfigEntries))
        return false;
    for (const QJsonValueConstRef e : entries.toArray()) {
        if (!e.isString())
            return false;
    }
    for (const char* key : {"time", "device", "file", "image"}) {
        if (!o.value(QLatin1String(key)).isString())
            return false;
    }
    if (!o.value(QStringLiteral("port")).isDouble())
        return false;
    r.time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    if (!r.time.isValid())
        return false;
    const QByteArray hex = o.value(QStringLiteral("image")).toString().toLatin1();
    static const QByteArray kHexDigits = QByteArrayLiteral("0123456789abcdefABCDEF");
    // fromHex skips characters that are not hex digits instead of failing, so length and digits
    // are checked first: 544 bytes must be exactly 1088 digits.
    if (hex.size() != 2 * qsizetype{kSentImageSize} ||
        !std::all_of(hex.begin(), hex.end(), [](char c) { return kHexDigits.contains(c); }))
        return false;
    r.image = QByteArray::fromHex(hex);
    r.device = o.value(QStringLiteral("device")).toString();
    r.port = o.value(QStringLiteral("port")).toInt();
    r.file = o.value(QStringLiteral("file")).toString();
    r.unsaved = o.value(QStringLiteral("unsaved")).toBool();
    for (std::size_t i = 0; i < kConfigEntries; ++i)
        r.entries[i] = entries.toArray().at(qsizetype(i)).toString();
    return true;
}

} // namespace

// An empty file name is tested first, so it gives "(not saved)" even when unsaved is true.
QString SourceText(const QString& file, bool unsaved)
{
    if (file.isEmpty())
        return QStringLiteral("(not saved)");
    return unsaved ? QStringLiteral("unsaved changes to %1").arg(ShownPath(file)) : ShownPath(file);
}

QString UploadHistoryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/uploads");
}

HistoryWrite WriteUploadRecord(const UploadRecord& record, const QString& folder)
{
    HistoryWrite result;
    QDir dir(folder);
    if (!MakeOwnFolder(folder)) {
        result.error = QStringLiteral("the folder %1 could not be made").arg(folder);
        return result;
    }
    const QString stamp = record.time.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = dir.filePath(stamp + QStringLiteral(".json"));
    // exists() follows links and is false for one whose target is gone, hence the separate
    // isSymLink test. A taken name gets "-2" after the stamp, then "-3", and so on.
    for (int n = 2; QFileInfo(path).exists() || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.json").arg(stamp).arg(n));
    const QByteArray json = QJsonDocument(ToJson(record)).toJson();
    // On failure ok stays false and path stays empty; the path is filled in once the record is
    // written.
    if (!WriteWholeFile(path, json, &result.error, kOwnerOnlyFile))
        return result;
    result.ok = true;
    result.path = path;
    return result;
}

UploadHistory ReadUploadHistory(const QString& folder)
{
    UploadHistory history;
    const QDir dir(folder);
    // System also lists entries such as broken links and pipes, so that they show up as unreadable
    // below instead of vanishing. A folder that does not exist gives no names, and so an empty
    // history.
    const QStringList names =
        dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        QFile f;
        UploadRecord r;
        // The size limit keeps a huge file from being read into memory; a record's image takes
        // only 1088 characters.
        if (!OpenRegularFile(f, dir.filePath(name), nullptr) || f.size() > 1'000'000) {
            history.unreadable << name;
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject() ||
            !FromJson(doc.object(), r)) {
            history.unreadable << name;
            continue;
        }
        // The path is not part of the JSON; it comes from where the file was found, so a moved
        // folder still gives correct paths.
        r.path = dir.filePath(name);
        history.records << r;
    }
    // Newest first; records with equal times keep the order in which the folder listed them.
    std::stable_sort(history.records.begin(), history.records.end(),
                     [](const UploadRecord& a, const UploadRecord& b) { return a.time > b.time; });
    return history;
}

} // namespace rpx
