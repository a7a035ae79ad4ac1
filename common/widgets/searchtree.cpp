#include "searchtree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "cp1251.h"
#include "qtext.h"

namespace {

constexpr size_t kPathMax = 255;

// The path with every "->" part trimmed, as SelectTreeNodeByPath reads it.
std::string NormalizedPath(std::string_view path) {
  std::string out;
  size_t start = 0;
  for (;;) {
    size_t arrow = path.find("->", start);
    out += Trim(path.substr(start, arrow == std::string_view::npos ? std::string_view::npos : arrow - start));
    if (arrow == std::string_view::npos) break;
    out += "->";
    start = arrow + 2;
  }
  return CutTo(out, kPathMax);
}

// The node's text trimmed, preceded by each ancestor's trimmed text and "->",
// nearest first, cut to 255 bytes at each step.
std::string NodePath(const QTreeWidgetItem* item) {
  std::string path = CutTo(Trim(FromQString(item->text(0))), kPathMax);
  for (const QTreeWidgetItem* a = item->parent(); a != nullptr; a = a->parent())
    path = CutTo(Trim(FromQString(a->text(0))) + "->" + path, kPathMax);
  return path;
}

}  // namespace

bool PathExistsInTree(const TFindOptions& options, std::string_view path, const QTreeWidget* tree) {
  if (tree == nullptr) return false;
  QTreeWidgetItem* start = options.Origin == 1 ? tree->currentItem() : tree->topLevelItem(0);
  if (start == nullptr) return false;
  const std::string wanted = AnsiUpper(NormalizedPath(path));
  // The iterator goes on past the start node's parent to the end of the tree.
  for (QTreeWidgetItemIterator it(start); *it != nullptr; ++it)
    if (AnsiUpper(NodePath(*it)) == wanted) return true;
  return false;
}
