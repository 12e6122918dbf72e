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

    std::array<QRadioButton*, 2> groupOptions{};
    std::array<QLabel*, 6> messageNumbers{};
    std::array<ClickableLabel*, 6> messageCells{};
    int MessageGroup = 0;

    void LoadMessages();
    void SaveVoice(int index);
    static int CountSpaces(const QString& text);
    void onGroupChosen(int group);
    void onMessageClicked(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] int Offset() const { return MessageGroup > 0 ? 6 : 0; }
    Configuration& config_;
    VoiceHandOver& handOver_;
    std::function<void()> showWordDialog_;
};

} // namespace rpx
