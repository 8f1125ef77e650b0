#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of a CSV file in whatever form address-book programs save it: UTF-8 with or
// without byte-order mark, UTF-16 with byte-order mark, Windows-1252; ',' or ';' or tab as
// delimiter (taken from the header line); quoted cells holding delimiters, quotes and line breaks.
class CsvReader final
{
public:
    // Text of the file's bytes; throws ImportError for bytes that are no text at all.
    [[nodiscard]] static QString decode(const QByteArray &data);
    // The delimiter the header line uses most outside quotes; ',' when it has none.
    [[nodiscard]] static QChar detectDelimiter(const QString &text);
    // Every row; empty lines give no row; a last line without line end is a row.
    [[nodiscard]] static QList<QStringList> parse(const QString &text, QChar delimiter);
};
