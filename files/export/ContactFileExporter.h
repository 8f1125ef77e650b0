#pragma once

#include "files/export/ExportFormat.h"

#include <QString>

#include <functional>

class AbsExport;
class ContactSource;

// Writes contacts to a file one at a time: the loop shared by the export thread and the
// command line. The file appears only when everything was written; a failed or canceled
// export leaves an existing file of that name as it was.
class ContactFileExporter final
{
public:
    // Called before each contact with the 1-based number of that contact; false cancels.
    using Progress = std::function<bool(qsizetype current, qsizetype total)>;

    struct Result
    {
        qsizetype written = 0;
        QString path; // the file actually written (HTML and Word pages go into a folder)
        bool canceled = false;
    };

    // The file a page export writes for a chosen path: a folder named like the chosen file
    // holds the page and its "photos" folder. Other formats write the chosen path itself.
    [[nodiscard]] static QString targetPath(ExportFormat format, const QString &chosenPath);

    // Throws std::runtime_error with a UTF-8 message when the file cannot be written.
    // PDF (printed cards) needs a QGuiApplication for its fonts.
    static Result run(ContactSource &contacts, ExportFormat format, const QString &chosenPath,
                      const Progress &progress = {});

private:
    static void runExporter(AbsExport &exporter, ContactSource &contacts, ExportFormat format,
                            const Progress &progress, Result &result);
};
