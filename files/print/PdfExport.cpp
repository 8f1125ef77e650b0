/*
 * Writes the printed cards to a PDF file through a QSaveFile, so the target appears only when the
 * file is committed. A QPdfWriter renders into the open save file with ContactCardPainter. The
 * user's progress answer is recorded, so that a stop can be told apart from a finished run; a
 * stopped run discards the file.
 */
#include "files/print/PdfExport.h"

#include "core/folders/WriteFailure.h"
#include "files/export/ContactSource.h"
#include "files/print/ContactCardPainter.h"

#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <stdexcept>

int PdfExport::write(ContactSource &contacts, const QString &path,
                     const std::function<bool(qsizetype, qsizetype)> &more)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()).toStdString());
    int printed = 0;
    bool stopped = false;
    {
        // Scoped so the writer is gone before the file is committed or canceled.
        QPdfWriter writer(&file);
        writer.setResolution(96); // the screen's: cards look as they do in the print preview
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                         QPageLayout::Point));
        writer.setTitle(QStringLiteral("Contacts"));
        printed = ContactCardPainter::paint(writer, contacts, [&](qsizetype current, qsizetype total) {
            // Keeps the last answer; with no callback given it stays false and every card is
            // drawn.
            stopped = more && !more(current, total);
            return !stopped;
        });
    }
    if (stopped) {
        // Discards the partial file but still returns the number of cards drawn before the stop.
        file.cancelWriting();
        return printed;
    }
    // A failed commit is reported with the reason that writefailure::reason gives for the path.
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(path), writefailure::reason(path, file.errorString()))
                                     .toStdString());
    return printed;
}
