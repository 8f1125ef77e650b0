#include "core/localdb/AbsContactCombineRule.h"

#include "core/model/Entity.h"

bool mergeEntityIntoList(const AbsContactCombineRule &rule, pim::EntityType type, QList<Entity> &stored,
                         const Entity &incoming, Entity &out)
{
    const QStringList idKeys = rule.identityKeys(type);
    bool single = false;
    const QStringList mKeys = rule.mergeKeys(type, single);
    if (mKeys.isEmpty())
        return false;

    bool found = false;
    if (!single) {
        for (const Entity &s : std::as_const(stored)) {
            if (entityEquals(s, incoming, idKeys)) {
                out = s;
                found = true;
                break;
            }
        }
    } else if (!stored.isEmpty()) {
        // The first stored entity is the merge base; the merged copy is appended below.
        out = stored.first();
    }

    if (entityEquals(out, incoming, mKeys))
        return false;

    for (const QString &key : mKeys) {
        const QVariant value = incoming.value(key);
        // Picture bytes are tested as bytes: decoding a photo as text only to test it is waste.
        const bool empty = value.typeId() == QMetaType::QByteArray ? value.toByteArray().isEmpty()
                                                                   : value.toString().isEmpty();
        if (!empty)
            out.setValue(key, value);
    }
    if (!found)
        stored.append(out);
    return true;
}
