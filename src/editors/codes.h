#pragma once

#include "widgets/editorwindow.h"

#include <array>

class QLabel;

namespace rpx {

class ClickableLabel;
class Configuration;
class ConfigurationChanges;
class KeypadService;

// The control codes editor: eight control codes and the unlock number, each cell edited on
// the keypad and stored at once.
class Codes : public EditorWindow {
    Q_OBJECT
public:
    Codes(const Configuration& config, ConfigurationChanges& changes, KeypadService& keypad,
          QWidget* parent = nullptr);

    // Shows the stored values; stores the values shown (a value of the wrong length is kept
    // out).
    void GetCodes();
    void SaveCodes();
    // The keypad's heading for control code index 0 to 9.
    static QString CodeHeading(int index);
    // A cell clicked: its value edited on the keypad and stored at once.
    void onCodeClicked(int index);
    void onUnlockClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Configuration& config_;
    ConfigurationChanges& changes_; // the one door for a change
    KeypadService& keypad_;

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    std::array<QLabel*, 8> codeCaptions{};      // the eight control codes' names...
    std::array<ClickableLabel*, 8> codeCells{}; // ... and their values, clicked to edit
    ClickableLabel* unlockCell;                 // the unlock number, clicked to edit
};

} // namespace rpx
