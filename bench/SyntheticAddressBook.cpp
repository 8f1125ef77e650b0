/*
 * Generates contacts deterministically. Each contact index gets its own mt19937, seeded from the
 * book's seed and the index, and every random choice for that contact is drawn from that one
 * stream in a fixed order: locale, gender and name first, then phones, e-mails, postal address,
 * birthday, note, organisation, group and photo. Adding, removing or reordering a draw therefore
 * changes every later value of that contact, though never another contact. Small helpers map raw
 * 32-bit outputs to ranges, chances and weighted picks without the standard distributions.
 * writeDatabase creates the file, creates the groups, then generates and inserts contacts slice by
 * slice inside one transaction.
 */
#include "bench/SyntheticAddressBook.h"

#include "bench/SyntheticLocale.h"
#include "bench/SyntheticPortrait.h"
#include "core/localdb/LocalDb.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"

#include <QDate>

#include <algorithm>

namespace {

using Rng = SyntheticAddressBook::Rng;

// Lemire's multiply-shift: the same mapping on every platform, unlike std::uniform_int_distribution.
quint32 below(Rng &rng, quint32 n)
{
    // The 32-bit draw times n, shifted down 32 bits, gives a value in [0, n). For example, a draw
    // of 0x80000000 with n = 10 gives (2^31 × 10) >> 32 = 5. With n = 0 the result is always 0.
    return quint32((quint64(rng()) * n) >> 32);
}

bool chance(Rng &rng, int permille)
{
    // Probability is permille / 1000: 25 gives 2.5 %, 1000 is always true and 0 is never true.
    return below(rng, 1000) < quint32(permille);
}

const QString &pick(Rng &rng, const QStringList &list)
{
    // The list must not be empty. An empty list makes below return 0, and at(0) is then out of
    // range.
    return list.at(qsizetype(below(rng, quint32(list.size()))));
}

// Picks a value by weight from {value, weight} pairs whose weights add up to 1000.
int pickWeighted(Rng &rng, std::initializer_list<std::pair<int, int>> table)
{
    // The roll walks the cumulative weights. With {{1,450},{2,350},…}, a roll of 500 fails the
    // first weight, drops to 50, and then returns 2. If the weights add up to less than 1000, high
    // rolls fall through to the first value.
    quint32 roll = below(rng, 1000);
    for (const auto &[value, weight] : table) {
        if (roll < quint32(weight))
            return value;
        roll -= quint32(weight);
    }
    return table.begin()->first;
}

// A name part as written, and its phonetic reading where the locale gives one.
struct Spelling
{
    QString written;
    QString reading;

