/*
 * Resolves the group filter from the selected group node, if any.
 */
#include "ui/mainwindow/TreeSelection.h"

qint64 TreeSelection::groupId() const
{
    return groupNode ? groupNode->group().id() : 0;
}
