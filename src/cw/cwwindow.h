#pragma once

#include "widgets/editorwindow.h"

#include <array>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace rpx {

class AudioOutput;
class Configuration;
class ConfigurationChanges;
struct EditorSettings;
class PickList;
class PreviewButtons;

// The CW identification message (up to 16 characters, built anew after Clear) and the four
// courtesy beep choices; both stored on OK. Closing the window otherwise stores nothing.
class CwWindow : public EditorWindow {
    Q_OBJECT
public:
    // settings: the preview's speed, tone and beep length; audio: where previews play.
    CwWindow(const Configuration& config, ConfigurationChanges& changes,
             const EditorSettings& settings, AudioOutput& audio, QWidget* parent = nullptr);

    int CWCharCount = 0;      // characters added since Clear
    PreviewButtons* previews; // the five Play buttons: Stop while playing

    // Fill the character list and the beep choices (once, at start-up).
    void BuildCWCharacterList();
    void BuildCourtesyBeepChoices();
    // Shows the stored message and beeps; stores the ones shown.
    void LoadCW();
    void SaveCW();
    // Clear: an empty message, the character list enabled.
    void onClearClicked();
    // Adds a character to the message (at most 16).
    void AddCharacter(const QString& character);
    // Backspace: the last character (or group) of the message being built goes.
    void RemoveLastCharacter();
    void onOkClicked() override;
    // Escape or the window's close button: nothing is stored, and a screen reader is told so
    // when the window showed something else than what is stored.
    void reject() override;
    // The length label, after the message or the speed changed.
    void RefreshLength();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The courtesy beep choice k (0 to 3) as the window shows the stored value.
    [[nodiscard]] int StoredBeepChoice(int k) const;
    // The message as a screen reader hears it: "CW message: DE W1AW".
    [[nodiscard]] QString SpokenMessage() const;
    // Shows the message, and names it so for a screen reader.
    void ShowMessage(const QString& text);
    const Configuration& config_;
    ConfigurationChanges& changes_; // the one door for a change
    const EditorSettings& settings_;

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QLabel* messageDisplay;                        // the CW message being built
    QLabel* lengthLabel;                           // its length ("CW Buffer Size =")
    PickList* characterList;                       // the CW characters, picked to add one
    QPushButton* clearButton;                      // starts a new message
    std::array<QLabel*, 5> beepCaptions{};         // the four situations, then "Beep Frequency"
    std::array<QComboBox*, 4> beepChoices{};       // each situation's courtesy beep
    QLabel* durationLabel;                         // the message's length on air: "7.9 s at 20 WPM"
    QPushButton* playMessageButton;                // plays the message being built (Stop meanwhile)
    std::array<QPushButton*, 4> beepPlayButtons{}; // play each situation's beep choice
    QLabel* waitingNote;     // "Waiting: press Clear ...", while picks are refused
    QLabel* previewNote;     // the preview only approximates the controller
    QLabel* playReasonLabel; // why nothing can play, once it is so
};

} // namespace rpx
