// The navigator tree as the dictionary search sees it: whether a result's
// subgroup is shown.
#pragma once

#include <string>
#include <string_view>

#include "dictsearch.h"

class QTreeWidget;

// Walks the tree in pre-order from its current node (options.Origin 1) or its
// first node (otherwise) to the end of the tree, past the start node's parent,
// and answers whether some node's path (TreeNodePath) equals `path` (cp1251,
// cut to 255 bytes), both ANSI upper-cased; the given path's parts are not
// trimmed. False with no start node or no tree.
bool PathExistsInTree(const TFindOptions& options, std::string_view path, const QTreeWidget* tree);

// Hands a QTreeWidget to the search. Does not own the tree.
class TTreeWidgetSearchTree : public TSearchTree {
 public:
  explicit TTreeWidgetSearchTree(const QTreeWidget* tree) : tree_(tree) {}
  bool PathExistsInTree(const TFindOptions& options, std::string_view path) const override {
    return ::PathExistsInTree(options, path, tree_);
  }

 private:
  const QTreeWidget* tree_;
};
