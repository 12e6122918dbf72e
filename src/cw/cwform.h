#pragma once

#include "widgets/editorwindow.h"

#include <array>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace rpx {

class Configuration;
class PickList;

// The CW identification message (up to 16 characters, built anew after Clear) and the four
// courtesy beep choices; both stored on OK. Closing the window otherwise stores nothing.
class CWForm : public EditorWindow {
    Q_OBJECT
public:
    explicit CWForm(Configuration& config, QWidget* parent = nullptr);

    QLabel* messageDisplay;                  // the CW message being built
    QLabel* lengthLabel;                     // its length ("CW Buffer Size =")
    PickList* characterList;                 // the CW characters, picked to add one
    QPushButton* clearButton;                // starts a new message
    std::array<QLabel*, 5> beepCaptions{};   // the four situations, then "Beep Frequency"
    std::array<QComboBox*, 4> beepChoices{}; // each situation's courtesy beep
    int CWCharCount = 0;                     // characters added since Clear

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
    void onOkClicked() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Configuration& config_;
};

} // namespace rpx
