#pragma once

#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

class Entity;

// The text of one contact entity on the wire to and from the Android companion: the entity
// identifier "type/contact/contact2/entity" followed by the type's fields, comma separated.
// Free text travels as Base64 of UTF-8, so fields never hold a comma.
namespace androidrecord {

// The entity's srcId when it has one; otherwise a new identifier whose entity part is the
// negated local entity id.
[[nodiscard]] QString makeEntityId(pim::EntityType type, qint64 contactKey, qint64 contactKey2, const Entity &entity);
// The identifier of a record the phone does not know yet: the entity part is the negated local id.
[[nodiscard]] QByteArray newEntityId(pim::EntityType type, qint64 contactKey, qint64 contactKey2, qint64 entityId);
// True when the whole text is an identifier; fills the outputs given.
bool parseEntityId(QByteArrayView text, int *type, qint64 *contactKey = nullptr, qint64 *contactKey2 = nullptr,
                   qint64 *entityKey = nullptr);
bool parseEntityId(const QString &text, int *type, qint64 *contactKey = nullptr, qint64 *contactKey2 = nullptr,
                   qint64 *entityKey = nullptr);
// The record's comma-separated fields as views into it (no field holds a comma); at least one.
void splitFields(QByteArrayView record, QList<QByteArrayView> &fields);
[[nodiscard]] QString encodeEntity(pim::EntityType type, qint64 contactKey, qint64 contactKey2, const Entity &entity);
// The same record as the bytes that go on the wire (Latin-1, a character outside it as "?").
[[nodiscard]] QByteArray encodeEntityBytes(pim::EntityType type, qint64 contactKey, qint64 contactKey2,
                                           const Entity &entity);
// The same record made straight from a stored row of that type, under the identifier `id`:
// equal to encodeEntityBytes of the entity loadContact would make of the row.
[[nodiscard]] QByteArray encodeStoredEntity(pim::EntityType type, QByteArrayView id, const LocalDb::EntityRow &row);
// `fields` is the record split at every comma, the identifier first.
void decodeEntity(const QList<QByteArrayView> &fields, pim::EntityType type, Entity &entity);
void decodeEntity(const QStringList &fields, pim::EntityType type, Entity &entity);

// The entity as the phone gives it back once it has been sent with encodeEntity: only what a
// record carries, in the form decodeEntity makes of it (label codes that have a wire word,
// dates at midnight, the formatted name and address made anew). The same as encoding and
// decoding it, without building the record. Ids and srcId are kept. Photos are not changed.
[[nodiscard]] Entity phoneForm(pim::EntityType type, const Entity &entity);

// The wire word of a label code; empty for a pair without a word. A table is the code of the
// entity type whose label it names, or kImProtocolTable.
[[nodiscard]] QString androidLabelName(int table, int code);
// 0 for a word the table does not list.
[[nodiscard]] int androidLabelCode(int table, QByteArrayView word);
[[nodiscard]] int androidLabelCode(int table, const QString &word);

inline constexpr int kImProtocolTable = 99;

} // namespace androidrecord
