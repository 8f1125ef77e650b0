#pragma once

#include <QByteArray>
#include <QString>

class Contact;

// What a contact list row shows: enough to draw the row without holding the whole contact.
// Lists of 100k contacts stay small and fast this way; the shown contact is loaded in full.
class ContactSummary
{
public:
    ContactSummary() = default;
    ContactSummary(qint64 id, const QString &srcId, const QString &fullName);

    [[nodiscard]] qint64 id() const { return m_id; }
    [[nodiscard]] const QString &srcId() const { return m_srcId; }
    [[nodiscard]] const QString &fullName() const { return m_fullName; }
    // The first Mobile phone, else the first phone.
    [[nodiscard]] const QString &phone() const { return m_phone; }
    [[nodiscard]] const QString &email() const { return m_email; }
    // data1 of the first postal address: the formatted address.
    [[nodiscard]] const QString &address() const { return m_address; }
    // The company of the first organization that names one.
    [[nodiscard]] const QString &organization() const { return m_organization; }
    // False when the full name is empty or only blanks: such a row shows shownName() instead.
    [[nodiscard]] bool hasName() const;
    // What stands for the contact in a list: its full name, or for a contact without one its
    // organization, else its e-mail address, else its phone number; empty when it has none.
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] bool hasPhoto() const { return m_hasPhoto; }
    // The picture bytes when they are at hand (a contact given in full); empty otherwise,
    // and the list fetches them from the database when the row is drawn.
    [[nodiscard]] const QByteArray &photo() const { return m_photo; }

    void setFullName(const QString &name) { m_fullName = name; }
    void setSrcId(const QString &srcId) { m_srcId = srcId; }
    void setEmail(const QString &email) { m_email = email; }
    void setAddress(const QString &address) { m_address = address; }
    void setOrganization(const QString &organization) { m_organization = organization; }
    void setHasPhoto(bool hasPhoto) { m_hasPhoto = hasPhoto; }
    void setPhoto(const QByteArray &bytes);
    // Feed the contact's phones in list order; keeps the first Mobile one, else the first.
    void offerPhone(const QString &number, int labelCode);

    [[nodiscard]] static ContactSummary of(const Contact &contact);

private:
    qint64 m_id = 0;
    QString m_srcId;
    QString m_fullName;
    QString m_phone;
    QString m_email;
    QString m_address;
    QString m_organization;
    QByteArray m_photo;
    bool m_hasPhoto = false;
    bool m_phoneSeen = false;
    bool m_mobileSeen = false;
};
