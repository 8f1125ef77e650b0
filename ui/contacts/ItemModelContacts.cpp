#include "ui/contacts/ItemModelContacts.h"

#include "core/log/LogCategories.h"
#include "ui/contacts/ContactPhoto.h"

#include <QBrush>
#include <QColor>
#include <QSize>

#include <exception>

ItemModelContacts::ItemModelContacts(QObject *parent)
    : QAbstractItemModel(parent)
{
}

ItemModelContacts::~ItemModelContacts() = default;

QModelIndex ItemModelContacts::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    void *pointer = column == ColumnName ? const_cast<ContactSummary *>(&m_rows[size_t(row)]) : nullptr;
    return createIndex(row, column, pointer);
}

QModelIndex ItemModelContacts::parent(const QModelIndex &) const
{
    return {};
}

int ItemModelContacts::rowCount(const QModelIndex &parent) const
{
    // Flat list: no index has children, whichever column it is in.
    return parent.isValid() ? 0 : contactCount();
}

int ItemModelContacts::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemModelContacts::data(const QModelIndex &index, int role) const
{
    const ContactSummary *row = summaryAt(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (index.column()) {
        case ColumnName:
            return row->fullName();
        case ColumnPhone:
            return row->phone();
        case ColumnEmail:
            return row->email();
        case ColumnAddress:
            return row->address();
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() != ColumnName)
            return {};
        return thumbnail(index.row());
    case Qt::BackgroundRole:
        return QBrush(index.row() % 2 == 0 ? QColor(250, 250, 250) : QColor(255, 255, 255));
    case Qt::SizeHintRole:
        return QSize(0, RowHeight);
    default:
        return {};
    }
}

QVariant ItemModelContacts::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnName:
        return QStringLiteral("Name");
    case ColumnPhone:
        return QStringLiteral("Phone");
    case ColumnEmail:
        return QStringLiteral("E-Mail");
    case ColumnAddress:
        return QStringLiteral("Address");
    default:
        return {};
    }
}

void ItemModelContacts::replaceRows(std::deque<ContactSummary> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_thumbnails.clear();
    endResetModel();
}

void ItemModelContacts::setSummaries(QList<ContactSummary> summaries)
{
    std::deque<ContactSummary> rows;
    for (ContactSummary &summary : summaries)
        rows.push_back(std::move(summary));
    replaceRows(std::move(rows));
}

void ItemModelContacts::setContacts(const QList<Contact> &contacts)
{
    std::deque<ContactSummary> rows;
    for (const Contact &contact : contacts)
        rows.push_back(ContactSummary::of(contact));
    replaceRows(std::move(rows));
}

void ItemModelContacts::clearContacts()
{
    replaceRows({});
}

void ItemModelContacts::appendContact(const Contact &contact)
{
    const int row = contactCount();
    beginInsertRows({}, row, row);
    m_rows.push_back(ContactSummary::of(contact));
    endInsertRows();
}

void ItemModelContacts::replaceContact(int row, const Contact &contact)
{
    if (row < 0 || row >= contactCount())
        return;
    ContactSummary &summary = m_rows[static_cast<std::size_t>(row)];
    m_thumbnails.remove(summary.id());
    summary = ContactSummary::of(contact);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

QModelIndex ItemModelContacts::rowIndex(int row) const
{
    return index(row, ColumnName);
}

const ContactSummary *ItemModelContacts::summaryAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return summaryAt(index.row());
}

const ContactSummary *ItemModelContacts::summaryAt(int row) const
{
    if (row < 0 || row >= contactCount())
        return nullptr;
    return &m_rows[size_t(row)];
}

void ItemModelContacts::setPhotoSource(PhotoSource source)
{
    m_photoSource = std::move(source);
    m_thumbnails.clear();
}

QPixmap ItemModelContacts::thumbnail(int row) const
{
    const ContactSummary &summary = m_rows[size_t(row)];
    if (!summary.hasPhoto())
        return contactphoto::emptyContact(PhotoWidth);

    // Stored contacts are keyed by id; contacts not (yet) stored all have id 0, so those are
    // keyed by their row instead (negative, never an id). Rows only grow between resets.
    const qint64 key = summary.id() > 0 ? summary.id() : -1 - qint64(row);
    if (const QPixmap *cached = m_thumbnails.object(key))
        return *cached;

    QByteArray bytes = summary.photo();
    if (bytes.isEmpty() && m_photoSource && summary.id() > 0) {
        try {
            bytes = m_photoSource(summary.id());
        } catch (const std::exception &e) {
            // Drawing a row cannot fail; the row shows the empty picture and stays cached so a
            // broken database is not asked again on every repaint.
            qCWarning(lcUi, "Contact list, photo of contact %lld not read: %s", summary.id(), e.what());
        }
    }
    const QImage image = contactphoto::decode(bytes, PhotoWidth);
    QPixmap pixmap = image.isNull() ? contactphoto::emptyContact(PhotoWidth) : QPixmap::fromImage(image);
    m_thumbnails.insert(key, new QPixmap(pixmap));
    return pixmap;
}
