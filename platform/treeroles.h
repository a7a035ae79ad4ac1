// Item-data roles of the dictionary trees, shared by the tree filling and the
// check tree so both read the same node data.
#pragma once

#include <Qt>

// The role in which a tree node carries its dictionary record (TDictNode*, not
// owned), in the navigator tree and the check tree alike.
constexpr int TreeNodeDataRole = Qt::UserRole + 1;
// The role in which a check-tree node keeps its state index (-1: none set).
constexpr int TreeStateIndexRole = Qt::UserRole + 2;
