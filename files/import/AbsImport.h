#pragma once

#include "core/model/Contact.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A file that cannot be imported at all (unreadable, not a contact file). what() is UTF-8.
class ImportError final : public std::runtime_error
{
public:
    explicit ImportError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// No address book comes near this; a larger "contacts file" is a mistake or an attack.
inline constexpr qint64 kMaxImportFileBytes = qint64(2) << 30;
// Nor does one card, one picture or one text value: larger ones are left out and reported, so
// that a hostile file costs no more memory than a few of them.
inline constexpr qsizetype kMaxCardBytes = 32 << 20;
inline constexpr qsizetype kMaxPictureBytes = 16 << 20;
inline constexpr qsizetype kMaxTextValueBytes = 1 << 20;

// The whole file, for the importers; throws ImportError naming the file when it cannot be read,
// when it is not a regular file (a pipe, a device) or when it is larger than the limit.
[[nodiscard]] QByteArray readImportFile(const QString &path);

// One contact file format, read record by record.
class AbsImport
{
public:
    AbsImport() = default;
    virtual ~AbsImport();
    AbsImport(const AbsImport &) = delete;
    AbsImport &operator=(const AbsImport &) = delete;

    // Reads the file; throws ImportError when it cannot be read or is not of this format.
    virtual void open(const QString &path) = 0;
    [[nodiscard]] virtual qsizetype count() const = 0;
    [[nodiscard]] virtual bool hasNext() const = 0;
    // The next record's contact; nullopt for a record that cannot be read (see problems()).
    [[nodiscard]] virtual std::optional<Contact> next() = 0;
    virtual void close() {}

    // What could not be read, one line each ("card 3 (line 17): ..."), in file order.
    [[nodiscard]] const QStringList &problems() const { return m_problems; }
    // What was read but may not be what the file meant (text in the wrong character set), one
    // line each, in file order.
    [[nodiscard]] const QStringList &warnings() const { return m_warnings; }

protected:
    void addProblem(const QString &problem) { m_problems.append(problem); }
    void addWarning(const QString &warning) { m_warnings.append(warning); }

private:
    QStringList m_problems;
    QStringList m_warnings;
};

// ISO 8601 text for a date in any of the common spellings: "1990-02-28", "19900228",
// "1990-02-28T10:00:00Z", "--02-28", "--0228", "2/28/1990"; empty for "0/0/00";
// anything else unchanged.
[[nodiscard]] QString normalizedDate(const QString &text);
