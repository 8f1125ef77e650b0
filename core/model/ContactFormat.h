#pragma once

#include <QString>

class Entity;

// Display name from the name parts: prefix, first, middle, last, suffix.
[[nodiscard]] QString formatFullName(const Entity &name);
// Up to three lines: street; "city, region postcode"; country.
[[nodiscard]] QString formatAddress(const Entity &postal);
// Base64 of the MD5 of the picture bytes (data15); identifies a picture across merges.
[[nodiscard]] QString photoHash(const Entity &photo);
[[nodiscard]] QString photoHash(const QByteArray &pictureBytes);

// Mobile first, then Main, Home, Work, then everything else.
[[nodiscard]] int phoneSortOrder(const Entity &phone);
[[nodiscard]] bool phoneLessThan(const Entity &a, const Entity &b);
