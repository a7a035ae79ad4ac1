/*
 * Finds a tree node from its textual path and brings it into view. SelectTreeNodeByPath runs
 * FindByPath up to twice, first on exact paths and then on normalized ones, and only a hit changes
 * the tree. TreeNodePath rebuilds each candidate's path from its ancestors.
 */
#include "treeselect.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "cp1251.h"
#include "qtext.h"

namespace {

constexpr size_t kPathMax = 255;

void ExpandAll(QTreeWidgetItem* item) {
  item->setExpanded(true);
  for (int i = 0; i < item->childCount(); ++i) ExpandAll(item->child(i));
}

}  // namespace

std::string NormalizedTreePath(std::string_view path) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t arrow = path.find("->", start);
    // The last part has no arrow and runs to the end: " A -> B " becomes "A->B".
    out += Trim(path.substr(start, arrow == std::string_view::npos ? std::string_view::npos : arrow - start));
    if (arrow == std::string_view::npos) break;
    out += "->";
    start = arrow + 2;
  }
  return CutTo(out, kPathMax);
}

std::string TreeNodePath(const QTreeWidgetItem* item) {
  std::string path = CutTo(Trim(FromQString(item->text(0))), kPathMax);
  for (const QTreeWidgetItem* a = item->parent(); a != nullptr; a = a->parent())
    path = CutTo(Trim(FromQString(a->text(0))) + "->" + path, kPathMax);
  return path;
}

namespace {

// `wanted` must arrive upper-cased, and normalized too when `normalized` is set; only the node's
// side is converted here.
QTreeWidgetItem* FindByPath(QTreeWidget* tree, const std::string& wanted, bool normalized) {
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    const std::string path = TreeNodePath(*it);
    if (AnsiUpper(normalized ? NormalizedTreePath(path) : path) == wanted) return *it;
  }
  return nullptr;
}

}  // namespace

bool SelectTreeNodeByPath(const std::string& path, QTreeWidget* tree) {
  if (tree == nullptr) return false;
  // The path as the search gives it first (a name may hold "->" itself, as
  // "A -> B"); then with blanks around every part ignored on both sides.
  QTreeWidgetItem* item = FindByPath(tree, AnsiUpper(CutTo(path, kPathMax)), false);
  // Running second lets an exact match win over an earlier node that differs only in blanks.
  if (item == nullptr) item = FindByPath(tree, AnsiUpper(NormalizedTreePath(path)), true);
  if (item == nullptr) return false;
  ExpandAll(item);
  tree->setCurrentItem(item);
  tree->scrollToItem(item);
  return true;
}
