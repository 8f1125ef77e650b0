#pragma once

// Drives code that blocks in a modal dialog's exec(): every modal window that comes up is
// handed, once, to the first handler registered for its class; message boxes without a handler
// are answered with Ok and recorded. Polls from the event loop, so it works inside nested loops.

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalDialogDriver final : public QObject
{
    Q_DISABLE_COPY_MOVE(ModalDialogDriver)

public:
    ModalDialogDriver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    // `handle` gets every new modal window of class T (or a subclass), in the order they come.
    // Handlers registered for the same class take turns: the first one not yet used, then the
    // last one again for every further window.
    template <typename T>
    void on(std::function<void(T *)> handle)
    {
        m_handlers.append({&T::staticMetaObject, [handle](QWidget *w) { handle(static_cast<T *>(w)); }, false});
    }

    // Class names of the modal windows seen so far, in order.
    [[nodiscard]] const QStringList &seen() const { return m_seen; }
    // Texts of the message boxes seen so far, in order.
    [[nodiscard]] const QStringList &boxTexts() const { return m_boxTexts; }

private:
    struct Handler
    {
        const QMetaObject *type;
        std::function<void(QWidget *)> handle;
        bool used;
    };

    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        for (const QPointer<QWidget> &done : std::as_const(m_done)) {
            if (done == w)
                return;
        }
        m_done.append(w);
        m_seen.append(QString::fromLatin1(w->metaObject()->className()));
        if (auto *box = qobject_cast<QMessageBox *>(w))
            m_boxTexts.append(box->text());

        Handler *chosen = nullptr;
        for (Handler &h : m_handlers) {
            if (!w->metaObject()->inherits(h.type))
                continue;
            if (!h.used) {
                chosen = &h;
                break;
            }
            chosen = &h; // the last one of the class, when all were used
        }
        if (chosen) {
            chosen->used = true;
            // From a posted call, not from this timer's slot: a handler that opens a nested
            // modal window (a warning after a click) needs this timer to fire meanwhile, and Qt
            // does not fire a timer again while its own slot runs.
            QPointer<QWidget> target = w;
            QMetaObject::invokeMethod(
                this,
                [handle = chosen->handle, target] {
                    if (target)
                        handle(target);
                },
                Qt::QueuedConnection);
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        }
    }

    QTimer m_timer;
    QList<Handler> m_handlers;
    QList<QPointer<QWidget>> m_done;
    QStringList m_seen;
    QStringList m_boxTexts;
};
