// Puts a dictionary's topics, groups and subgroups into a tree view: the whole
// dictionary, or only the subgroups of one task. Words never enter a tree.
//
// Topics are root nodes, their groups children, the groups' subgroups
// grandchildren, in dictionary order. A node's text is its record's name cut
// before the first "*", untrimmed; its data in TreeNodeDataRole is the
// record itself (TDictNode*, not owned). The addresses stay valid only while
// the dictionary is unchanged: after nodes are moved, added or deleted, or the
// dictionary is freed or reloaded, fill the tree again.
//
// Each fill removes every node the tree had, expands each topic by one level
// (its groups show, their subgroups stay folded) and repaints the tree once at
// the end. The check-tree fills use only what every QTreeWidget has, so new
// nodes start in the check tree's own initial state.
#pragma once

class QTreeWidget;
class QTreeWidgetItem;
class TDictNode;
class TDictTopicsList;
class TTaskData;

// The whole dictionary; the first node becomes the selected one (none when
// the dictionary is empty). A null tree: nothing.
void FillTree(const TDictTopicsList& dict, QTreeWidget* tree);
// Only the subgroups the task's contents find by the key {topic, group,
// subgroup whole names, tag 0}; groups and topics left without a child are
// left out. No node is selected. A task without contents gives an empty tree;
// a null tree: nothing.
void FillTreeForTask(const TDictTopicsList& dict, QTreeWidget* tree, const TTaskData& task);
// As FillTree, for a check tree: no node is selected.
void FillCheckTree(const TDictTopicsList& dict, QTreeWidget* tree);
// As FillTreeForTask, for a check tree.
void FillCheckTreeForTask(const TDictTopicsList& dict, QTreeWidget* tree, const TTaskData& task);

// The record a filled node carries; nullptr for a null item or one without a record.
TDictNode* TreeItemNode(const QTreeWidgetItem* item);
