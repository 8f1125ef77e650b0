/*
 * Builds in-memory contact fixtures and keeps tests away from the user's data folder. entity()
 * turns column/value pairs into an Entity, and everyTypeContact() combines these into one contact
 * that covers every entity type with non-Latin text. pictureBytes() encodes a real image in
 * memory, and ScopedDataHome points XDG_DATA_HOME at a temporary folder for as long as it lives.
 */
#pragma once

#include "core/model/Contact.h"
#include "core/model/EntityType.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <utility>

namespace testing {

// Values are set column by column, in list order.
inline Entity entity(std::initializer_list<std::pair<int, QVariant>> values)
{
    Entity e;
    for (const auto &[column, value] : values)
        e.setValue(column, value);
    return e;
}

// A plain picture of that size, encoded in the format ("JPEG", "PNG").
inline QByteArray pictureBytes(int width, int height, const char *format)
{
    // The image is RGB32 with no alpha and is filled with a single colour, so it encodes in JPEG
    // as well as in PNG.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded data is there once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QString s(const char *utf8)
{
    // Source literals are UTF-8, and this short helper keeps the long fixture lists readable.
    return QString::fromUtf8(utf8);
}

// A contact holding one entity of every type, with non-Latin text and every stored column set.
inline Contact everyTypeContact(const QString &fullName)
{
    using namespace pim;
    // The contact gets id 0 and source id "src-1", whereas makeContact fixtures leave the source
    // id empty.
    Contact c(0, QStringLiteral("src-1"), fullName);
    c.addEntity(pim::ENTITY_NAME,
                entity({{name::Display, fullName},
                        {name::First, s("Zoë")},
                        {name::Last, s("Łukasiewicz-李")},
                        {name::Middle, s("M")},
                        {name::Prefix, s("Dr.")},
                        {name::Suffix, s("Jr.")},
                        {name::PhoneticFirst, s("ゾエ")},
                        {name::PhoneticLast, s("ルカ")}}));
    // Hash is a fixed text unrelated to Bytes. The byte literal is given an explicit length of 9:
    // four escaped bytes plus the five letters of "photo".
    c.addEntity(pim::ENTITY_PHOTO,
                entity({{photo::Hash, s("stale hash")}, {photo::Bytes, QByteArray("\xff\xd8\xff\xe0photo", 9)}}));
    // On several entities CustomLabel is given as a null QString, so the column is set but holds
    // no text.
    c.addEntity(pim::ENTITY_PHONE,
                entity({{phone::Number, s("+49 30 1234")}, {phone::Label, s("2")}, {phone::CustomLabel, QString()}}));
    c.addEntity(pim::ENTITY_EMAIL,
                entity({{email::Address, s("zoe@例え.jp")}, {email::Label, s("1")}, {email::CustomLabel, s("Privé")}}));
    c.addEntity(pim::ENTITY_NICKNAME,
                entity({{nickname::Name, s("Зоя")}, {nickname::Label, s("1")}, {nickname::CustomLabel, s("x")}}));
    c.addEntity(pim::ENTITY_EVENT,
                entity({{event::Date, s("1990-02-28")}, {event::Label, s("3")}, {event::CustomLabel, QString()}}));
    // The group carries a RowId as well as a name.
    c.addEntity(pim::ENTITY_GROUP, entity({{group::RowId, s("1")}, {group::Name, s("Família")}}));
    c.addEntity(pim::ENTITY_IM,
                entity({{im::Handle, s("zoe_im")},
                        {im::Label, s("2")},
                        {im::CustomLabel, s("c")},
                        {im::Protocol, s("4")},
                        {im::CustomProtocol, s("Tox")}}));
    c.addEntity(pim::ENTITY_NOTE, entity({{note::Text, s("Line one\nLine two — ✓")}}));
    c.addEntity(pim::ENTITY_ORGANIZATION,
                entity({{organization::Company, s("Ålesund AS")},
                        {organization::Label, s("1")},
                        {organization::CustomLabel, s("c")},
                        {organization::Title, s("CTO")},
                        {organization::Department, s("R&D")},
                        {organization::JobDescription, s("6")},
                        {organization::Symbol, s("7")},
                        {organization::OfficeLocation, s("9")}}));
    c.addEntity(pim::ENTITY_RELATION,
                entity({{relation::Name, s("Ana")}, {relation::Label, s("13")}, {relation::CustomLabel, QString()}}));
    // Formatted holds the street, the city with region and postcode, and the country on three
    // lines, next to the separate fields.
    c.addEntity(pim::ENTITY_POSTAL,
                entity({{postal::Formatted, s("Straße 1\nKöln, NRW 50667\nDeutschland")},
                        {postal::Label, s("1")},
                        {postal::CustomLabel, s("c")},
                        {postal::Street, s("Straße 1")},
                        {postal::PoBox, s("PO 5")},
                        {postal::Neighborhood, s("n")},
                        {postal::City, s("Köln")},
                        {postal::Region, s("NRW")},
                        {postal::Postcode, s("50667")},
                        {postal::Country, s("Deutschland")},
                        {postal::CountryCode, s("DE")}}));
    c.addEntity(
        pim::ENTITY_WEBSITE,
        entity(
            {{website::Url, s("https://zoë.example")}, {website::Label, s("2")}, {website::CustomLabel, QString()}}));
    return c;
}

// Points the per-user data home at a private folder so no test touches real files.
class ScopedDataHome
{
public:
    // m_dir is created before this body runs, so the variable names a folder that exists. The
    // setting applies to the whole process and is inherited by children started later.
    ScopedDataHome() { qputenv("XDG_DATA_HOME", m_dir.path().toUtf8()); }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    // The folder is removed with its contents when the object is destroyed.
    QTemporaryDir m_dir;
};

} // namespace testing
