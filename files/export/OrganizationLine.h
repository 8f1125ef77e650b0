#pragma once

#include "core/model/Entity.h"

#include <QStringList>

// An organization on one line, as the printed card and the HTML page show it: title,
// department and company, the empty ones left out.
[[nodiscard]] inline QString organizationLine(const Entity &organization)
{
    QStringList parts;
    for (const int column : {pim::organization::Title, pim::organization::Department, pim::organization::Company}) {
        if (const QString part = organization.text(column); !part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ').trimmed();
}
