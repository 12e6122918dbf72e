#pragma once

#include "editors/keypadrules.h"
#include "widgets/accessibility.h"

#include <array>
#include <memory>
#include <QDialog>
#include <QList>
#include <QPointer>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace rpx {

class Pacer;
class UiServices;

// What the keypad asks for in its next showing.
struct KeypadRequest {
    int layout = 3;      // which keys are shown (1 to 8)
    int maxLength = 7;   // the longest entry
    QString heading;     // what is being entered
    QString value;       // the value the entry starts from
    int rule = 0;        // the check OK applies (0 to 11)
    QString field;       // the field's name, for a screen reader; empty: the heading
    QString form;        // the values it takes, in words: shown under the heading and said
    int exactLength = 0; // the entry must have exactly this many keys (0: any length)
};

// The keypad entry dialog: a sixteen-key DTMF pad with OK, Cancel, Clear and Delay. Keys are
// ignored for the first 500 ms after each showing. The keyboard's digits, "*", "#", A to D,
// Backspace, Enter (OK), Escape (Cancel) and Delete (Clear) work like the buttons.
class KeypadDialog : public QDialog {
    Q_OBJECT
public:
    // pacer: the clock of the 500 ms arming.
    KeypadDialog(UiServices& ui, Pacer& pacer, QWidget* parent = nullptr);

    // What the next showing asks for.
    void setEntry(const KeypadRequest& entry) { entry_ = entry; }
    [[nodiscard]] const KeypadRequest& askedFor() const { return entry_; }
    // The entry as the dialog ended: what OK took, or after Cancel the value it started from.
    [[nodiscard]] QString entry() const;

    // State of the entry, reset at every showing.
    bool KeysReady = false;    // false for the first 500 ms after each showing
    bool FirstKey = true;      // the next key replaces the value shown
    bool DelayEntered = false; // the entry ends in a Delay (",")
    QString OpeningValue;      // what Cancel puts back

    // The sixteen character keys in pad order (row by row: 1 2 3 A, 4 5 6 B, 7 8 9 C,
    // * 0 # D).
    [[nodiscard]] const std::array<QPushButton*, 16>& Keys() const { return keys_; }
    // The key for a character, or nullptr.
    [[nodiscard]] QPushButton* KeyFor(QChar c) const;

    // Each showing by the program: the layout's keys, the heading and value, arming anew.
    void Activate();
    // The end of the arming delay: clicks count from now on, and the keys typed since the
    // showing are taken in the order they came.
    void Arm();
    // A character key, clicked or typed.
    void CharacterKey(QChar c);
    void onDelayClicked();
    void onClearClicked();
    void onCancelClicked();
    void onOkClicked();
    // Backspace on the keyboard: takes the last character away.
    void Backspace();
    // Shows the entry, and tells assistive technology what it now holds. A key that changed it
    // (heard: true) has a screen reader say the entry ("Entry: 17").
    void ShowEntry(const QString& entry, bool heard = false);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    KeypadRequest entry_;
    QPushButton* makeKey(QChar character);
    std::array<QPushButton*, 16> keys_{};
    UiServices& ui_;
    Pacer& pacer_;
    // What a typed key does (true: it was one of the keypad's keys).
    bool TypedKey(const QKeyEvent& event);
    int armingRound_ = 0; // which showing the pending arming belongs to
    // While shown: keys typed before the window system made the keypad the active window
    // (aimed at the window below, which the keypad blocks) come to the keypad.
    std::shared_ptr<void> keysToThis_;
    // Keys typed before the arming ended (key, text), taken when it ends.
    QList<std::pair<int, QString>> typedWhileArming_;

private:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QLabel* headingLabel;      // what is being entered
    QLabel* formLabel;         // ... and the values it takes ("whole seconds, 1 to 1800, or
                               // empty"), hidden when there are none
    ReadOutLabel* display;     // the entry
    QPushButton* okButton;     // checks the entry and takes it
    QPushButton* cancelButton; // puts the opening value back
    QPushButton* clearButton;  // empties the entry
    QPushButton* delayButton;  // adds a Delay (",")
};

// Shows the keypad dialog modally; the real keypad of the editor.
class DialogKeypad : public KeypadService {
public:
    DialogKeypad(UiServices& ui, Pacer& pacer, QWidget* parent)
        : ui_(ui), pacer_(pacer), parent_(parent)
    {
    }
    ~DialogKeypad() override;
    QString GetKeyPadValue(int layout, int maxLen, const QString& heading, const QString& value,
                           int rule) override;
    void describeNextEntry(const QString& field, const QString& form) override
    {
        nextField_ = field;
        nextForm_ = form;
    }
    void requireNextLength(int keys) override { nextLength_ = keys; }
    // The dialog, created on first use.
    KeypadDialog& Dialog();

private:
    UiServices& ui_;
    Pacer& pacer_;
    QWidget* parent_;
    QPointer<KeypadDialog> dialog_;
    QString nextField_; // what describeNextEntry said of the next entry
    QString nextForm_;
    int nextLength_ = 0;
};

} // namespace rpx
