#pragma once

#include "core/model/EntityType.h"
#include "files/export/AbsExport.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Entity;

// The table formats (CSV and text): one column per kind of value found in any contact,
// one row per contact. Several values of one column (two mobiles, three groups) share
// its cell, joined by " ::: " as the common address-book exports do.
class AbsTextExport : public AbsExport
{
public:
    static constexpr QLatin1StringView kMultiValueSeparator{" ::: "};

    [[nodiscard]] QByteArray header(ContactSource &contacts) final;
    [[nodiscard]] QByteArray exportContact(const Contact &contact) final;
    [[nodiscard]] QByteArray footer() override { return {}; }

    [[nodiscard]] static int columnRank(const QString &name);
    [[nodiscard]] static int columnWidth(const QString &name);
    // The (column, value) pairs an entity fills; empty parts of names, organizations and
    // addresses fill nothing.
    [[nodiscard]] static QList<std::pair<QString, QString>> cellsOf(pim::EntityType type, const Entity &entity);

    [[nodiscard]] const QStringList &columns() const { return m_columns; }

protected:
    [[nodiscard]] virtual QByteArray writeHeader(const QStringList &names) = 0;
    [[nodiscard]] virtual QByteArray writeRow(const QStringList &cells) = 0;

private:
    QStringList m_columns;
    QMap<QString, qsizetype> m_columnIndex;
};
