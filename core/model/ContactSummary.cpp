#include "core/model/ContactSummary.h"

#include "core/model/Contact.h"
#include "core/model/EntityType.h"

ContactSummary::ContactSummary(qint64 id, const QString &srcId, const QString &fullName)
    : m_id(id)
    , m_srcId(srcId)
    , m_fullName(fullName)
{
}

void ContactSummary::setPhoto(const QByteArray &bytes)
{
    m_photo = bytes;
    m_hasPhoto = true;
}

// Example: offering Home A, then Mobile B, then Mobile C keeps A first, B replaces it and locks
// the choice, and C is ignored.
void ContactSummary::offerPhone(const QString &number, int labelCode)
{
    constexpr int Mobile = 2;
    if (m_mobileSeen)
        return;
    if (labelCode == Mobile) {
        m_phone = number;
        m_mobileSeen = true;
    } else if (!m_phoneSeen) {
        m_phone = number;
    }
    m_phoneSeen = true;
}

bool ContactSummary::hasName() const
{
    for (const QChar ch : m_fullName) {
        if (!ch.isSpace())
            return true;
    }
    return false;
}

QString ContactSummary::shownName() const
{
    if (hasName())
        return m_fullName;
    // Fallbacks are returned trimmed, while a real full name is returned exactly as stored.
    for (const QString *fallback : {&m_organization, &m_email, &m_phone}) {
        const QString trimmed = fallback->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return {};
}

ContactSummary ContactSummary::of(const Contact &contact)
{
    ContactSummary s(contact.id(), contact.srcId(), contact.fullName());
    for (const Entity &phone : contact.entities(pim::ENTITY_PHONE))
        s.offerPhone(phone.text(pim::phone::Number), phone.value(pim::phone::Label).toInt());
    // Only the first e-mail and first postal entity are read, even when their value is blank. The
    // organization loop instead moves past blank companies.
    if (const auto &mails = contact.entities(pim::ENTITY_EMAIL); !mails.isEmpty())
        s.m_email = mails.first().text(pim::email::Address);
    if (const auto &addresses = contact.entities(pim::ENTITY_POSTAL); !addresses.isEmpty())
        s.m_address = addresses.first().text(pim::postal::Formatted);
    for (const Entity &organization : contact.entities(pim::ENTITY_ORGANIZATION)) {
        s.m_organization = organization.text(pim::organization::Company);
        if (!s.m_organization.isEmpty())
            break;
    }
    // hasPhoto becomes true whenever a photo entity exists, even if its bytes are empty.
    if (const auto &photos = contact.entities(pim::ENTITY_PHOTO); !photos.isEmpty()) {
        s.m_photo = photos.first().bytes(pim::photo::Bytes);
        s.m_hasPhoto = true;
    }
    return s;
}
