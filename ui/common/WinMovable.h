#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets the user drag a frameless window with the left mouse button. Install one per window and
// keep it alive as long as the window.
class WinMovable final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WinMovable)

public:
    explicit WinMovable(QWidget *target);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_target;
    // Cursor position relative to the window's top-left corner when the left button went down.
    QPoint m_pressPoint;
    bool m_dragging = false;
};
