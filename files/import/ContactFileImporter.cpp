#include "files/import/ContactFileImporter.h"

#include "core/localdb/LocalDb.h"
#include "files/import/AbsImport.h"

ContactFileImporter::Result ContactFileImporter::run(AbsImport &importer, LocalDb &db, const Progress &progress)
{
    Result result;
    const qsizetype total = importer.count();
    qsizetype current = 0;
    db.beginTransaction();
    try {
        while (importer.hasNext()) {
            if (progress && !progress(current + 1, total)) {
                importer.close();
                db.endTransaction(false);
                result.canceled = true;
                return result;
            }
            ++current;
            const std::optional<Contact> contact = importer.next();
            if (!contact) {
                ++result.unreadable;
                continue;
            }
            if (contact->fullName().trimmed().isEmpty())
                continue; // nothing to name it by; importers name whatever holds data
            Contact stored;
            bool merged = false;
            (void)db.saveContacts(*contact, stored, merged);
            ++(merged ? result.merged : result.imported);
        }
        importer.close();
        db.endTransaction(true);
    } catch (...) {
        db.endTransaction(false);
        throw;
    }
    result.problems = importer.problems();
    return result;
}
