#include "files/import/ContactFileImporter.h"

#include "core/localdb/LocalDb.h"
#include "files/import/AbsImport.h"

ContactFileImporter::Result ContactFileImporter::run(AbsImport &importer, LocalDb &db, const Progress &progress)
{
    Result result;
    const qsizetype total = importer.count();
    qsizetype current = 0;
    LocalDb::Transaction transaction(db); // a cancel or an error leaves the database as it was
    while (importer.hasNext()) {
        if (progress && !progress(current + 1, total)) {
            importer.close();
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
        ++(db.saveContacts(*contact).merged ? result.merged : result.imported);
    }
    importer.close();
    transaction.commit();
    result.problems = importer.problems();
    result.warnings = importer.warnings();
    return result;
}
