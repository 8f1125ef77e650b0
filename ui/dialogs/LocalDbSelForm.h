#pragma once

#include "ui/common/WinMovable.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

// Asks for the local database contacts are copied or imported into: one of the databases of the
// folder, or a new name. Created on the stack and run once with askDbName().
class LocalDbSelForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalDbSelForm)

public:
    LocalDbSelForm(QWidget *parent, const QString &defaultName);
    ~LocalDbSelForm() override;

    // Runs the dialog; the database file name (ending in ".db"), or empty when cancelled.
    QString askDbName();

    // Why `name` cannot name a database file, in the user's words; empty when it can. Callers
    // that did not get the name from this dialog's own check use it too.
    [[nodiscard]] static QString nameProblem(const QString &name);

    [[nodiscard]] QComboBox *nameBox() const { return m_cbLocalDbNames; }
    [[nodiscard]] QPushButton *okButton() const { return m_btnOK; }
    [[nodiscard]] QPushButton *closeButton() const { return m_btnClose; }

protected slots:
    void onBtnOkPress();

private:
    WinMovable m_mover;
    QLabel *m_label = nullptr;
    QComboBox *m_cbLocalDbNames = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnClose = nullptr;
    QString m_chosenName;
};
