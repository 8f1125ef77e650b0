/*
 * The form of one contact. The constructor builds a header with the photo and the name, nickname
 * and organization fields, then seven list editors, then a notes box. setContact fills each Binder
 * from the first stored entity of its type, hands the other kinds to the list editors, and
 * collects every shown id. The read-back methods start from the loaded entity and overwrite only
 * fields whose text differs from what fill recorded. The photo is tracked separately as bytes with
 * a changed flag; clicks on it are caught in eventFilter.
 */
#include "ui/editor/ContactEditor.h"

#include "core/model/ContactFormat.h"
#include "core/model/EntityColumns.h"
#include "core/model/Labels.h"
#include "ui/contacts/ContactPhoto.h"
#include "ui/editor/AddrEntitiesEditor.h"
#include "ui/editor/DateEntitiesEditor.h"
#include "ui/editor/GenericEntitiesEditor.h"
#include "ui/editor/IMEntitiesEditor.h"

#include <QBuffer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Used both as the photo label's object name and as its accessible name. eventFilter recognises
// the label by the accessible name.
const QString kPhotoName = QStringLiteral("lbPhoto");

QString textOf(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    // Anything that is not a QLineEdit is treated as a QTextEdit. The binders hold only these two
    // kinds of widget.
    return static_cast<const QTextEdit *>(field)->toPlainText();
}

void setTextOf(QWidget *field, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setText(text);
    else
        static_cast<QTextEdit *>(field)->setPlainText(text);
}

} // namespace

ContactEditor::ContactEditor(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget(this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QWidget *w : {static_cast<QWidget *>(this), m_content}) {
        QPalette palette = w->palette();
        // The alpha of 0 makes the window background of the scroll area and its content
        // transparent.
        palette.setColor(QPalette::Window, QColor(0, 255, 0, 0));
        w->setPalette(palette);
    }
    auto *contentLayout = new QVBoxLayout(m_content);
    // SetFixedSize keeps the content at its size hint, so it grows as rows are added and the
    // scroll area scrolls vertically. The horizontal bar is turned off above.
    contentLayout->setSizeConstraint(QLayout::SetFixedSize);
    contentLayout->setContentsMargins(20, 10, 20, 10);
    contentLayout->setSpacing(3);

    buildHeader(contentLayout);
    m_phones = new GenericEntitiesEditor(tr("Phone:"), tr("Phone Number"), phoneLabels(), 2, m_content);
    m_emails = new GenericEntitiesEditor(tr("E-Mail:"), tr("E-Mail Address"), emailLabels(), 1, m_content);
    m_dates = new DateEntitiesEditor(tr("Date:"), eventLabels(), 3, m_content);
    m_ims = new IMEntitiesEditor(tr("IM:"), 1, 0, m_content);
    m_relations = new GenericEntitiesEditor(tr("Relationshp:"), tr("Name"), relationLabels(), 1, m_content);
    m_addresses = new AddrEntitiesEditor(tr("Address:"), 1, m_content);
    m_urls = new GenericEntitiesEditor(tr("Url:"), tr("Url"), websiteLabels(), 1, m_content);
    for (QWidget *editor : std::initializer_list<QWidget *>{m_phones, m_emails, m_dates, m_ims, m_relations,
                                                             m_addresses, m_urls})
        contentLayout->addWidget(editor);
    buildNotes(contentLayout);
    setWidget(m_content);

    // The default asker opens a file dialog. setImageFileAsker can replace it, for example to
    // return a fixed path.
    m_askImageFile = [] {
        return QFileDialog::getOpenFileName(nullptr, QString(), QString(), tr("Images (*.png *.jpg)"));
    };
    // No contact is loaded yet, so the bytes are empty and the empty-contact picture is shown.
    showPhoto();
}

ContactEditor::~ContactEditor() = default;

