#pragma once

#include "core/model/Contact.h"

#include <QList>

class LocalDb;

// The contacts an export walks through, handed out one at a time so that a large book
// never has to sit in memory as a whole.
class ContactSource
{
public:
    virtual ~ContactSource() = default;
    [[nodiscard]] virtual qsizetype count() const = 0;
    // index in 0..count()-1; may be called more than once for the same index.
    [[nodiscard]] virtual Contact contactAt(qsizetype index) = 0;
};

// Contacts already in memory (the window's selection).
class ContactListSource final : public ContactSource
{
public:
    explicit ContactListSource(QList<Contact> contacts)
        : m_contacts(std::move(contacts))
    {
    }
    [[nodiscard]] qsizetype count() const override { return m_contacts.size(); }
    [[nodiscard]] Contact contactAt(qsizetype index) override { return m_contacts.at(index); }

private:
    QList<Contact> m_contacts;
};

// The contacts of a database (optionally of one group), read row by row when asked for.
class LocalDbContactSource final : public ContactSource
{
public:
    LocalDbContactSource(LocalDb &db, qint64 groupId);
    [[nodiscard]] qsizetype count() const override { return m_ids.size(); }
    [[nodiscard]] Contact contactAt(qsizetype index) override;

private:
    LocalDb &m_db;
    QList<qint64> m_ids;
};
