#pragma once

#include <QString>

class Contact;
class Entity;

// Display name from the name parts: prefix, first, middle, last, suffix.
[[nodiscard]] QString formatFullName(const Entity &name);
// A contact needs a name to be stored and merged; one without (a phone's card for a bare number
// or company, a file's record without a name) is named after what it holds: its nickname,
// company, e-mail address or phone number, the first that is not blank. Named ones are left as
// they are.
void nameUnnamedContact(Contact &contact);
// Up to three lines: street; "city, region postcode"; country.
[[nodiscard]] QString formatAddress(const Entity &postal);
// Base64 of the MD5 of the picture bytes (data15); identifies a picture across merges.
[[nodiscard]] QString photoHash(const Entity &photo);
[[nodiscard]] QString photoHash(const QByteArray &pictureBytes);
// The picture's format told by its first bytes: "JPEG", "PNG", "GIF", or empty for anything
// else. Decoders are picked by it, since handing one the other's bytes only makes it complain.
[[nodiscard]] QByteArray photoFormat(const QByteArray &pictureBytes);

// Mobile first, then Main, Home, Work, then everything else.
[[nodiscard]] int phoneSortOrder(const Entity &phone);
[[nodiscard]] bool phoneLessThan(const Entity &a, const Entity &b);
