#pragma once

#include "android/IAndroidConnector.h"
#include "core/localdb/LocalDb.h"

// The contact cache of one Android phone: a local database that mirrors the phone's address
// book, holding the phone's connector for the workers that talk to it.
class AndroidContactsDb final : public LocalDb
{
public:
    AndroidContactsDb(const QString &path, PAndroidConnector connector);

    [[nodiscard]] PAndroidConnector connector() const { return m_connector; }

private:
    PAndroidConnector m_connector;
};
