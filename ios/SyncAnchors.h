#pragma once

#include <QString>

// What a synchronization is about and where the previous one left off.
struct SyncAnchors
{
    QString dataClass;
    QString deviceAnchor;
    QString computerAnchor;

    // The contacts class, no previous synchronization, anchored at the current local time.
    [[nodiscard]] static SyncAnchors contactsNow();
};
