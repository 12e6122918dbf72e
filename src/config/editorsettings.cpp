#include "editorsettings.h"

#include "base/diskfile.h"
#include "config/settingsstore.h"
#include "config/values.h"

#include <algorithm>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace rpx {

namespace {

// Case and surrounding spaces don't matter, but only the two words count: "1", "yes" or a missing
// key gives the fallback.
bool ReadBool(const SettingsStore& store, const QString& key, bool fallback)
{
    const QString v = store.value(kEditorSection, key).trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A recent file as the settings keep it: its path, or, for a name that is not UTF-8, a
// file:// address of its bytes (the settings file is text, and would lose them).
QString StoredPath(const QString& path)
{
    if (QtReaches(path))
        return path;
    return QStringLiteral("file://") +
           QString::fromLatin1(NativePath(path).toPercentEncoding(QByteArrayLiteral("/")));
}

QString PathStored(const QString& stored)
{
    if (stored.startsWith(QLatin1String("file:///")))
        return PathFromUrl(QUrl(stored));
    return stored;
}

QString RecentFileKey(int k)
{
    return QStringLiteral("HoldFile%1").arg(k);
}

} // namespace

// The first character must be a letter or digit and the last one of these or ")", with up to 62
// between them. The tail is optional, so a single letter passes.
bool IsVoiceName(const QString& name)
{
    // eSpeak NG's "en-gb-scotland"; Windows' "Microsoft David Desktop" and "Microsoft Server
    // Speech Text to Speech Voice (en-US, Helen)".
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9 ._(),-]{0,62}[A-Za-z0-9)])?$"));
    return form.match(name).hasMatch();
}

void LoadEditorSettings(const SettingsStore& store, EditorSettings& s)
{
    bool ok = false;
    const int port = store.value(kEditorSection, QStringLiteral("SerialPort")).trimmed().toInt(&ok);
    s.SerialPortNumber = ok && port >= 1 && port <= 4 ? port : 1;
    s.WorkingDirectory =
        store.value(kEditorSection, QStringLiteral("WorkingDirectory"), QDir::currentPath());
    s.ShowTipsAtStartup = ReadBool(store, QStringLiteral("ShowTipsAtStartup"), true);
    s.ShowButtonHelp = ReadBool(store, QStringLiteral("ShowButtonHelp"), true);
    for (int k = 1; k <= 4; ++k)
        s.recentFiles[static_cast<std::size_t>(k - 1)] =
            PathStored(store.value(kEditorSection, RecentFileKey(k)));
    // Only an unlock number the controller can take: exactly seven keypad keys.
    const QString unlock = store.value(kEditorSection, QStringLiteral("FactoryUnlockNumber"));
    const bool keys = std::all_of(unlock.begin(), unlock.end(),
                                  [](QChar c) { return kKeypadCharacters.contains(c); });
    s.FactoryUnlockNumber = QString::fromLatin1(kFactoryUnlockNumber);
    s.IgnoredSettings.clear();
    if (unlock.size() == 7 && keys)
        s.FactoryUnlockNumber = unlock;
    else if (store.contains(kEditorSection, QStringLiteral("FactoryUnlockNumber")))
        s.IgnoredSettings << QStringLiteral("FactoryUnlockNumber");
    auto number = [&](const char* key, int low, int high, int fallback) {
        bool valid = false;
        const int v = store.value(kEditorSection, QString::fromLatin1(key)).trimmed().toInt(&valid);
        return valid && v >= low && v <= high ? v : fallback;
    };
    s.IdTimerLimitSeconds = number("IdTimerLimitSeconds", 1, 3600, 600);
    s.CwSpeedWpm = number("CwSpeedWpm", 5, 40, 20);
    s.CwToneHz = number("CwToneHz", 400, 1000, 800);
    s.BeepToneMs = number("BeepToneMs", 20, 2000, 150);
    s.SpeechRate = number("SpeechRate", 80, 300, 160);
    const QString voice = store.value(kEditorSection, QStringLiteral("SpeechVoice")).trimmed();
    s.SpeechVoice = IsVoiceName(voice) ? voice : QStringLiteral("en-us");
    s.EditorVersion = kEditorVersion;
}

