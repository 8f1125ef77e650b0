/*
 * Collects a statement text and its parameters as QVariants whose type (int, qint64, QByteArray or
 * QString) later chooses the SQLite bind call.
 */
#include "core/localdb/Sqlite3Sql.h"

Sqlite3Sql::Sqlite3Sql(const char *sql)
    : m_sql(QString::fromUtf8(sql))
{
}

Sqlite3Sql::Sqlite3Sql(const QString &sql)
    : m_sql(sql)
{
}

void Sqlite3Sql::addTextParam(const QString &value)
{
    m_params.append(QVariant(value));
}

void Sqlite3Sql::addIntParam(int value)
{
    m_params.append(QVariant(value));
}

void Sqlite3Sql::addInt64Param(qint64 value)
{
    m_params.append(QVariant(value));
}

void Sqlite3Sql::addBlobParam(const QByteArray &value)
{
    m_params.append(QVariant(value));
}
