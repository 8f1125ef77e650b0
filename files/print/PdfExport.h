#pragma once

#include <QString>

#include <functional>

class ContactSource;

// The PDF export: the printed cards written to a file, A4 portrait with 20 point margins.
// Needs a QGuiApplication (fonts). The file appears only when it was written completely.
class PdfExport final
{
public:
    // Returns the number of cards; throws std::runtime_error (UTF-8) when the file cannot be written.
    static int write(ContactSource &contacts, const QString &path,
                     const std::function<bool(qsizetype current, qsizetype total)> &more = {});
};
