#pragma once

#include <array>
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace rpx {

class AudioOutput;
class MessageSpeech;
class Pacer;
class PickList;
class PreviewButtons;
class UiServices;
struct VoiceLists;

// The word construction dialog: one voice message composed word by word from the vocabulary.
class WordDialog : public QDialog {
    Q_OBJECT
public:
    // pacer: the clock of the 500 ms arming; speech and audio: the spoken preview of the
    // message being built and where it plays.
    WordDialog(UiServices& ui, Pacer& pacer, MessageSpeech& speech, AudioOutput& audio,
               QWidget* parent = nullptr);

    // The message the next showing builds: its number (1 to 12) and its words.
    void setMessage(int number, const QString& words);
    // The message as the dialog ended: what OK took (exec() gave QDialog::Accepted), else the
    // words it opened with.
    [[nodiscard]] QString message() const { return endedWith_; }

    PreviewButtons* previews;

    int ConstructionWordCount = 0; // words added in this showing (at most 15)
    int WordCursor = 0;            // words before the cursor: where the next word goes
    bool ChangingInPlace = false;  // the owner moved the cursor into a message that waited
                                   // for Clear: it is changed word by word where it stands
    bool ClicksReady = false;      // false for the first 500 ms after each showing

    // Fills the three word lists (once, at start-up).
    void FillLists(const VoiceLists& lists);
    void Activate();
    // The end of the arming delay: the buttons count from now on.
    void Arm();
    void ShowList(int which); // 0 All Words, 1 Call Letters, 2 Special
    void AddWord(const QString& word);
    void onBackspaceClicked();
    void onClearClicked();
    void onCancelClicked();
    void onOkClicked();
    [[nodiscard]] QString Words() const;
    // Shows words, the cursor after them (or after the first cursor words).
    void SetWords(const QString& words, int cursor = -1);
    // Puts the cursor after the first n words (0: before them all), said to a screen reader
    // when heard.
    void MoveWordCursor(int n, bool heard = false);
    // Shows only the words of All Words that hold text (all when empty), the best match
    // current: a word that begins with it before one that holds it.
    void FindWord(const QString& text);
    // The message being built as word codes ("275,004"); a word not in the vocabulary is left
    // out.
    [[nodiscard]] QString Codes() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Backspace: as its button
    // The message's keys and clicks move its word cursor; Enter in the search field picks.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    void SetEditing(bool enabled);
    void ShowLength();
    // As tall as its contents need at its width (a note shown, a message wrapped on more
    // lines), within the screen.
    void KeepWhole();
    // The current word found, as a screen reader hears it: "Hundred, 2 of 4".
    [[nodiscard]] QString FoundWordText() const;
    // The message being built as a screen reader hears it: "Message 1: Rpx 4, about 1.1 s".
    [[nodiscard]] QString SpokenMessage() const;
    int messageNumber_ = 0; // the message being built (1 to 12)
    QString openingWords_;  // its words as the dialog opened
    QString endedWith_;     // the message as the dialog ended
    MessageSpeech& speech_;
    UiServices& ui_;
    Pacer& pacer_;
    int armingRound_ = 0; // which showing the pending arming belongs to
    // The current word of All Words is the one "Find a word" found (by typing, or Up and Down
    // there): the word its Enter adds. A word made current otherwise (clicked while the lists
    // waited) is not.
    bool searchFound_ = false;

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    std::array<QLabel*, 2> headings{}; // "Word Construction For Message n", "Voice Word Table"
    QPlainTextEdit* wordBox;           // the message being composed; its cursor stands between
                                       // words (Left, Right, Home, End, a click)
    QLabel* cursorNote;                // where a new word goes, while not at the end
    QLineEdit* searchField;            // "Find a word": filters All Words, Enter picks
    QRadioButton* allWordsOption;      // which word list is shown
    QRadioButton* callLettersOption;
    QRadioButton* specialOption;
    PickList* allWordsList;
    PickList* callLettersList;
    PickList* specialList;
    QPushButton* backspaceButton; // takes the last word away
    QPushButton* clearButton;     // starts the message anew
    QPushButton* cancelButton;    // keeps the old message
    QPushButton* okButton;        // takes the composed message
    QLabel* waitingNote;          // why the word lists wait, shown while they do
    QLabel* lengthLabel;          // "Length: about 3.1 s" of the message being built
    QPushButton* playButton;      // speaks the message being built (Stop meanwhile)
    QLabel* playReasonLabel;      // why nothing can play, once it is so
};

} // namespace rpx
