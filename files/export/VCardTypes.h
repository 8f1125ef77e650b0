#pragma once

#include "core/model/EntityType.h"
#include "core/model/EntityColumns.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The TYPE words of vCard properties and the label codes they stand for, in both directions.
// Every label code the program knows gets a word, so that a label survives a round trip;
// words other programs write (cell, mobile, iPhone, main, textphone) are understood too.
namespace vcardtypes {

// The lower-case TYPE words of one property: a handful, so a list beats hashing them.
using TypeWords = QList<QByteArray>;

// Lower-case TYPE words, comma separated, for writing; empty when the code has none.
[[nodiscard]] QByteArray phoneTypes(int code);
[[nodiscard]] QByteArray emailTypes(int code);
[[nodiscard]] QByteArray imProtocolType(int code);
[[nodiscard]] QByteArray imTypeWord(int code);
[[nodiscard]] QByteArray relationType(int code);
[[nodiscard]] QByteArray postalType(int code);
[[nodiscard]] QByteArray websiteType(int code);

// One component of a structured value (N, ADR): its place in the value and the column it fills.
struct Component
{
    int part;
    int column;
};

// N: family name; given name; additional names; prefixes; suffixes. In column order.
inline constexpr Component kNameComponents[] = {{1, pim::name::First},
                                                {0, pim::name::Last},
                                                {2, pim::name::Middle},
                                                {3, pim::name::Prefix},
                                                {4, pim::name::Suffix}};
// ADR: post office box; extended address; street; locality; region; postal code; country.
// In column order.
inline constexpr Component kAddressComponents[] = {{2, pim::postal::Street}, {0, pim::postal::PoBox},
                                                   {1, pim::postal::Neighborhood}, {3, pim::postal::City},
                                                   {4, pim::postal::Region}, {5, pim::postal::Postcode},
                                                   {6, pim::postal::Country}};

// Label code from the lower-case TYPE words of a property.
[[nodiscard]] int phoneCode(const TypeWords &types);
[[nodiscard]] int emailCode(const TypeWords &types);
// -1 when no word names a protocol.
[[nodiscard]] int imProtocolCode(const TypeWords &types);
[[nodiscard]] int imTypeCode(const TypeWords &types);
[[nodiscard]] int relationCode(const TypeWords &types);
[[nodiscard]] int postalCode(const TypeWords &types);
[[nodiscard]] int websiteCode(const TypeWords &types);

// An Apple-style "_$!<Mobile>!$_" label: the code of the matching word of the entity type's
// label table (spaces and case ignored), or -1 when the text is no such label.
[[nodiscard]] int standardLabelCode(pim::EntityType entityType, const QString &label);

} // namespace vcardtypes
