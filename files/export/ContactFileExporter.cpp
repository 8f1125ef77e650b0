/*
 * Runs one export from start to end. It picks the target path, refuses to replace anything but a
 * regular file, and creates the page folder when the format needs one. PDF then goes to the
 * printing path. Every other format drives an exporter through header, one block per contact and
 * footer into a QSaveFile, so the target is replaced only at commit. A throw or a cancel removes
 * the temporary file, the files the exporter created and a folder this run created. Errors reach
 * the caller as std::runtime_error.
 */
#include "files/export/ContactFileExporter.h"

#include "core/folders/WriteFailure.h"
#include "files/export/AbsExport.h"
#include "files/export/ContactSource.h"
#include "files/print/PdfExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

// Every error path in this file ends here; toStdString yields UTF-8.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// An empty block is skipped. A short write throws, naming the file with native separators and
// giving the reason that writefailure::reason returns.
void write(QSaveFile &file, const QByteArray &bytes)
{
    if (!bytes.isEmpty() && file.write(bytes) != bytes.size())
        fail(QStringLiteral("Cannot write %1: %2")
                 .arg(QDir::toNativeSeparators(file.fileName()), writefailure::reason(file.fileName(), file.errorString())));
}

} // namespace

// For Html and "/home/a/book.html", QDir("/home/a/book.html").filePath("book.html") gives
// "/home/a/book.html/book.html": a folder named like the chosen file, with the page inside it.
QString ContactFileExporter::targetPath(ExportFormat format, const QString &chosenPath)
{
    if (!exportFormatNeedsFolder(format))
        return chosenPath;
    const QFileInfo chosen(chosenPath);
    return QDir(chosen.absoluteFilePath()).filePath(chosen.fileName());
}

ContactFileExporter::Result ContactFileExporter::run(ContactSource &contacts, ExportFormat format,
                                                     const QString &chosenPath, const Progress &progress)
{
    Result result;
    result.path = targetPath(format, chosenPath);
    // The finished file is renamed over the target, which would turn a pipe or a device into a
    // plain file (a link is followed to what it names). Only files are ever replaced.
    const QFileInfo existing(result.path);
    if (existing.exists() && !existing.isFile())
        fail(QStringLiteral("Cannot write %1: it is not a regular file (a folder, a device or a pipe); choose a "
                            "file name")
                 .arg(QDir::toNativeSeparators(result.path)));
    const QString folder = QFileInfo(result.path).absolutePath();
    // This is read before mkpath, so discard removes only a folder this run made. rmdir removes
    // only the last level, and only when it is empty.
    const bool createdFolder = exportFormatNeedsFolder(format) && !QFileInfo::exists(folder);
    if (exportFormatNeedsFolder(format) && !QDir().mkpath(folder))
        fail(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));

    // PDF bypasses QSaveFile and discard. With a progress callback, fewer written than counted
    // means canceled; without one, canceled stays false.
    if (format == ExportFormat::Pdf) {
        result.written = PdfExport::write(contacts, result.path, progress);
        result.canceled = progress && result.written < contacts.count();
        return result;
    }

    // For page formats the exporter gets the folder, where it creates "photos".
    const std::unique_ptr<AbsExport> exporter = createExporter(format, folder);
    // A failed or canceled export leaves what was there before, and nothing of its own.
    const auto discard = [&] {
        exporter->discardCreatedFiles();
        if (createdFolder)
            QDir().rmdir(folder);
    };
    try {
        runExporter(*exporter, contacts, format, progress, result);
    } catch (...) {
        // Cleans up, then rethrows the original exception so the caller sees the real cause.
        discard();
        throw;
    }
    // A cancel is not an exception, so it is cleaned up here; the QSaveFile already dropped its
    // temporary file.
    if (result.canceled)
        discard();
    return result;
}

void ContactFileExporter::runExporter(AbsExport &exporter, ContactSource &contacts, ExportFormat format,
                                      const Progress &progress, Result &result)
{
    QSaveFile file(result.path);
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    // Text mode translates "\n" to the platform's line end; CSV and the other formats keep LF.
    if (format == ExportFormat::Text)
        mode |= QIODevice::Text;
    if (!file.open(mode))
        fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(result.path), file.errorString()));

    // The header gets the whole source, so an exporter can look at every contact before the first
    // row.
    write(file, exporter.header(contacts));
    const qsizetype total = contacts.count();
    for (qsizetype i = 0; i < total; ++i) {
        // For 3 contacts the callback sees (1,3), (2,3), (3,3). A false return cancels without
        // commit, so the target is untouched, and written keeps the count done so far.
        if (progress && !progress(i + 1, total)) {
            file.cancelWriting();
            result.canceled = true;
            return;
        }
        write(file, exporter.exportContact(contacts.contactAt(i)));
        ++result.written;
    }
    write(file, exporter.footer());
    // Commit renames the temporary file over the target. If that fails, the throw reaches run,
    // which discards.
    if (!file.commit())
        fail(QStringLiteral("Cannot write %1: %2")
                 .arg(QDir::toNativeSeparators(result.path), writefailure::reason(result.path, file.errorString())));
}
