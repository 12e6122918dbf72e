#pragma once

#include <QStyledItemDelegate>

class QTreeView;
class QTreeWidgetItem;

namespace rpx {

// Texts that wrap within their column, each row as tall as its longest text: a tree view asks
// its delegate for a row's height without the column's width, and so would cut a long text
// ("most licences requi...") on one line. Columns sized to their contents are not wrapped.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* view);
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

private:
    QTreeView* view_;
};

// Each text of a row whole in its tooltip, as it is (a value from a file is plain text).
void WholeTextsInTooltips(QTreeWidgetItem* item);

} // namespace rpx
