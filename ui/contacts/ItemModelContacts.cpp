#include "ui/contacts/ItemModelContacts.h"

#include "core/log/LogCategories.h"
#include "ui/common/NameOrder.h"
#include "ui/contacts/ContactPhoto.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QSize>

#include <exception>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("ItemModelContacts", text);
}

QFont italicFont()
{
    QFont font;
    font.setItalic(true);
    return font;
}

} // namespace

QColor ItemModelContacts::mutedTextColor()
{
    return QColor(128, 128, 128);
}

QString ItemModelContacts::nameCellText(const ContactSummary &row)
{
    if (row.hasName())
        return row.fullName();
    const QString shown = row.shownName();
    return shown.isEmpty() ? translated("(no name)") : shown;
}

QString ItemModelContacts::nameCellToolTip(const ContactSummary &row)
{
    if (row.hasName())
        return row.fullName();
    const QString shown = row.shownName();
    return shown.isEmpty() ? translated("This contact has no name, company, e-mail address or phone number.")
                           : translated("%1\nThis contact has no name.").arg(shown);
}

ItemModelContacts::ItemModelContacts(QObject *parent)
    : QAbstractItemModel(parent)
{
}

ItemModelContacts::~ItemModelContacts() = default;

QModelIndex ItemModelContacts::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    // Only name-column indexes carry the row pointer. summaryAt looks a row up by its number, so
    // indexes in the other columns work as well.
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
    const bool standIn = index.column() == ColumnName && !row->hasName();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (standIn)
            return role == Qt::DisplayRole ? nameCellText(*row) : nameCellToolTip(*row);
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
    case Qt::ForegroundRole:
        // A stand-in for a missing name must not pass for a name.
        return standIn ? QVariant(QBrush(mutedTextColor())) : QVariant();
    case Qt::FontRole:
        return standIn ? QVariant(italicFont()) : QVariant();
    case Qt::BackgroundRole:
        // Rows alternate between a very light grey (even rows) and white (odd rows).
        return QBrush(index.row() % 2 == 0 ? QColor(250, 250, 250) : QColor(255, 255, 255));
    case Qt::SizeHintRole:
        // A width of 0 leaves the column widths to the view. Only the height is fixed.
        return QSize(0, RowHeight);
    default:
        return {};
    }
}

QVariant ItemModelContacts::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // A header clicked for the first time sorts from A to Z, whichever way the last one did.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role != Qt::DisplayRole)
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

QString ItemModelContacts::sortText(const ContactSummary &row, int column)
{
    switch (column) {
    case ColumnName:
        return row.shownName();
    case ColumnPhone:
        return row.phone();
    case ColumnEmail:
        return row.email();
    case ColumnAddress:
        return row.address();
    default:
        return {};
    }
}

std::deque<ContactSummary> ItemModelContacts::sorted(std::deque<ContactSummary> rows,
                                                     std::vector<int> *oldRowOfNew) const
{
    // Without a sort column, or with fewer than two rows, the rows come back as given and
    // oldRowOfNew is not written. sort() returns before calling with fewer than two rows.
    if (m_sortColumn < 0 || rows.size() < 2)
        return rows;
    const std::vector<int> order = nameorder::sortedPositions(
        int(rows.size()), [&rows, this](int row) { return sortText(rows[std::size_t(row)], m_sortColumn); },
        m_sortOrder);
    std::deque<ContactSummary> result;
    // order[new] is an old row: for order {2, 0, 1}, new row 0 is old row 2. Moving empties the
    // source entries, and `rows` is discarded afterwards.
    for (const int old : order)
        result.push_back(std::move(rows[std::size_t(old)]));
    if (oldRowOfNew)
        *oldRowOfNew = order;
    return result;
}

void ItemModelContacts::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column is ignored and the previous sort stays in force.
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // The column and order are remembered even when there is nothing to reorder, so the next list
    // set comes sorted.
    if (m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> oldRowOfNew;
    m_rows = sorted(std::move(m_rows), &oldRowOfNew);
    // Inverts the permutation for the persistent indexes: oldRowOfNew {2, 0, 1} gives newRowOfOld
    // {1, 2, 0}.
    std::vector<int> newRowOfOld(oldRowOfNew.size());
    for (std::size_t row = 0; row < oldRowOfNew.size(); ++row)
        newRowOfOld[std::size_t(oldRowOfNew[row])] = int(row);
    // Thumbnails of unsaved contacts are keyed by row: those rows have moved.
    for (const qint64 key : m_thumbnails.keys()) {
        // Positive keys are contact ids, which stay valid whichever row the contact is in.
        if (key < 0)
            m_thumbnails.remove(key);
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOfOld[std::size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ItemModelContacts::replaceRows(std::deque<ContactSummary> rows)
{
    // Sorting before the reset means views never see the rows unsorted. The cache is cleared
    // because its row-based keys and photos belong to the old list.
    rows = sorted(std::move(rows));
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
    // The new row is not sorted into place. Its negative thumbnail key, -1 - row, stays unique
    // because rows only grow until the next reset.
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
    // Drops the thumbnail cached under the row's id before the summary is replaced, so a changed
    // photo is decoded again.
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
    // An index from another model is rejected even if its row number would be in range.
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
    // The row is expected to be in range: data() has already resolved it through summaryAt.
    const ContactSummary &summary = m_rows[size_t(row)];
    if (!summary.hasPhoto())
        return contactphoto::emptyContact(PhotoWidth);

    // Stored contacts are keyed by id; contacts not (yet) stored all have id 0, so those are
    // keyed by their row instead (negative, never an id). Rows only grow between resets.
    const qint64 key = summary.id() > 0 ? summary.id() : -1 - qint64(row);
    if (const QPixmap *cached = m_thumbnails.object(key))
        return *cached;

    QByteArray bytes = summary.photo();
    // The database is asked only when the summary holds no bytes, a source is set and the contact
    // is stored.
    if (bytes.isEmpty() && m_photoSource && summary.id() > 0) {
        try {
            bytes = m_photoSource(summary.id());
        } catch (const std::exception &e) {
            // Drawing a row cannot fail; the row shows the empty picture and stays cached so a
            // broken database is not asked again on every repaint.
            qCWarning(lcUi, "Contact list, photo of contact %lld not read: %s", summary.id(), e.what());
        }
    }
    // Empty bytes, or bytes neither format reads, give a null image and therefore the placeholder.
    const QImage image = contactphoto::decode(bytes, PhotoWidth);
    QPixmap pixmap = image.isNull() ? contactphoto::emptyContact(PhotoWidth) : QPixmap::fromImage(image);
    // The cache takes ownership of the copy, at cost 1. The placeholder is cached too, so an
    // unreadable photo is not fetched or decoded again.
    m_thumbnails.insert(key, new QPixmap(pixmap));
    return pixmap;
}
