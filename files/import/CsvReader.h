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
    // A quoted value longer than this, or holding more line breaks, is a quote somebody forgot
    // to close: left open, it would swallow every row after it into one value.
    static constexpr qsizetype kMaxQuotedLineBreaks = 50;
    static constexpr qsizetype kMaxQuotedChars = 1 << 20;

    struct Row
    {
        QStringList cells;
        int line = 0;  // where the row begins, from 1
        QString error; // set when the row could not be read; cells are then empty
    };

    // Every row; empty lines give no row; a last line without line end is a row. A row whose
    // quoted value is not closed (by the end of the file or within the limits above) comes back
    // with its error, and reading goes on at the line after the one where that quote began.
    [[nodiscard]] static QList<Row> parse(const QString &text, QChar delimiter);
};
