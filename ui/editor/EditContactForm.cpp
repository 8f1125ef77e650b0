/*
 * Lays out the contact dialog around a ContactEditor and turns what the user edited into entity
 * changes. The constructor builds a title label, the editor and an Apply/Cancel row, then fills
 * the editor from the given contact. Apply accepts only when a first or last name is present and,
 * when a database was passed, no contact already carries the formatted full name; Cancel rejects
 * only after a confirming question. getChanges matches the editor's entities to the loaded contact
 * by id: id 0 is an addition, a stored one that differs on the compare keys is an update, and a
 * shown stored one that is missing or emptied is a deletion.
 */
#include "ui/editor/EditContactForm.h"

#include "core/localdb/AbsContactCombineRule.h"
#include "core/localdb/LocalDb.h"
#include "core/log/LogCategories.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityColumns.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"
#include "ui/editor/AddrEntitiesEditor.h"
#include "ui/editor/ContactEditor.h"
#include "ui/editor/DateEntitiesEditor.h"
#include "ui/editor/GenericEntitiesEditor.h"
#include "ui/editor/IMEntitiesEditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpacerItem>
#include <QVBoxLayout>

EditContactForm::EditContactForm(const Contact *contact, LocalDb *database, QWidget *parent)
    : QDialog(parent)
    , m_mover(this)
    , m_database(database)
{
    setObjectName(QStringLiteral("EditContactForm"));
    resize(500, 660);
    setWindowTitle(tr("新增联系人"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(5);
    verticalLayout->setContentsMargins(12, 12, 12, 12);

    m_lbTitle = new QLabel(this);
    m_lbTitle->setObjectName(QStringLiteral("lbTitle"));
    m_lbTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_lbTitle->setMinimumSize(0, 25);
    // A name is shown as typed: "<b>" in it is not markup.
    m_lbTitle->setTextFormat(Qt::PlainText);
    verticalLayout->addWidget(m_lbTitle);

    m_editor = new ContactEditor(this);
    m_editor->setObjectName(QStringLiteral("wdEditContact"));
    verticalLayout->addWidget(m_editor);

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("widget"));
    buttons->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *horizontalLayout = new QHBoxLayout(buttons);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnSave = new QPushButton(tr("Apply"), buttons);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    horizontalLayout->addWidget(m_btnSave);
    m_btnCancel = new QPushButton(tr("Cancel"), buttons);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    horizontalLayout->addWidget(m_btnCancel);
    verticalLayout->addWidget(buttons);

    // Without a system title bar the title is shown in m_lbTitle, which copies windowTitle() at
    // the end of the constructor.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(loadStyleSheet(applicationStyleSheetPath()));
    // Both buttons act on press, not on release.
    connect(m_btnSave, &QPushButton::pressed, this, &EditContactForm::onBtnSavePressed);
    connect(m_btnCancel, &QPushButton::pressed, this, &EditContactForm::onBtnCancelPressed);

    // A null contact keeps the initial title and an empty editor. A contact whose full name is
    // empty is titled as new, any other as an edit of that name.
    if (contact) {
        m_editor->setContact(*contact);
        setWindowTitle(contact->fullName().isEmpty() ? tr("IDS_NEW_CONTACT")
                                                     : tr("IDS_EDIT_CONTACT_%1").arg(contact->fullName()));
    }
    m_lbTitle->setText(windowTitle());
}

EditContactForm::~EditContactForm() = default;

void EditContactForm::keyPressEvent(QKeyEvent *event)
{
    // Neither key may close the dialog or save behind the user's back.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Other keys get QDialog's default handling.
    QDialog::keyPressEvent(event);
}

void EditContactForm::onBtnCancelPressed()
{
    // The dialog closes only after confirmation; otherwise it stays open with the edits.
    if (askQuestion(tr("IDS_CANCEL_EDIT_CONTACT_WILL_LOST_CHANGES_CONTINUE")))
        reject();
}

void EditContactForm::onBtnSavePressed()
{
    const Entity name = m_editor->nameEntity();
    // Whitespace counts as empty: a first name of "  " and no last name shows the warning and
    // leaves the dialog open.
    if (name.text(pim::name::First).trimmed().isEmpty() && name.text(pim::name::Last).trimmed().isEmpty()) {
        showWarning(tr("IDS_ENTER_FIRSTNAME_OR_LASTNAME"));
        return;
    }
    if (m_database) {
        const QString fullName = formatFullName(name);
        try {
            // Non-zero means some stored contact already has exactly this formatted full name.
            if (m_database->findContactIdByName(fullName) != 0) {
                showWarning(tr("IDS_CONTACT_NAME_%1_EXIST").arg(fullName));
                return;
            }
        } catch (const std::exception &e) {
            // A failed lookup is reported and the dialog stays open instead of accepting without
            // the check.
            showError(QString::fromUtf8(e.what()));
            return;
        }
    }
    accept();
}

EntityChangeList EditContactForm::getChanges(const AbsContactCombineRule *rule, const Contact &loaded) const
{
    using namespace pim;
    EntityChangeList changes;

    const Entity name = m_editor->nameEntity();
    const QList<Entity> &storedNames = loaded.entities(ENTITY_NAME);
    // A contact loaded without a name gets the editor's name added; otherwise only the first
    // stored name is compared, and only on the five name parts.
    if (storedNames.isEmpty()) {
        changes.append({ENTITY_NAME, ACTION_ADDED, name});
        qCDebug(lcEdit, "action=ACTION_ADDED, type=pim::ENTITY_NAME, fullName=%s", qUtf8Printable(formatFullName(name)));
    } else {
        static const QStringList nameKeys{Entity::keyOfColumn(name::Prefix), Entity::keyOfColumn(name::First),
                                          Entity::keyOfColumn(name::Middle), Entity::keyOfColumn(name::Last),
                                          Entity::keyOfColumn(name::Suffix)};
        if (!entityEquals(name, storedNames.first(), nameKeys)) {
            changes.append({ENTITY_NAME, ACTION_UPDATED, name});
            qCDebug(lcEdit, "action=ACTION_UPDATED, type=pim::ENTITY_NAME, fullName=%s", qUtf8Printable(formatFullName(name)));
        }
    }

    // With no photo bytes the photo is left out of current, so a stored photo the editor showed
    // counts as removed and is deleted below.
    EntityMap current;
    if (!m_editor->photoBytes().isEmpty())
        current.insert(ENTITY_PHOTO, {m_editor->photoEntity()});
    using namespace pim::labelled;
    current.insert(ENTITY_PHONE, m_editor->phones()->entities(Label, CustomLabel, Value));
    current.insert(ENTITY_EMAIL, m_editor->emails()->entities(Label, CustomLabel, Value));
    current.insert(ENTITY_NICKNAME, {m_editor->nicknameEntity()});
    current.insert(ENTITY_EVENT, m_editor->dates()->entities());
    current.insert(ENTITY_IM, m_editor->ims()->entities());
    current.insert(ENTITY_NOTE, {m_editor->noteEntity()});
    current.insert(ENTITY_ORGANIZATION, {m_editor->organizationEntity()});
    current.insert(ENTITY_RELATION, m_editor->relations()->entities(Label, CustomLabel, Value));
    current.insert(ENTITY_POSTAL, m_editor->addresses()->entities());
    current.insert(ENTITY_WEBSITE, m_editor->urls()->entities(Label, CustomLabel, Value));

    // Ids of the non-empty entities on screen; a stored id missing from it is a candidate for
    // deletion.
    QSet<qint64> seen;
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const EntityType type = it.key();
        // The combine rule decides per type which keys make an entity empty and which decide
        // whether it changed.
        const QStringList emptyKeys = rule->emptyKeys(type);
        const QStringList compareKeys = rule->compareKeys(type);
        for (const Entity &entity : it.value()) {
            if (entityIsEmpty(entity, emptyKeys)) {
                // Not seen: a stored entity the user emptied is deleted below.
                qCDebug(lcEdit, "EditContactForm::getChanges, Empty Entity: type=%d, _id=%lld, srcId=%s", code(type),
                       entity.id(), qUtf8Printable(entity.srcId()));
                continue;
            }
            seen.insert(entity.id());
            if (entity.id() == 0) {
                changes.append({type, ACTION_ADDED, entity});
                qCDebug(lcEdit, "action=ACTION_ADDED, type=%d", code(type));
                continue;
            }
            // The match is looked for among stored entities of the same type only; an id not found
            // there produces no change at all.
            for (const Entity &stored : loaded.entities(type)) {
                if (stored.id() != entity.id())
                    continue;
                if (!entityEquals(entity, stored, compareKeys)) {
                    changes.append({type, ACTION_UPDATED, entity});
                    qCDebug(lcEdit, "action=ACTION_UPDATED, type=%d {", code(type));
                    for (const QString &key : compareKeys) {
                        qCDebug(lcEdit, "%s(cur)=%s", qUtf8Printable(key), qUtf8Printable(entity.value(key).toString()));
                        qCDebug(lcEdit, "%s(src)=%s", qUtf8Printable(key), qUtf8Printable(stored.value(key).toString()));
                    }
                    qCDebug(lcEdit, "}");
                }
                break;
            }
        }
    }

    // Only what the editor showed can have been removed: a second note or organization, and
    // group memberships, were never on screen and stay as they are.
    const QSet<qint64> &shown = m_editor->loadedEntityIds();
    for (auto it = loaded.entities().cbegin(); it != loaded.entities().cend(); ++it) {
        const EntityType type = it.key();
        // The name is handled above, and group memberships are never deleted here.
        if (type == ENTITY_NAME || type == ENTITY_GROUP)
            continue;
        for (const Entity &stored : it.value()) {
            // Example: a stored phone with id 7 that the editor showed, whose row was removed or
            // emptied, is not in seen but is in shown, so it is deleted.
            if (seen.contains(stored.id()) || !shown.contains(stored.id()))
                continue;
            changes.append({type, ACTION_DELETED, stored});
            qCDebug(lcEdit, "action=ACTION_DELETED, type=%d, _id=%lld, srcId=%s", code(type), stored.id(),
                   qUtf8Printable(stored.srcId()));
        }
    }
    return changes;
}
