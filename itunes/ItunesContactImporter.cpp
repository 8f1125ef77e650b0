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
// or rolls one back, so the backup stays byte-identical, also on read-only media.
void openImmutable(Sqlite3DB &db, const QString &path)
{
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()) + QStringLiteral("?immutable=1");
    db.openThrow(uri, Sqlite3DB::OpenReadOnly | SQLITE_OPEN_URI);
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

void ItunesContactImporter::readPictureRows(QHash<qint64, qint64> &pictureRowByPerson)
{
    if (!m_images.isOpen())
        return;
    // Row ids only: the pictures themselves are read one at a time while writing. The first
    // non-empty picture of a person is the one taken.
    Sqlite3Cursor c = m_images.queryThrow(
        Sqlite3Sql("select rowid as row, record_id as record_id from ABFullSizeImage where length(data)>0 order by rowid"));
    const int rowCol = columnOf(c, "row");
    const int personCol = columnOf(c, "record_id");
    while (c.moveNext()) {
        const qint64 person = c.getInt64(personCol);
        if (!pictureRowByPerson.contains(person))
            pictureRowByPerson.insert(person, c.getInt64(rowCol));
    }
}

void ItunesContactImporter::readEntries(QHash<qint64, Entries> &entriesByItem)
{
    // One pass in stored order; a left join keeps an entry whose key row is missing (it then
    // matches no recognised key).
    Sqlite3Cursor c = m_addressBook.queryThrow(
        Sqlite3Sql("select e.parent_id as parent_id, e.value as value, k.value as key from ABMultiValueEntry as e"
                   " left join ABMultiValueEntryKey as k on e.key=k.rowid"));
    const int parentCol = columnOf(c, "parent_id");
    const int valueCol = columnOf(c, "value");
    const int keyCol = columnOf(c, "key");
    while (c.moveNext())
        entriesByItem[c.getInt64(parentCol)].append({c.getText(keyCol), c.getText(valueCol)});
}

