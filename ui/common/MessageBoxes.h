#pragma once

#include <QMessageBox>
#include <QString>

#include <exception>

// The application's message boxes: frameless, styled, draggable, titled with the product name.
// They run modally and may only be used from the GUI thread. Texts are shown as plain text,
// so names and error messages containing '<' or '&' appear exactly as they are.

// Shows `text` with the buttons of `buttons` (in the order Yes, No, Ok, Cancel) and returns the
// button that closed the box, or QMessageBox::NoButton when it was closed otherwise.
QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString &text,
                                        QMessageBox::StandardButtons buttons);
// True exactly when the user answered Yes.
bool askQuestion(const QString &text);
void showWarning(const QString &text);
void showInformation(const QString &text);
// Shows `err` inside the translated "IDS_ERROR_OCCUR_DESC_%1" sentence, which names the
// support address.
void showError(const QString &err);

// An error the user can mend (a mistyped address, a file another program holds): the text alone,
// in a person's words, with the critical icon; no support address, which would not help.
void showMendableError(const QString &text);

// A caught failure: a database that cannot be opened in its own words (showMendableError),
// anything else with showError.
void showFailure(const std::exception &e);

// The text showError shows for `err`.
QString errorMessageText(const QString &err);
