#pragma once

#include "files/export/AbsExport.h"
#include "files/export/VCardProperty.h"

#include <QList>
#include <QString>

// vCard 3.0 (RFC 2426), one card per contact, UTF-8, CRLF, lines folded at 75 octets.
class VCardExport final : public AbsExport
{
public:
    [[nodiscard]] QByteArray header(ContactSource &contacts) override;
    [[nodiscard]] QByteArray exportContact(const Contact &contact) override;
    [[nodiscard]] QByteArray footer() override;

    [[nodiscard]] static QByteArray serializeCard(const QList<VCardProperty> &properties);
    // Text value escaping of RFC 2426: backslash, comma, semicolon and line breaks.
    [[nodiscard]] static QByteArray escapeText(const QString &text);
    // Folds a content line so that no line exceeds 75 octets, never inside a UTF-8 sequence.
    [[nodiscard]] static QByteArray foldLine(const QByteArray &line);
};
