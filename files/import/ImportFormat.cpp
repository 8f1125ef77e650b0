/*
 * Picks the importer for a file by its suffix, compared case-insensitively, or else by looking at
 * its content, which can only detect a vCard. createImporter then gives a new importer for that
 * format.
 */
#include "files/import/ImportFormat.h"

#include "files/import/AbsImport.h"
#include "files/import/CSVImport.h"
#include "files/import/VCardImport.h"
#include "files/import/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ImportFormat importFormatOfFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"vcf" || suffix == u"vcard")
        return ImportFormat::VCard;
    if (suffix == u"csv")
        return ImportFormat::Csv;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // Only the first 64 KiB is examined; a file without a matching suffix is never taken as CSV.
    if (VCardReader::looksLikeVCard(file.read(64 * 1024)))
        return ImportFormat::VCard;
    throw ImportError(QStringLiteral("%1 is neither a vCard (.vcf) nor a CSV (.csv) file.")
                          .arg(QDir::toNativeSeparators(path)));
}

std::unique_ptr<AbsImport> createImporter(ImportFormat format)
{
    if (format == ImportFormat::Csv)
        return std::make_unique<CSVImport>();
    // Every format other than Csv gets the vCard importer.
    return std::make_unique<VCardImport>();
}
