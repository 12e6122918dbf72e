#pragma once

#include <array>
#include <functional>
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;

namespace rpx {

struct EditorSettings;
class CallTarget;
class PortLister;
class SettingsStore;
class SpeechEngine;
class UiServices;
class UploadLink;
class Wire;

// The Setup dialog: the serial port (with the device behind each port number, and the port
// search), the start-up options, and loading the factory defaults.
class Setup : public QDialog {
    Q_OBJECT
public:
    // ports: the system's serial devices (a seam for tests); speech: the voice preview's
    // engine, which lists its voices.
    // link and wire: the serial line's work and the thread it runs on; while it runs, the
    // search, the cable test, OK and the defaults are disabled and the window stays open.
    Setup(EditorSettings& settings, UploadLink& link, Wire& wire, SettingsStore& store,
          UiServices& ui, std::function<void()> loadDefaults, const PortLister& ports,
          SpeechEngine& speech, QWidget* parent = nullptr);

    // The controls show the settings as they are (each time the dialog is shown).
    void ShowSettings();
    // OK: the port chosen becomes the port of the serial line...
    void StorePort();
    // ... and the start-up options and the previews' sound (CW speed and tone, beep length,
    // speech rate and voice) are kept in the settings.
    void StoreOptionsAndPreviewSound();
    // Handlers of the buttons.
    void onOkClicked();
    void onLoadDefaultsClicked();
    // Searches the ports on the wire's thread; each port tried is shown checked, and the port
    // found becomes the port in use.
    void onFindPortClicked();
    // Says how to make the loopback, asks to go on, then tests the cable on the port chosen.
    void onTestCableClicked();
    // Fills the device lists from the system's serial devices and the stored choices.
    void RefreshDevices();

    // Told when the settings changed (OK, a port found), to keep them.
    std::function<void()> settingsChanged;

    // Closing by Escape or the window's close command applies nothing.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void storeDevice(int index);
    // The engine's voices in the voice box, the stored one chosen.
    void ShowVoices();

    EditorSettings& settings_;
    UploadLink& link_;
    Wire& wire_;
    QPointer<QWidget> focusBeforeWire_; // where the keyboard stood when the line's work began
    UiServices& ui_;
    SettingsStore& store_;
    const PortLister& ports_;
    std::function<void()> loadDefaults_;
    SpeechEngine& speech_;
    CallTarget* fromLine_; // what the serial line's work shows here, on the window's thread

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QLabel* picture;                            // the Setup button's picture
    QTextEdit* helpText;                        // the help panel
    std::array<QRadioButton*, 4> portOptions{}; // "Serial Port 1" to "Serial Port 4"
    std::array<QComboBox*, 4> portDevices{};    // the device each port number names
    QPushButton* findPortButton;                // "Find Serial Port"
    QPushButton* testCableButton;               // "Test Cable...": the loopback test
    QPushButton* loadDefaultsButton;            // "Load Editor With Default Values"
    QCheckBox* showTipsCheck;                   // "At Program Start, Show StartupTips"
    QCheckBox* showButtonHelpCheck;             // "At Program Start, Show Toolbar Button Help."
    QSpinBox* cwSpeedBox;                       // the CW preview's speed, 5 to 40 WPM
    QSpinBox* cwToneBox;                        // the CW preview's tone, 400 to 1000 Hz
    QSpinBox* beepLengthBox;   // each courtesy beep tone's length in the preview, ms
    QSpinBox* speechRateBox;   // the voice preview's rate, 80 to 300 words per minute
    QComboBox* speechVoiceBox; // the voice preview's voice (item data: the engine's name)
    QPushButton* okButton;     // stores the port, the start-up options and the preview's sound
};

} // namespace rpx
