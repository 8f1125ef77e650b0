#pragma once

#include "files/export/AbsTextExport.h"

// Comma-separated values (RFC 4180 quoting), UTF-8 without byte-order mark, LF line ends.
class CSVExport final : public AbsTextExport
{
public:
    [[nodiscard]] static QString csvField(const QString &text);

protected:
    [[nodiscard]] QByteArray writeHeader(const QStringList &names) override;
    [[nodiscard]] QByteArray writeRow(const QStringList &cells) override;
};
