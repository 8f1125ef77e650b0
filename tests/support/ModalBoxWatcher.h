#pragma once

// Answers the application's modal message boxes from the event loop, so that tests can drive
// code that blocks in QMessageBox::exec(). Records every box it answered.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowFlags flags;
    Qt::TextFormat textFormat = Qt::AutoText;
    QString styleSheet;
    // Whatever the test wants to know about the rest of the application while the box is up.
    bool probe = false;
};

class ModalBoxWatcher final : public QObject
{
    Q_DISABLE_COPY_MOVE(ModalBoxWatcher)

public:
    // `answer` is the button clicked on every box; `probe` runs while the box is up.
    explicit ModalBoxWatcher(QMessageBox::StandardButton answer = QMessageBox::Ok,
                             std::function<bool()> probe = {})
        : m_answer(answer)
        , m_probe(std::move(probe))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    const QList<SeenBox> &seen() const { return m_seen; }

    // Instead of clicking, close the next boxes with the Escape key.
    void answerWithEscape() { m_escape = true; }

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_answered.data())
            return;
        m_answered = box;
        SeenBox seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.flags = box->windowFlags();
        seen.textFormat = box->textFormat();
        seen.styleSheet = box->styleSheet();
        seen.probe = m_probe ? m_probe() : false;
        m_seen.append(seen);
        if (m_escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
            return;
        }
        if (QAbstractButton *button = box->button(m_answer))
            button->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_answer;
    std::function<bool()> m_probe;
    bool m_escape = false;
    QTimer m_timer;
    QPointer<QMessageBox> m_answered;
    QList<SeenBox> m_seen;
};
