#include "files/export/ContactFileExporter.h"

#include "files/export/AbsExport.h"
#include "files/export/ContactSource.h"
#include "files/print/PdfExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

void write(QSaveFile &file, const QByteArray &bytes)
{
    if (!bytes.isEmpty() && file.write(bytes) != bytes.size())
        fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

} // namespace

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
    const QString folder = QFileInfo(result.path).absolutePath();
    if (exportFormatNeedsFolder(format) && !QDir().mkpath(folder))
        fail(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));

    if (format == ExportFormat::Pdf) {
        result.written = PdfExport::write(contacts, result.path, progress);
        result.canceled = progress && result.written < contacts.count();
        return result;
    }

    const std::unique_ptr<AbsExport> exporter = createExporter(format, folder);
    QSaveFile file(result.path);
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    if (format == ExportFormat::Text)
        mode |= QIODevice::Text;
    if (!file.open(mode))
        fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(result.path), file.errorString()));

    write(file, exporter->header(contacts));
    const qsizetype total = contacts.count();
    for (qsizetype i = 0; i < total; ++i) {
        if (progress && !progress(i + 1, total)) {
            file.cancelWriting();
            result.canceled = true;
            return result;
        }
        write(file, exporter->exportContact(contacts.contactAt(i)));
        ++result.written;
    }
    write(file, exporter->footer());
    if (!file.commit())
        fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(result.path), file.errorString()));
    return result;
}