void ContactEditor::buildHeader(QVBoxLayout *contentLayout)
{
    m_header = new QWidget(m_content);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    m_photoLabel = new QLabel(m_header);
    m_photoLabel->setAccessibleName(kPhotoName);
    m_photoLabel->setObjectName(kPhotoName);
    m_photoLabel->setFixedSize(PhotoSize, PhotoSize);
    m_photoLabel->setCursor(Qt::PointingHandCursor);
    m_photoLabel->installEventFilter(this);
    left->addWidget(m_photoLabel);
    auto *deletePhoto = new QLabel(tr("<a href=\"#\">Delete Photo</a>"), m_header);
    deletePhoto->setObjectName(QStringLiteral("lbDeletePhoto"));
    connect(deletePhoto, &QLabel::linkActivated, this, &ContactEditor::resetPhoto);
    left->addWidget(deletePhoto);
    left->addStretch();
    headerLayout->addLayout(left);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    using namespace pim;
    // The order of each list fixes the index of each field's entry in Binder::shown, which
    // readBack relies on.
    m_name.fields = {{name::Prefix, addLineEdit(tr("Prefix"), "txtPrefix", right)},
                     {name::First, addLineEdit(tr("First Name"), "txtFirstName", right)},
                     {name::Middle, addLineEdit(tr("Middle Name"), "txtMiddleName", right)},
                     {name::Last, addLineEdit(tr("Last Name"), "txtLastName", right)},
                     {name::Suffix, addLineEdit(tr("Suffix"), "txtSuffix", right)}};
    m_nickname.fields = {{nickname::Name, addLineEdit(tr("Nickname"), "txtNickname", right)}};
    m_organization.fields = {{organization::Title, addLineEdit(tr("Job Title"), "txtJobTitle", right)},
                             {organization::Department, addLineEdit(tr("Department"), "txtDepartment", right)},
                             {organization::Company, addLineEdit(tr("Company"), "txtCompany", right)}};
    headerLayout->addLayout(right, 1);
    contentLayout->addWidget(m_header);
}

QLineEdit *ContactEditor::addLineEdit(const QString &placeholder, const char *objectName, QLayout *layout)
{
    auto *edit = new QLineEdit(m_header);
    edit->setObjectName(QLatin1String(objectName));
    edit->setPlaceholderText(placeholder);
    layout->addWidget(edit);
    return edit;
}

void ContactEditor::buildNotes(QVBoxLayout *contentLayout)
{
    auto *row = new QWidget(m_content);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    auto *title = new QLabel(tr("Notes:"), row);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(title);
    auto *notes = new QTextEdit(row);
    notes->setObjectName(QStringLiteral("txtNotes"));
    notes->setAcceptRichText(false);
    notes->setMaximumHeight(80);
    layout->addWidget(notes);
    m_note.fields = {{pim::note::Text, notes}};
    contentLayout->addWidget(row);
}

void ContactEditor::fill(Binder &binder, const Contact &contact, pim::EntityType type)
{
    const QList<Entity> &stored = contact.entities(type);
    // Only the first stored entity of each single kind is shown. Any others are neither shown nor
    // added to m_loadedIds.
    binder.entity = stored.isEmpty() ? Entity() : stored.first();
    binder.shown.clear();
    for (const auto &[column, field] : binder.fields) {
        setTextOf(field, binder.entity.text(column));
        // Records the text the widget actually holds after setting it, so readBack compares like
        // with like.
        binder.shown.append(textOf(field));
    }
    if (binder.entity.id() != 0)
        m_loadedIds.insert(binder.entity.id());
}

void ContactEditor::setContact(const Contact &contact)
{
    using namespace pim;
    fill(m_name, contact, ENTITY_NAME);
    fill(m_nickname, contact, ENTITY_NICKNAME);
    fill(m_organization, contact, ENTITY_ORGANIZATION);
    fill(m_note, contact, ENTITY_NOTE);

    const QList<Entity> &photos = contact.entities(ENTITY_PHOTO);
    // changed starts false, so an untouched photo reads back as the loaded entity.
    m_photo = PhotoBinder{photos.isEmpty() ? Entity() : photos.first(), {}, false};
    m_photo.bytes = m_photo.entity.bytes(photo::Bytes);
    if (m_photo.entity.id() != 0)
        m_loadedIds.insert(m_photo.entity.id());
    showPhoto();

    for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
        for (const Entity &entity : it.value()) {
            switch (it.key()) {
            case ENTITY_PHONE: m_phones->addRow(entity); break;
            case ENTITY_EMAIL: m_emails->addRow(entity); break;
            case ENTITY_RELATION: m_relations->addRow(entity); break;
            case ENTITY_WEBSITE: m_urls->addRow(entity); break;
            case ENTITY_EVENT: m_dates->addRow(entity); break;
            case ENTITY_IM: m_ims->addRow(entity); break;
            case ENTITY_POSTAL: m_addresses->addRow(entity); break;
            // Inside the switch, continue moves on to the next entity, which skips the id
            // insertion below.
            default: continue; // shown in a field above, or not at all
            }
            if (entity.id() != 0)
                m_loadedIds.insert(entity.id());
        }
    }
}

