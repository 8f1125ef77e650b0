/*
 * Forwards a worker's reports to the form's slots by name through invokeMethod. With
 * AutoConnection, a call from another thread is queued, and one from the form's own thread runs at
 * once. The names must match the slots in ProgressForm.
 */
#include "ui/common/ProgressReports.h"

#include "ui/common/ProgressForm.h"

void reportProgress(ProgressForm *form, const QString &status, int percent, const QString &text)
{
    if (!form)
        return;
    QMetaObject::invokeMethod(form, "updateProgress", Qt::AutoConnection, Q_ARG(QString, status),
                              Q_ARG(int, percent), Q_ARG(QString, text));
}

void reportError(ProgressForm *form, const QString &err)
{
    if (!form)
        return;
    QMetaObject::invokeMethod(form, "errorOccurred", Qt::AutoConnection, Q_ARG(QString, err));
}

void reportProblem(ProgressForm *form, const QString &text)
{
    if (!form)
        return;
    // problemOccurred is not a slot, so a functor is used; it holds its own copy of text until the
    // GUI thread runs it.
    QMetaObject::invokeMethod(form, [form, text] { form->problemOccurred(text); }, Qt::AutoConnection);
}

void reportSuccess(ProgressForm *form, const QString &tips)
{
    if (!form)
        return;
    QMetaObject::invokeMethod(form, "succeed", Qt::AutoConnection, Q_ARG(QString, tips));
}
