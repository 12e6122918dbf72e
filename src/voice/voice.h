#pragma once

#include "widgets/editorwindow.h"

#include <array>
#include <functional>

class QLabel;
class QRadioButton;

namespace rpx {

class ClickableLabel;
class Configuration;
struct VoiceHandOver;

// The voice message table: twelve messages in two groups of six, shown as words. Clicking a
// message opens the word construction dialog; a changed message is stored at once as codes.
class Voice : public EditorWindow {
    Q_OBJECT
public:
    // showWordDialog runs the word construction dialog on the hand-over values.
    Voice(Configuration& config, VoiceHandOver& handOver, std::function<void()> showWordDialog,
          QWidget* parent = nullptr);

    std::array<QRadioButton*, 2> OptMessSel{};
    std::array<QLabel*, 6> Label1{};
    std::array<ClickableLabel*, 6> lblMess{};
    int MessageGroup = 0;

    void LoadMessages();
    void SaveVoice(int index);
    static int CountSpaces(const QString& text);
    void OptMessSel_Click(int group);
    void lblMess_Click(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] int Offset() const { return MessageGroup > 0 ? 6 : 0; }
    Configuration& config_;
    VoiceHandOver& handOver_;
    std::function<void()> showWordDialog_;
};

} // namespace rpx
