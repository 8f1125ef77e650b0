#pragma once

#include "files/export/AbsTextExport.h"

#include <QList>

// A plain table padded with spaces to fixed column widths, UTF-8.
class TxtExport final : public AbsTextExport
{
protected:
    [[nodiscard]] QByteArray writeHeader(const QStringList &names) override;
    [[nodiscard]] QByteArray writeRow(const QStringList &cells) override;

private:
    QList<int> m_widths;
};
