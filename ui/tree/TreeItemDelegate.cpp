/*
 * Adds two model values to the usual node drawing: a count from ContactCountRole after the name in
 * a muted colour, and a word-wrapped italic hint from HintRole below the node. sizeHint widens the
 * row for the count and adds the wrapped hint's height, while paint draws the node in the top part
 * and the extras around it. Rows with a hint also show name and hint as a tooltip.
 */
#include "ui/tree/TreeItemDelegate.h"

#include "ui/tree/ItemModelMainTree.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int HintIndent = 24; // under the root's text, past its icon
constexpr int HintMargin = 4;

// Selected rows use the full highlighted-text colour so the extras stay readable on the highlight;
// others use the text colour at 55% opacity.
QColor mutedColour(const QStyleOptionViewItem &option)
{
    if (option.state.testFlag(QStyle::State_Selected))
        return option.palette.color(QPalette::HighlightedText);
    QColor colour = option.palette.color(QPalette::Text);
    colour.setAlphaF(0.55f);
    return colour;
}

QFont hintFont(const QStyleOptionViewItem &option)
{
    QFont font = option.font;
    font.setItalic(true);
    return font;
}

} // namespace

QString TreeItemDelegate::countText(const QModelIndex &index)
{
    const QVariant count = index.data(ItemModelMainTree::ContactCountRole);
    // No count in the model gives an empty string, which callers treat as nothing to draw; 12
    // gives "(12)".
    return count.isValid() ? QStringLiteral("(%1)").arg(count.toInt()) : QString();
}

int TreeItemDelegate::hintWidth(const QStyleOptionViewItem &option)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // Example: a viewport 300 wide with the item's left at 40 gives 260, less 24 and 4 leaves 232;
    // the result never drops below 60.
    const int width = view ? view->viewport()->width() - option.rect.left() : option.rect.width();
    return qMax(60, width - HintIndent - HintMargin);
}

QSize TreeItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString count = countText(index);
    if (!count.isEmpty())
        size.rwidth() += option.fontMetrics.horizontalAdvance(count) + option.fontMetrics.averageCharWidth();
    const QString hint = index.data(ItemModelMainTree::HintRole).toString();
    if (!hint.isEmpty()) {
        const QFontMetrics metrics(hintFont(option));
        // The 10000 height only gives the wrapping room; two margins frame the hint above and
        // below.
        size.rheight() += metrics.boundingRect(QRect(0, 0, hintWidth(option), 10000), Qt::TextWordWrap, hint).height()
                          + 2 * HintMargin;
    }
    return size;
}

void TreeItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString count = countText(index);
    const QString hint = index.data(ItemModelMainTree::HintRole).toString();
    if (count.isEmpty() && hint.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    if (!hint.isEmpty()) // the node itself keeps its usual height at the top of the row
        item.rect.setHeight(QStyledItemDelegate::sizeHint(option, index).height());
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    // Pen and font changes stay within this save and restore.
    painter->save();
    painter->setPen(mutedColour(option));
    if (!count.isEmpty()) {
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const int nameWidth = item.fontMetrics.horizontalAdvance(item.text);
        const int gap = item.fontMetrics.averageCharWidth();
        // Past the name when it fits; a cut name keeps the count out.
        if (nameWidth + gap < text.width()) {
            QRect countRect = text.adjusted(nameWidth + gap, 0, 0, 0);
            painter->setFont(item.font);
            painter->drawText(countRect, Qt::AlignLeft | Qt::AlignVCenter,
                              item.fontMetrics.elidedText(count, Qt::ElideRight, countRect.width()));
        }
    }
    if (!hint.isEmpty()) {
        // The hint starts one margin under the node's part and takes the rest of the row that
        // sizeHint reserved.
        const QRect hintRect(option.rect.left() + HintIndent, item.rect.bottom() + HintMargin, hintWidth(option),
                             option.rect.bottom() - item.rect.bottom() - HintMargin);
        painter->setFont(hintFont(option));
        painter->drawText(hintRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, hint);
    }
    painter->restore();
}

bool TreeItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const QString hint = index.data(ItemModelMainTree::HintRole).toString();
    if (event && event->type() == QEvent::ToolTip && !hint.isEmpty()) {
        // Returning true marks the tooltip as handled so the base delegate doesn't replace it.
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString() + u'\n' + hint, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
