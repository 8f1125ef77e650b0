#pragma once

#include "core/model/Contact.h"
#include "core/model/EntityType.h"

#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <utility>

namespace testing {

inline Entity entity(std::initializer_list<std::pair<int, QVariant>> values)
{
    Entity e;
    for (const auto &[column, value] : values)
        e.setValue(column, value);
    return e;
}

inline QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A contact holding one entity of every type, with non-Latin text and every stored column set.
inline Contact everyTypeContact(const QString &fullName)
{
    Contact c(0, QStringLiteral("src-1"), fullName);
    c.addEntity(pim::ENTITY_NAME, entity({{1, fullName}, {2, s("Zoë")}, {3, s("Łukasiewicz-李")}, {4, s("M")},
                                          {5, s("Dr.")}, {6, s("Jr.")}, {7, s("ゾエ")}, {8, s("ルカ")}}));
    c.addEntity(pim::ENTITY_PHOTO, entity({{4, s("stale hash")}, {15, QByteArray("\xff\xd8\xff\xe0photo", 9)}}));
    c.addEntity(pim::ENTITY_PHONE, entity({{1, s("+49 30 1234")}, {2, s("2")}, {3, QString()}}));
    c.addEntity(pim::ENTITY_EMAIL, entity({{1, s("zoe@例え.jp")}, {2, s("1")}, {3, s("Privé")}}));
    c.addEntity(pim::ENTITY_NICKNAME, entity({{1, s("Зоя")}, {2, s("1")}, {3, s("x")}}));
    c.addEntity(pim::ENTITY_EVENT, entity({{1, s("1990-02-28")}, {2, s("3")}, {3, QString()}}));
    c.addEntity(pim::ENTITY_GROUP, entity({{1, s("1")}, {2, s("Família")}}));
    c.addEntity(pim::ENTITY_IM, entity({{1, s("zoe_im")}, {2, s("2")}, {3, s("c")}, {5, s("4")}, {6, s("Tox")}}));
    c.addEntity(pim::ENTITY_NOTE, entity({{1, s("Line one\nLine two — ✓")}}));
    c.addEntity(pim::ENTITY_ORGANIZATION, entity({{1, s("Ålesund AS")}, {2, s("1")}, {3, s("c")}, {4, s("CTO")},
                                                  {5, s("R&D")}, {6, s("6")}, {7, s("7")}, {9, s("9")}}));
    c.addEntity(pim::ENTITY_RELATION, entity({{1, s("Ana")}, {2, s("13")}, {3, QString()}}));
    c.addEntity(pim::ENTITY_POSTAL,
                entity({{1, s("Straße 1\nKöln, NRW 50667\nDeutschland")}, {2, s("1")}, {3, s("c")}, {4, s("Straße 1")},
                        {5, s("PO 5")}, {6, s("n")}, {7, s("Köln")}, {8, s("NRW")}, {9, s("50667")},
                        {10, s("Deutschland")}, {11, s("DE")}}));
    c.addEntity(pim::ENTITY_WEBSITE, entity({{1, s("https://zoë.example")}, {2, s("2")}, {3, QString()}}));
    return c;
}

// Points the per-user data home at a private folder so no test touches real files.
class ScopedDataHome
{
public:
    ScopedDataHome() { qputenv("XDG_DATA_HOME", m_dir.path().toUtf8()); }
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace testing
