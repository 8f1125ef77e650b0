#include "ui/contacts/ContactDisplayer.h"

#include "core/model/ContactFormat.h"
#include "core/model/ContactSummary.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "ui/contacts/ContactPhoto.h"
#include "ui/contacts/ItemModelContacts.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString PhotoAccessibleName = QStringLiteral("imgPhoto");

// Long runs without a space (an e-mail address, a web address) cut to the width with an ellipsis;
// everything else is left as it is, to wrap at spaces.
QString fitRuns(const QString &text, const QFontMetrics &metrics, int width, bool *cut)
{
    QString fitted;
    fitted.reserve(text.size());
    qsizetype runStart = -1;
    const auto flush = [&](qsizetype end) {
        if (runStart < 0)
            return;
        const QString run = text.mid(runStart, end - runStart);
        if (metrics.horizontalAdvance(run) > width) {
            fitted += metrics.elidedText(run, Qt::ElideRight, width);
            *cut = true;
        } else {
            fitted += run;
        }
        runStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            flush(i);
            fitted += text.at(i);
        } else if (runStart < 0) {
            runStart = i;
        }
    }
    flush(text.size());
    return fitted;
}

// A wrapped line of the view. It wraps at spaces; a run too long for any line (an e-mail address
// in a narrow pane) is cut with an ellipsis and the whole text goes to the tooltip, so nothing
// is ever clipped and the line never forces the view wider than its pane.
// It also remembers its height per width: the nested layouts of the view ask every line for its
// height at the same few widths many times over, and each answer lays the text out anew.
class LineLabel final : public QLabel
{
public:
    // Rich lines are built from plain pieces by `compose` (which escapes them), so the pieces
    // can be cut without breaking the markup.
    using Composer = std::function<QString(const QStringList &pieces)>;

    LineLabel(const QStringList &pieces, Composer compose, Qt::TextFormat format, QWidget *parent)
        : QLabel(parent)
        , m_pieces(pieces)
        , m_compose(std::move(compose))
    {
        // Contact data is shown as typed: "<b>" in a name must not turn into markup.
        setTextFormat(format);
        QLabel::setText(composed(m_pieces));
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setWordWrap(true);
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

    // The longest run of the text decides QLabel's minimum; this line can be cut instead.
    QSize minimumSizeHint() const override
    {
        const QSize base = QLabel::minimumSizeHint();
        return {qMin(base.width(), fontMetrics().averageCharWidth() * 6), base.height()};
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

    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fitToWidth();
    }

private:
    QString composed(const QStringList &pieces) const { return m_compose ? m_compose(pieces) : pieces.join(u'\n'); }

    void fitToWidth()
    {
        // Rich lines show their label in bold; measuring all of it bold errs on the safe side.
        QFont measured = font();
        if (textFormat() == Qt::RichText)
            measured.setBold(true);
        const QFontMetrics metrics(measured);
        const int width = qMax(1, contentsRect().width() - 2 * margin() - 2);
        bool cut = false;
        QStringList fitted;
        for (const QString &piece : m_pieces)
            fitted << fitRuns(piece, metrics, width, &cut);
        const QString text = composed(fitted);
        if (text == QLabel::text())
            return;
        // Cut runs keep their own line, so the height at this width does not change.
        QLabel::setText(text);
        setToolTip(cut ? m_pieces.join(u'\n') : QString());
    }

    QStringList m_pieces;
    Composer m_compose;
    mutable QHash<int, int> m_heights;
};

QLabel *lineLabel(const QString &text, Qt::TextFormat format, QWidget *parent,
                  const QStringList &richPieces = {}, LineLabel::Composer compose = {})
{
    if (format == Qt::RichText)
        return new LineLabel(richPieces, std::move(compose), format, parent);
    return new LineLabel({text}, {}, format, parent);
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

// An address as plain pieces: its label, then its lines.
QStringList addressPieces(const Entity &postal)
{
    return QStringList{displayedLabel(pim::ENTITY_POSTAL, postal)} + formatAddress(postal).split(u'\n');
}

// The label in bold over the lines; every piece shown as typed.
QString composeAddress(const QStringList &pieces)
{
    QStringList escaped;
    for (qsizetype i = 1; i < pieces.size(); ++i)
        escaped << pieces.at(i).toHtmlEscaped();
    return QStringLiteral("<b>%1</b><br/>%2")
        .arg(pieces.value(0).toHtmlEscaped(), escaped.join(QStringLiteral("<br/>")));
}

// `heading`: the full name, or for a contact without one (standIn) the list's stand-in for it.
QString nameBlockText(const Contact &contact, const QString &heading, bool standIn)
{
    QString text = heading;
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
        // A company that already stands in for the missing name is not said twice.
        if (const QString company = first.text(pim::organization::Company); !company.isEmpty() && !(standIn && company.trimmed() == heading))
            text += u'\n' + company;
    }
    return text;
}

} // namespace

