#include "ui/common/WinMovable.h"

#include <QMouseEvent>
#include <QWidget>

WinMovable::WinMovable(QWidget *target)
    : m_target(target)
{
    if (m_target)
        m_target->installEventFilter(this);
}

bool WinMovable::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Work in global coordinates so that a window that already moved under the
            // cursor (or a lagging move event) cannot make it jump.
            m_pressPoint = mouse->globalPosition().toPoint() - m_target->pos();
            m_dragging = mouse->button() == Qt::LeftButton;
            break;
        }
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A release that happened outside the window may never reach us: trust only the
            // button state carried by the move itself.
            if (m_dragging && (mouse->buttons() & Qt::LeftButton))
                m_target->move(mouse->globalPosition().toPoint() - m_pressPoint);
            break;
        }
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    // Never swallow the event: the window's own widgets still see every click.
    return QObject::eventFilter(watched, event);
}
