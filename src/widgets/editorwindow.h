#pragma once

#include "widgets/windowtable.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace rpx {

class ContentScrollArea;

// What the settings windows share: a help panel across the top, the window's own contents,
// and at the bottom the picture of the window's toolbar button and an OK button that hides
// the window.
class EditorWindow : public QDialog {
    Q_OBJECT
public:
    // kind: the window's entry in the window table gives its title, picture, help and purpose.
    EditorWindow(WindowKind kind, QWidget* parent);

    // The OK button: hides the window. A window that stores on OK does so first.
    virtual void onOkClicked();

    // The help panel's text, and what a screen reader says of the window as it opens: its
    // purpose in a sentence and, in the first window of the editor to open, where its help is
    // (Shift+F1 reads the help panel, F1 opens the guide: "Help: Shift+F1; guide: F1.").
    void setHelp(const QString& help, const QString& purpose);
    // The property of the window the editor windows belong to that says the help's keys were
    // said once.
    static constexpr char kHelpKeysTold[] = "helpKeysTold";

protected:
    // Where the window's own contents go.
    QVBoxLayout* contents() const { return contents_; }
    // Shown by the program: Tab goes through the window's own controls in reading order, then
    // OK; focus starts on the first value cell (or the first control); the help text is the
    // window's description, which a screen reader reads as the window opens.
    void showEvent(QShowEvent* event) override;

public:
    void setVisible(bool visible) override;

protected:
private:
    QVBoxLayout* contents_;
    QWidget* scrolled_; // the help and the contents, which scroll when the screen is small
    ContentScrollArea* scrollArea_;
    bool hadKeyboard_ = false; // the window has had the keyboard since it opened
    QString purpose_;          // the window's purpose in a sentence
    // What a screen reader says of the window as it opens.
    [[nodiscard]] QString spokenDescription() const;
    // Says the whole help to a screen reader (Shift+F1).
    void readHelp();
    // Keeps the window at least as tall as its wrapped texts need at its narrowest: a window's
    // least size takes no account of text that wraps, so a long voice message would otherwise
    // lie over the next one.
    void KeepRoomForWrappedText();

protected:
    // Its controls: reached from outside by their object names (the member's name,
    // and its index in an array).
    QTextEdit* helpText;   // the help panel
    QLabel* picture;       // the picture of the window's toolbar button
    QPushButton* okButton; // stores what the window stores on OK, and hides it
};

} // namespace rpx
