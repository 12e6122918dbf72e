#include "settingsstore.h"

#include "base/diskfile.h"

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
    // The file is looked at before QSettings reads it: a pipe would block the program for
    // ever, a folder would silently keep nothing, and another user's link would be written
    // through.
    fileName_ = settings_->fileName();
    problem_ = NotARegularFile(fileName_);
    if (problem_.isEmpty())
        problem_ = RefusedLink(fileName_);
    if (!problem_.isEmpty()) {
        problem_ = QStringLiteral("%1 %2").arg(fileName_, problem_.startsWith(QLatin1String("it "))
                                                              ? problem_.mid(3)
                                                              : problem_);
        settings_.reset();
        return;
    }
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
