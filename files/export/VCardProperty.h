#pragma once

#include <QByteArray>
#include <QList>

// One content line of a vCard as written: [group.]NAME;PARAM=VALUE...:value.
struct VCardProperty
{
    QByteArray group;
    QByteArray name;
    // In writing order; names are upper-case, values already in their final form.
    QList<std::pair<QByteArray, QByteArray>> params;
    QByteArray value;
};