    Spelling &operator+=(const Spelling &other)
    {
        written += other.written;
        // A reading is only worth storing when every part has one.
        reading = reading.isEmpty() || other.reading.isEmpty() ? QString() : reading + other.reading;
        return *this;
    }
};

// "male/female" entries give the form of the gender; "written:reading" entries a reading.
Spelling pickPart(Rng &rng, const QStringList &list, bool female)
{
    // The gender split happens before the reading split. "Jabłoński/Jabłońska" gives "Jabłońska"
    // for a woman, and "翔:ショウ" gives written 翔 with reading ショウ.
    QStringView entry = pick(rng, list);
    const qsizetype slash = entry.indexOf(u'/');
    if (slash >= 0)
        entry = female ? entry.mid(slash + 1) : entry.left(slash);
    const qsizetype colon = entry.indexOf(u':');
    if (colon < 0)
        return {entry.toString(), {}};
    return {entry.left(colon).toString(), entry.mid(colon + 1).toString()};
}

QString fillDigits(Rng &rng, const QString &pattern)
{
    QString out = pattern;
    // Each '#' becomes a random digit and every other character is kept, so "627##" gives
    // something like "62704".
    for (QChar &ch : out) {
        if (ch == u'#')
            ch = QChar(char16_t(u'0' + below(rng, 10)));
    }
    return out;
}

// Lower-case ASCII letters and digits of a name, for e-mail handles: "Łukasz Wójcik" gives
// "lukasz" and "wojcik". Scripts without a Latin spelling give an empty result.
QString asciiFold(const QString &text)
{
    QString out;
    // NFKD splits accented letters into a base letter plus combining marks. The marks are dropped
    // because they are not a–z or 0–9. Letters that have no decomposition, such as ł, ø and ß, are
    // mapped by hand below. So "Łukasz" lowercases to ł and maps to "lukasz".
    for (QChar ch : text.normalized(QString::NormalizationForm_KD)) {
        const char16_t c = ch.toLower().unicode();
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += QChar(c);
        else if (c == u'ß')
            out += QLatin1String("ss");
        else if (c == u'ł')
            out += u'l';
        else if (c == u'ø')
            out += u'o';
        else if (c == u'æ')
            out += QLatin1String("ae");
        else if (c == u'œ')
            out += QLatin1String("oe");
        else if (c == u'đ')
            out += u'd';
        else if (c == u'ı')
            out += u'i';
    }
    return out;
}

// An entity with every column of its type present, as LocalDb reads it back.
Entity storedShape(pim::EntityType type)
{
    Entity entity;
    // Every column of the type is set to empty text. This is the shape LocalDb reads back, so
    // saving the entity again changes nothing.
    for (int column : LocalDb::columnsOfType(type))
        entity.setValue(column, QString());
    return entity;
}

const SyntheticLocale &pickLocale(Rng &rng)
{
    const QList<SyntheticLocale> &locales = syntheticLocales();
    // The total is computed once per process. With the weights in syntheticLocales it is 92, so
    // the roll falls in [0, 92) and the first locale, with weight 24, takes rolls 0 to 23.
    static const int total = [&] {
        int sum = 0;
        for (const SyntheticLocale &l : locales)
            sum += l.weight;
        return sum;
    }();
    int roll = int(below(rng, quint32(total)));
    for (const SyntheticLocale &l : locales) {
        if (roll < l.weight)
            return l;
        roll -= l.weight;
    }
    return locales.first();
}

Spelling drawSurname(Rng &rng, const SyntheticLocale &locale, bool female)
{
    // A surname is composed only if roots exist: always when the locale has no plain surnames,
    // otherwise with composedSurnamePermille chance.
    const bool composed = !locale.roots.isEmpty()
                          && (locale.surnames.isEmpty() || chance(rng, locale.composedSurnamePermille));
    Spelling surname;
    if (composed) {
        surname = pickPart(rng, locale.roots, female);
        surname += pickPart(rng, locale.suffixes, female);
    } else {
        surname = pickPart(rng, locale.surnames, female);
    }
    // The second surname is joined with a space and its reading is not kept, so the combined
    // reading is cleared rather than left covering only the first part.
    if (chance(rng, locale.secondSurnamePermille)) {
        surname.written += u' ' + pickPart(rng, locale.surnames, female).written;
        surname.reading.clear();
    }
    return surname;
}

QString emailHandle(Rng &rng, const Entity &name)
{
    const QString given = asciiFold(name.text(pim::name::First));
    const QString family = asciiFold(name.text(pim::name::Last));
    // Both name parts must fold to at least two ASCII characters. Names in scripts such as
    // Cyrillic, Greek or CJK fold to empty, and nickname cards have no last name, so these fall
    // through to a syllable handle.
    if (given.size() >= 2 && family.size() >= 2) {
        switch (below(rng, 4)) {
        case 0:
            return given + u'.' + family;
        case 1:
            return given.left(1) + family;
        case 2:
            return given + family + QString::number(below(rng, 100));
        default:
            return given + u'_' + family;
        }
    }
    QString handle;
    // The handle is two to four syllables plus a number from 0 to 999, for example "kari417".
    const int syllables = 2 + int(below(rng, 3));
    for (int i = 0; i < syllables; ++i)
        handle += pick(rng, syntheticHandleSyllables());
    return handle + QString::number(below(rng, 1000));
}

void addPhones(Rng &rng, const SyntheticLocale &locale, Contact &contact)
{
    // A contact gets one to four phones: 45 % one, 35 % two, 15 % three and 5 % four.
    const int count = pickWeighted(rng, {{1, 450}, {2, 350}, {3, 150}, {4, 50}});
    for (int i = 0; i < count; ++i) {
        Entity phone = storedShape(pim::ENTITY_PHONE);
        phone.setValue(pim::phone::Number, fillDigits(rng, pick(rng, locale.phonePatterns)));
        // 3 % of phones get label "0" with a custom label text. The rest get one of the weighted
        // label codes.
        if (chance(rng, 30)) {
            phone.setValue(pim::phone::Label, QStringLiteral("0"));
            phone.setValue(pim::phone::CustomLabel, pick(rng, syntheticCustomPhoneLabels()));
        } else {
            const int code = pickWeighted(
                rng, {{2, 450}, {1, 200}, {3, 200}, {12, 50}, {17, 30}, {4, 20}, {6, 10}, {9, 10}, {0, 30}});
            phone.setValue(pim::phone::Label, QString::number(code));
        }
        contact.addEntity(pim::ENTITY_PHONE, phone);
    }
}

void addEmails(Rng &rng, const QString &handle, Contact &contact)
{
    const int count = pickWeighted(rng, {{0, 150}, {1, 650}, {2, 200}});
    for (int i = 0; i < count; ++i) {
        Entity email = storedShape(pim::ENTITY_EMAIL);
        // The first address uses the handle as it is. Later ones append i plus 0 to 89, so the
        // second address gets a suffix from 1 to 90.
        const QString local = i == 0 ? handle : handle + QString::number(i + below(rng, 90));
        email.setValue(pim::email::Address, local + u'@' + pick(rng, syntheticEmailDomains()));
        // The first address is labelled 1 (80 %) or 0, and every later one is labelled 2.
        email.setValue(pim::email::Label, QString::number(i == 0 ? pickWeighted(rng, {{1, 800}, {0, 200}}) : 2));
        contact.addEntity(pim::ENTITY_EMAIL, email);
    }
}

void addPostal(Rng &rng, const SyntheticLocale &locale, Contact &contact)
{
    Entity postal = storedShape(pim::ENTITY_POSTAL);
    const QString number = QString::number(1 + below(rng, 250));
    const QString &street = pick(rng, locale.streets);
    postal.setValue(pim::postal::Street, locale.numberBeforeStreet ? number + u' ' + street : street + u' ' + number);
    // "city|region|postcode pattern[|country|country code]"
    const QStringList city = pick(rng, locale.cities).split(u'|');
    const QString cityName = city.value(0), region = city.value(1), postcodePattern = city.value(2);
    postal.setValue(pim::postal::City, cityName);
    postal.setValue(pim::postal::Region, region);
    postal.setValue(pim::postal::Postcode, fillDigits(rng, postcodePattern));
    // Only city entries with all five fields override the country. Three-field entries take the
    // locale's country and code.
    postal.setValue(pim::postal::Country, city.size() > 4 ? city.at(3) : locale.country);
    postal.setValue(pim::postal::CountryCode, city.size() > 4 ? city.at(4) : locale.countryCode);
    postal.setValue(pim::postal::Label, QString::number(pickWeighted(rng, {{1, 700}, {2, 250}, {0, 50}})));
    // The formatted text is computed last because formatAddress reads the parts set above.
    postal.setValue(pim::postal::Formatted, formatAddress(postal));
    contact.addEntity(pim::ENTITY_POSTAL, postal);
}

void addBirthday(Rng &rng, Contact &contact)
{
    // The year is from 1940 to 2012 and the date starts on the first of a random month. Adding 0
    // to daysInMonth−1 days stays inside that month.
    const QDate month(1940 + int(below(rng, 73)), 1 + int(below(rng, 12)), 1);
    const QDate day = month.addDays(below(rng, quint32(month.daysInMonth())));
    Entity event = storedShape(pim::ENTITY_EVENT);
    event.setValue(pim::event::Date, day.toString(u"yyyy-MM-dd"));
    event.setValue(pim::event::Label, QStringLiteral("3"));
    contact.addEntity(pim::ENTITY_EVENT, event);
}

void addNote(Rng &rng, Contact &contact)
{
    QString text = pick(rng, syntheticNotes());
    // 10 % of notes get a second line, which may repeat the first.
    if (chance(rng, 100))
        text += u'\n' + pick(rng, syntheticNotes());
    Entity note = storedShape(pim::ENTITY_NOTE);
    note.setValue(pim::note::Text, text);
    contact.addEntity(pim::ENTITY_NOTE, note);
}

void addOrganization(Rng &rng, Contact &contact)
{
    Entity organization = storedShape(pim::ENTITY_ORGANIZATION);
    organization.setValue(pim::organization::Company, pick(rng, syntheticCompanies()));
    organization.setValue(pim::organization::Label, QStringLiteral("1"));
    organization.setValue(pim::organization::Title, pick(rng, syntheticJobTitles()));
    if (chance(rng, 600))
        organization.setValue(pim::organization::Department, pick(rng, syntheticDepartments()));
    contact.addEntity(pim::ENTITY_ORGANIZATION, organization);
}

void addGroup(Rng &rng, Contact &contact)
{
    const QStringList &groups = SyntheticAddressBook::groupNames();
    const quint32 index = below(rng, quint32(groups.size()));
    Entity membership = storedShape(pim::ENTITY_GROUP);
    // RowId is the 1-based position in groupNames(), which is the id on a fresh database.
    // writeDatabase overwrites it with the id actually returned.
    membership.setValue(pim::group::RowId, QString::number(index + 1));
    membership.setValue(pim::group::Name, groups.at(qsizetype(index)));
    contact.addEntity(pim::ENTITY_GROUP, membership);
}

void addPhoto(Rng &rng, int serial, Contact &contact)
{
    // Both draws are always taken, so the stream advances by the same amount whatever the portrait
    // code does with them.
    const std::uint32_t colours = rng();
    const std::uint32_t shape = rng();
    Entity photo = storedShape(pim::ENTITY_PHOTO);
    const QByteArray bytes = syntheticPortraitJpeg(colours, shape, serial);
    photo.setValue(pim::photo::Bytes, bytes);
    photo.setValue(pim::photo::Hash, photoHash(bytes));
    contact.addEntity(pim::ENTITY_PHOTO, photo);
}

} // namespace

