#pragma once

#include <QStringView>

// Who makes the program and where users find help: one place to change for a rebrand.
namespace Branding {

// Untranslated; windows show the product name through QObject::tr("Quillmarten Contact Porter").
inline constexpr QStringView productName = u"Quillmarten Contact Porter";
// Who makes it, as the about box names the maker.
inline constexpr QStringView makerName = u"Quillmarten Software";
// Named in the error box so users know whom to write to.
inline constexpr QStringView supportEmail = u"support@quillmarten.example";
// The maker's site: home page, help, update check and feedback pages live below it.
inline constexpr QStringView webSite = u"https://quillmarten.example";

} // namespace Branding
