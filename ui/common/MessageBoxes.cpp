/*
 * Builds every application message box through showMessage, which makes a frameless, styled,
 * draggable modal box, adds the requested standard buttons in a fixed order and reports the one
 * that was clicked. The smaller functions only fix the icon and the buttons. errorMessageText
 * fills the translated error sentence, and showFailure picks between the two error boxes by the
 * exception's dynamic type.
 */
#include "ui/common/MessageBoxes.h"

#include "core/localdb/DatabaseCheck.h"
#include "ui/common/Branding.h"
#include "ui/common/StyleSheet.h"
#include "ui/common/WinMovable.h"

#include <QAbstractButton>
#include <QCoreApplication>

QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString &text,
                                        QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QObject::tr("Quillmarten Contact Porter"), text, QMessageBox::NoButton,
                    nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextFormat(Qt::PlainText);
    WinMovable mover(&box);
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setStyleSheet(loadStyleSheet(applicationStyleSheetPath()));
    // Only these four flags are looked at, so any other button in `buttons` is dropped. Yes|No
    // shows Yes, then No, whatever order the caller wrote them in.
    for (const QMessageBox::StandardButton button :
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
        if (buttons.testFlag(button))
            box.addButton(button);
    }
    box.exec();
    // exec()'s return value is only meaningful for standard buttons; ask the box instead.
    return box.standardButton(box.clickedButton());
}

bool askQuestion(const QString &text)
{
    // Any other result, including NoButton when the box is closed without a button, counts as no.
    return showMessage(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void showWarning(const QString &text)
{
    showMessage(QMessageBox::Warning, text, QMessageBox::Ok);
}

void showInformation(const QString &text)
{
    showMessage(QMessageBox::Information, text, QMessageBox::Ok);
}

QString errorMessageText(const QString &err)
{
    // The "QObject" context makes this lookup find entries written with QObject::tr.
    const QString sentence = QCoreApplication::translate("QObject", "IDS_ERROR_OCCUR_DESC_%1");
    // The catalogue names the support address as %2 so that it is configured in one place.
    // Both are filled in one pass: an error text that itself contains "%2" stays intact.
    if (sentence.contains(QLatin1String("%2")))
        return sentence.arg(err, Branding::supportEmail.toString());
    // A sentence without %2 gets only the error filled in.
    return sentence.arg(err);
}

void showError(const QString &err)
{
    showMessage(QMessageBox::Critical, errorMessageText(err), QMessageBox::Ok);
}

void showMendableError(const QString &text)
{
    showMessage(QMessageBox::Critical, text, QMessageBox::Ok);
}

void showFailure(const std::exception &e)
{
    // The pointer cast succeeds for DatabaseOpenError and any class derived from it. Every other
    // exception gets the support sentence.
    if (dynamic_cast<const DatabaseOpenError *>(&e))
        showMendableError(QString::fromUtf8(e.what()));
    else
        showError(QString::fromUtf8(e.what()));
}