// locale points into the list returned by syntheticLocales(), a function-local static that lives
// for the rest of the program.
struct SyntheticAddressBook::Person
{
    const SyntheticLocale *locale = nullptr;
    Entity name;
};

SyntheticAddressBook::SyntheticAddressBook(std::uint32_t seed)
    : m_seed(seed)
{
}

SyntheticAddressBook::Rng SyntheticAddressBook::rngFor(int index) const
{
    // The same (seed, index) pair always gives the same stream. The constant is a third fixed
    // element of the seed sequence.
    std::seed_seq sequence{m_seed, std::uint32_t(index), 0x9e3779b9u};
    return Rng(sequence);
}

SyntheticAddressBook::Person SyntheticAddressBook::personOf(int index, Rng &rng) const
{
    Person person;
    person.locale = &pickLocale(rng);
    const SyntheticLocale &locale = *person.locale;
    const bool female = chance(rng, 500);
    Entity name = storedShape(pim::ENTITY_NAME);

    // 0.2 % of cards are nicknames, with only First and Display set.
    if (chance(rng, 2)) {
        // "Mom", "Taxi 🚕": one word in the first-name field, nothing else.
        name.setValue(pim::name::First, pick(rng, syntheticNicknameContacts()));
        name.setValue(pim::name::Display, name.text(pim::name::First));
    } else {
        Spelling given = pickPart(rng, female ? locale.female : locale.male, female);
        const QStringList &endings = female ? locale.femaleEndings : locale.maleEndings;
        if (!endings.isEmpty() && chance(rng, locale.givenEndingPermille))
            given += pickPart(rng, endings, female);
        // Some people marry or move: the surname comes from another part of the world.
        const SyntheticLocale &surnameLocale = chance(rng, 40) ? pickLocale(rng) : locale;
        const Spelling surname = drawSurname(rng, surnameLocale, female);
        const QString middle = !locale.middles.isEmpty() && chance(rng, locale.middlePermille)
                                   ? pickPart(rng, locale.middles, female).written
                                   : QString();
        name.setValue(pim::name::First, given.written);
        name.setValue(pim::name::Last, surname.written);
        name.setValue(pim::name::Middle, middle);
        if (!given.reading.isEmpty() && !surname.reading.isEmpty()) {
            name.setValue(pim::name::PhoneticFirst, given.reading);
            name.setValue(pim::name::PhoneticLast, surname.reading);
        }
        if (locale.order == SyntheticLocale::Order::FamilyFirst) {
            // Family-first names are joined without spaces, so 王 plus 伟 displays as 王伟.
            name.setValue(pim::name::Display, surname.written + middle + given.written);
        } else {
            if (chance(rng, 20))
                name.setValue(pim::name::Prefix, QStringLiteral("Dr."));
            if (locale.code == u"en" && chance(rng, 15))
                name.setValue(pim::name::Suffix,
                              pick(rng, {QStringLiteral("Jr."), QStringLiteral("Sr."), QStringLiteral("III")}));
            name.setValue(pim::name::Display, formatFullName(name));
        }
    }
    person.name = name;

    // The name drawn above is thrown away and the earlier index is regenerated from a fresh
    // stream, so locale and name match that card exactly. The current rng keeps its advanced
    // position for the rest of this contact. Recursion ends because the index strictly decreases
    // and index 0 never repeats.
    if (index > 0 && chance(rng, RepeatedNamePermille)) {
        // The same person again: take over the earlier card's name (and country).
        const int earlier = int(below(rng, quint32(index)));
        Rng other = rngFor(earlier);
        return personOf(earlier, other);
    }
    return person;
}