QList<QPair<QString, QString>> EditorSettingsValues(const EditorSettings& s)
{
    QList<QPair<QString, QString>> values{
        {QStringLiteral("SerialPort"), QString::number(s.SerialPortNumber)},
        {QStringLiteral("WorkingDirectory"), s.WorkingDirectory},
        {QStringLiteral("EditorVersion"), s.EditorVersion},
        {QStringLiteral("ShowTipsAtStartup"), BoolText(s.ShowTipsAtStartup)},
        {QStringLiteral("ShowButtonHelp"), BoolText(s.ShowButtonHelp)},
    };
    for (int k = 1; k <= 4; ++k)
        values.append(
            {RecentFileKey(k), StoredPath(s.recentFiles[static_cast<std::size_t>(k - 1)])});
    values.append({QStringLiteral("CwSpeedWpm"), QString::number(s.CwSpeedWpm)});
    values.append({QStringLiteral("CwToneHz"), QString::number(s.CwToneHz)});
    values.append({QStringLiteral("BeepToneMs"), QString::number(s.BeepToneMs)});
    values.append({QStringLiteral("SpeechRate"), QString::number(s.SpeechRate)});
    values.append({QStringLiteral("SpeechVoice"), s.SpeechVoice});
    return values;
}

bool SaveEditorSettings(SettingsStore& store, EditorSettings& s, QString* why,
                        const QList<QPair<QString, QString>>& more)
{
    const QStringList added = s.RecentAdded;
    const bool written = store.update(
        [&](SettingsStore& now) {
            for (const auto& [key, value] : EditorSettingsValues(s)) {
                if (!key.startsWith(QLatin1String("HoldFile")))
                    now.setValue(kEditorSection, key, value);
            }
            for (const auto& [key, value] : more)
                now.setValue(kEditorSection, key, value);
            // The list as the file holds it now (another editor may have opened files since;
            // a name the file lists twice is kept once), with the files this editor opened
            // since its last write added to it in the order it opened them.
            EditorSettings merged;
            std::size_t filled = 0;
            for (int k = 1; k <= 4; ++k) {
                const QString path = PathStored(now.value(kEditorSection, RecentFileKey(k)));
                if (!path.isEmpty() &&
                    std::find(merged.recentFiles.begin(), merged.recentFiles.end(), path) ==
                        merged.recentFiles.end())
                    merged.recentFiles[filled++] = path;
            }
            for (const QString& path : added)
                AddRecentFile(merged, path);
            s.recentFiles = merged.recentFiles;
            for (int k = 1; k <= 4; ++k)
                now.setMergedValue(kEditorSection, RecentFileKey(k),
                                   StoredPath(s.recentFiles[std::size_t(k - 1)]));
        },
        why);
    if (written)
        s.RecentAdded = s.RecentAdded.mid(added.size());
    return written;
}

bool AddRecentFile(EditorSettings& s, const QString& path)
{
    // Remembered for the next write whatever this editor's list holds: the file's list, which
    // other editors change meanwhile, may no longer hold it. The next write adds the files in
    // the order they were opened, by the same rule, so that the list comes out as this
    // editor's own would.
    s.RecentAdded << path;
    for (const QString& held : s.recentFiles) {
        if (held == path)
            return false;
    }
    s.recentFiles[3] = s.recentFiles[2];
    s.recentFiles[2] = s.recentFiles[1];
    s.recentFiles[1] = s.recentFiles[0];
    s.recentFiles[0] = path;
    return true;
}

QString RecentFileCaption(int k, const QString& path)
{
    const QString shown = ShownPath(path);
    // Up to 46 characters are shown whole. A longer path keeps its last 46, where the file name
    // is, after "..".
    if (shown.size() < 47)
        return QStringLiteral("&%1  ").arg(k) + shown;
    return QStringLiteral("&%1 ..").arg(k) + shown.right(46);
}

} // namespace rpx
