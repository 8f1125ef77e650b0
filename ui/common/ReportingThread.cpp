#include "ui/common/ReportingThread.h"

#include "core/localdb/DatabaseCheck.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/ProgressReports.h"

#include <algorithm>
#include <exception>

ReportingThread::ReportingThread(ProgressForm *form, QObject *parent)
    : QThread(parent)
    , m_form(form)
{
}

ProgressForm *ReportingThread::form() const
{
    return m_form;
}

void ReportingThread::progress(const QString &status, qint64 done, qint64 total, const QString &text)
{
    const qint64 percent = total > 0 ? done * 100 / total : 0;
    progressPercent(status, int(std::clamp<qint64>(percent, 0, 100)), text);
}

void ReportingThread::progressPercent(const QString &status, int percent, const QString &text)
{
    // A worker reporting every one of 100k contacts would queue 100k calls to the GUI thread.
    // A new phase goes at once: the worker may now block in it for long.
    const bool newPhase = m_lastStatus != status;
    m_heldBack = Progress{status, percent, text};
    if (newPhase || !m_sinceReport.isValid() || m_sinceReport.elapsed() >= kProgressInterval)
        flushProgress();
}

void ReportingThread::flushProgress()
{
    if (!m_heldBack)
        return;
    reportProgress(m_form, m_heldBack->status, m_heldBack->percent, m_heldBack->text);
    m_lastStatus = m_heldBack->status;
    m_heldBack.reset();
    m_sinceReport.start();
}

void ReportingThread::fail(const QString &message)
{
    flushProgress();
    reportError(m_form, message);
}

void ReportingThread::succeed(const QString &tips)
{
    flushProgress();
    reportSuccess(m_form, tips);
}

bool ReportingThread::canceled() const
{
    return m_form && m_form->isCanceled();
}

void ReportingThread::run()
{
    // An exception leaving QThread::run would terminate the program.
    try {
        work();
    } catch (const DatabaseOpenError &e) {
        flushProgress();
        reportProblem(m_form, QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    } catch (...) {
        fail(tr("Unknown error"));
    }
}
