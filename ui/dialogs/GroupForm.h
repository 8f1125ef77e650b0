#pragma once

#include "ui/common/WinMovable.h"

#include <QDialog>
#include <QString>

class LocalDb;
class QComboBox;
class QLabel;
class QPushButton;

// Asks for the contact group the selected contacts go into: one of the database's groups, a new
// name, or none. When the groups cannot be read the dialog is failed from the start: the error
// was shown, and exec() returns Rejected at once without showing anything.
class GroupForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GroupForm)

public:
    // `database` is not owned.
    GroupForm(LocalDb *database, QWidget *parent);
    ~GroupForm() override;

    // True when the groups could not be listed; the caller stops without running the dialog.
    [[nodiscard]] bool failed() const { return m_failed; }

    // After an accepted exec(): the chosen name (empty for no group) and the id of the listed
    // group of exactly that name (0 for a new name or no group).
    [[nodiscard]] QString groupName() const { return m_groupName; }
    [[nodiscard]] qint64 groupId() const { return m_groupId; }

    [[nodiscard]] QComboBox *groupBox() const { return m_cbGroups; }
    [[nodiscard]] QPushButton *okButton() const { return m_btnOK; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_btnCancel; }

    int exec() override;

public slots:
    void onBtnOKPressed();

private:
    WinMovable m_mover;
    LocalDb *m_database;
    QLabel *m_label = nullptr;
    QComboBox *m_cbGroups = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    qint64 m_groupId = 0;
    QString m_groupName;
    bool m_failed = false;
};
