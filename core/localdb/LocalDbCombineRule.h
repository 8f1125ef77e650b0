#pragma once

#include "core/localdb/AbsContactCombineRule.h"

// The rule of the user's local databases and the Android caches.
class LocalDbCombineRule : public AbsContactCombineRule
{
public:
    [[nodiscard]] QStringList emptyKeys(pim::EntityType type) const override;
    [[nodiscard]] QStringList identityKeys(pim::EntityType type) const override;
    [[nodiscard]] QStringList compareKeys(pim::EntityType type) const override;
    [[nodiscard]] QStringList mergeKeys(pim::EntityType type, bool &single) const override;
};

// The rule of iPhone caches. Those are only filled by the record reader and never merged into,
// so the local rule's lists serve.
class IOSContactCombineRule final : public LocalDbCombineRule
{
};
