#include "ui/contacts/ContactDisplayer.h"

#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "ui/contacts/ContactPhoto.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString PhotoAccessibleName = QStringLiteral("imgPhoto");

// A wrapped line that remembers its height per width. The nested layouts of the view ask every
// line for its height at the same few widths many times over, and each answer lays the text
// out anew: with a contact of many entries that made showing it slow.
class LineLabel final : public QLabel
{
public:
    explicit LineLabel(QWidget *parent)
        : QLabel(parent)
    {
    }
    Q_DISABLE_COPY_MOVE(LineLabel)

    int heightForWidth(int width) const override
    {
        const auto it = m_heights.constFind(width);
        if (it != m_heights.cend())
            return it.value();
        const int height = QLabel::heightForWidth(width);
        m_heights.insert(width, height);
        return height;
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::ContentsRectChange:
        case QEvent::LayoutDirectionChange:
            m_heights.clear();
            break;
        default:
            break;
        }
        return QLabel::event(event);
    }

private:
    mutable QHash<int, int> m_heights;
};

QLabel *lineLabel(const QString &text, Qt::TextFormat format, QWidget *parent)
{
    auto *label = new LineLabel(parent);
    // Contact data is shown as typed: "<b>" in a name must not turn into markup.
    label->setTextFormat(format);
    label->setText(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// Dates are stored as ISO dates or date-times; anything else is shown as stored rather than
// hidden, so the user still sees what the phone holds.
QString displayedDate(const QString &stored)
{
    const QString text = stored.trimmed();
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate).date();
    if (!date.isValid())
        return stored;
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString organizationLine(const Entity &organization)
{
    QStringList parts;
    using namespace pim::organization;
    for (const QString &part :
         {organization.text(Title).trimmed(), organization.text(Department), organization.text(Company)}) {
        if (!part.isEmpty())
            parts << part;
    }
    return QStringLiteral("%1:%2").arg(displayedLabel(pim::ENTITY_ORGANIZATION, organization), parts.join(u' '));
}

QString addressLine(const Entity &postal)
{
    const QStringList lines = formatAddress(postal).split(u'\n');
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral("<b>%1</b><br/>%2")
        .arg(displayedLabel(pim::ENTITY_POSTAL, postal).toHtmlEscaped(), escaped.join(QStringLiteral("<br/>")));
}

QString nameBlockText(const Contact &contact)
{
    QString text = contact.fullName();
    for (const Entity &nickname : contact.entities(pim::ENTITY_NICKNAME)) {
        if (!nickname.text(pim::nickname::Name).isEmpty()) {
            text += QStringLiteral("\n\"%1\"").arg(nickname.text(pim::nickname::Name));
            break;
        }
    }
    if (const QList<Entity> &organizations = contact.entities(pim::ENTITY_ORGANIZATION); !organizations.isEmpty()) {
        const Entity &first = organizations.first();
        QStringList role;
        for (const QString &part : {first.text(pim::organization::Title), first.text(pim::organization::Department)}) {
            if (!part.isEmpty())
                role << part;
        }
        if (!role.isEmpty())
            text += u'\n' + role.join(QStringLiteral(" - "));
        if (!first.text(pim::organization::Company).isEmpty())
            text += u'\n' + first.text(pim::organization::Company);
    }
    return text;
}

} // namespace

ContactDisplayer::ContactDisplayer(QWidget *parent)
    : QScrollArea(parent)
    , m_askSaveFileName([](const QString &proposed) {
        return QFileDialog::getSaveFileName(nullptr, QString(), proposed);
    })
    , m_showWarning([](const QString &message) {
        QMessageBox::warning(nullptr, QString(), message);
    })
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area sizes the content to its own width and to the height the wrapped
    // texts need at that width, so long lines wrap instead of being cut.
    setWidgetResizable(true);
    clearDisplay();
}

void ContactDisplayer::replaceContent()
{
    // The old content may be the sender of what led here (its photo label's click); it is
    // deleted by the event loop, not now. Kept as a hidden child so it never leaks.
    if (QWidget *old = takeWidget()) {
        old->setParent(this);
        old->hide();
        old->deleteLater();
    }
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(15, 0, 15, 15);
}

void ContactDisplayer::clearDisplay()
{
    replaceContent();
    m_contact = Contact();
    setWidget(m_content);
}

