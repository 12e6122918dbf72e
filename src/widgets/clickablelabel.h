#pragma once

#include <QLabel>

namespace rpx {

// A value cell that is edited by clicking it (or, from the keyboard, Space or Enter once it
// has the focus). It shows the keypad pointer while the mouse is over it.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The pointer shown over clickable cells.
QCursor CellPointer();

} // namespace rpx
