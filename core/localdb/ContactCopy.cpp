#include "core/localdb/ContactCopy.h"

#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"

#include <QDir>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// Reads the contacts of a copy a batch at a time on a thread of its own, one batch ahead of the
// saves: reading a batch costs about a third of saving it, and the two use separate connections,
// so on a second core the read is free. The source is used by this thread alone until it is
// destroyed.
class BatchReadAhead final
{
public:
    BatchReadAhead(LocalDb &source, const QList<qint64> &ids, qsizetype batchSize)
        : m_source(source)
        , m_ids(ids)
        , m_batchSize(batchSize)
    {
        m_thread.reset(QThread::create([this] { readAll(); }));
        m_thread->setObjectName(QStringLiteral("contact-reader"));
        m_thread->start();
    }

    ~BatchReadAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread->wait(); // at most the batch being read
    }

    BatchReadAhead(const BatchReadAhead &) = delete;
    BatchReadAhead &operator=(const BatchReadAhead &) = delete;

    // The next batch, in the order of the ids; the read's error once the batches read before it
    // have been taken.
    QList<Contact> take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ready || m_error; });
        if (!m_ready)
            std::rethrow_exception(m_error);
        QList<Contact> batch = std::move(*m_ready);
        m_ready.reset();
        lock.unlock();
        m_changed.notify_all();
        return batch;
    }

private:
    void readAll()
    {
        for (qsizetype first = 0; first < m_ids.size(); first += m_batchSize) {
            QList<Contact> batch;
            QString failure;
            try {
                batch = m_source.loadContactSlots(m_ids.mid(first, m_batchSize));
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            } catch (...) {
                failure = QStringLiteral("unknown error"); // the saves must not wait for ever
            }
            if (!failure.isNull()) {
                // Say which file: the copy writes into another one, and the message alone
                // ("database disk image is malformed") would not tell the user which is damaged.
                const QString message = QStringLiteral("Cannot read the contacts of %1: %2")
                                            .arg(QDir::toNativeSeparators(m_source.path()), failure);
                const std::lock_guard lock(m_mutex);
                m_error = std::make_exception_ptr(std::runtime_error(message.toUtf8().toStdString()));
                m_changed.notify_all();
                return;
            }
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_ready || m_stop; });
            if (m_stop)
                return;
            m_ready = std::move(batch);
            lock.unlock();
            m_changed.notify_all();
        }
    }

    LocalDb &m_source;
    const QList<qint64> m_ids;
    const qsizetype m_batchSize;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<QList<Contact>> m_ready; // read, not yet taken
    std::exception_ptr m_error;
    bool m_stop = false;
    std::unique_ptr<QThread> m_thread; // last: it stops before the members it uses go
};

} // namespace

QHash<qint64, QString> groupNamesById(LocalDb &db)
{
    QHash<qint64, QString> names;
    for (const ContactGroup &group : db.listGroups())
        names.insert(group.id(), group.name());
    return names;
}

Contact prepareForCopy(Contact contact, const QHash<qint64, QString> &sourceGroups)
{
    // Row ids belong to the source file; in the destination they would name unrelated rows.
    contact.setId(0);
    for (QList<Entity> &list : contact.entities()) {
        for (Entity &entity : list)
            entity.setId(0);
    }
    QList<Entity> memberships;
    for (Entity membership : contact.entities().value(pim::ENTITY_GROUP)) {
        bool isId = false;
        const qint64 groupId = membership.text(pim::group::RowId).toLongLong(&isId);
        // The destination finds or makes its group by name; the source's group id means nothing there.
        membership.removeValue(pim::group::RowId);
        if (isId) {
            // A membership of a deleted group is no membership any more: do not bring the group back.
            const auto group = sourceGroups.constFind(groupId);
            if (group == sourceGroups.cend())
                continue;
            membership.setValue(pim::group::Name, *group);
        } else if (membership.text(pim::group::Name).isEmpty()) {
            continue;
        }
        memberships.append(membership);
    }
    if (memberships.isEmpty())
        contact.entities().remove(pim::ENTITY_GROUP);
    else
        contact.entities()[pim::ENTITY_GROUP] = memberships;
    return contact;
}

ContactCopier::Result ContactCopier::run(const QList<Contact> &contacts, const QHash<qint64, QString> &sourceGroups,
                                         LocalDb &target, const Progress &progress)
{
    return copy(
        contacts.size(), [&contacts](qsizetype i) { return std::optional<Contact>(contacts.at(i)); }, sourceGroups,
        target, progress);
}

ContactCopier::Result ContactCopier::run(LocalDb &source, qint64 groupId, LocalDb &target, const Progress &progress)
{
    const QHash<qint64, QString> sourceGroups = groupNamesById(source);
    // Into itself: every contact is read before the first save can change it.
    if (&source == &target)
        return run(source.searchContacts(groupId, QString()), sourceGroups, target, progress);
    const QList<qint64> ids = source.searchContactIds(groupId, QString());
    // A few hundred at a time: one query each, and memory that does not grow with the book.
    constexpr qsizetype kBatch = 256;
    BatchReadAhead reader(source, ids, kBatch);
    QList<Contact> batch;
    qsizetype batchStart = 0;
    // The copy asks for the contacts in order, one at a time.
    const auto contactAt = [&](qsizetype i) -> std::optional<Contact> {
        if (i >= batchStart + batch.size()) {
            batchStart += batch.size();
            batch = reader.take();
        }
        Contact contact = std::move(batch[i - batchStart]);
        if (contact.id() == 0)
            return std::nullopt; // deleted since the ids were read
        return contact;
    };
    return copy(ids.size(), contactAt, sourceGroups, target, progress);
}

ContactCopier::Result ContactCopier::copy(qsizetype total,
                                          const std::function<std::optional<Contact>(qsizetype)> &contactAt,
                                          const QHash<qint64, QString> &sourceGroups, LocalDb &target,
                                          const Progress &progress)
{
    Result result;
    LocalDb::Transaction transaction(target);
    for (qsizetype i = 0; i < total; ++i) {
        if (progress && !progress(i + 1, total)) {
            result.canceled = true;
            break;
        }
        std::optional<Contact> contact = contactAt(i);
        if (!contact)
            continue;
        const bool merged = target.saveContacts(prepareForCopy(std::move(*contact), sourceGroups)).merged;
        ++result.copied;
        if (merged)
            ++result.merged;
    }
    transaction.commit(); // a stop keeps what was stored before it
    return result;
}
