#include "settingsstore.h"

#include <QSettings>

namespace rpx {

SettingsStore::SettingsStore(const QString& application)
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, application,
                                            application))
{
}

SettingsStore::SettingsStore(FromFile, const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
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

} // namespace rpx
