/*
 * Shows the cards in a modal print preview. The dialog asks for pages through onPaintRequested,
 * which paints the stored list, so print copies the contacts into m_contacts before running the
 * dialog.
 */
#include "files/widgets/ContactsPrinter.h"

#include "files/export/ContactSource.h"
#include "files/print/ContactCardPainter.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>

ContactsPrinter::ContactsPrinter(QObject *parent)
    : QObject(parent)
{
}

void ContactsPrinter::print(const QList<Contact> &contacts)
{
    m_contacts = contacts;
    // Screen resolution keeps the card pixel sizes the same as in the PDF export, which writes at
    // 96 dpi.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Point));
    if (!printer.isValid())
        printer.setOutputFormat(QPrinter::PdfFormat); // no printer installed: the preview still works
    QPrintPreviewDialog preview(&printer);
    preview.setFixedSize(900, 700);
    preview.setWindowModality(Qt::ApplicationModal);
    preview.setWindowTitle(tr("IDS_PRINT_CONTACTS"));
    // The preview may emit this again whenever it regenerates, and each pass repaints and
    // overwrites the count.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &ContactsPrinter::onPaintRequested);
    preview.exec();
}

void ContactsPrinter::onPaintRequested(QPrinter *printer)
{
    // Wraps the stored list as the ContactSource the painter reads.
    ContactListSource source(m_contacts);
    m_printedCount = ContactCardPainter::paint(*printer, source);
}
