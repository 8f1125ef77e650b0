#pragma once

#include "core/model/Contact.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

class LocalDb;

// Address books that look real, for benchmarks and tests: names in many scripts, phones,
// e-mails, addresses, birthdays, notes, companies, group memberships and small photos.
//
// Contact i depends only on (seed, i), so any contact can be made on its own and in any order,
// and the first N contacts of a bigger book are the book of N. Random numbers come from
// std::mt19937 and are mapped to choices without the standard distributions, whose output
// differs between standard libraries: the same seed gives the same bytes everywhere.
//
// Contacts come out shaped as a database stores them: every column of an entity's type is
// present (empty text where unused), photos carry their hash in data4, and memberships carry
// the id their group has in a database set up by createGroups(). Saving such a contact a second
// time therefore changes nothing.
class SyntheticAddressBook
{
public:
    using Rng = std::mt19937;

    // About one contact in this many thousand repeats the full name of an earlier one
    // (the same person from a second SIM or an old phone).
    static constexpr int RepeatedNamePermille = 25;
    static constexpr int PhotoPermille = 333;

    explicit SyntheticAddressBook(std::uint32_t seed);

    [[nodiscard]] std::uint32_t seed() const { return m_seed; }

    [[nodiscard]] Contact contact(int index) const;
    // Contacts first .. first+count-1.
    [[nodiscard]] QList<Contact> contacts(int first, int count) const;

    // The groups memberships are drawn from, in the order createGroups() creates them.
    [[nodiscard]] static const QStringList &groupNames();
    // Makes sure every group exists and returns name -> id. On a fresh database the ids are
    // 1, 2, ... in groupNames() order, the ids the generated memberships carry. Needs an open
    // transaction, like LocalDb::ensureGroup.
    static QHash<QString, qint64> createGroups(LocalDb &db);

    struct WriteSummary
    {
        qint64 contacts = 0;
        qint64 dataRows = 0;
        qint64 photos = 0;
    };
    // Replaces db's file with a fresh database holding contacts 0 .. count-1, inserted as they
    // are (no merging: repeated names stay separate contacts), in one transaction.
    WriteSummary writeDatabase(LocalDb &db, int count) const;

private:
    struct Person;

    [[nodiscard]] Rng rngFor(int index) const;
    [[nodiscard]] Person personOf(int index, Rng &rng) const;

    std::uint32_t m_seed;
};
