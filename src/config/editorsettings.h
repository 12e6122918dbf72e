#pragma once

#include "config/configuration.h"

#include <array>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace rpx {

class SettingsStore;

// The program's version, set once in the build (CMakeLists.txt).
inline const QString kEditorVersion = QStringLiteral(RPX410_VERSION);

// The editor's remembered settings: read once at start-up, written once at exit.
struct EditorSettings {
    int SerialPortNumber = 1; // 1 to 4
    QString WorkingDirectory; // the current directory at start-up
    bool ShowTipsAtStartup = true;
    bool ShowButtonHelp = true;
    std::array<QString, 4> recentFiles; // recent files, most recent first
    // The files this editor put at the head of the list since its settings were last written,
    // oldest first: merged into the list the file holds then, so that another editor's recent
    // files stay.
    QStringList RecentAdded;
    QString EditorVersion;
    // The unlock number the defaults load ("FactoryUnlockNumber"; read only; the built-in one
    // unless the setting holds exactly seven keypad keys).
    QString FactoryUnlockNumber = QString::fromLatin1(kFactoryUnlockNumber);
    // Settings that were present but could not be used, by key (read at start-up).
    QStringList IgnoredSettings;
    // The longest identification interval the checks pass without a warning, in seconds
    // ("IdTimerLimitSeconds"; read only; 600 when absent or not 1 to 3600).
    int IdTimerLimitSeconds = 600;
    // The sound preview of the CW window: speed (5 to 40 WPM), tone (400 to 1000 Hz) and the
    // length of each courtesy beep tone (20 to 2000 ms).
    int CwSpeedWpm = 20;
    int CwToneHz = 800;
    int BeepToneMs = 150;
    // The spoken preview of the voice messages: words per minute (80 to 300) and the speech
    // engine's voice ("en-us", "Microsoft David Desktop"; see IsVoiceName).
    int SpeechRate = 160;
    QString SpeechVoice = QStringLiteral("en-us");
};

// A voice name the settings may hold: 1 to 64 characters, ASCII letters and digits, blanks and
// ".", "_", "-", "(", ")", ","; beginning with a letter or digit and ending with one or ")".
// No slash or backslash, so a name never reaches outside the engine's own voices.
[[nodiscard]] bool IsVoiceName(const QString& name);

// Reads the settings from section "EDITOR"; a missing or invalid value (a port other than 1 to
// 4, an option other than True or False) gives its default. Sets EditorVersion to the program's
// version.
void LoadEditorSettings(const SettingsStore& store, EditorSettings& settings);
// The keys of section "EDITOR" that the editor writes, with their values, in order.
[[nodiscard]] QList<QPair<QString, QString>> EditorSettingsValues(const EditorSettings& settings);
// Writes the nine keys of section "EDITOR" and the sound previews' five that this editor
// changed, and the window's place when given, merged into what the store's file holds now: the
// recent files are the file's list with this editor's additions at its head (settings.recentFiles
// then shows that list). False, with the reason in *why, when the store could not write them.
bool SaveEditorSettings(SettingsStore& store, EditorSettings& settings, QString* why = nullptr,
                        const QList<QPair<QString, QString>>& more = {});

// Puts path at the head of the recent-file list, unless the list already holds it exactly;
// returns whether the list changed. Either way path joins RecentAdded (the files opened since
// the last write, in order), so that the next write adds it to the file's list, which other
// editors may have changed meanwhile.
bool AddRecentFile(EditorSettings& settings, const QString& path);
// The caption of recent-file menu entry k (1 to 4): "&k  " and the whole path when it is
// shorter than 47 characters, else "&k .." and its last 46 characters.
QString RecentFileCaption(int k, const QString& path);

} // namespace rpx
