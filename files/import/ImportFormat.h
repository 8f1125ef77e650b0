#pragma once

#include <QString>

#include <memory>

class AbsImport;

// The importer codes of the file import (1 vCard, 2 CSV).
enum class ImportFormat : int {
    VCard = 1,
    Csv = 2,
};

// By suffix (".vcf", ".vcard", ".csv"), else by a look at the content. Throws ImportError for
// a file that is neither, naming the file.
[[nodiscard]] ImportFormat importFormatOfFile(const QString &path);
[[nodiscard]] std::unique_ptr<AbsImport> createImporter(ImportFormat format);
