#include "itunes/ItunesContactImporter.h"

#include "core/localdb/LocalDb.h"
#include "core/localdb/Sqlite3Sql.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityColumns.h"
#include "core/model/EntityType.h"
#include "itunes/ItunesBackupFolder.h"

#include <QDate>
#include <QHash>
#include <QUrl>

#include <sqlite3.h>

#include <cmath>
#include <utility>

namespace itunes {

namespace {

// Multi-value properties of the address book.
enum Property : int {
    PropertyPhone = 3,
    PropertyEmail = 4,
    PropertyAddress = 5,
    PropertyDate = 12,
    PropertyIm = 13,
    PropertyUrl = 22,
    PropertyRelated = 23,
};

struct LabelWord
{
    const char16_t *word;
    int code;
};

// The phone's own label words, compared exactly; anything else is the user's custom label.
constexpr LabelWord kPhoneLabels[] = {
    {u"_$!<Mobile>!$_", 2}, {u"_$!<Main>!$_", 12},    {u"_$!<HomeFAX>!$_", 5},  {u"_$!<WorkFAX>!$_", 4},
    {u"_$!<Work>!$_", 3},   {u"_$!<Home>!$_", 1},     {u"_$!<Pager>!$_", 6},    {u"_$!<OtherFAX>!$_", 13},
    {u"_$!<Other>!$_", 0},
};
constexpr LabelWord kHomeWorkOtherLabels[] = {{u"_$!<Home>!$_", 1}, {u"_$!<Work>!$_", 2}, {u"_$!<Other>!$_", 0}};
constexpr LabelWord kDateLabels[] = {{u"_$!<Anniversary>!$_", 1}, {u"_$!<Other>!$_", 0}};
constexpr LabelWord kUrlLabels[] = {
    {u"_$!<Home>!$_", 4}, {u"_$!<HomePage>!$_", 1}, {u"_$!<Work>!$_", 5}, {u"_$!<Other>!$_", 0}};
constexpr LabelWord kRelatedLabels[] = {
    {u"_$!<Assistant>!$_", 1}, {u"_$!<Mother>!$_", 8},  {u"_$!<Father>!$_", 5},  {u"_$!<Friend>!$_", 6},
    {u"_$!<Parent>!$_", 9},    {u"_$!<Partner>!$_", 10}, {u"_$!<Child>!$_", 3},   {u"_$!<Manager>!$_", 7},
    {u"_$!<Brother>!$_", 2},   {u"_$!<Sister>!$_", 13}, {u"_$!<Spouse>!$_", 14}, {u"_$!<Other>!$_", 0},
};

struct ImService
{
    const char16_t *name;
    int code;
};
constexpr ImService kImServices[] = {
    {u"MSN", 2}, {u"Yahoo", 3},   {u"Skype", 4},      {u"AIM", 1}, {u"GaduGadu", 10},
    {u"Facebook", 11}, {u"Jabber", 8}, {u"GoogleTalk", 6}, {u"ICQ", 7}, {u"QQ", 5},
};

// The default code for an item without a label is "Other", 0, in every label table.
constexpr int kDefaultLabel = 0;
constexpr int kBirthdayLabel = 3;

template <std::size_t N>
void setLabel(Entity &entity, const QString &subType, bool labelled, const LabelWord (&words)[N])
{
    if (!labelled) {
        entity.setValue(pim::labelled::Label, QString::number(kDefaultLabel));
        return;
    }
    for (const LabelWord &w : words) {
        if (subType == QStringView(w.word)) {
            entity.setValue(pim::labelled::Label, QString::number(w.code));
            return;
        }
    }
    entity.setValue(pim::labelled::Label, QString::number(kDefaultLabel));
    entity.setValue(pim::labelled::CustomLabel, subType);
}

int imServiceCode(const QString &service)
{
    for (const ImService &s : kImServices) {
        if (service == QStringView(s.name))
            return s.code;
    }
    return -1;
}

// An immutable, read-only connection: SQLite then takes no locks and never writes a journal
// or rolls one back, so the backup stays byte-identical, also on read-only media. The backup is
// read in a few ordered passes and each picture once, so a small page cache reads it as fast as
// a large one, and keeps the sort buffers, which SQLite sizes from it, small too.
void openImmutable(Sqlite3DB &db, const QString &path)
{
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()) + QStringLiteral("?immutable=1");
    db.openThrow(uri, Sqlite3DB::OpenReadOnly | SQLITE_OPEN_URI);
    db.executeThrow(Sqlite3Sql("pragma cache_size=-256"));
}

// Result columns are named by the statements' own aliases; a missing one means a foreign schema.
int columnOf(const Sqlite3Cursor &cursor, const char *name)
{
    const int index = cursor.columnIndex(QLatin1String(name));
    if (index < 0)
        throw BackupError(std::string("The address book has no column ") + name + '.');
    return index;
}

using Entries = QList<std::pair<QString, QString>>; // key, value, in stored order

void fillAddress(Entity &address, const Entries &entries)
{
    for (const auto &[key, value] : entries) {
        int column = 0;
        if (key == QLatin1String("Country"))
            column = pim::postal::Country;
        else if (key == QLatin1String("State"))
            column = pim::postal::Region;
        else if (key == QLatin1String("City"))
            column = pim::postal::City;
        else if (key == QLatin1String("Street"))
            column = pim::postal::Street;
        else if (key == QLatin1String("ZIP"))
            column = pim::postal::Postcode;
        if (column == 0)
            continue;
        address.setValue(column, value);
        address.setValue(pim::postal::Formatted, formatAddress(address));
    }
}

void fillIm(Entity &im, const Entries &entries)
{
    for (const auto &[key, value] : entries) {
        if (key == QLatin1String("service")) {
            if (const int code = imServiceCode(value); code >= 0)
                im.setValue(pim::im::Protocol, QString::number(code));
        } else if (key == QLatin1String("username")) {
            im.setValue(pim::im::Handle, value);
        }
    }
}

// The rows of one query ordered by person, walked beside the people in row order.
struct PersonWalk
{
    PersonWalk() = default;
    explicit PersonWalk(Sqlite3Cursor cursor)
        : rows(std::move(cursor))
    {
    }

