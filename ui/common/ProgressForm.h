#pragma once

#include "ui/common/WinMovable.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The modal dialog a long operation runs under. A worker thread reaches it only through
// reportProgress / reportError / reportSuccess (queued calls of the slots below) and polls
// isCanceled(). Run it through TaskRunner, which starts and waits for the worker.
class ProgressForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressForm)

public:
    ProgressForm(const QString &title, QWidget *parent);
    ~ProgressForm() override;

    // True once the dialog closed any other way than by a success report. Any thread.
    bool isCanceled() const;

    // Called in the GUI thread after the worker's run function returned. A worker that ended
    // without a final report would otherwise leave the user in front of a dialog that never
    // finishes; it closes as failed.
    void workerEnded();

    QLabel *statusLabel() const;
    QProgressBar *progressBar() const;
    QLabel *progressLabel() const;
    QPushButton *cancelButton() const;

    // A failure the user can mend (a database another program holds): `text` alone, without
    // the support sentence; otherwise as errorOccurred. Not a slot: the slots are the workers'
    // fixed contract, this is reached through reportProblem.
    void problemOccurred(const QString &text);

public slots:
    void updateProgress(QString status, int curProgress, QString progressText);
    void errorOccurred(QString err);
    void succeed(QString tipsStr);
    void onFinish(int result);

private:
    struct Ui;

    // Only the first final report counts: a second one (or the end of the worker) arriving while
    // the first one's message box is up must not close the dialog a second time.
    bool takeFinalReport();

    WinMovable m_mover;
    std::unique_ptr<Ui> m_ui;
    std::atomic<bool> m_canceled{false};
    bool m_finalReportSeen = false;
};
