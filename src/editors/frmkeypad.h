#pragma once

#include "editors/keypadrules.h"

#include <array>
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;

namespace rpx {

class Pacer;
class UiServices;

// The keypad entry dialog: a sixteen-key DTMF pad with OK, Cancel, Clear and Delay. Keys are
// ignored for the first 500 ms after each showing. The keyboard's digits, "*", "#", A to D,
// Backspace, Enter (OK), Escape (Cancel) and Delete (Clear) work like the buttons.
class frmKeyPad : public QDialog {
    Q_OBJECT
public:
    // pacer: the clock of the 500 ms arming.
    frmKeyPad(UiServices& ui, Pacer& pacer, QWidget* parent = nullptr);

    // Settings of the next entry.
    int KeyPadLayout = 3;
    int KeyPadMaxLen = 7;
    QString KeyPadHeading;
    QString KeyPadValue;
    int KeyPadRule = 0;

    // State of the entry, reset at every showing.
    bool KeysReady = false;
    bool FirstKey = true;
    bool DelayEntered = false;
    QString OpeningValue;

    QLabel* headingLabel;
    QLabel* display;
    QPushButton *okButton, *cancelButton, *clearButton, *delayButton;

    // The sixteen character keys in pad order (row by row: 1 2 3 A, 4 5 6 B, 7 8 9 C,
    // * 0 # D).
    [[nodiscard]] const std::array<QPushButton*, 16>& Keys() const { return keys_; }
    // The key for a character, or nullptr.
    [[nodiscard]] QPushButton* KeyFor(QChar c) const;

    void Activate();
    // The end of the arming delay: keys count from now on.
    void Arm();
    void CharacterKey(QChar c);
    void onDelayClicked();
    void onClearClicked();
    void onCancelClicked();
    void onOkClicked();
    void Backspace();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QPushButton* makeKey(QChar character);
    std::array<QPushButton*, 16> keys_{};
    UiServices& ui_;
    Pacer& pacer_;
    int armingRound_ = 0; // which showing the pending arming belongs to
    int baseHeight_ = 0;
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
    // The dialog, created on first use.
    frmKeyPad& Dialog();

private:
    UiServices& ui_;
    Pacer& pacer_;
    QWidget* parent_;
    QPointer<frmKeyPad> dialog_;
};

} // namespace rpx