    Sqlite3Cursor rows;
    int ownerColumn = 0;
    bool started = false;
    bool left = false; // a row is current

    // Moves past the rows of people before `person` (rows of people that are gone are passed
    // over); true when a row of `person` is then current.
    bool reach(qint64 person)
    {
        if (!started) {
            started = true;
            left = rows.moveNext();
        }
        while (left && rows.getInt64(ownerColumn) < person)
            left = rows.moveNext();
        return left && rows.getInt64(ownerColumn) == person;
    }

    // Moves to the next row; true when it is one of `person`'s too.
    bool next(qint64 person)
    {
        left = rows.moveNext();
        return left && rows.getInt64(ownerColumn) == person;
    }
};

} // namespace

QString backupDateText(const QString &seconds)
{
    bool ok = false;
    const double value = seconds.trimmed().toDouble(&ok);
    // About ±3000 years: beyond that the text is not a date of this world.
    constexpr double kLimit = 1e11;
    if (!ok || !std::isfinite(value) || std::fabs(value) > kLimit)
        return {};
    const auto whole = qint64(std::floor(value));
    constexpr qint64 kDay = 86400;
    const qint64 days = whole >= 0 ? whole / kDay : -((-whole + kDay - 1) / kDay);
    return QDate(2001, 1, 1).addDays(days).toString(Qt::ISODate);
}

ItunesContactImporter::ItunesContactImporter(QDir backup, Hooks hooks)
    : m_backup(std::move(backup))
    , m_hooks(std::move(hooks))
{
}

ItunesContactImporter::~ItunesContactImporter() = default;

void ItunesContactImporter::open()
{
    const QString folder = m_backup.absolutePath();
    if (!m_backup.exists())
        throw BackupError(QStringLiteral("The folder %1 does not exist.").arg(folder).toStdString());
    // Encrypted files do not open as databases; say why before trying.
    if (isBackupEncrypted(folder)) {
        throw BackupError(QStringLiteral("The iPhone backup in %1 is encrypted. Make the backup again without "
                                         "encryption (or decrypt it first), then import it.")
                              .arg(folder)
                              .toUtf8()
                              .toStdString());
    }
    const QString addressBook = findBackupFile(m_backup, QString::fromUtf16(kAddressBookFile));
    if (addressBook.isEmpty())
        throw BackupError(QStringLiteral("Can not find %1.").arg(QString::fromUtf16(kAddressBookFile)).toStdString());
    openImmutable(m_addressBook, addressBook);
    const QString images = findBackupFile(m_backup, QString::fromUtf16(kImagesFile));
    if (!images.isEmpty())
        openImmutable(m_images, images);
}