Entity ContactEditor::readBack(const Binder &binder, bool *changed)
{
    Entity entity = binder.entity;
    // A binder with no loaded entity writes every field, empty ones included.
    const bool fresh = binder.entity.id() == 0;
    bool any = false;
    for (qsizetype i = 0; i < binder.fields.size(); ++i) {
        const QString text = textOf(binder.fields.at(i).second);
        // For example, a loaded first name "Ann" that the user changes to "Ann " differs from the
        // shown text, so it is written back trimmed as "Ann". An untouched field keeps its stored
        // value exactly, whitespace included.
        if (fresh || text != binder.shown.value(i)) {
            entity.setValue(binder.fields.at(i).first, text.trimmed());
            any = true;
        }
    }
    if (changed)
        *changed = any;
    return entity;
}

Entity ContactEditor::nameEntity() const
{
    bool changed = false;
    Entity name = readBack(m_name, &changed);
    // Display is rebuilt only when some name part changed. Otherwise the stored display name comes
    // back as loaded.
    if (changed)
        name.setValue(pim::name::Display, formatFullName(name));
    return name;
}

Entity ContactEditor::photoEntity() const
{
    if (!m_photo.changed)
        return m_photo.entity;
    Entity photo = m_photo.entity;
    photo.setValue(pim::photo::Bytes, m_photo.bytes);
    // The hash is recomputed from the new bytes. After resetPhoto, the bytes are empty.
    photo.setValue(pim::photo::Hash, photoHash(photo));
    return photo;
}

Entity ContactEditor::nicknameEntity() const
{
    Entity nickname = readBack(m_nickname);
    // Only a newly created nickname gets label "1". A loaded nickname keeps its own label.
    if (m_nickname.entity.id() == 0)
        nickname.setValue(pim::nickname::Label, QStringLiteral("1"));
    return nickname;
}

Entity ContactEditor::organizationEntity() const
{
    return readBack(m_organization);
}

Entity ContactEditor::noteEntity() const
{
    return readBack(m_note);
}

bool ContactEditor::setPhotoFromFile(const QString &path)
{
    QImage image;
    // Only JPEG and PNG are tried, in that order. Other formats fail even if Qt could read them.
    if (!image.load(path, "JPEG") && !image.load(path, "PNG"))
        return false;
    // For example, a 640x480 picture is scaled to 320x240, while a 200x100 picture is kept as it
    // is.
    if (image.width() > StoredPhotoSize || image.height() > StoredPhotoSize)
        image = image.scaled(StoredPhotoSize, StoredPhotoSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is always re-encoded as JPEG, PNG sources included.
    if (!image.save(&buffer, "JPEG"))
        return false;
    m_photo.bytes = bytes;
    m_photo.changed = true;
    showPhoto();
    return true;
}

void ContactEditor::resetPhoto(const QString &)
{
    m_photo.bytes.clear();
    m_photo.changed = true;
    showPhoto();
}

void ContactEditor::showPhoto()
{
    if (m_photo.bytes.isEmpty()) {
        m_photoLabel->setPixmap(contactphoto::emptyContact(PhotoSize));
        return;
    }
    const QImage image = contactphoto::decode(m_photo.bytes, PhotoSize);
    // Bytes that cannot be decoded stay in m_photo, so a read-back keeps the stored photo
    // unchanged.
    if (image.isNull())
        m_photoLabel->clear(); // kept as stored, just not shown
    else
        m_photoLabel->setPixmap(QPixmap::fromImage(image));
}

bool ContactEditor::eventFilter(QObject *watched, QEvent *event)
{
    const auto *widget = qobject_cast<QWidget *>(watched);
    // Every event other than a mouse press on the photo label goes to the base class.
    if (!widget || widget->accessibleName() != kPhotoName || event->type() != QEvent::MouseButtonPress)
        return QScrollArea::eventFilter(watched, event);
    if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QString path = m_askImageFile ? m_askImageFile() : QString();
        if (!path.isEmpty())
            setPhotoFromFile(path);
    }
    // Any press on the photo is consumed, other buttons included, even though only the left button
    // opens the picker.
    return true;
}

void ContactEditor::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The 40 matches the content layout's left and right margins of 20 each.
    m_header->setMinimumWidth(width() - 40);
}
