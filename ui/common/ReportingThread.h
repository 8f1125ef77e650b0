#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <optional>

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
    // Reports of one phase reach the dialog at most every kProgressInterval ms; one held back
    // goes with the next report that may, or before the final report, so the dialog always
    // ends on the last one. The first report of a new phase (another status) goes at once.
    void progressPercent(const QString &status, int percent, const QString &text = {});
    void fail(const QString &message);
    void succeed(const QString &tips = {});
    // True once the user closed the dialog; stop taking new work.
    bool canceled() const;

public:
    static constexpr qint64 kProgressInterval = 33; // about 30 reports a second

private:
    struct Progress
    {
        QString status;
        int percent = 0;
        QString text;
    };

    void run() final;
    void flushProgress();

    ProgressForm *m_form;
    // Worker thread only.
    QElapsedTimer m_sinceReport;
    std::optional<Progress> m_heldBack;
    QString m_lastStatus;
};
