#pragma once

#include "core/model/Contact.h"

#include <QHash>
#include <QString>

class LocalDb;

// The database's groups, id -> name.
[[nodiscard]] QHash<qint64, QString> groupNamesById(LocalDb &db);

// A contact of a source database made fit to be saved into another database (or sent to a
// phone): no row ids, group memberships by name.
[[nodiscard]] Contact prepareForCopy(Contact contact, const QHash<qint64, QString> &sourceGroups);