Contact SyntheticAddressBook::contact(int index) const
{
    Rng rng = rngFor(index);
    const Person person = personOf(index, rng);
    const SyntheticLocale &locale = *person.locale;

    Contact contact;
    contact.setFullName(formatFullName(person.name));
    contact.addEntity(pim::ENTITY_NAME, person.name);
    addPhones(rng, locale, contact);
    // emailHandle draws from the same stream, between the phone draws and the e-mail draws.
    addEmails(rng, emailHandle(rng, person.name), contact);
    if (chance(rng, 750))
        addPostal(rng, locale, contact);
    if (chance(rng, 800))
        addBirthday(rng, contact);
    if (chance(rng, 450))
        addNote(rng, contact);
    if (chance(rng, 350))
        addOrganization(rng, contact);
    if (chance(rng, 600))
        addGroup(rng, contact);
    if (chance(rng, PhotoPermille))
        addPhoto(rng, index, contact);
    return contact;
}

QList<Contact> SyntheticAddressBook::contacts(int first, int count) const
{
    QList<Contact> list;
    // A negative count yields an empty list, and the reserve is clamped at 0.
    list.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        list.append(contact(first + i));
    return list;
}

const QStringList &SyntheticAddressBook::groupNames()
{
    // The order here fixes the ids 1 to 7 on a fresh database, the ids addGroup writes into
    // memberships.
    static const QStringList names{QStringLiteral("Family"),        QStringLiteral("Friends"),
                                   QStringLiteral("Work"),          QStringLiteral("Sportverein Grün-Weiß"),
                                   QStringLiteral("Семья"),         QStringLiteral("同事"),
                                   QStringLiteral("Book club 📚")};
    return names;
}

