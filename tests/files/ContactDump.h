#pragma once

#include "core/model/Contact.h"

#include <QString>

// A contact as stable, readable text for golden files: every entity with every value, typed
// (numbers bare, texts quoted and escaped, bytes as size and MD5).
namespace contactdump {

[[nodiscard]] QString dump(const Contact &contact);
[[nodiscard]] QString value(const QVariant &value);

} // namespace contactdump