bool ItunesContactImporter::canceled() const
{
    return m_hooks.canceled && m_hooks.canceled();
}

void ItunesContactImporter::report(Phase phase, qsizetype done, qsizetype total) const
{
    if (m_hooks.progress)
        m_hooks.progress(phase, done, total);
}

// One walk over the book: the people in row order, and beside them the multi-values, their
// entries and the picture row ids, each ordered by person, so that a person's rows are at the
// head of each walk when the person is. Only one person's rows are held at a time.
class ItunesContactImporter::ContactStream final
{
public:
    // Compiles every statement, so a book without the expected tables or columns fails here.
    ContactStream(Sqlite3DB &book, Sqlite3DB &images)
        : m_people(book.queryThrow(
              Sqlite3Sql("select rowid as rowid, first as first, last as last, middle as middle, prefix as prefix,"
                         " suffix as suffix, organization as organization, department as department,"
                         " jobtitle as jobtitle, note as note, birthday as birthday, nickname as nickname"
                         " from ABPerson order by rowid asc")))
        // A left join: an item whose label row is missing is kept with the default label.
        , m_items(book.queryThrow(
              Sqlite3Sql("select v.UID as UID, v.record_id as record_id, v.property as property, v.value as value,"
                         " l.value as subType"
                         " from ABMultiValue as v left join ABMultiValueLabel as l on v.label=l.rowid"
                         " where v.property in (3,4,5,12,13,22,23) order by v.record_id, v.rowid")))
        // Entries carry their item's person, looked up by the item's primary key (a cross join
        // keeps the entries outside), and stay in stored order within their item. A left join
        // keeps an entry whose key row is missing (it then matches no recognised key).
        , m_entries(book.queryThrow(
              Sqlite3Sql("select v.record_id as record_id, e.parent_id as parent_id, e.value as value, k.value as key"
                         " from ABMultiValueEntry as e cross join ABMultiValue as v on v.UID=e.parent_id"
                         " left join ABMultiValueEntryKey as k on e.key=k.rowid"
                         " where v.property in (5,13) order by v.record_id, e.parent_id, e.rowid")))
        , m_images(images)
    {
        m_rowid = columnOf(m_people, "rowid");
        m_first = columnOf(m_people, "first");
        m_last = columnOf(m_people, "last");
        m_middle = columnOf(m_people, "middle");
        m_prefix = columnOf(m_people, "prefix");
        m_suffix = columnOf(m_people, "suffix");
        m_organization = columnOf(m_people, "organization");
        m_department = columnOf(m_people, "department");
        m_jobTitle = columnOf(m_people, "jobtitle");
        m_note = columnOf(m_people, "note");
        m_birthday = columnOf(m_people, "birthday");
        m_nickname = columnOf(m_people, "nickname");
        m_itemUid = columnOf(m_items.rows, "UID");
        m_items.ownerColumn = columnOf(m_items.rows, "record_id");
        m_itemProperty = columnOf(m_items.rows, "property");
        m_itemValue = columnOf(m_items.rows, "value");
        m_itemSubType = columnOf(m_items.rows, "subType");
        m_entries.ownerColumn = columnOf(m_entries.rows, "record_id");
        m_entryParent = columnOf(m_entries.rows, "parent_id");
        m_entryValue = columnOf(m_entries.rows, "value");
        m_entryKey = columnOf(m_entries.rows, "key");
        if (m_images.isOpen()) {
            // Row ids only: each picture is read when its person's contact is built. The first
            // non-empty picture of a person is the one taken.
            m_pictures = PersonWalk(m_images.queryThrow(Sqlite3Sql(
                "select rowid as row, record_id as record_id from ABFullSizeImage where length(data)>0"
                " order by record_id, rowid")));
            m_pictureRow = columnOf(m_pictures.rows, "row");
            m_pictures.ownerColumn = columnOf(m_pictures.rows, "record_id");
        }
    }

