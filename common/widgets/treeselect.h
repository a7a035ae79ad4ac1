// Selects a tree node by its path of trimmed node texts, "topic->group->subgroup".
#pragma once

#include <string>
#include <string_view>

class QTreeWidget;
class QTreeWidgetItem;

// Walks the tree in pre-order and selects the first node whose path equals
// `path` (cp1251), both ANSI upper-cased; when none does, the first whose path
// equals it with every "->" part trimmed on both sides. Expands the node and
// everything below it, makes it current and scrolls to it, answers true.
// False, with nothing changed, when no node matches.
bool SelectTreeNodeByPath(const std::string& path, QTreeWidget* tree);

// The path with every "->" part trimmed, cut to 255 bytes: how paths are compared.
std::string NormalizedTreePath(std::string_view path);
// A node's trimmed text preceded by each ancestor's trimmed text and "->",
// nearest first, cut to 255 bytes at each step.
std::string TreeNodePath(const QTreeWidgetItem* item);
