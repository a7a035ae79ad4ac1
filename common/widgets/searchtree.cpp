#include "searchtree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "cp1251.h"
#include "qtext.h"
#include "treeselect.h"

bool PathExistsInTree(const TFindOptions& options, std::string_view path, const QTreeWidget* tree) {
  if (tree == nullptr) return false;
  QTreeWidgetItem* start = options.Origin == 1 ? tree->currentItem() : tree->topLevelItem(0);
  if (start == nullptr) return false;
  // The given path is compared as it stands: the search builds it from
  // trimmed names, and a name may itself hold "->" between blanks.
  const std::string wanted = AnsiUpper(CutTo(path, 255));
  // The iterator goes on past the start node's parent to the end of the tree.
  for (QTreeWidgetItemIterator it(start); *it != nullptr; ++it)
    if (AnsiUpper(TreeNodePath(*it)) == wanted) return true;
  return false;
}
