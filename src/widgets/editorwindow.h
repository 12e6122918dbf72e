#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace rpx {

// What the settings windows share: a help panel across the top, the window's own contents,
// and at the bottom the picture of the window's toolbar button and an OK button that hides
// the window.
class EditorWindow : public QDialog {
    Q_OBJECT
public:
    EditorWindow(const QString& title, int picture, QWidget* parent);

    QTextEdit* Text1; // the help panel
    QLabel* Image1;   // the picture of the window's toolbar button
    QPushButton* cmdOk;

    // The OK button: hides the window. A window that stores on OK does so first.
    virtual void cmdOk_Click();

protected:
    // Where the window's own contents go.
    QVBoxLayout* contents() const { return contents_; }

private:
    QVBoxLayout* contents_;
};

} // namespace rpx