    [[nodiscard]] qsizetype total() const { return m_people.count(); }

    // Moves to the next person; false past the last.
    bool nextPerson() { return m_people.moveNext(); }

    // The current person's contact. Persons passed over by nextPerson() alone are skipped in
    // the other walks too.
    [[nodiscard]] Contact contact()
    {
        const qint64 person = m_people.getInt64(m_rowid);
        Contact contact = personContact();
        addItems(contact, person);
        // A card of a bare company, number or address is named the way every importer names
        // it, so that it is found in the list and merged, not duplicated, on the next import.
        nameUnnamedContact(contact);
        if (const QByteArray picture = pictureOf(person); !picture.isEmpty()) {
            Entity photo;
            photo.setValue(pim::photo::Bytes, picture);
            contact.addEntity(pim::ENTITY_PHOTO, std::move(photo));
        }
        return contact;
    }

private:
    Contact personContact() const
    {
        Entity name;
        name.setValue(pim::name::First, m_people.getText(m_first));
        name.setValue(pim::name::Last, m_people.getText(m_last));
        name.setValue(pim::name::Middle, m_people.getText(m_middle));
        name.setValue(pim::name::Prefix, m_people.getText(m_prefix));
        name.setValue(pim::name::Suffix, m_people.getText(m_suffix));
        const QString fullName = formatFullName(name);
        name.setValue(pim::name::Display, fullName);
        Contact contact(0, QString(), fullName);
        contact.addEntity(pim::ENTITY_NAME, std::move(name));

        const QString organization = m_people.getText(m_organization);
        const QString department = m_people.getText(m_department);
        const QString jobTitle = m_people.getText(m_jobTitle);
        if (!organization.isEmpty() || !department.isEmpty() || !jobTitle.isEmpty()) {
            Entity org;
            org.setValue(pim::organization::Company, organization);
            org.setValue(pim::organization::Title, jobTitle);
            org.setValue(pim::organization::Department, department);
            contact.addEntity(pim::ENTITY_ORGANIZATION, std::move(org));
        }
        if (const QString note = m_people.getText(m_note); !note.isEmpty()) {
            Entity e;
            e.setValue(pim::note::Text, note);
            contact.addEntity(pim::ENTITY_NOTE, std::move(e));
        }
        // Stored as an integer or as real text; 0 means none.
        if (const QString birthday = m_people.getText(m_birthday); !birthday.isEmpty() && birthday.toDouble() != 0.0) {
            if (const QString date = backupDateText(birthday); !date.isEmpty()) {
                Entity e;
                e.setValue(pim::event::Date, date);
                e.setValue(pim::event::Label, QString::number(kBirthdayLabel));
                contact.addEntity(pim::ENTITY_EVENT, std::move(e));
            }
        }
        if (const QString nickname = m_people.getText(m_nickname); !nickname.isEmpty()) {
            Entity e;
            e.setValue(pim::nickname::Name, nickname);
            contact.addEntity(pim::ENTITY_NICKNAME, std::move(e));
        }
        return contact;
    }

