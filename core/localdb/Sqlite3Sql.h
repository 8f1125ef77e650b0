#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// A statement text and its "?" parameters, bound strictly in the order they were added.
class Sqlite3Sql
{
public:
    Sqlite3Sql() = default;
    Sqlite3Sql(const char *sql);
    Sqlite3Sql(const QString &sql);

    void appendSql(const QString &sql) { m_sql += sql; }
    void addTextParam(const QString &value);
    void addIntParam(int value);
    void addInt64Param(qint64 value);
    void addBlobParam(const QByteArray &value);

    [[nodiscard]] const QString &sql() const { return m_sql; }
    // Each parameter is a QString (text), int, qint64 or QByteArray (blob).
    [[nodiscard]] const QList<QVariant> &params() const { return m_params; }

private:
    QString m_sql;
    QList<QVariant> m_params;
};
