#pragma once

#include <QLabel>

namespace rpx {

// A value cell that is edited by clicking it (or, from the keyboard, Space or Enter once it
// has the focus, which it shows with a frame). It shows the keypad pointer while the mouse is
// over it. To assistive technology it is a button: its accessible name (the field's caption,
// set by its window) is what it is, its value what it holds, and pressing it edits it.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    // What a screen reader reads after the name: the value, or "empty".
    [[nodiscard]] QString spokenValue() const;
    // Sets the text and tells assistive technology that the value changed.
    void setValue(const QString& value);
    // A wrapped value keeps the height it needs at the cell's narrowest (its least height),
    // not a height that follows the width: a window's least size then holds every line, and
    // a cell never lies over the next one.
    [[nodiscard]] bool hasHeightForWidth() const override { return false; }

public slots:
    // As a click.
    void press() { emit clicked(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The pointer shown over clickable cells.
QCursor CellPointer();

} // namespace rpx
