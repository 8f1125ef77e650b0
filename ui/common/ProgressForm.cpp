/*
 * Builds a fixed-size frameless dialog with a status line, a 0..100 bar, a progress text and a
 * Cancel button that rejects it. updateProgress only refreshes the widgets. The three final
 * reports and workerEnded first pass takeFinalReport, so only the first of them shows a box and
 * closes the dialog. onFinish runs on every close, however it came about: it records whether the
 * dialog was rejected and marks the final report as taken. isCanceled reads that flag from any
 * thread.
 */
#include "ui/common/ProgressForm.h"

#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

// The widgets are created with the form as parent, so Qt deletes them with the dialog; the raw
// pointers here own nothing.
struct ProgressForm::Ui
{
    QLabel *lbStatus = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *lbProgress = nullptr;
    QPushButton *btnCancel = nullptr;

    void setupUi(QDialog *form)
    {
        form->setObjectName(QStringLiteral("ProgressForm"));
        form->resize(350, 122);
        form->setFixedSize(350, 122);

        lbStatus = new QLabel(form);
        lbStatus->setObjectName(QStringLiteral("lbStatus"));
        lbStatus->setGeometry(20, 20, 311, 16);

        progressBar = new QProgressBar(form);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setGeometry(20, 40, 321, 23);
        // The same 0..100 range that updateProgress clamps to.
        progressBar->setRange(0, 100);
        progressBar->setValue(0);
        progressBar->setTextVisible(true);
        progressBar->setOrientation(Qt::Horizontal);

        lbProgress = new QLabel(form);
        lbProgress->setObjectName(QStringLiteral("lbProgress"));
        lbProgress->setGeometry(25, 70, 281, 20);
        lbProgress->setAlignment(Qt::AlignCenter);

        btnCancel = new QPushButton(form);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setGeometry(130, 90, 75, 23);
        // Not a default button: Enter must not cancel a running transfer.
        btnCancel->setAutoDefault(false);

        form->setWindowTitle(ProgressForm::tr("Dialog"));
        btnCancel->setText(ProgressForm::tr("Cancel"));
        // On press, not on click: the user wants the work to stop now.
        QObject::connect(btnCancel, &QPushButton::pressed, form, &QDialog::reject);
    }
};

ProgressForm::ProgressForm(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_mover(this)
    , m_ui(std::make_unique<Ui>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(loadStyleSheet(applicationStyleSheetPath()));
    // finished comes from accept, reject and the Cancel button alike, so onFinish sees every way
    // the dialog can close.
    connect(this, &QDialog::finished, this, &ProgressForm::onFinish);
    setWindowTitle(title);
}

ProgressForm::~ProgressForm() = default;

bool ProgressForm::isCanceled() const
{
    // The flag carries no other data, so no ordering is needed.
    return m_canceled.load(std::memory_order_relaxed);
}

void ProgressForm::workerEnded()
{
    // Only a worker that sent no final report gets here with the report still open. For example,
    // work() returns without succeed(): the thread's finished signal is queued behind its reports,
    // the report is still open, and the dialog closes as rejected.
    if (takeFinalReport() && isVisible())
        reject();
}

QLabel *ProgressForm::statusLabel() const
{
    return m_ui->lbStatus;
}

QProgressBar *ProgressForm::progressBar() const
{
    return m_ui->progressBar;
}

QLabel *ProgressForm::progressLabel() const
{
    return m_ui->lbProgress;
}

QPushButton *ProgressForm::cancelButton() const
{
    return m_ui->btnCancel;
}

void ProgressForm::updateProgress(QString status, int curProgress, QString progressText)
{
    // Out-of-range input is pinned to the bar's range: 150 shows as 100 and -5 as 0.
    const int percent = std::clamp(curProgress, 0, 100);
    m_ui->lbStatus->setText(status);
    m_ui->progressBar->setValue(percent);
    if (progressText.isEmpty())
        progressText = tr("Progress:%1%").arg(percent);
    m_ui->lbProgress->setText(progressText);
}

void ProgressForm::errorOccurred(QString err)
{
    // The report is marked taken before the modal box opens, so a report delivered by the box's
    // own event loop finds it already taken.
    if (!takeFinalReport())
        return;
    // The dialog stays up behind the box so the user sees where the operation stopped.
    showError(err);
    reject();
}

void ProgressForm::problemOccurred(const QString &text)
{
    if (!takeFinalReport())
        return;
    showMendableError(text);
    reject();
}

void ProgressForm::succeed(QString tipsStr)
{
    if (!takeFinalReport())
        return;
    if (!tipsStr.isEmpty())
        showInformation(tipsStr);
    // Accepted leads onFinish to store false, so isCanceled stays false and the run counts as
    // succeeded.
    accept();
}

void ProgressForm::onFinish(int result)
{
    // Any result other than Rejected, which here means only Accepted, leaves the flag false.
    m_canceled.store(result == QDialog::Rejected, std::memory_order_relaxed);
    // Once closed, late reports have nothing to act on.
    m_finalReportSeen = true;
}

bool ProgressForm::takeFinalReport()
{
    if (m_finalReportSeen)
        return false;
    m_finalReportSeen = true;
    return true;
}
