#pragma once

#include "core/model/Contact.h"
#include "core/model/ContactSummary.h"

#include <QAbstractItemModel>
#include <QCache>
#include <QColor>
#include <QPixmap>

#include <deque>
#include <functional>
#include <vector>

// The flat contact list of the main window: name, phone, e-mail and address, with a small
// photo beside the name.
//
// Rows are ContactSummary values, not whole contacts: a list of 100k contacts must appear
// at once and stay small, so the list holds what a row shows and the picture bytes stay in
// the database until a row is drawn. Thumbnails are decoded once and cached, because a view
// asks for the decoration on every repaint and scrolling must not re-query or re-decode.
class ItemModelContacts final : public QAbstractItemModel
{
    Q_DISABLE_COPY_MOVE(ItemModelContacts)

public:
    // The picture bytes of a stored contact, for rows that have a photo but no bytes at hand.
    using PhotoSource = std::function<QByteArray(qint64 contactId)>;

    enum Column : int { ColumnName = 0, ColumnPhone, ColumnEmail, ColumnAddress, ColumnCount };

    static constexpr int PhotoWidth = 18;
    static constexpr int RowHeight = 25;

    explicit ItemModelContacts(QObject *parent = nullptr);
    ~ItemModelContacts() override;

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &index) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    // Orders the rows by the column's text (NameOrder: locale, numbers by value, case ignored;
    // empty cells last) and keeps that order for every list set afterwards, so a new search
    // comes sorted as the header shows. A contact appended later stays the last row until the
    // next sort or list. Until the first call rows stay in the order given.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    [[nodiscard]] int sortColumn() const { return m_sortColumn; }
    [[nodiscard]] Qt::SortOrder sortOrder() const { return m_sortOrder; }

    void setSummaries(QList<ContactSummary> summaries);
    void setContacts(const QList<Contact> &contacts);
    void clearContacts();
    void appendContact(const Contact &contact);
    // Shows the contact, as changed, in its row; nothing when the row is out of range.
    void replaceContact(int row, const Contact &contact);
    // Column 0 of the row; invalid when the row is out of range.
    [[nodiscard]] QModelIndex rowIndex(int row) const;

    [[nodiscard]] int contactCount() const { return static_cast<int>(m_rows.size()); }
    // The row an index designates (any column); null when invalid. Column-0 indexes also carry
    // this pointer; it stays valid until the list is replaced or cleared.
    [[nodiscard]] const ContactSummary *summaryAt(const QModelIndex &index) const;
    [[nodiscard]] const ContactSummary *summaryAt(int row) const;

    // The name column of a row: the full name, or for a contact without one a stand-in (its
    // organization, e-mail address or phone number, else "(no name)") drawn in a muted,
    // italic style; the stored contact is not changed.
    [[nodiscard]] static QString nameCellText(const ContactSummary &row);
    [[nodiscard]] static QString nameCellToolTip(const ContactSummary &row);
    [[nodiscard]] static QColor mutedTextColor();

    // Called at most once per shown contact while the list stands. Cleared pictures are
    // fetched again after the next setSummaries/setContacts/clearContacts.
    void setPhotoSource(PhotoSource source);

private:
    [[nodiscard]] QPixmap thumbnail(int row) const;
    void replaceRows(std::deque<ContactSummary> rows);
    // The rows in the current sort order; as they are when no sort was asked for.
    [[nodiscard]] std::deque<ContactSummary> sorted(std::deque<ContactSummary> rows,
                                                    std::vector<int> *oldRowOfNew = nullptr) const;
    // The text a row is sorted by in a column: what the cell shows, blank for a stand-in of
    // nothing.
    [[nodiscard]] static QString sortText(const ContactSummary &row, int column);

    // A deque keeps element addresses stable when a contact is appended, so the pointers in
    // the indexes (and persistent indexes) of the other rows stay good.
    std::deque<ContactSummary> m_rows;
    PhotoSource m_photoSource;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Cost 1 per thumbnail: enough for several screens of rows, a few MB at most.
    mutable QCache<qint64, QPixmap> m_thumbnails{4000};
};
