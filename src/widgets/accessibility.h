#pragma once

#include <QComboBox>
#include <QLabel>

namespace rpx {

// The program's additions to what assistive technology is told, installed once before the
// first window is built. They apply to the program's own controls below only: Qt's own windows
// (the file dialogs) keep what Qt tells of them.
void InstallAccessibility();

// A combo box of the program's own. A screen reader meets it by what it is for (its name, as its
// label says it: Qt on Linux would name it by its current choice) and hears its current choice
// as its value, as its text and as the selected item of its list, and hears the choice change.
class LabelledComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LabelledComboBox(const QString& name, QWidget* parent = nullptr);

protected:
    // Kept tall enough for its own font's line with the frame around it, whatever the font
    // (the style's hint is tight for fonts with a tall line, as some fixed-pitch fonts have).
    void changeEvent(QEvent* event) override;

private:
    QString spokenChoice_; // the choice a screen reader was last told of
};

// The status bar's text. Its name is the text itself, its text can be read, a screen reader is
// told each time it changes, and it can be reached by the keyboard to be read again.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);
    void setStatus(const QString& text);
};

} // namespace rpx
