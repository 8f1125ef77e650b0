#pragma once

#include <QString>
#include <QThread>

class ProgressForm;

// Base of every worker thread that runs under a ProgressForm. Subclasses put their job in
// work(), report with the helpers below and end with exactly one final report: succeed() or
// fail(). A standard exception escaping work() is reported as the failure with its UTF-8
// message, so a worker only catches what it must clean up (for example to roll back its
// transaction) and rethrows.
class ReportingThread : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportingThread)

public:
    // `form` is not owned and may be null (no dialog to report to).
    explicit ReportingThread(ProgressForm *form, QObject *parent = nullptr);

    ProgressForm *form() const;

protected:
    virtual void work() = 0;

    // Percent = done * 100 / total, truncated and kept within 0..100 (0 while total is unknown).
    void progress(const QString &status, qint64 done, qint64 total, const QString &text = {});
    // For phases that cannot count (0 while starting, 99 while waiting for a device).
    void progressPercent(const QString &status, int percent, const QString &text = {});
    void fail(const QString &message);
    void succeed(const QString &tips = {});
    // True once the user closed the dialog; stop taking new work.
    bool canceled() const;

private:
    void run() final;

    ProgressForm *m_form;
};
