#pragma once

#include "widgets/editorwindow.h"

#include <array>

class QLabel;

namespace rpx {

class ClickableLabel;
class Configuration;
class KeypadService;

// The timers editor: six long timers (seconds) and two short ones (tenths of a second), each
// cell edited on the keypad and stored at once.
class Timers : public EditorWindow {
    Q_OBJECT
public:
    Timers(Configuration& config, KeypadService& keypad, QWidget* parent = nullptr);

    std::array<QLabel*, 6> longCaptions{};
    std::array<ClickableLabel*, 6> longCells{};
    std::array<QLabel*, 2> shortCaptions{};
    std::array<ClickableLabel*, 2> shortCells{};

    void ShowTimers();
    void SaveTimers();
    static QString TimersHeading(int sel);
    void onLongTimerClicked(int index);
    void onShortTimerClicked(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Configuration& config_;
    KeypadService& keypad_;
};

} // namespace rpx
