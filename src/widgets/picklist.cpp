#include "picklist.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace rpx {

PickList::PickList(QWidget* parent) : QListWidget(parent)
{
    // Disabled, the list is still read: dark grey on the light base instead of the style's
    // faint grey (about 7:1 instead of 1.6:1).
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x4D, 0x4D, 0x4D));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xEF, 0xEF, 0xEF));
    setPalette(p);
}

void PickList::setWaiting(bool waiting, const QString& waitingReason)
{
    waiting_ = waiting;
    setAccessibleDescription(waiting ? waitingReason : QString());
}

void PickList::pickItem(QListWidgetItem* item)
{
    if (waiting_)
        emit refused();
    else
        emit picked(item);
}

bool PickList::pickCurrent()
{
    QListWidgetItem* item = currentItem();
    if (!item || item->isHidden() || !(item->flags() & Qt::ItemIsEnabled))
        return false;
    pickItem(item);
    return true;
}

void PickList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = indexAt(event->position().toPoint());
        doubleClicking_ = false;
    }
    QListWidget::mousePressEvent(event);
}

void PickList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        doubleClicking_ = true;
    QListWidget::mouseDoubleClickEvent(event);
}

void PickList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex released = indexAt(event->position().toPoint());
    const bool pick = !doubleClicking_ && pressed_.isValid() && released == pressed_;
    pressed_ = QPersistentModelIndex();
    doubleClicking_ = false;
    if (pick) {
        if (QListWidgetItem* item = itemFromIndex(released);
            item && (item->flags() & Qt::ItemIsEnabled))
            pickItem(item);
    }
}

void PickList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool pickKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (pickKey && event->modifiers() == Qt::NoModifier) {
        if (QListWidgetItem* item = currentItem(); item && (item->flags() & Qt::ItemIsEnabled))
            pickItem(item);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// Qt's list names its current item to a screen reader by the item's place among the rows
// shown, which is another item's once rows are hidden (Find a word shows only the words found):
// the screen reader would name one word while Enter adds another. A screen reader knows each
// item by its row, and is told so here. And it is told only while the list has the keyboard:
// the current item moved from the search field (Down there) would otherwise take the screen
// reader's attention away from the field the owner types in, and what the field says of the
// word found would go unheard.
void PickList::TellItem(QAccessible::Event kind, const QModelIndex& index)
{
    if (!QAccessible::isActive() || !index.isValid() || !hasFocus())
        return;
    QAccessibleEvent event(this, kind);
    event.setChild(index.row());
    QAccessible::updateAccessibility(&event);
}

void PickList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Past QListView's own, which tells the wrong item.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    QAbstractItemView::currentChanged(current, previous);
    TellItem(QAccessible::Focus, current);
}

void PickList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    TellItem(QAccessible::SelectionAdd, selected.indexes().value(0));
    TellItem(QAccessible::SelectionRemove, deselected.indexes().value(0));
    // Past QListView's own, which tells the wrong item.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    QAbstractItemView::selectionChanged(selected, deselected);
}

void PickList::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // The list is said as it takes the keyboard, then its current item (which is where a pick
    // and what is said of it go): once the list's own news has gone out.
    QTimer::singleShot(0, this, [this] { TellItem(QAccessible::Focus, currentIndex()); });
}

} // namespace rpx
