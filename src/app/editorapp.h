#pragma once

#include "config/configuration.h"
#include "config/editorsettings.h"
#include "voice/frmvoice.h"

#include <memory>

namespace rpx {

class AudioOutput;
class Codes;
class CWForm;
class frmVoice;
class Voice;
class DialogKeypad;
class frmAbout;
class frmTip;
class MainForm;
class Pacer;
class PortLister;
class SerialPortControl;
class SettingsStore;
class Setup;
class Timers;
class Zones;
class UiServices;
class UploadLink;

// The whole editor: its one configuration, its settings and every window, created once at
// start-up and wired together. main() builds one with the real services; a test builds one
// with its own.
class EditorApp {
public:
    // Reads the settings, prepares the windows and their help texts, and loads the main
    // window (editing disabled, button help as the settings say, recent files listed).
    // audio: where the sound previews play (none: a machine without sound); ports: the
    // system's serial devices (none: the system's own list).
    EditorApp(SettingsStore& store, UiServices& ui, SerialPortControl& port, Pacer& pacer,
              AudioOutput* audio = nullptr, const PortLister* ports = nullptr);
    ~EditorApp();

    // Shows the main window, opens file when one is given (as the File button would), then
    // shows the start-up tip when the settings ask for it.
    void Start(const QString& file = {});

    // Names the application for Qt (its folders, the window system's class), once the
    // QApplication exists.
    static void SetUpApplication();

    Configuration config;
    EditorSettings settings;
    std::unique_ptr<MainForm> mainForm;
    std::unique_ptr<UploadLink> link;
    std::unique_ptr<frmTip> tip;
    std::unique_ptr<frmAbout> about;
    std::unique_ptr<Setup> setup;
    std::unique_ptr<DialogKeypad> keypad;
    std::unique_ptr<Codes> codes;
    std::unique_ptr<Timers> timers;
    std::unique_ptr<Zones> zones;
    VoiceHandOver voiceHandOver;
    std::unique_ptr<frmVoice> wordDialog;
    std::unique_ptr<Voice> voice;
    std::unique_ptr<CWForm> cw;

private:
    UiServices& ui_;
    std::unique_ptr<AudioOutput> noAudio_; // used when no audio output was given
    QString settingsProblem_;              // told the user once the main window is up
};

} // namespace rpx
