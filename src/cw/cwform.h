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

    QLabel* messageDisplay;
    QLabel* lengthLabel;
    PickList* characterList;
    QPushButton* clearButton;
    std::array<QLabel*, 5> beepCaptions{};
    std::array<QComboBox*, 4> beepChoices{};
    int CWCharCount = 0;

    void BuildCWCharacterList();
    void BuildCourtesyBeepChoices();
    void LoadCW();
    void SaveCW();
    void onClearClicked();
    void AddCharacter(const QString& character);
    void onOkClicked() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Configuration& config_;
};

} // namespace rpx
