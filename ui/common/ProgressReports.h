#pragma once

#include <QString>

class ProgressForm;

// The only way a worker thread talks to its progress dialog. Each call is queued to the GUI
// thread with copies of its arguments and returns at once. A null form is ignored, so a worker
// can run without a dialog (tests, scripted use).

// `percent` is 0..100; an empty `text` shows as "Progress:<percent>%".
void reportProgress(ProgressForm *form, const QString &status, int percent, const QString &text);
// Shows the error box with `err` and closes the dialog as failed.
void reportError(ProgressForm *form, const QString &err);
// The same for a failure the user can mend: `text` is shown alone, without the support sentence.
void reportProblem(ProgressForm *form, const QString &text);
// Closes the dialog as succeeded, first showing `tips` in an information box unless empty.
void reportSuccess(ProgressForm *form, const QString &tips);
