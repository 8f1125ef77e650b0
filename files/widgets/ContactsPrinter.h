#pragma once

#include "core/model/Contact.h"

#include <QList>
#include <QObject>

class QPrinter;

// "Print Contacts": the cards in a print preview, from which the user prints.
class ContactsPrinter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContactsPrinter)

public:
    explicit ContactsPrinter(QObject *parent = nullptr);

    // Runs the preview dialog (modal) until the user closes it.
    void print(const QList<Contact> &contacts);
    // Cards drawn by the last paint pass.
    [[nodiscard]] int printedCount() const { return m_printedCount; }

public slots:
    void onPaintRequested(QPrinter *printer);

private:
    QList<Contact> m_contacts;
    int m_printedCount = 0;
};
