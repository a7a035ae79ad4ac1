// Selects a tree node by its path of trimmed node texts, "topic->group->subgroup".
#pragma once

#include <string>

class QTreeWidget;

// Walks the tree in pre-order and selects the first node whose path equals
// `path` (cp1251) after each part is trimmed and both are ANSI upper-cased:
// expands the node and everything below it, makes it current and scrolls to
// it, answers true. False, with nothing changed, when no node matches.
bool SelectTreeNodeByPath(const std::string& path, QTreeWidget* tree);
