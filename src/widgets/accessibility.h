#pragma once

#include <QComboBox>
#include <QLabel>

class QTreeWidget;

namespace rpx {

// The program's additions to what assistive technology is told, installed once before the
// first window is built. They apply to the program's own controls below only: Qt's own windows
// (the file dialogs) keep what Qt tells of them.
void InstallAccessibility();

// The relative contrast of two colours, 1 to 21, as the WCAG define it.
double Contrast(const QColor& a, const QColor& b);

// Makes the application's disabled text readable: text a user must still read on a disabled
// control (a menu title during an upload, a disabled button that says why) reaches a contrast of
// 4.5:1 against its background, whatever the desktop's colours; it stays paler than the text of
// enabled controls.
void MakeDisabledTextReadable();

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

// A window's note: text to read about the window (how Play sounds, a message's length), not the
// label of a control. A screen reader reads it where the reader goes (flat review, the mouse) as
// a paragraph, but not each time the window is announced again (Orca reads a window's loose
// labels every time the keyboard comes back to it from a dialog it opened).
class NoteLabel : public QLabel {
    Q_OBJECT
public:
    explicit NoteLabel(const QString& text = QString(), QWidget* parent = nullptr);
};

// A window that shows a summary over a list (Check, Compare, Upload History): a screen reader
// hears the summary as the window opens (it is the window's description), and the current row
// each time the list takes the keyboard (Orca would say only the list's name, and nothing at
// all of a list with one row); the first row is current from the start.
void ReadSummaryAndRows(QWidget* window, QLabel* summary, QTreeWidget* list);

// A text shown for reading: the status bar's text, the keypad's entry. A screen reader can read
// its text and is told each time it changes.
class ReadOutLabel : public QLabel {
    Q_OBJECT
public:
    enum class Kind {
        Status, // the status bar's text, named by itself and reached by the keyboard
        Entry,  // an entry in progress, named by what it is
    };
    ReadOutLabel(Kind kind, const QString& what, QWidget* parent = nullptr);
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] QString what() const { return what_; }
    void setReadOut(const QString& text);

protected:
    // The status text shows where the keyboard is: a frame in the highlight colour, as a
    // value cell has (a label's caret alone is hard to see).
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Kind kind_;
    QString what_;
};

} // namespace rpx
