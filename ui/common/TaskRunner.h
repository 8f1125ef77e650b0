#pragma once

#include <QString>

#include <functional>
#include <memory>

class ProgressForm;
class QThread;
class QWidget;

// Runs one worker thread under a modal progress dialog, the way every command does:
//
//     TaskRunner task(this, tr("IDS_STARTING_EXPORT_CONTACTS_TO_FILE"));
//     ExportToFileThread worker(contacts, code, path, task.form(), this);
//     if (task.run(worker))
//         refresh();
//
// Declare the worker after the runner so that it is destroyed first.
class TaskRunner final
{
    Q_DISABLE_COPY_MOVE(TaskRunner)

public:
    TaskRunner(QWidget *parent, const QString &title);
    ~TaskRunner();

    // The dialog to hand to the worker.
    ProgressForm *form() const;

    // Starts `worker`, runs the dialog until a final report or a cancel, then waits for the
    // worker to end, however long that takes. True exactly when the dialog was accepted and
    // not canceled. Call once.
    bool run(QThread &worker);

private:
    std::unique_ptr<ProgressForm> m_form;
};

// The same for a worker made on the spot: `makeWorker` receives the dialog and returns the
// worker (not started). The worker is destroyed before the dialog.
bool runTask(QWidget *parent, const QString &title,
             const std::function<std::unique_ptr<QThread>(ProgressForm *)> &makeWorker);
