#include "wrappingcolumns.h"

#include "widgets/plaintext.h"

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidgetItem>

namespace rpx {

WrappingDelegate::WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), view_(view)
{
    view->setTextElideMode(Qt::ElideNone);
    view->setWordWrap(true);
    // A column that changes width changes the rows' heights: every row is measured again,
    // once the view's own pending layout is done (the tree keeps the heights it measured
    // during it, at the column's first, narrow width).
    connect(view->header(), &QHeaderView::sectionResized, this, [this] {
        QMetaObject::invokeMethod(view_, &QTreeView::doItemsLayout, Qt::QueuedConnection);
    });
}

QSize WrappingDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = index.column();
    const int width = view_->columnWidth(column);
    // A hidden column reports width 0; there, and in content-sized columns, the plain hint
    // applies.
    if (width <= 0 || view_->header()->sectionResizeMode(column) == QHeaderView::ResizeToContents)
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem wrapped = option;
    initStyleOption(&wrapped, index);
    wrapped.rect = QRect(0, 0, width, 1); // the view's option wraps (setWordWrap)
    return view_->style()->sizeFromContents(QStyle::CT_ItemViewItem, &wrapped, QSize(), view_);
}

void WholeTextsInTooltips(QTreeWidgetItem* item)
{
    for (int column = 0; column < item->columnCount(); ++column)
        item->setToolTip(column, PlainToolTip(item->text(column)));
}

} // namespace rpx
