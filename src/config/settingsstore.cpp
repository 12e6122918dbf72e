#include "settingsstore.h"

#include "base/diskfile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSettings>

namespace rpx {

namespace {

// Why the settings file at path may not be read or written, or empty when it may: a pipe would
// block the program for ever (QSettings reads its file as it is made), a folder would silently
// keep nothing, and another user's link would be written through.
QString Unusable(const QString& path)
{
    QString why = NotARegularFile(path);
    if (why.isEmpty())
        why = RefusedLink(path);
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

void SettingsStore::sync()
{
    if (settings_)
        settings_->sync();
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
