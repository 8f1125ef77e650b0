#pragma once

// What each of an entity's columns "data1" ... "data15" means, per entity type. The numbers are
// the stored column numbers of table `data` and part of every database file: never renumber.
// Columns marked "as received" have no meaning here; they are stored and sent back unchanged.
namespace pim {

// Every labelled type (phone, e-mail, nickname, event, IM, organization, relation, postal,
// website) keeps its value, label code and custom label in the same three columns.
namespace labelled {
inline constexpr int Value = 1;
inline constexpr int Label = 2;       // code into the type's label table
inline constexpr int CustomLabel = 3; // free text; overrides the code's word when not empty
} // namespace labelled

namespace name {
inline constexpr int Display = 1;
inline constexpr int First = 2;
inline constexpr int Last = 3;
inline constexpr int Middle = 4;
inline constexpr int Prefix = 5;
inline constexpr int Suffix = 6;
inline constexpr int PhoneticFirst = 7;
inline constexpr int PhoneticLast = 8;
} // namespace name

namespace photo {
inline constexpr int Hash = 4; // photoHash of Bytes, computed when stored
inline constexpr int Bytes = 15;
} // namespace photo

namespace phone {
inline constexpr int Number = labelled::Value;
inline constexpr int Label = labelled::Label;
inline constexpr int CustomLabel = labelled::CustomLabel;
} // namespace phone

namespace email {
inline constexpr int Address = labelled::Value;
inline constexpr int Label = labelled::Label;
inline constexpr int CustomLabel = labelled::CustomLabel;
} // namespace email

namespace nickname {
inline constexpr int Name = labelled::Value;
inline constexpr int Label = labelled::Label; // as received; no view shows it
inline constexpr int CustomLabel = labelled::CustomLabel;
} // namespace nickname

namespace event {
inline constexpr int Date = labelled::Value; // ISO 8601 date, or date and time
inline constexpr int Label = labelled::Label;
inline constexpr int CustomLabel = labelled::CustomLabel;
} // namespace event

namespace group {
inline constexpr int RowId = 1; // `_id` of the contact_group row, as decimal text
inline constexpr int Name = 2;
} // namespace group

namespace im {
inline constexpr int Handle = labelled::Value;
inline constexpr int Label = labelled::Label;
inline constexpr int CustomLabel = labelled::CustomLabel;
inline constexpr int Protocol = 5;       // code into the IM protocol table
inline constexpr int CustomProtocol = 6; // overrides the protocol's word when not empty
} // namespace im

namespace note {
inline constexpr int Text = 1;
} // namespace note

namespace organization {
inline constexpr int Company = labelled::Value;
inline constexpr int Label = labelled::Label;
inline constexpr int CustomLabel = labelled::CustomLabel;
inline constexpr int Title = 4;
inline constexpr int Department = 5;
inline constexpr int JobDescription = 6; // as received
inline constexpr int Symbol = 7;         // as received
inline constexpr int OfficeLocation = 9; // as received
} // namespace organization

namespace relation {
inline constexpr int Name = labelled::Value;
inline constexpr int Label = labelled::Label;
inline constexpr int CustomLabel = labelled::CustomLabel;
} // namespace relation

namespace postal {
inline constexpr int Formatted = labelled::Value; // normally formatAddress of the parts
inline constexpr int Label = labelled::Label;
inline constexpr int CustomLabel = labelled::CustomLabel;
inline constexpr int Street = 4;
inline constexpr int PoBox = 5;        // as received
inline constexpr int Neighborhood = 6; // as received
inline constexpr int City = 7;
inline constexpr int Region = 8;
inline constexpr int Postcode = 9;
inline constexpr int Country = 10;
inline constexpr int CountryCode = 11;
} // namespace postal

namespace website {
inline constexpr int Url = labelled::Value;
inline constexpr int Label = labelled::Label;
inline constexpr int CustomLabel = labelled::CustomLabel;
} // namespace website

} // namespace pim
