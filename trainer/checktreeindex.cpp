/*
 * Walks a dictionary check tree in order to turn checked subgroups into index entries and back,
 * and keeps a pair of select-all buttons in step with the tree. Collecting and checking share one
 * walk that carries the current topic and group names down to each subgroup. The button helper
 * hooks the tree's state event, which only raises a flag; its timer later does the scan, so a
 * burst of changes costs one rescan. Setting every node at once raises no events, so that path
 * updates the buttons itself.
 */
#include "checktreeindex.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScopeGuard>
#include <QTimer>
#include <string>
#include <vector>

#include "dataindex.h"
#include "dictnode.h"
#include "tasks.h"
#include "treefill.h"

namespace {

// Calls `visit(item, topic, group, subgroupNode)` for every subgroup node, in
// tree order, with the whole names of its topic and group.
template <class Visit>
void WalkSubgroups(const TZephCheckTree& tree, Visit visit) {
  // A parent comes before its children in the walk, so these two names are those of the subgroup's
  // own ancestors when visit runs. For the order T1, G1, S1, S2, both subgroups are visited with
  // T1 and G1.
  std::string topic;
  std::string group;
  const int count = tree.AbsoluteCount();
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = tree.NodeAt(i);
    const TDictNode* node = TreeItemNode(item);
    const bool topLevel = item->parent() == nullptr;
    if (topLevel && (node == nullptr || node->Kind != dkTopic)) return;
    // A nested item without a record is only skipped, while a top-level one ends the whole walk.
    if (node == nullptr) continue;
    switch (node->Kind) {
      case dkTopic:
        topic = node->Name.str();
        group.clear();  // a new topic begins a new entry
        break;
      case dkGroup:
        group = node->Name.str();
        break;
      case dkSubGroup:
        visit(item, topic, group, node);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void FillSubgroupTree(TZephCheckTree& tree, const TDictTopicsList* dict, const TTaskData* task) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  if (dict != nullptr) {
    if (task != nullptr)
      FillCheckTreeForTask(*dict, &tree, *task);
    else
      FillCheckTree(*dict, &tree);
  }
  if (QTreeWidgetItem* first = tree.NodeAt(0)) tree.setCurrentItem(first);
}

void CollectCheckedSubgroups(const TZephCheckTree& tree, TDataIndex& index) {
  index.Clear();
  WalkSubgroups(tree, [&](QTreeWidgetItem* item, const std::string& topic, const std::string& group,
                          const TDictNode* sub) {
    if (TZephCheckTree::NodeState(item) != csChecked) return;
    TDataIndexEntry entry;
    entry.Topic = topic;
    entry.Group = group;
    entry.SubGroup = sub->Name.str();
    // CheckIndexedSubgroups looks entries up with the same -1, so the two tags must stay equal or
    // collected entries would not be found again.
    entry.Tag = -1;
    index.Add(entry);
  });
}

void CheckIndexedSubgroups(TZephCheckTree& tree, const TDataIndex& index) {
  // Collect first: the state events may run code that touches the tree.
  std::vector<QTreeWidgetItem*> found;
  WalkSubgroups(tree, [&](QTreeWidgetItem* item, const std::string& topic, const std::string& group,
                          const TDictNode* sub) {
    if (index.Find(topic, group, sub->Name.view(), -1) >= 0) found.push_back(item);
  });
  for (QTreeWidgetItem* item : found) tree.ChangeNodeCheckState(item, csChecked);
}

void ScanCheckStates(const TZephCheckTree& tree, bool& allChecked, bool& allUnchecked) {
  allChecked = true;
  allUnchecked = true;
  const int count = tree.AbsoluteCount();
  for (int i = 0; i < count && (allChecked || allUnchecked); ++i) {
    const TZephCheckState s = tree.GetItemCheckState(i);
    if (s != csChecked) allChecked = false;
    // A state that is neither checked nor unchecked clears both flags, and a tree with one checked
    // and one unchecked node ends the scan after those two.
    if (s != csUnchecked) allUnchecked = false;
  }
}

void SetAllCheckStates(TZephCheckTree& tree, TZephCheckState state) {
  tree.setUpdatesEnabled(false);
  // The guard turns painting back on however the function is left, and asks for one repaint of the
  // viewport.
  const auto redraw = qScopeGuard([&tree] {
    tree.setUpdatesEnabled(true);
    tree.viewport()->update();
  });
  const int count = tree.AbsoluteCount();
  for (int i = 0; i < count; ++i) tree.SetItemCheckState(i, state);
}

TCheckTreeSelectAll::TCheckTreeSelectAll(TZephCheckTree* tree, QAbstractButton* selectAll,
                                         QAbstractButton* unselectAll, QObject* parent)
    : QObject(parent), tree_(tree), selectAll_(selectAll), unselectAll_(unselectAll), timer_(new QTimer(this)) {
  if (tree_) {
    // Saved before the hook replaces it, so the lambda can pass each event on to the earlier
    // handler.
    previous_ = tree_->OnStateChange;
    tree_->OnStateChange = [this](QObject* sender, QTreeWidgetItem* node, TZephCheckState state) {
      changed_ = true;
      if (previous_) previous_(sender, node, state);
    };
  }
  if (selectAll != nullptr) connect(selectAll, &QAbstractButton::clicked, this, &TCheckTreeSelectAll::SelectAll);
  if (unselectAll != nullptr)
    connect(unselectAll, &QAbstractButton::clicked, this, &TCheckTreeSelectAll::UnselectAll);
  timer_->setInterval(kPollInterval);
  connect(timer_, &QTimer::timeout, this, &TCheckTreeSelectAll::Tick);
  timer_->start();
}

TCheckTreeSelectAll::~TCheckTreeSelectAll() {
  // The hook captures this object, so it must leave the tree before the object dies.
  if (tree_) tree_->OnStateChange = previous_;
}

void TCheckTreeSelectAll::Tick() {
  if (!changed_ || !tree_) return;
  bool allChecked = true;
  bool allUnchecked = true;
  ScanCheckStates(*tree_, allChecked, allUnchecked);
  if (selectAll_) selectAll_->setEnabled(!allChecked);
  if (unselectAll_) unselectAll_->setEnabled(!allUnchecked);
  // Cleared after the buttons are set; later ticks return at once until another event or
  // MarkChanged raises the flag.
  changed_ = false;
}

void TCheckTreeSelectAll::SelectAll() { SetAll(csChecked); }
void TCheckTreeSelectAll::UnselectAll() { SetAll(csUnchecked); }

void TCheckTreeSelectAll::SetAll(TZephCheckState state) {
  if (!tree_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  SetAllCheckStates(*tree_, state);
  // SetAllCheckStates fires no state event, so no tick would follow from it and the buttons are
  // set here from the known result.
  if (selectAll_) selectAll_->setEnabled(state != csChecked);
  if (unselectAll_) unselectAll_->setEnabled(state == csChecked);
}
