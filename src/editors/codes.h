#pragma once

#include "widgets/editorwindow.h"

#include <array>

class QLabel;

namespace rpx {

class ClickableLabel;
class Configuration;
class KeypadService;

// The control codes editor: eight control codes and the unlock number, each cell edited on
// the keypad and stored at once.
class Codes : public EditorWindow {
    Q_OBJECT
public:
    Codes(Configuration& config, KeypadService& keypad, QWidget* parent = nullptr);

    std::array<QLabel*, 8> codeCaptions{};
    std::array<ClickableLabel*, 8> codeCells{};
    ClickableLabel* unlockCell;

    void GetCodes();
    void SaveCodes();
    static QString CodeHeading(int index);
    void onCodeClicked(int index);
    void onUnlockClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Configuration& config_;
    KeypadService& keypad_;
};

} // namespace rpx
