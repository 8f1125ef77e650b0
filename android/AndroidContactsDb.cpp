/*
 * Opens the phone's cache as a LocalDb merging by LocalDbCombineRule, keeping the phone's
 * connector.
 */
#include "android/AndroidContactsDb.h"

#include "core/localdb/LocalDbCombineRule.h"

AndroidContactsDb::AndroidContactsDb(const QString &path, PAndroidConnector connector)
    : LocalDb(path, std::make_shared<LocalDbCombineRule>())
    , m_connector(std::move(connector))
{
}
