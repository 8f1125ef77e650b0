/*
 * Maps between export formats, their names and their file suffixes, and builds the writer for each
 * format. Names are compared in lower case, so "VCF" and "Htm" match. A path's format comes from
 * QFileInfo::suffix, the text after the last dot: "a.b.CSV" gives Csv. HTML and Word share one
 * HtmlExport, and PDF has no exporter.
 */
#include "files/export/ExportFormat.h"

#include "files/export/CSVExport.h"
#include "files/export/HtmlExport.h"
#include "files/export/TxtExport.h"
#include "files/export/VCardExport.h"

#include <QFileInfo>

#include <stdexcept>

// The long forms "vcard" and "text" are accepted beside the suffixes; an empty name gives nullopt.
std::optional<ExportFormat> exportFormatFromName(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == u"vcf" || lower == u"vcard")
        return ExportFormat::VCard;
    if (lower == u"csv")
        return ExportFormat::Csv;
    if (lower == u"txt" || lower == u"text")
        return ExportFormat::Text;
    if (lower == u"html" || lower == u"htm")
        return ExportFormat::Html;
    if (lower == u"doc")
        return ExportFormat::Word;
    if (lower == u"pdf")
        return ExportFormat::Pdf;
    return std::nullopt;
}

std::optional<ExportFormat> exportFormatOfPath(const QString &path)
{
    return exportFormatFromName(QFileInfo(path).suffix());
}

// Gives one suffix per format, which exportFormatFromName maps back to the same format. An int
// cast outside 1..6 falls out of the switch and gets an empty string.
QString exportFormatSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::VCard:
        return QStringLiteral("vcf");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Text:
        return QStringLiteral("txt");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Word:
        return QStringLiteral("doc");
    case ExportFormat::Pdf:
        return QStringLiteral("pdf");
    }
    return {};
}

bool exportFormatNeedsFolder(ExportFormat format)
{
    return format == ExportFormat::Html || format == ExportFormat::Word;
}

// PDF breaks out of the switch to the throw, as does any value the switch does not list.
std::unique_ptr<AbsExport> createExporter(ExportFormat format, const QString &exportFolder)
{
    switch (format) {
    case ExportFormat::VCard:
        return std::make_unique<VCardExport>();
    case ExportFormat::Csv:
        return std::make_unique<CSVExport>();
    case ExportFormat::Text:
        return std::make_unique<TxtExport>();
    case ExportFormat::Html:
    case ExportFormat::Word:
        return std::make_unique<HtmlExport>(exportFolder);
    case ExportFormat::Pdf:
        break;
    }
    throw std::invalid_argument("PDF files are printed, not written by an exporter");
}
