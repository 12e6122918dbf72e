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

    std::array<QLabel*, 6> lblTime1{};
    std::array<ClickableLabel*, 6> lblTimLong{};
    std::array<QLabel*, 2> lblTime2{};
    std::array<ClickableLabel*, 2> lblTimShort{};

    void ShowTimers();
    void SaveTimers();
    static QString TimersHeading(int sel);
    void lblTimLong_Click(int index);
    void lblTimShort_Click(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Configuration& config_;
    KeypadService& keypad_;
};

} // namespace rpx
