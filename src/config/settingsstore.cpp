#include "settingsstore.h"

#include <QFile>
#include <QSettings>

namespace rpx {

SettingsStore::SettingsStore(const QString& application)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, application,
                                            application))
{
    readNow();
}

SettingsStore::SettingsStore(FromFile, const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    readNow();
}

void SettingsStore::readNow()
{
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
    return settings_->value(section + QLatin1Char('/') + key, fallback).toString();
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return settings_->contains(section + QLatin1Char('/') + key);
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    settings_->setValue(section + QLatin1Char('/') + key, value);
}

void SettingsStore::sync()
{
    settings_->sync();
}

QString SettingsStore::fileName() const
{
    return settings_->fileName();
}

bool SettingsStore::hasFormatError() const
{
    return formatError_;
}

QString SettingsStore::keepCopyAside() const
{
    const QString copy = fileName() + QStringLiteral(".bad");
    QFile::remove(copy);
    return QFile::copy(fileName(), copy) ? copy : QString();
}

} // namespace rpx
