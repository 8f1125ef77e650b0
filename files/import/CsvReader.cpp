#include "files/import/CsvReader.h"

#include "files/import/AbsImport.h"
#include "files/import/TextDecoding.h"

#include <QStringDecoder>

QString CsvReader::decode(const QByteArray &data)
{
    QString text;
    if (data.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(data.mid(3));
    } else if (data.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        text = decoder.decode(data.mid(2));
    } else if (data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        text = decoder.decode(data.mid(2));
    } else if (TextDecoding::isValidUtf8(data)) {
        text = QString::fromUtf8(data);
    } else {
        text = TextDecoding::fromWindows1252(data);
    }
    if (text.contains(QChar(0)))
        throw ImportError(QStringLiteral("it holds binary data, not text"));
    return text;
}

QChar CsvReader::detectDelimiter(const QString &text)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\n')
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    if (semicolons > commas && semicolons >= tabs)
        return u';';
    if (tabs > commas && tabs > semicolons)
        return u'\t';
    return u',';
}

QList<QStringList> CsvReader::parse(const QString &text, QChar delimiter)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool quotePending = false; // a quote inside a quoted part: either the end or a doubled quote
    bool quoteSeen = false;    // the cell's quoted part has begun
    bool lineHasContent = false;

    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        inQuotes = quotePending = quoteSeen = false;
    };
    const auto endRow = [&] {
        endCell();
        if (lineHasContent)
            rows.append(row);
        row.clear();
        lineHasContent = false;
    };

    for (const QChar c : text) {
        if (c == u'"' && !quoteSeen) {
            quoteSeen = inQuotes = lineHasContent = true;
            continue;
        }
        if (inQuotes) {
            if (c == u'"') {
                if (quotePending)
                    cell += u'"';
                quotePending = !quotePending;
                continue;
            }
            if (!quotePending) {
                cell += c;
                continue;
            }
            quotePending = inQuotes = false; // the quoted part ended; c is handled below
        }
        if (c == delimiter) {
            endCell();
            lineHasContent = true;
        } else if (c == u'\r') {
            continue;
        } else if (c == u'\n') {
            endRow();
        } else {
            cell += c;
            lineHasContent = true;
        }
    }
    if (lineHasContent || !cell.isEmpty())
        endRow();
    return rows;
}
