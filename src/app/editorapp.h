#pragma once

#include "config/configuration.h"
#include "config/editorsettings.h"
#include "upload/serialport.h"
#include "voice/worddialog.h"
#include "widgets/windowtable.h"

#include <functional>
#include <memory>

namespace rpx {

class AudioOutput;
class Codes;
class CwWindow;
class WordDialog;
class Voice;
class DialogKeypad;
class AboutDialog;
class StartTipDialog;
class MainWindow;
class MessageSpeech;
class Pacer;
class SpeechEngine;
class PortLister;
class SerialPortControl;
class SettingsStore;
class Setup;
class Timers;
class Zones;
class UiServices;
class UploadLink;
class QueuedUploadView;
class Wire;

// The whole editor: its one configuration, its settings and every window, wired together.
// main() builds one with the real services; a test builds one with its own. The main window
// is built at once; every other window when it is first needed (and then kept), so that the
// first window comes up as fast as an empty one.
class EditorApp {
public:
    // Reads the settings and loads the main window (editing disabled, button help as the
    // settings say, recent files listed). audio: where the sound previews play (none: a
    // machine without sound); ports: the system's serial devices (none: the system's own
    // list); speech: the voice preview's engine (none: the system's, loaded at first use).
    EditorApp(SettingsStore& store, UiServices& ui, SerialPortControl& port, Pacer& pacer,
              AudioOutput* audio = nullptr, const PortLister* ports = nullptr,
              SpeechEngine* speech = nullptr);
    ~EditorApp();

    // Shows the main window, opens file when one is given (as the File button would), then
    // shows the start-up tip when the settings ask for it.
    void Start(const QString& file = {});

    // The session asks the editor to end (SIGTERM, SIGHUP, SIGINT): handled as Exit (settings
    // kept, unsaved changes asked about). Once the main window has closed, the program ends,
    // also from inside a question still open (the recovery question at start: its copies stay
    // for the next start). During the line's work the end waits for it: an upload is stopped
    // as Stop stops it (its record kept as stopped, the port closed, no message), a port
    // search or cable test ends within seconds; then the end goes on as above.
    void EndSession();
    // True once the session's end closed the main window: nothing more is shown.
    [[nodiscard]] bool ending() const { return ending_; }
    // What ends every event loop and the program once the session's end has closed the main
    // window (QCoreApplication::exit; a test gives its own, so that its own loops go on).
    void setProgramEnd(std::function<void()> end) { endProgram_ = std::move(end); }

    // Names the application for Qt (its folders, the window system's class), once the
    // QApplication exists.
    static void SetUpApplication();

    Configuration config;
    EditorSettings settings;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<QueuedUploadView> linkView; // the main window, reached from the line
    std::unique_ptr<UploadLink> link;
    std::unique_ptr<Wire> wire;            // the serial line's thread, on which the link runs
    std::unique_ptr<MessageSpeech> speech; // the voice preview, at the settings of the moment

    // The other windows, each built (with its help text and lists) the first time it is
    // asked for.
    // The window of a kind, made when first asked for (how each is made is said here).
    QDialog* window(WindowKind kind);
    StartTipDialog* tip();
    AboutDialog* about();
    Setup* setup();
    DialogKeypad* keypad();
    Codes* codes();
    Timers* timers();
    Zones* zones();
    WordDialog* wordDialog(); // its lists hold the vocabulary before it can be shown
    Voice* voice();
    CwWindow* cw(); // its character list and beep choices are filled before it shows

private:
    // The devices the port numbers name in the settings now, for the line's next piece of work.
    [[nodiscard]] PortDevices devicesNow() const;

    SettingsStore& store_;
    UiServices& ui_;
    Pacer& pacer_;
    AudioOutput* audio_;
    const PortLister* ports_;
    SpeechEngine& speechEngine_;
    std::unique_ptr<AudioOutput> noAudio_; // used when no audio output was given
    QString settingsProblem_;              // told the user once the main window is up
    bool ending_ = false;
    bool endAfterLine_ = false; // the session asked to end while the line was busy
    std::function<void()> endProgram_;
    std::unique_ptr<StartTipDialog> tip_;
    std::unique_ptr<AboutDialog> about_;
    std::unique_ptr<Setup> setup_;
    std::unique_ptr<DialogKeypad> keypad_;
    std::unique_ptr<Codes> codes_;
    std::unique_ptr<Timers> timers_;
    std::unique_ptr<Zones> zones_;
    std::unique_ptr<WordDialog> wordDialog_;
    std::unique_ptr<Voice> voice_;
    std::unique_ptr<CwWindow> cw_;
};

} // namespace rpx
