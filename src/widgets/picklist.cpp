#include "picklist.h"

#include <QKeyEvent>
#include <QMouseEvent>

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

} // namespace rpx
