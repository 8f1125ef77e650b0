#pragma once

#include <QStyledItemDelegate>

// Draws the tree's nodes as usual, then what the model adds beyond their names: the contact
// count beside a database or group, in a muted colour, and below an empty Devices root how to
// attach a phone.
class TreeItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TreeItemDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The count as drawn beside the name: "(12)"; empty when the node has none.
    [[nodiscard]] static QString countText(const QModelIndex &index);

private:
    // The width the hint wraps in: the view's width right of the item's indentation.
    [[nodiscard]] static int hintWidth(const QStyleOptionViewItem &option);
};
