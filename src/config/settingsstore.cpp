#include "settingsstore.h"

#include "base/diskfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace rpx {

namespace {

// Why a settings file (or the folder it is in) could be changed by someone else: it belongs to
// another user, or others may write it. Such a file could point the serial port at another
// user's terminal or give the defaults another user's unlock number.
QString NotTheUsersAlone(const QString& path)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0) {
        if (st.st_uid != ::geteuid())
            return QStringLiteral("is in the folder %1, which belongs to another user").arg(folder);
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return QStringLiteral("is in the folder %1, which other users may write").arg(folder);
    }
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (st.st_uid != ::geteuid())
            return QStringLiteral("belongs to another user");
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return QStringLiteral("may be written by other users (mode %1)")
                .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
#else
    Q_UNUSED(path)
#endif
    return {};
}

// Why the settings file at path may not be read or written, or empty when it may: a pipe would
// block the program for ever (QSettings reads its file as it is made), a folder would silently
// keep nothing, and another user's link would be written through.
QString Unusable(const QString& path)
{
    QString why = NotARegularFile(path);
    if (why.isEmpty())
        why = RefusedLink(path);
    if (why.isEmpty())
        why = NotTheUsersAlone(path);
    if (why.isEmpty())
        return {};
    return QStringLiteral("%1 %2").arg(path, why.startsWith(QLatin1String("it ")) ? why.mid(3)
                                                                                 : why);
}

// Where QSettings keeps the user's INI file of an application, as it names it itself.
QString UserIniFile(const QString& application)
{
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    if (base.isEmpty())
        return {};
    return QDir::cleanPath(base + QLatin1Char('/') + application + QLatin1Char('/') +
                           application + QStringLiteral(".ini"));
}

} // namespace

SettingsStore::SettingsStore(const QString& application)
{
    // Looked at before QSettings is made, since QSettings reads the file as it is made.
    fileName_ = UserIniFile(application);
    problem_ = fileName_.isEmpty() ? QString() : Unusable(fileName_);
    if (problem_.isEmpty()) {
        settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                application, application);
        fileName_ = settings_->fileName();
    }
    readNow();
}

SettingsStore::SettingsStore(FromFile, const QString& path) : fileName_(path)
{
    problem_ = Unusable(path);
    if (problem_.isEmpty())
        settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    readNow();
}

void SettingsStore::readNow()
{
    if (!settings_)
        return; // the file cannot be used: the store lives in memory for this run
    // QSettings reads its file on first use, and only that reading reports a format error.
    settings_->childGroups();
    formatError_ = settings_->status() == QSettings::FormatError;
}

std::unique_ptr<SettingsStore> SettingsStore::AtFile(const QString& path)
{
    return std::unique_ptr<SettingsStore>(new SettingsStore(FromFile{}, path));
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::value(const QString& section, const QString& key,
                             const QString& fallback) const
{
    const QString name = section + QLatin1Char('/') + key;
    if (!settings_)
        return memory_.value(name, fallback);
    return settings_->value(name, fallback).toString();
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    const QString name = section + QLatin1Char('/') + key;
    return settings_ ? settings_->contains(name) : memory_.contains(name);
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString name = section + QLatin1Char('/') + key;
    if (settings_)
        settings_->setValue(name, value);
    else
        memory_.insert(name, value);
}

bool SettingsStore::sync(QString* why)
{
    if (!settings_)
        return true;
    settings_->sync();
    if (settings_->status() != QSettings::AccessError) {
        // Written through a temporary file that takes the system's default mode.
        if (QFileInfo::exists(fileName_))
            QFile::setPermissions(fileName_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    if (why) {
        const QFileInfo info(fileName_);
        const QFileInfo folder(info.absolutePath());
        *why = !folder.exists()            ? QStringLiteral("the folder %1 cannot be made")
                                                 .arg(ShownPath(folder.filePath()))
               : !folder.isWritable()      ? QStringLiteral("the folder %1 cannot be written")
                                                 .arg(ShownPath(folder.filePath()))
               : info.exists() && !info.isWritable()
                   ? QStringLiteral("%1 is read-only").arg(ShownPath(fileName_))
                   : QStringLiteral("%1 cannot be written (the disk may be full)")
                         .arg(ShownPath(fileName_));
    }
    return false;
}

QString SettingsStore::fileName() const
{
    return fileName_;
}

bool SettingsStore::hasFormatError() const
{
    return formatError_;
}

QString SettingsStore::keepCopyAside() const
{
    if (!settings_)
        return {};
    const QString copy = fileName() + QStringLiteral(".bad");
    QFile::remove(copy);
    return QFile::copy(fileName(), copy) ? copy : QString();
}

} // namespace rpx