ContactDisplayer::ContactDisplayer(QWidget *parent)
    : QScrollArea(parent)
    , m_askSaveFileName([this](const QString &proposed) {
        return QFileDialog::getSaveFileName(nullptr, tr("Save Photo As"), proposed, photoFileFilter());
    })
    , m_showWarning([](const QString &message) {
        QMessageBox::warning(nullptr, QString(), message);
    })
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Never narrower than the photo with the margins and a scroll bar: below that the header
    // could only be cut off, as nothing scrolls sideways.
    setMinimumWidth(MinimumWidth);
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

    QList<QStringList> addresses;
    for (const Entity &e : m_contact.entities(pim::ENTITY_POSTAL))
        addresses << addressPieces(e);
    addAddressSection(QStringLiteral("Address:"), addresses);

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
    // The content's own margin already keeps the name off the right edge: it gets that width.
    // On the left the photo lines up with the sections below.
    QMargins margins = headerLayout->contentsMargins();
    margins.setRight(0);
    headerLayout->setContentsMargins(margins);

    auto *photo = new QLabel(header);
    photo->setAccessibleName(PhotoAccessibleName);
    photo->setFixedSize(PhotoSize, PhotoSize);
    photo->setStyleSheet(QStringLiteral("border:1px solid #A9A9A9;"));
    const QImage image = contactphoto::decode(contactphoto::bytesOf(m_contact), PhotoSize);
    if (!image.isNull()) {
        photo->setPixmap(QPixmap::fromImage(image));
        photo->installEventFilter(this);
        photo->setCursor(Qt::PointingHandCursor);
        photo->setToolTip(tr("Click to save this photo to a file"));
    } else {
        photo->setPixmap(contactphoto::emptyContact(PhotoSize));
    }
    headerLayout->addWidget(photo, 0, Qt::AlignTop);

    // A contact without a name is headed as the list shows it, muted, so that the stand-in does
    // not pass for a name.
    const ContactSummary summary = ContactSummary::of(m_contact);
    const QString heading = ItemModelContacts::nameCellText(summary);
    QLabel *name = lineLabel(nameBlockText(m_contact, heading, !summary.hasName()), Qt::PlainText, header);
    QString style = QStringLiteral("font-size:21px;font-weight:bold;font-style:italic");
    if (!summary.hasName()) {
        style += QStringLiteral(";color:%1").arg(ItemModelContacts::mutedTextColor().name());
        name->setToolTip(ItemModelContacts::nameCellToolTip(summary));
    }
    name->setStyleSheet(style);
    headerLayout->addWidget(name, 1, Qt::AlignTop);

    m_contentLayout->addWidget(header, 0, Qt::AlignTop);
}

QWidget *ContactDisplayer::addSectionTitled(const QString &title)
{
    auto *section = new QWidget(m_content);
    section->setStyleSheet(QStringLiteral("font-size:16px;"));
    auto *layout = new QVBoxLayout(section);

    auto *titleLabel = new QLabel(section);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    titleLabel->setStyleSheet(QStringLiteral("font-size:18px;font-style:italic;font-weight:bold;"));
    layout->addWidget(titleLabel, 0, Qt::AlignTop);
    m_contentLayout->addWidget(section, 0, Qt::AlignTop);
    return section;
}

void ContactDisplayer::addSection(const QString &title, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QWidget *section = addSectionTitled(title);
    for (const QString &line : lines)
        static_cast<QVBoxLayout *>(section->layout())->addWidget(lineLabel(line, Qt::PlainText, section), 0, Qt::AlignTop);
}

void ContactDisplayer::addAddressSection(const QString &title, const QList<QStringList> &addresses)
{
    if (addresses.isEmpty())
        return;
    QWidget *section = addSectionTitled(title);
    for (const QStringList &pieces : addresses)
        static_cast<QVBoxLayout *>(section->layout())
            ->addWidget(lineLabel(QString(), Qt::RichText, section, pieces, composeAddress), 0, Qt::AlignTop);
}

QString ContactDisplayer::proposedPhotoPath() const
{
    QString name = m_contact.fullName();
    // The name is the contact's, not a path: "A/B" must not lead out of the home folder.
    name.replace(u'/', u'_').replace(u'\\', u'_');
    if (name.trimmed().isEmpty())
        name = QStringLiteral("photo");
    const bool png = photoFormat(contactphoto::bytesOf(m_contact)) == "PNG";
    return QDir::home().filePath(name + (png ? QStringLiteral(".png") : QStringLiteral(".jpg")));
}

QString ContactDisplayer::photoFileFilter() const
{
    const bool png = photoFormat(contactphoto::bytesOf(m_contact)) == "PNG";
    return (png ? tr("PNG image (*.png)") : tr("JPEG image (*.jpg *.jpeg)")) + QStringLiteral(";;")
           + tr("All files (*)");
}

QMenu *ContactDisplayer::newPhotoMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QAction *save = menu->addAction(tr("Save Photo As\u2026"));
    connect(save, &QAction::triggered, this, &ContactDisplayer::savePhoto);
    return menu;
}

bool ContactDisplayer::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->accessibleName() != PhotoAccessibleName)
        return QScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::ContextMenu) {
        const std::unique_ptr<QMenu> menu(newPhotoMenu(this));
        menu->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return QScrollArea::eventFilter(watched, event);
    if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        savePhoto();
    return true;
}

void ContactDisplayer::savePhoto()
{
    // Taken before the dialog: another contact may be shown while it is open.
    const QByteArray bytes = contactphoto::bytesOf(m_contact);
    if (bytes.isEmpty())
        return;
    const QString fileName = m_askSaveFileName(proposedPhotoPath());
    if (fileName.isEmpty())
        return;
    const auto failed = [this, &fileName](const QString &error) {
        m_showWarning(tr("The photo could not be saved to %1.\n%2").arg(QDir::toNativeSeparators(fileName), error));
    };
    // Written whole or not at all, so a full disk never leaves a cut-off picture behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        failed(file.errorString());
        return;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        failed(error);
    }
}
