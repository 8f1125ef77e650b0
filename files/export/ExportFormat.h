#pragma once

#include <QString>

#include <memory>
#include <optional>

class AbsExport;

// The formats of "Export Contacts to File"; the first four codes are those of the export thread.
enum class ExportFormat : int {
    VCard = 1,
    Csv = 2,
    Text = 3,
    Html = 4,
    Word = 5,
    Pdf = 6,
};

// "vcf", "csv", "txt", "html", "doc", "pdf" (case ignored); nullopt for anything else.
[[nodiscard]] std::optional<ExportFormat> exportFormatFromName(const QString &name);
// By the file's suffix; nullopt when the suffix names no format.
[[nodiscard]] std::optional<ExportFormat> exportFormatOfPath(const QString &path);
[[nodiscard]] QString exportFormatSuffix(ExportFormat format);
// HTML and Word pages are written into a folder of their own, with their pictures beside them.
[[nodiscard]] bool exportFormatNeedsFolder(ExportFormat format);
// Not for PDF, which is printed rather than written.
[[nodiscard]] std::unique_ptr<AbsExport> createExporter(ExportFormat format, const QString &exportFolder);
