#pragma once

#include "core/localdb/AbsContactCombineRule.h"

// The rule of the user's local databases and the Android caches.
class LocalDbCombineRule : public AbsContactCombineRule
{
public:
    [[nodiscard]] QStringList emptyKeys(int type) const override;
    [[nodiscard]] QStringList identityKeys(int type) const override;
    [[nodiscard]] QStringList compareKeys(int type) const override;
    [[nodiscard]] QStringList mergeKeys(int type, bool &single) const override;
};

// The rule of iPhone caches. Those are only filled by the record reader and never merged into,
// so the local rule's lists serve.
class IOSContactCombineRule final : public LocalDbCombineRule
{
};