QHash<QString, qint64> SyntheticAddressBook::createGroups(LocalDb &db)
{
    QHash<QString, qint64> ids;
    for (const QString &name : groupNames())
        ids.insert(name, db.ensureGroup(name));
    return ids;
}

SyntheticAddressBook::WriteSummary SyntheticAddressBook::writeDatabase(LocalDb &db, int count) const
{
    // Generated in slices so that a book of millions does not have to fit in memory at once.
    constexpr int sliceSize = 4096;
    WriteSummary summary;
    // The database is created before the transaction is opened, and the groups are inserted inside
    // that transaction, as ensureGroup requires.
    db.create();
    LocalDb::Transaction transaction(db);
    {
        const QHash<QString, qint64> groupIds = createGroups(db);
        for (int first = 0; first < count; first += sliceSize) {
            // The last slice is shorter. For example, count 10000 gives slices of 4096, 4096 and
            // 1808.
            QList<Contact> slice = contacts(first, std::min(sliceSize, count - first));
            for (Contact &contact : slice) {
                db.insertContact(contact);
                ++summary.contacts;
                for (auto it = contact.entities().begin(); it != contact.entities().end(); ++it) {
                    for (Entity &entity : it.value()) {
                        // The membership id is replaced by the id the database actually gave the
                        // group, found by name. A name that is not in groupIds would give 0.
                        if (it.key() == pim::ENTITY_GROUP)
                            entity.setValue(pim::group::RowId,
                                            QString::number(groupIds.value(entity.text(pim::group::Name))));
                        db.insertEntity(contact.id(), it.key(), entity);
                        ++summary.dataRows;
                        if (it.key() == pim::ENTITY_PHOTO)
                            ++summary.photos;
                    }
                }
            }
        }
        transaction.commit();
    }
    return summary;
}
