/*
 * Tests WinMovable by sending synthetic mouse events straight to a frameless window. A left-button
 * press followed by moves must shift the window by the cursor's travel and keep the grabbed point
 * under the cursor. Other buttons, and moves after a release, must leave the window in place, and
 * every press must still reach the window's own handler.
 */
#include "ui/common/WinMovable.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

// Counts the presses that reach the window itself, to prove the mover passes events on.
class PressCounter final : public QWidget
{
public:
    int presses = 0;

protected:
    // Counts the press, then hands the event to QWidget so that default handling stays unchanged.
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

// The global position is the window's pos() plus local, which agrees with the local one for a
// frameless window, whose pos() is its top-left corner.
void send(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF global = QPointF(w->pos() + local);
    QMouseEvent event(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

class TestWinMovable final : public QObject
{
    Q_OBJECT

private slots:
    void drag_data()
    {
        // Stored as an int and cast back to Qt::MouseButton in the test.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left button drags") << int(Qt::LeftButton) << true;
        QTest::newRow("right button does not") << int(Qt::RightButton) << false;
        QTest::newRow("middle button does not") << int(Qt::MiddleButton) << false;
    }

    void drag()
    {
        QFETCH(int, button);
        QFETCH(bool, moves);
        const auto b = Qt::MouseButton(button);
        PressCounter window;
        window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 200, 120);
        WinMovable mover(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Read after the window is exposed, so the comparisons start from where the window really
        // is.
        const QPoint start = window.pos();

        const QPoint grab(10, 12);
        const QPoint cursorStart = start + grab;
        send(&window, QEvent::MouseButtonPress, grab, b, b);
        QCOMPARE(window.presses, 1); // the press still reaches the window
        // The cursor travels (+30, +25) in two steps; positions are relative to the window as it
        // is when each event arrives.
        QPoint cursor = cursorStart + QPoint(15, 5);
        // Moves report no button change but hold b in buttons, as a real drag does. After the
        // first step a moving window sits at start + (15, 5), so the second local position is
        // computed from that new place.
        QMouseEvent move1(QEvent::MouseMove, QPointF(cursor - window.pos()), QPointF(cursor), Qt::NoButton, b, Qt::NoModifier);
        QApplication::sendEvent(&window, &move1);
        cursor = cursorStart + QPoint(30, 25);
        QMouseEvent move2(QEvent::MouseMove, QPointF(cursor - window.pos()), QPointF(cursor), Qt::NoButton, b, Qt::NoModifier);
        QApplication::sendEvent(&window, &move2);

        if (moves) {
            // Worked through: cursor - pos = (cursorStart + (30, 25)) - (start + (30, 25)) = grab
            // = (10, 12).
            QCOMPARE(window.pos(), start + QPoint(30, 25));
            QCOMPARE(cursor - window.pos(), grab); // the grabbed point stays under the cursor
        } else {
            QCOMPARE(window.pos(), start);
        }
    }

    void releaseEndsDrag()
    {
        QWidget window;
        window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 200, 120);
        WinMovable mover(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        send(&window, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        send(&window, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
        const QPoint before = window.pos();
        // A move with no button held, sent after the release.
        send(&window, QEvent::MouseMove, QPoint(50, 40), Qt::NoButton, Qt::NoButton);
        QCOMPARE(window.pos(), before);
    }

    void pressAtTopLeftCornerStillDrags()
    {
        QWidget window;
        window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 200, 120);
        WinMovable mover(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint start = window.pos();
        // A press offset of (0, 0) still starts a drag; the window then follows the cursor by (40,
        // 20).
        send(&window, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
        const QPoint cursor = start + QPoint(40, 20);
        QMouseEvent move(QEvent::MouseMove, QPointF(cursor - window.pos()), QPointF(cursor), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        QCOMPARE(window.pos(), start + QPoint(40, 20));
    }
};

QTEST_MAIN(TestWinMovable)
#include "tst_winmovable.moc"
