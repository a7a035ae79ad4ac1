/*
 * Drives SelectTreeNodeByPath against a real, shown QTreeWidget and checks which item becomes
 * current and what is expanded or scrolled. Before each test init rebuilds the same tree,
 * collapses it and makes the top-level "sub" current, so a test can tell a changed selection from
 * an untouched one. Results are compared by item pointer, because several nodes share a text.
 * Paths are cp1251 strings while the tree holds Unicode, so Cyrillic paths go through Cp.
 */
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "cp1251.h"
#include "qtext.h"
#include "treeselect.h"

namespace {

QTreeWidgetItem* Node(QTreeWidgetItem* parent, const char* utf8) {
  auto* item = new QTreeWidgetItem(parent, QStringList{QString::fromUtf8(utf8)});
  return item;
}

std::string Cp(const char* utf8) { return cp1251::FromUtf8(utf8); }

}  // namespace

class TreeSelectTest : public QObject {
  Q_OBJECT

 private:
  QTreeWidget tree_;
  // These pointers are borrowed: the tree owns its items and clear() deletes them, so init must
  // set each one again before a test uses it.
  QTreeWidgetItem* topic_ = nullptr;
  QTreeWidgetItem* group_ = nullptr;
  QTreeWidgetItem* sub_ = nullptr;
  QTreeWidgetItem* cyrSub_ = nullptr;
  // Has the same text as sub_ but sits at the top level, so only the whole path tells the two
  // apart.
  QTreeWidgetItem* rootSub_ = nullptr;
  QTreeWidgetItem* last_ = nullptr;

 private slots:
  void init() {
    tree_.clear();
    tree_.setHeaderHidden(true);
    // A starred topic shows the text before its "*", untrimmed.
    topic_ = new QTreeWidgetItem(&tree_, QStringList{"  topic "});
    group_ = Node(topic_, "GROUP");
    sub_ = Node(group_, "sub");
    Node(group_, "sub2");
    Node(Node(topic_, "group2"), "deeper");
    auto* cyr = new QTreeWidgetItem(&tree_, QStringList{QString::fromUtf8("Другая тема")});
    cyrSub_ = Node(Node(cyr, "Группа"), "Подгруппа");
    rootSub_ = new QTreeWidgetItem(&tree_, QStringList{"sub"});
    // Sixty rows cannot fit into a widget 120 pixels high, so last_, "filler 59", starts out of
    // view for the scrolling test.
    for (int i = 0; i < 60; ++i) last_ = new QTreeWidgetItem(&tree_, QStringList{QString("filler %1").arg(i)});
    tree_.collapseAll();
    tree_.setCurrentItem(rootSub_);
    tree_.resize(200, 120);
    tree_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree_));
    // Comes last because making an item current can scroll the view, and the row positions count
    // only once the window is exposed.
    tree_.scrollToTop();
  }

  void selectsSubgroupIgnoringCaseAndBlanks() {
    QSignalSpy changes(&tree_, &QTreeWidget::currentItemChanged);
    QVERIFY(SelectTreeNodeByPath("  topic -> GROUP->sub ", &tree_));
    QCOMPARE(tree_.currentItem(), sub_);
    QVERIFY(sub_->isSelected());
    // One signal means that the current item went straight from rootSub_ to sub_, with no stop at
    // the parents on the way.
    QCOMPARE(changes.count(), 1);
    QVERIFY(group_->isExpanded());
    QVERIFY(topic_->isExpanded());
  }

  void pathIsTheWholeChainNotTheNodeText() {
    // "sub" is the root node of that name, not the subgroup met first in the walk.
    tree_.setCurrentItem(last_);
    QVERIFY(SelectTreeNodeByPath("sub", &tree_));
    QCOMPARE(tree_.currentItem(), rootSub_);
    // A path must start at the top level; a matching tail such as this one selects nothing and
    // leaves the current item alone.
    QVERIFY(!SelectTreeNodeByPath("GROUP->sub", &tree_));
    QCOMPARE(tree_.currentItem(), rootSub_);
  }

  void cyrillicUpperCasing() {
    QVERIFY(SelectTreeNodeByPath(Cp("другая ТЕМА->группа->ПОДГРУППА"), &tree_));
    QCOMPARE(tree_.currentItem(), cyrSub_);
  }

  void expandsTheMatchWithEverythingBelow() {
    QVERIFY(SelectTreeNodeByPath("TOPIC", &tree_));
    QCOMPARE(tree_.currentItem(), topic_);
    QVERIFY(topic_->isExpanded());
    // The iterator does not stop at the end of the topic's subtree but runs on through the tree.
    // The condition ends the walk at the next item without a parent, which is the following topic.
    for (QTreeWidgetItemIterator it(topic_); *it != nullptr && (*it == topic_ || (*it)->parent() != nullptr); ++it)
      if ((*it)->childCount() > 0) QVERIFY2((*it)->isExpanded(), qPrintable((*it)->text(0)));
    // Nodes outside the match stay collapsed.
    QVERIFY(!cyrSub_->parent()->parent()->isExpanded());
  }

  void scrollsToTheMatch() {
    QVERIFY(!tree_.viewport()->rect().intersects(tree_.visualItemRect(last_)));
    QVERIFY(SelectTreeNodeByPath("filler 59", &tree_));
    QCOMPARE(tree_.currentItem(), last_);
    // The row must be visible in full, hence contains and not intersects.
    QVERIFY(tree_.viewport()->rect().contains(tree_.visualItemRect(last_)));
  }

  void noMatchChangesNothing() {
    QSignalSpy changes(&tree_, &QTreeWidget::currentItemChanged);
    QVERIFY(!SelectTreeNodeByPath("topic->GROUP->none", &tree_));
    // The trailing arrow adds an empty fourth part, so the path no longer names the existing
    // "sub".
    QVERIFY(!SelectTreeNodeByPath("topic->GROUP->sub->", &tree_));
    QVERIFY(!SelectTreeNodeByPath("", &tree_));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(tree_.currentItem(), rootSub_);
    QVERIFY(!topic_->isExpanded());
    QVERIFY(!group_->isExpanded());
    QVERIFY(!SelectTreeNodeByPath("sub", nullptr));
  }

  void aNameHoldingAnArrowIsSelected() {
    // A topic "A -> B" beside a topic "A" whose group is "B": the path as
    // given names the first; with blanks dropped both read "A->B".
    auto* arrow = new QTreeWidgetItem(&tree_, QStringList{"A -> B"});
    auto* arrowSub = Node(Node(arrow, "G"), "S");
    auto* plain = new QTreeWidgetItem(&tree_, QStringList{"A"});
    auto* plainSub = Node(Node(plain, "B"), "G");
    QVERIFY(SelectTreeNodeByPath("A -> B->G->S", &tree_));
    QCOMPARE(tree_.currentItem(), arrowSub);
    QVERIFY(SelectTreeNodeByPath("a->b->g", &tree_));
    QCOMPARE(tree_.currentItem(), plainSub);  // the exact path wins over the arrow topic's group
    // With blanks dropped this reads "a->b->g->s". Topic "A" has nothing below its "G", so only
    // the arrow topic can match.
    QVERIFY(SelectTreeNodeByPath(" a->b -> g -> s ", &tree_));
    QCOMPARE(tree_.currentItem(), arrowSub);  // blanks around the parts still ignored
  }
};

QTEST_MAIN(TreeSelectTest)
#include "treeselect_qtest.moc"
