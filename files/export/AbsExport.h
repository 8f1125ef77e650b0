#pragma once

#include <QByteArray>

class Contact;
class ContactSource;

// One file format. The driver writes header(), then exportContact() for every contact in
// turn, then footer(); each returns the bytes to append, so nothing is held for the whole file.
class AbsExport
{
public:
    AbsExport() = default;
    virtual ~AbsExport();
    AbsExport(const AbsExport &) = delete;
    AbsExport &operator=(const AbsExport &) = delete;

    // May walk the contacts once (the table formats need their columns first).
    [[nodiscard]] virtual QByteArray header(ContactSource &contacts) = 0;
    [[nodiscard]] virtual QByteArray exportContact(const Contact &contact) = 0;
    [[nodiscard]] virtual QByteArray footer() = 0;
    // After a failed or canceled export: remove the files beside the page this run created.
    virtual void discardCreatedFiles() {}
};
