#include "files/import/CsvReader.h"

#include "files/import/AbsImport.h"
#include "files/import/TextDecoding.h"

#include <QStringDecoder>

QString CsvReader::decode(const QByteArray &data)
{
    // The UTF-16 decoders are stateless: a file cut inside its last character keeps the cut's
    // place as U+FFFD instead of losing it unseen.
    QString text;
    if (data.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(data.mid(3));
    } else if (data.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringConverter::Flag::Stateless);
        text = decoder.decode(data.mid(2));
    } else if (data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringConverter::Flag::Stateless);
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

QList<CsvReader::Row> CsvReader::parse(const QString &text, QChar delimiter)
{
    QList<Row> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool quotePending = false; // a quote inside a quoted part: either the end or a doubled quote
    bool quoteSeen = false;    // the cell's quoted part has begun
    bool lineHasContent = false;
    int line = 1;              // of the character being read
    int rowLine = 1;           // where the current row began
    qsizetype quoteStart = 0;  // where the open quoted part began: its index and line
    int quoteLine = 0;
    qsizetype quotedChars = 0;
    qsizetype quotedBreaks = 0;

    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        inQuotes = quotePending = quoteSeen = false;
    };
    const auto endRow = [&] {
        endCell();
        if (lineHasContent)
            rows.append({row, rowLine, {}});
        row.clear();
        lineHasContent = false;
    };

    qsizetype i = 0;
    const qsizetype size = text.size();
    for (; i <= size; ++i) {
        if (i == size) {
            if (!inQuotes || quotePending)
                break;
        } else if (!inQuotes || quotePending || (quotedChars <= kMaxQuotedChars && quotedBreaks <= kMaxQuotedLineBreaks)) {
            const QChar c = text.at(i);
            if (c == u'\n')
                ++line;
            if (c == u'"' && !quoteSeen) {
                quoteSeen = inQuotes = lineHasContent = true;
                quoteStart = i;
                quoteLine = line;
                quotedChars = quotedBreaks = 0;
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
                    ++quotedChars;
                    quotedBreaks += c == u'\n' ? 1 : 0;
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
                rowLine = line;
            } else {
                cell += c;
                lineHasContent = true;
            }
            continue;
        }
        // The quoted part never closes, or not within reason: the row is lost, the rest is not.
        rows.append({{}, rowLine,
                     i == size ? QStringLiteral("a quote opened on line %1 is never closed").arg(quoteLine)
                               : QStringLiteral("a quote opened on line %1 is not closed within %2 lines")
                                     .arg(quoteLine)
                                     .arg(kMaxQuotedLineBreaks)});
        const qsizetype nextLine = text.indexOf(u'\n', quoteStart);
        if (nextLine < 0)
            return rows;
        row.clear();
        cell.clear();
        inQuotes = quotePending = quoteSeen = lineHasContent = false;
        i = nextLine; // the loop steps past the line break
        line = quoteLine + 1;
        rowLine = line;
    }
    if (lineHasContent || !cell.isEmpty())
        endRow();
    return rows;
}
