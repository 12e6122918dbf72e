#pragma once

#include "widgets/editorwindow.h"

#include <array>

class QLabel;

namespace rpx {

class ClickableLabel;
class Configuration;
class ConfigurationChanges;
class KeypadService;

// The timers editor: six long timers (seconds) and two short ones (tenths of a second), each
// cell edited on the keypad and stored at once.
class Timers : public EditorWindow {
    Q_OBJECT
public:
    Timers(const Configuration& config, ConfigurationChanges& changes, KeypadService& keypad,
           QWidget* parent = nullptr);

    // Shows the stored values; stores the values shown.
    void ShowTimers();
    void SaveTimers();
    // The keypad's heading: 0 to 5 the long timers, 10 and 11 the short ones.
    static QString TimersHeading(int sel);
    // A cell clicked: its value edited on the keypad and stored at once.
    void onLongTimerClicked(int index);
    void onShortTimerClicked(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Configuration& config_;
    ConfigurationChanges& changes_; // the one door for a change
    KeypadService& keypad_;

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    std::array<QLabel*, 6> longCaptions{};       // the long timers' names...
    std::array<ClickableLabel*, 6> longCells{};  // ... and their seconds, clicked to edit
    std::array<QLabel*, 2> shortCaptions{};      // the short timers' names...
    std::array<ClickableLabel*, 2> shortCells{}; // ... and their tenths, clicked to edit
};

} // namespace rpx
