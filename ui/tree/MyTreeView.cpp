/*
 * Emits each selection change and context-menu request as a signal before the base view handles
 * it, and draws placeholder text over the empty viewport when the model's root has no rows.
 */
#include "ui/tree/MyTreeView.h"

#include <QContextMenuEvent>
#include <QPainter>

MyTreeView::MyTreeView(QWidget *parent)
    : QTreeView(parent)
{
}

void MyTreeView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    emit onSelectionChanged(selected, deselected);
    QTreeView::selectionChanged(selected, deselected);
}

void MyTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    emit createContextMenu();
    // The scroll area's handling ignores the event, so it still travels to the parents.
    QTreeView::contextMenuEvent(event);
}

void MyTreeView::setPlaceholderText(const QString &text)
{
    if (text == m_placeholderText)
        return;
    m_placeholderText = text;
    viewport()->update();
}

void MyTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // Base painting runs first so the text lies on top; nothing is drawn without text, without a
    // model, or while the root has rows.
    if (m_placeholderText.isEmpty() || !model() || model()->rowCount(rootIndex()) > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(12, 16, -12, -12);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_placeholderText);
}
