#pragma once

#include "widgets/editorwindow.h"

#include <array>
#include <functional>

class QLabel;
class QRadioButton;

namespace rpx {

class AudioOutput;
class ClickableLabel;
class Configuration;
class ConfigurationChanges;
class MessageSpeech;
class PreviewButtons;

// The voice message table: twelve messages in two groups of six, shown as words, each with its
// length as the spoken preview says it and a Play button. Clicking a message opens the word
// construction dialog; a changed message is stored at once as codes.
class Voice : public EditorWindow {
    Q_OBJECT
public:
    // editWords: the word construction dialog on message number's words, giving the message
    // as the dialog ended (the same words after Cancel); speech and audio: the spoken preview
    // and where it plays.
    using WordEditor = std::function<QString(int number, const QString& words)>;
    Voice(const Configuration& config, ConfigurationChanges& changes, WordEditor editWords,
          MessageSpeech& speech, AudioOutput& audio, QWidget* parent = nullptr);

    PreviewButtons* previews;
    int MessageGroup = 0; // 0: messages 1 to 6, 1: 7 to 12

    // Shows the group's stored messages as words.
    void LoadMessages();
    // Stores row index's words as codes.
    void SaveVoice(int index);
    // The blanks in a message's words (0 for two characters or fewer).
    static int CountSpaces(const QString& text);
    // A group chosen; a message clicked: composed in the word dialog, stored when changed.
    void onGroupChosen(int group);
    void onMessageClicked(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] int Offset() const { return MessageGroup > 0 ? 6 : 0; }
    // Row index's length and its Play button's name, for the message stored there.
    void ShowLength(int index);
    const Configuration& config_;
    ConfigurationChanges& changes_; // the one door for a change
    MessageSpeech& speech_;
    WordEditor editWords_;

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    std::array<QRadioButton*, 2> groupOptions{};   // "Message 1 - 6", "Message 7 - 12"
    std::array<QLabel*, 6> messageNumbers{};       // the six messages' numbers...
    std::array<ClickableLabel*, 6> messageCells{}; // ... and their words, clicked to edit
    std::array<QLabel*, 6> lengthLabels{};         // "about 4.2 s" (empty: not known)
    std::array<QPushButton*, 6> playButtons{};     // each message spoken (Stop meanwhile)
    QLabel* playReasonLabel;                       // why nothing can play, once it is so
};

} // namespace rpx
