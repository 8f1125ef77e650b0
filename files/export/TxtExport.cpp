/*
 * Pads each cell with spaces to its column width. writeHeader must run before any writeRow, since
 * it fills m_widths from columnWidth.
 */
#include "files/export/TxtExport.h"

QByteArray TxtExport::writeHeader(const QStringList &names)
{
    m_widths.clear();
    for (const QString &name : names)
        m_widths.append(columnWidth(name));
    return writeRow(names);
}

QByteArray TxtExport::writeRow(const QStringList &cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        QString cell = cells.at(i);
        cell.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
        // Longer cells are not cut, so later columns shift. Cells past the header's count get
        // width 25.
        line += cell.leftJustified(m_widths.value(i, 25), u' ');
    }
    line += u'\n';
    return line.toUtf8();
}