    void addItems(Contact &contact, qint64 person)
    {
        // This person's address and messaging entries, by item.
        m_personEntries.clear();
        for (bool more = m_entries.reach(person); more; more = m_entries.next(person)) {
            const Sqlite3Cursor &e = m_entries.rows;
            m_personEntries[e.getInt64(m_entryParent)].append({e.getText(m_entryKey), e.getText(m_entryValue)});
        }
        for (bool more = m_items.reach(person); more; more = m_items.next(person)) {
            const Sqlite3Cursor &v = m_items.rows;
            // No label row (or an empty one): the type's default label.
            const QString subType = v.getText(m_itemSubType);
            const bool labelled = !subType.isEmpty();
            Entity item;
            switch (v.getInt(m_itemProperty)) {
            case PropertyPhone:
                item.setValue(pim::phone::Number, v.getText(m_itemValue));
                setLabel(item, subType, labelled, kPhoneLabels);
                contact.addEntity(pim::ENTITY_PHONE, std::move(item));
                break;
            case PropertyEmail:
                item.setValue(pim::email::Address, v.getText(m_itemValue));
                setLabel(item, subType, labelled, kHomeWorkOtherLabels);
                contact.addEntity(pim::ENTITY_EMAIL, std::move(item));
                break;
            case PropertyAddress:
                setLabel(item, subType, labelled, kHomeWorkOtherLabels);
                fillAddress(item, m_personEntries.value(v.getInt64(m_itemUid)));
                contact.addEntity(pim::ENTITY_POSTAL, std::move(item));
                break;
            case PropertyDate:
                item.setValue(pim::event::Date, backupDateText(v.getText(m_itemValue)));
                setLabel(item, subType, labelled, kDateLabels);
                contact.addEntity(pim::ENTITY_EVENT, std::move(item));
                break;
            case PropertyIm:
                setLabel(item, subType, labelled, kHomeWorkOtherLabels);
                fillIm(item, m_personEntries.value(v.getInt64(m_itemUid)));
                contact.addEntity(pim::ENTITY_IM, std::move(item));
                break;
            case PropertyUrl:
                item.setValue(pim::website::Url, v.getText(m_itemValue));
                setLabel(item, subType, labelled, kUrlLabels);
                contact.addEntity(pim::ENTITY_WEBSITE, std::move(item));
                break;
            case PropertyRelated:
                item.setValue(pim::relation::Name, v.getText(m_itemValue));
                setLabel(item, subType, labelled, kRelatedLabels);
                contact.addEntity(pim::ENTITY_RELATION, std::move(item));
                break;
            default:
                break;
            }
        }
    }

    QByteArray pictureOf(qint64 person)
    {
        if (!m_images.isOpen() || !m_pictures.reach(person))
            return {};
        Sqlite3Sql sql("select data from ABFullSizeImage where rowid=?");
        sql.addInt64Param(m_pictures.rows.getInt64(m_pictureRow));
        Sqlite3Cursor c = m_images.queryThrow(sql);
        return c.moveNext() ? c.getBlob(0) : QByteArray();
    }

    Sqlite3Cursor m_people;
    PersonWalk m_items;
    PersonWalk m_entries;
    Sqlite3DB &m_images;
    PersonWalk m_pictures;
    QHash<qint64, Entries> m_personEntries;

    int m_rowid = 0, m_first = 0, m_last = 0, m_middle = 0, m_prefix = 0, m_suffix = 0;
    int m_organization = 0, m_department = 0, m_jobTitle = 0, m_note = 0, m_birthday = 0, m_nickname = 0;
    int m_itemUid = 0, m_itemProperty = 0, m_itemValue = 0, m_itemSubType = 0;
    int m_entryParent = 0, m_entryValue = 0, m_entryKey = 0;
    int m_pictureRow = 0;
};

bool ItunesContactImporter::read()
{
    m_count = 0;
    ContactStream stream(m_addressBook, m_images);
    const qsizetype total = stream.total();
    qsizetype index = 0;
    while (stream.nextPerson()) {
        if (canceled())
            return false;
        report(Phase::Reading, ++index, total);
    }
    m_count = index;
    return true;
}

void ItunesContactImporter::forEachContact(const std::function<bool(Contact &&)> &take)
{
    ContactStream stream(m_addressBook, m_images);
    while (stream.nextPerson()) {
        if (!take(stream.contact()))
            return;
    }
}

ItunesContactImporter::Result ItunesContactImporter::write(LocalDb &db)
{
    Result result;
    ContactStream stream(m_addressBook, m_images);
    const qsizetype total = stream.total();
    qsizetype index = 0;
    const PageCacheLimit pageCache(db);
    // All of the backup or nothing: a cancel or a failure leaves the database as it was.
    LocalDb::Transaction transaction(db);
    while (stream.nextPerson()) {
        if (canceled()) {
            result = Result{};
            result.canceled = true;
            return result;
        }
        report(Phase::Writing, ++index, total);
        ++(db.saveContacts(stream.contact()).merged ? result.merged : result.imported);
    }
    transaction.commit();
    return result;
}

ItunesContactImporter::Result ItunesContactImporter::run(LocalDb &db)
{
    open();
    if (!read()) {
        Result result;
        result.canceled = true;
        return result;
    }
    return write(db);
}

} // namespace itunes
