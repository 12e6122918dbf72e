#pragma once

#include <QAccessible>
#include <QListWidget>
#include <QPersistentModelIndex>

namespace rpx {

// A list to pick items from, one pick per gesture whatever the desktop's style: a click picks
// the item once (also where the style activates items on a single click); a double click
// picks it once, as the click it begins with; Enter, Return or Space pick the current item
// and go no further, so the window's default button is not pressed as well.
class PickList : public QListWidget {
    Q_OBJECT
public:
    explicit PickList(QWidget* parent = nullptr);

    // A list that waits (for Clear, say) can still be reached, read and browsed, but a pick
    // is refused (refused() instead of picked()); a screen reader is told why as the list is
    // reached: waitingReason is its description.
    void setWaiting(bool waiting, const QString& waitingReason = {});
    [[nodiscard]] bool waiting() const { return waiting_; }
    // Picks the current item as Enter does (refused while waiting); false when there is none
    // to pick (none current, or hidden, or disabled).
    bool pickCurrent();

signals:
    void picked(QListWidgetItem* item);
    void refused(); // a pick while waiting

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A screen reader is told of the current and the selected item by its row, and only while
    // the list has the keyboard (see picklist.cpp).
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPersistentModelIndex pressed_; // the item under the left button's press
    bool doubleClicking_ = false;   // the press in progress is a double click's second one
    bool waiting_ = false;
    void pickItem(QListWidgetItem* item);
    void TellItem(QAccessible::Event kind, const QModelIndex& index);
};

} // namespace rpx