void ContactDisplayer::showContact(const Contact &contact)
{
    replaceContent();
    m_contact = contact;
    addHeader();

    auto labelled = [this](pim::EntityType type) {
        QStringList lines;
        for (const Entity &e : m_contact.entities(type))
            lines << formatLabelledValue(type, e);
        return lines;
    };
    addSection(QStringLiteral("Phone:"), labelled(pim::ENTITY_PHONE));
    addSection(QStringLiteral("E-Mail:"), labelled(pim::ENTITY_EMAIL));

    QStringList dates;
    for (const Entity &e : m_contact.entities(pim::ENTITY_EVENT))
        dates << QStringLiteral("%1:%2").arg(displayedLabel(pim::ENTITY_EVENT, e),
                                             displayedDate(e.text(pim::event::Date)));
    addSection(QStringLiteral("Date:"), dates);

    addSection(QStringLiteral("IM:"), labelled(pim::ENTITY_IM));

    // The first organization is part of the name block; only further ones get a section.
    QStringList organizations;
    const QList<Entity> &orgs = m_contact.entities(pim::ENTITY_ORGANIZATION);
    for (qsizetype i = 1; i < orgs.size(); ++i)
        organizations << organizationLine(orgs.at(i));
    addSection(QStringLiteral("Organization:"), organizations);

    addSection(QStringLiteral("Relationship:"), labelled(pim::ENTITY_RELATION));

    QStringList addresses;
    for (const Entity &e : m_contact.entities(pim::ENTITY_POSTAL))
        addresses << addressLine(e);
    addSection(QStringLiteral("Address:"), addresses, Qt::RichText);

    addSection(QStringLiteral("Website:"), labelled(pim::ENTITY_WEBSITE));

    QStringList notes;
    for (const Entity &e : m_contact.entities(pim::ENTITY_NOTE))
        notes << e.text(pim::note::Text);
    addSection(QStringLiteral("Notes:"), notes);

    // Sections stack from the top; spare height goes below them.
    m_contentLayout->addStretch(1);
    setWidget(m_content);
}

void ContactDisplayer::addHeader()
{
    auto *header = new QWidget(m_content);
    auto *headerLayout = new QHBoxLayout(header);

    auto *photo = new QLabel(header);
    photo->setAccessibleName(PhotoAccessibleName);
    photo->setFixedSize(PhotoSize, PhotoSize);
    photo->setStyleSheet(QStringLiteral("border:1px solid #A9A9A9;"));
    const QImage image = contactphoto::decode(contactphoto::bytesOf(m_contact), PhotoSize);
    if (!image.isNull()) {
        photo->setPixmap(QPixmap::fromImage(image));
        photo->installEventFilter(this);
        photo->setCursor(Qt::PointingHandCursor);
    } else {
        photo->setPixmap(contactphoto::emptyContact(PhotoSize));
    }
    headerLayout->addWidget(photo, 0, Qt::AlignTop);

    QLabel *name = lineLabel(nameBlockText(m_contact), Qt::PlainText, header);
    name->setStyleSheet(QStringLiteral("font-size:21px;font-weight:bold;font-style:italic"));
    headerLayout->addWidget(name, 1, Qt::AlignTop);

    m_contentLayout->addWidget(header, 0, Qt::AlignTop);
}

void ContactDisplayer::addSection(const QString &title, const QStringList &lines, Qt::TextFormat format)
{
    if (lines.isEmpty())
        return;
    auto *section = new QWidget(m_content);
    section->setStyleSheet(QStringLiteral("font-size:16px;"));
    auto *layout = new QVBoxLayout(section);

    auto *titleLabel = new QLabel(section);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    titleLabel->setStyleSheet(QStringLiteral("font-size:18px;font-style:italic;font-weight:bold;"));
    layout->addWidget(titleLabel, 0, Qt::AlignTop);
    for (const QString &line : lines)
        layout->addWidget(lineLabel(line, format, section), 0, Qt::AlignTop);

    m_contentLayout->addWidget(section, 0, Qt::AlignTop);
}

QString ContactDisplayer::proposedPhotoPath() const
{
    QString name = m_contact.fullName();
    // The name is the contact's, not a path: "A/B" must not lead out of the home folder.
    name.replace(u'/', u'_').replace(u'\\', u'_');
    if (name.trimmed().isEmpty())
        name = QStringLiteral("photo");
    return QDir::home().filePath(name + QStringLiteral(".jpg"));
}

bool ContactDisplayer::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->accessibleName() != PhotoAccessibleName || event->type() != QEvent::MouseButtonPress)
        return QScrollArea::eventFilter(watched, event);
    if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        savePhoto();
    return true;
}

void ContactDisplayer::savePhoto()
{
    // Taken before the dialog: another contact may be shown while it is open.
    const QByteArray bytes = contactphoto::bytesOf(m_contact);
    const QString fileName = m_askSaveFileName(proposedPhotoPath());
    if (fileName.isEmpty())
        return;
    // Written whole or not at all, so a full disk never leaves a cut-off picture behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_showWarning(file.errorString());
        return;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        m_showWarning(error);
    }
}
