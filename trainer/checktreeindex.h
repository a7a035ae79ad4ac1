// Where a check tree filled from the dictionary meets a subgroup index: the
// checked subgroups collected into an index, the subgroups of an index shown
// checked, and the polling that keeps a dialog's "select all" and "unselect
// all" buttons in step with the tree.
#pragma once

#include <QObject>
#include <QPointer>

#include "checktree.h"

class QAbstractButton;
class QTimer;
class TDataIndex;
class TDictTopicsList;
class TTaskData;

// Fills the tree from `dict` (only the part `task` takes, when given) with the
// hourglass cursor, then makes its first node current. Without a dictionary the
// tree stays as it is.
void FillSubgroupTree(TZephCheckTree& tree, const TDictTopicsList* dict, const TTaskData* task);

// Clears `index`, then adds {topic, group, subgroup whole names, tag -1} for
// every checked (state 2) subgroup node, in tree order, through TDataIndex::Add.
// REQUIRES: the tree was filled by FillCheckTree. The walk ends at the first
// top-level node that is not a topic.
void CollectCheckedSubgroups(const TZephCheckTree& tree, TDataIndex& index);

// Sets every subgroup node that `index` finds to checked through
// ChangeNodeCheckState (state events fire, ancestors follow). Other nodes keep
// their states. Same walk and requirement as CollectCheckedSubgroups.
void CheckIndexedSubgroups(TZephCheckTree& tree, const TDataIndex& index);

// Whether every node is checked, and whether every node is unchecked (both
// true for an empty tree). Stops as soon as both are known to be false.
void ScanCheckStates(const TZephCheckTree& tree, bool& allChecked, bool& allUnchecked);

// Sets every node to `state` without events or cascade, then redraws the tree once.
void SetAllCheckStates(TZephCheckTree& tree, TZephCheckState state);

// Keeps a pair of "select all" / "unselect all" buttons current for a check
// tree: a 200 ms timer rescans the tree after any state change (and once at
// the start) and enables each button exactly when pressing it would change
// something. It also runs the two buttons' commands.
// The tree's OnStateChange is taken over; a handler set before is still called.
class TCheckTreeSelectAll : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPollInterval = 200;  // ms

  TCheckTreeSelectAll(TZephCheckTree* tree, QAbstractButton* selectAll, QAbstractButton* unselectAll,
                      QObject* parent);
  // Gives the tree its earlier OnStateChange back.
  ~TCheckTreeSelectAll() override;
  TCheckTreeSelectAll(const TCheckTreeSelectAll&) = delete;
  TCheckTreeSelectAll& operator=(const TCheckTreeSelectAll&) = delete;

  // True until the next tick after a state change.
  bool Changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }
  // One timer tick: nothing unless Changed(); otherwise rescans and sets the
  // buttons. Nothing once the tree is gone.
  void Tick();
  // The buttons' commands: every node checked, respectively unchecked, with the
  // hourglass cursor; the pressed button is disabled and the other enabled.
  // Nothing once the tree is gone.
  void SelectAll();
  void UnselectAll();

  QTimer* Timer() const { return timer_; }

 private:
  void SetAll(TZephCheckState state);

  // Guarded: the tree and the buttons may go before this object does.
  QPointer<TZephCheckTree> tree_;
  TZephCheckTreeChangeEvent previous_;  // the tree's handler before this one
  QPointer<QAbstractButton> selectAll_;
  QPointer<QAbstractButton> unselectAll_;
  QTimer* timer_;
  bool changed_ = true;  // set at creation so the first tick sets the buttons
};
