#include "files/export/CSVExport.h"

QString CSVExport::csvField(const QString &text)
{
    QString field = text;
    field.replace(u'"', QStringLiteral("\"\""));
    // A bare CR must be quoted too: readers drop or split on it outside quotes.
    if (text.contains(u'"') || text.contains(u',') || text.contains(u'\n') || text.contains(u'\r'))
        return u'"' + field + u'"';
    return field;
}

QByteArray CSVExport::writeHeader(const QStringList &names)
{
    return writeRow(names);
}

QByteArray CSVExport::writeRow(const QStringList &cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += u',';
        line += csvField(cells.at(i));
    }
    line += u'\n';
    return line.toUtf8();
}
