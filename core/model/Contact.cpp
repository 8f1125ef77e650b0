/*
 * Builds contacts and orders them by full name.
 */
#include "core/model/Contact.h"

Contact::Contact(qint64 id, const QString &srcId, const QString &fullName)
    : m_id(id)
    , m_srcId(srcId)
    , m_fullName(fullName)
{
}

const QList<Entity> &Contact::entities(pim::EntityType type) const
{
    // A function-local static gives a lasting empty list to return by reference.
    static const QList<Entity> none;
    const auto it = m_entities.constFind(type);
    return it == m_entities.cend() ? none : *it;
}

bool contactLessThan(const Contact &a, const Contact &b)
{
    // Case-sensitive code-unit order: "Zoe" sorts before "adam".
    return QString::compare(a.fullName(), b.fullName(), Qt::CaseSensitive) < 0;
}