bool ItunesContactImporter::read()
{
    m_contacts.clear();
    m_pictureRows.clear();

    QHash<qint64, qint64> pictureRowByPerson;
    readPictureRows(pictureRowByPerson);
    QHash<qint64, Entries> entriesByItem;
    readEntries(entriesByItem);

    Sqlite3Cursor people = m_addressBook.queryThrow(
        Sqlite3Sql("select rowid as rowid, first as first, last as last, middle as middle, prefix as prefix,"
                   " suffix as suffix, organization as organization, department as department, jobtitle as jobtitle,"
                   " note as note, birthday as birthday, nickname as nickname from ABPerson order by rowid asc"));
    const qsizetype total = people.count();
    const int rowidCol = columnOf(people, "rowid");
    const int firstCol = columnOf(people, "first");
    const int lastCol = columnOf(people, "last");
    const int middleCol = columnOf(people, "middle");
    const int prefixCol = columnOf(people, "prefix");
    const int suffixCol = columnOf(people, "suffix");
    const int organizationCol = columnOf(people, "organization");
    const int departmentCol = columnOf(people, "department");
    const int jobTitleCol = columnOf(people, "jobtitle");
    const int noteCol = columnOf(people, "note");
    const int birthdayCol = columnOf(people, "birthday");
    const int nicknameCol = columnOf(people, "nickname");

    // Every person's items in one pass, in person order, walked beside the people. A left join:
    // an item whose label row is missing is kept with the default label.
    Sqlite3Cursor items = m_addressBook.queryThrow(
        Sqlite3Sql("select v.UID as UID, v.record_id as record_id, v.property as property, v.value as value,"
                   " l.value as subType"
                   " from ABMultiValue as v left join ABMultiValueLabel as l on v.label=l.rowid"
                   " where v.property in (3,4,5,12,13,22,23) order by v.record_id, v.rowid"));
    const int uidCol = columnOf(items, "UID");
    const int ownerCol = columnOf(items, "record_id");
    const int propertyCol = columnOf(items, "property");
    const int itemValueCol = columnOf(items, "value");
    const int subTypeCol = columnOf(items, "subType");
    bool itemsLeft = items.moveNext();

    qsizetype index = 0;
    while (people.moveNext()) {
        if (canceled()) {
            m_contacts.clear();
            m_pictureRows.clear();
            return false;
        }
        ++index;
        report(Phase::Reading, index, total);

        const qint64 person = people.getInt64(rowidCol);
        Entity name;
        name.setValue(pim::name::First, people.getText(firstCol));
        name.setValue(pim::name::Last, people.getText(lastCol));
        name.setValue(pim::name::Middle, people.getText(middleCol));
        name.setValue(pim::name::Prefix, people.getText(prefixCol));
        name.setValue(pim::name::Suffix, people.getText(suffixCol));
        const QString fullName = formatFullName(name);
        name.setValue(pim::name::Display, fullName);
        Contact contact(0, QString(), fullName);
        contact.addEntity(pim::ENTITY_NAME, std::move(name));

        const QString organization = people.getText(organizationCol);
        const QString department = people.getText(departmentCol);
        const QString jobTitle = people.getText(jobTitleCol);
        if (!organization.isEmpty() || !department.isEmpty() || !jobTitle.isEmpty()) {
            Entity org;
            org.setValue(pim::organization::Company, organization);
            org.setValue(pim::organization::Title, jobTitle);
            org.setValue(pim::organization::Department, department);
            contact.addEntity(pim::ENTITY_ORGANIZATION, std::move(org));
        }
        if (const QString note = people.getText(noteCol); !note.isEmpty()) {
            Entity e;
            e.setValue(pim::note::Text, note);
            contact.addEntity(pim::ENTITY_NOTE, std::move(e));
        }
        // Stored as an integer or as real text; 0 means none.
        if (const QString birthday = people.getText(birthdayCol); !birthday.isEmpty() && birthday.toDouble() != 0.0) {
            if (const QString date = backupDateText(birthday); !date.isEmpty()) {
                Entity e;
                e.setValue(pim::event::Date, date);
                e.setValue(pim::event::Label, QString::number(kBirthdayLabel));
                contact.addEntity(pim::ENTITY_EVENT, std::move(e));
            }
        }
        if (const QString nickname = people.getText(nicknameCol); !nickname.isEmpty()) {
            Entity e;
            e.setValue(pim::nickname::Name, nickname);
            contact.addEntity(pim::ENTITY_NICKNAME, std::move(e));
        }

        // Items of people that are gone are passed over.
        while (itemsLeft && items.getInt64(ownerCol) < person)
            itemsLeft = items.moveNext();
        for (; itemsLeft && items.getInt64(ownerCol) == person; itemsLeft = items.moveNext()) {
            // No label row (or an empty one): the type's default label.
            const QString subType = items.getText(subTypeCol);
            const bool labelled = !subType.isEmpty();
            Entity item;
            switch (items.getInt(propertyCol)) {
            case PropertyPhone:
                item.setValue(pim::phone::Number, items.getText(itemValueCol));
                setLabel(item, subType, labelled, kPhoneLabels);
                contact.addEntity(pim::ENTITY_PHONE, std::move(item));
                break;
            case PropertyEmail:
                item.setValue(pim::email::Address, items.getText(itemValueCol));
                setLabel(item, subType, labelled, kHomeWorkOtherLabels);
                contact.addEntity(pim::ENTITY_EMAIL, std::move(item));
                break;
            case PropertyAddress:
                setLabel(item, subType, labelled, kHomeWorkOtherLabels);
                fillAddress(item, entriesByItem.value(items.getInt64(uidCol)));
                contact.addEntity(pim::ENTITY_POSTAL, std::move(item));
                break;
            case PropertyDate:
                item.setValue(pim::event::Date, backupDateText(items.getText(itemValueCol)));
                setLabel(item, subType, labelled, kDateLabels);
                contact.addEntity(pim::ENTITY_EVENT, std::move(item));
                break;
            case PropertyIm:
                setLabel(item, subType, labelled, kHomeWorkOtherLabels);
                fillIm(item, entriesByItem.value(items.getInt64(uidCol)));
                contact.addEntity(pim::ENTITY_IM, std::move(item));
                break;
            case PropertyUrl:
                item.setValue(pim::website::Url, items.getText(itemValueCol));
                setLabel(item, subType, labelled, kUrlLabels);
                contact.addEntity(pim::ENTITY_WEBSITE, std::move(item));
                break;
            case PropertyRelated:
                item.setValue(pim::relation::Name, items.getText(itemValueCol));
                setLabel(item, subType, labelled, kRelatedLabels);
                contact.addEntity(pim::ENTITY_RELATION, std::move(item));
                break;
            default:
                break;
            }
        }

        // A card of a bare company, number or address is named the way every importer names it,
        // so that it is found in the list and merged, not duplicated, on the next import.
        nameUnnamedContact(contact);
        m_contacts.append(std::move(contact));
        m_pictureRows.append(pictureRowByPerson.value(person, 0));
    }
    return true;
}

QByteArray ItunesContactImporter::pictureOf(qsizetype index)
{
    const qint64 row = m_pictureRows.value(index, 0);
    if (row == 0 || !m_images.isOpen())
        return {};
    Sqlite3Sql sql("select data from ABFullSizeImage where rowid=?");
    sql.addInt64Param(row);
    Sqlite3Cursor c = m_images.queryThrow(sql);
    return c.moveNext() ? c.getBlob(0) : QByteArray();
}

ItunesContactImporter::Result ItunesContactImporter::write(LocalDb &db)
{
    Result result;
    const qsizetype total = m_contacts.size();
    // All of the backup or nothing: a cancel or a failure leaves the database as it was.
    LocalDb::Transaction transaction(db);
    for (qsizetype i = 0; i < total; ++i) {
        if (canceled()) {
            result = Result{};
            result.canceled = true;
            return result;
        }
        report(Phase::Writing, i + 1, total);
        Contact contact = std::exchange(m_contacts[i], Contact());
        if (const QByteArray picture = pictureOf(i); !picture.isEmpty()) {
            Entity photo;
            photo.setValue(pim::photo::Bytes, picture);
            contact.addEntity(pim::ENTITY_PHOTO, std::move(photo));
        }
        ++(db.saveContacts(contact).merged ? result.merged : result.imported);
    }
    transaction.commit();
    m_contacts.clear();
    m_pictureRows.clear();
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
