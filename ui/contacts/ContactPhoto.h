#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>

class Contact;

namespace contactphoto {

// The picture bytes as JPEG, else as PNG, scaled to the width; a null image when neither
// format reads them. JPEG is decoded at reduced size directly, which is much faster for
// full-size camera pictures than decoding and then scaling.
[[nodiscard]] QImage decode(const QByteArray &bytes, int width);

// The stand-in for contacts without a (readable) photo, scaled to the width; null when the
// picture is missing from the resources.
[[nodiscard]] QPixmap emptyContact(int width);

// data15 of the contact's first photo entity; empty when it has none.
[[nodiscard]] QByteArray bytesOf(const Contact &contact);

} // namespace contactphoto
