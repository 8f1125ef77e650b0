/*
 * Asks which group the selected contacts go into, with an editable combo box listing the
 * database's groups and each group's id as item data. If listing fails, the error is shown during
 * construction and m_failed makes exec() return Rejected without opening the dialog. On OK, the
 * typed name is resolved to a listed group's id, or 0 for a new name or for no group after
 * confirmation.
 */
#include "ui/dialogs/GroupForm.h"

#include "core/localdb/LocalDb.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

GroupForm::GroupForm(LocalDb *database, QWidget *parent)
    : QDialog(parent)
    , m_mover(this)
    , m_database(database)
{
    setObjectName(QStringLiteral("GroupForm"));
    resize(403, 146);
    setWindowTitle(tr("Dialog"));

    m_label = new QLabel(tr("选择已有的组别或者输入新的组别:"), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(20, 10, 361, 41);
    m_label->setWordWrap(true);

    m_cbGroups = new QComboBox(this);
    m_cbGroups->setObjectName(QStringLiteral("cbGroups"));
    m_cbGroups->setGeometry(20, 60, 361, 22);
    m_cbGroups->setEditable(true);
    // Typed text is not added to the list. It is only read when OK is pressed.
    m_cbGroups->setInsertPolicy(QComboBox::NoInsert);

    m_btnOK = new QPushButton(tr("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setGeometry(98, 104, 75, 23);
    m_btnCancel = new QPushButton(tr("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setGeometry(238, 104, 75, 23);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(loadStyleSheet(applicationStyleSheetPath()));
    connect(m_btnOK, &QPushButton::pressed, this, &GroupForm::onBtnOKPressed);
    connect(m_btnCancel, &QPushButton::pressed, this, &QDialog::reject);

    try {
        // A null database is treated as having no groups, not as a failure.
        const QList<ContactGroup> groups = m_database ? m_database->listGroups() : QList<ContactGroup>();
        for (const ContactGroup &group : groups)
            m_cbGroups->addItem(group.name(), QVariant::fromValue(quint64(group.id())));
        if (m_cbGroups->count() > 0)
            m_cbGroups->setCurrentIndex(0);
    } catch (const std::exception &e) {
        m_failed = true;
        showError(QString::fromUtf8(e.what()));
    }
}

GroupForm::~GroupForm() = default;

int GroupForm::exec()
{
    // A rejection during construction does not stop a later exec(); a failed form never opens.
    if (m_failed) {
        // Setting the result as well keeps result() in agreement with the returned value.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void GroupForm::onBtnOKPressed()
{
    // Surrounding spaces are dropped, so a name of only spaces counts as no group.
    const QString name = m_cbGroups->lineEdit()->text().trimmed();
    if (name.isEmpty()) {
        // If the question is declined, the dialog stays open with its text unchanged.
        if (!askQuestion(tr("IDS_CONFIRM_UNGROUP_CONTACTS")))
            return;
        m_groupName.clear();
        m_groupId = 0;
        accept();
        return;
    }
    m_groupName = name;
    m_groupId = 0;
    // The match is exact and case-sensitive against the shown names: with a listed group "Work",
    // typing "work" gives a new name with id 0. When two groups share a name, the first one listed
    // is used.
    const int found = m_cbGroups->findData(name, Qt::DisplayRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        m_groupId = qint64(m_cbGroups->itemData(found).toULongLong());
    accept();
}
