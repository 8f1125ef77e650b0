#pragma once

#include "ui/tree/ItemModelMainTree.h"

// What the commands act on: the selected tree node, the database it belongs to, and the
// group when a group node is selected.
struct TreeSelection
{
    ItemModelMainTree::_ItemNode *item = nullptr;
    ItemModelMainTree::_DBItemNode *dbNode = nullptr;
    ItemModelMainTree::_GroupItemNode *groupNode = nullptr;

    // The group filter of the commands: the selected group, or 0 for all contacts.
    [[nodiscard]] qint64 groupId() const;
};
