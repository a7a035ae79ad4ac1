#include "treefill.h"

#include <QTreeWidget>
#include <QVariant>
#include <memory>

#include "dataindex.h"
#include "dictnode.h"
#include "qtext.h"
#include "tasks.h"
#include "treeroles.h"

namespace {

// Suspends the tree's redrawing and turns it back on with an immediate
// repaint, also when filling throws.
class TRedrawOff {
 public:
  explicit TRedrawOff(QTreeWidget* tree) : tree_(tree) { tree_->setUpdatesEnabled(false); }
  ~TRedrawOff() {
    tree_->setUpdatesEnabled(true);
    tree_->repaint();
  }
  TRedrawOff(const TRedrawOff&) = delete;
  TRedrawOff& operator=(const TRedrawOff&) = delete;

 private:
  QTreeWidget* tree_;
};

std::unique_ptr<QTreeWidgetItem> MakeItem(TDictNode* node) {
  auto item = std::make_unique<QTreeWidgetItem>();
  item->setText(0, ToQString(node->ShownName()));
  item->setData(0, TreeNodeDataRole, QVariant::fromValue(static_cast<void*>(node)));
  return item;
}

// Fills `tree` from `dict`. With an `index`, a subgroup enters only when the
// index finds it, and a group or topic left without a child is left out.
// `selectFirst` makes the first node the selected one.
// Each topic's subtree is built apart and added whole, then expanded (an item
// can be expanded only once it is in the tree).
void Fill(const TDictTopicsList& dict, QTreeWidget* tree, bool forTask, const TDataIndex* index,
          bool selectFirst) {
  TRedrawOff redraw(tree);
  tree->clear();
  for (TDictNode* topic : dict) {
    std::unique_ptr<QTreeWidgetItem> topicItem = MakeItem(topic);
    if (const TDictGroupsList* groups = topic->Groups()) {
      for (TDictNode* group : *groups) {
        std::unique_ptr<QTreeWidgetItem> groupItem = MakeItem(group);
        if (const TDictSubGroupsList* subgroups = group->SubGroups()) {
          for (TDictNode* sub : *subgroups) {
            if (forTask && (index == nullptr || index->Find(topic->Name, group->Name, sub->Name, 0) < 0))
              continue;
            groupItem->addChild(MakeItem(sub).release());
          }
        }
        if (forTask && groupItem->childCount() == 0) continue;
        topicItem->addChild(groupItem.release());
      }
    }
    if (forTask && topicItem->childCount() == 0) continue;
    QTreeWidgetItem* added = topicItem.release();
    tree->addTopLevelItem(added);
    added->setExpanded(true);
  }
  if (selectFirst && tree->topLevelItemCount() > 0) tree->setCurrentItem(tree->topLevelItem(0));
}

}  // namespace

void FillTree(const TDictTopicsList& dict, QTreeWidget* tree) {
  if (tree == nullptr) return;
  Fill(dict, tree, false, nullptr, true);
}

void FillTreeForTask(const TDictTopicsList& dict, QTreeWidget* tree, const TTaskData& task) {
  if (tree == nullptr) return;
  Fill(dict, tree, true, task.Contents, false);
}

void FillCheckTree(const TDictTopicsList& dict, QTreeWidget* tree) {
  if (tree == nullptr) return;
  Fill(dict, tree, false, nullptr, false);
}

void FillCheckTreeForTask(const TDictTopicsList& dict, QTreeWidget* tree, const TTaskData& task) {
  if (tree == nullptr) return;
  Fill(dict, tree, true, task.Contents, false);
}

TDictNode* TreeItemNode(const QTreeWidgetItem* item) {
  if (item == nullptr) return nullptr;
  return static_cast<TDictNode*>(item->data(0, TreeNodeDataRole).value<void*>());
}
