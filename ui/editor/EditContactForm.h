#pragma once

#include "core/model/Contact.h"
#include "core/model/EntityChange.h"
#include "ui/common/WinMovable.h"

#include <QDialog>

class AbsContactCombineRule;
class ContactEditor;
class LocalDb;
class QLabel;
class QPushButton;

// The modal dialog in which a contact is created or edited. It checks the name on save and turns
// the difference between the editor and the contact as loaded into a list of entity changes; it
// writes nothing itself.
class EditContactForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditContactForm)

public:
    // `database`: where the name of a new contact must be unique; null when editing a stored one.
    EditContactForm(const Contact *contact, LocalDb *database, QWidget *parent = nullptr);
    ~EditContactForm() override;

    // After an accepted exec(): at most one name change, then additions and updates per type in
    // the order of the editor's rows, then deletions per type. Only entities the editor showed
    // can be deleted; group memberships never are.
    [[nodiscard]] EntityChangeList getChanges(const AbsContactCombineRule *rule, const Contact &loaded) const;

    [[nodiscard]] ContactEditor *editor() const { return m_editor; }
    [[nodiscard]] QLabel *titleLabel() const { return m_lbTitle; }
    [[nodiscard]] QPushButton *saveButton() const { return m_btnSave; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_btnCancel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

protected slots:
    void onBtnSavePressed();
    void onBtnCancelPressed();

private:
    WinMovable m_mover;
    LocalDb *m_database;
    QLabel *m_lbTitle = nullptr;
    ContactEditor *m_editor = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
