#include "ui/common/TaskRunner.h"

#include "ui/common/ProgressForm.h"

#include <QDeadlineTimer>
#include <QThread>

TaskRunner::TaskRunner(QWidget *parent, const QString &title)
    : m_form(std::make_unique<ProgressForm>(title, parent))
{
}

TaskRunner::~TaskRunner() = default;

ProgressForm *TaskRunner::form() const
{
    return m_form.get();
}

bool TaskRunner::run(QThread &worker)
{
    ProgressForm *form = m_form.get();
    // Queued behind every report the worker sent, so a final report is always seen first.
    QObject::connect(&worker, &QThread::finished, form, [form] { form->workerEnded(); });
    worker.start(QThread::InheritPriority);
    const int result = form->exec();
    // The worker may still be touching its database or the dialog's flag: nothing is
    // refreshed, and neither object destroyed, before it ended.
    worker.wait(QDeadlineTimer(QDeadlineTimer::Forever));
    return result == QDialog::Accepted && !form->isCanceled();
}

bool runTask(QWidget *parent, const QString &title,
             const std::function<std::unique_ptr<QThread>(ProgressForm *)> &makeWorker)
{
    TaskRunner task(parent, title);
    std::unique_ptr<QThread> worker = makeWorker(task.form());
    if (!worker)
        return false;
    const bool ok = task.run(*worker);
    worker.reset();
    return ok;
}
