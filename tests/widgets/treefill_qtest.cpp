/*
 * Fills a plain tree widget and a check tree from a small hand-made dictionary, whole or cut down
 * to the entries of a task, and compares what appears with a text dump. Each test builds its own
 * dictionary and widget, fills one from the other and then looks at the nodes, the current item
 * and the expanded state. Tree nodes lead back to the dictionary's own records, so the dictionary
 * must stay alive and unchanged while a filled tree is read.
 */
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "checktree.h"
#include "cp1251.h"
#include "dataindex.h"
#include "dictnode.h"
#include "qtext.h"
#include "tasks.h"
#include "treefill.h"
#include "treeroles.h"

namespace {

// Source literals are UTF-8 while dictionary names are cp1251 bytes, so Cyrillic test names pass
// through here first.
std::string Cp(const char* utf8) { return cp1251::FromUtf8(utf8); }

// One line per node, indented by depth: text, kind of its record, "+" when
// expanded. Also checks that every node carries a record of its level.
QString Dump(const QTreeWidget& tree) {
  QString out;
  // A std::function is used because the lambda calls itself, which it could not do through a
  // variable declared auto.
  std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
    const TDictNode* node = TreeItemNode(item);
    const int kind = node ? node->Kind : 0;
    // Kinds count upwards with depth: topics print as 2, groups as 3 and subgroups as 4. A node
    // without a record has kind 0 and is marked at any depth. The marker lands in the dump, so the
    // comparison with the expected text fails.
    if (kind != dkTopic + depth) out += "!wrong level ";
    out += QString(depth, ' ') + "[" + item->text(0) + "]" + QString::number(kind) + (item->isExpanded() ? "+" : "") +
           "\n";
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
  return out;
}

// Verbs*hidden (Present, Past*irregular; Empty group), Nouns (Animals: Pets),
// Lonely (no groups).
void MakeDict(TDictTopicsList& d) {
  TDictNode* verbs = d.AddNode("Verbs*hidden");
  TDictNode* tenses = verbs->Groups()->AddNode("Tenses");
  tenses->SubGroups()->AddNode("Present");
  tenses->SubGroups()->AddNode("Past*irregular");
  // A group without subgroups and, further down, a topic without groups: the leaf cases that a
  // whole fill shows and a task fill drops.
  verbs->Groups()->AddNode("Empty");
  TDictNode* nouns = d.AddNode("Nouns");
  nouns->Groups()->AddNode("Animals")->SubGroups()->AddNode("Pets");
  d.AddNode("Lonely");
}

// "Lonely" has its "+" too: a topic is expected to carry the expanded flag even with nothing
// beneath it.
const char* const kWholeDump =
    "[Verbs]2+\n"
    " [Tenses]3\n"
    "  [Present]4\n"
    "  [Past]4\n"
    " [Empty]3\n"
    "[Nouns]2+\n"
    " [Animals]3\n"
    "  [Pets]4\n"
    "[Lonely]2+\n";

// With the default tag of -1 an entry is matched by its three names alone; the tag row of
// taskContents shows 7 matching nothing and 0 matching.
TDataIndexEntry Entry(const std::string& t, const std::string& g, const std::string& s, int32_t tag = -1) {
  TDataIndexEntry e;
  e.Topic = t;
  e.Group = g;
  e.SubGroup = s;
  e.Tag = tag;
  return e;
}

}  // namespace

class TreeFillTest : public QObject {
  Q_OBJECT

 private slots:
  void emptyDictionaryGivesEmptyTreeAndNoSelection() {
    QTreeWidget tree;
    // An old, current node is put in first, so the test proves that the fill clears the tree and
    // does not merely leave an empty one empty.
    new QTreeWidgetItem(&tree, QStringList{"old"});
    tree.setCurrentItem(tree.topLevelItem(0));
    TDictTopicsList empty;
    FillTree(empty, &tree);
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(tree.currentItem() == nullptr);
    // A fill that turned painting off and returned early would leave the widget frozen, hence the
    // check on the empty path as well.
    QVERIFY(tree.updatesEnabled());
  }

  void nullTreeIsIgnored() {
    TDictTopicsList d;
    MakeDict(d);
    TTaskData task;
    // The task gets its contents index so that a lack of one cannot be why the task fills return.
    // There is nothing to compare: the test passes if all four calls come back.
    task.NewContents();
    FillTree(d, nullptr);
    FillCheckTree(d, nullptr);
    FillTreeForTask(d, nullptr, task);
    FillCheckTreeForTask(d, nullptr, task);
  }

  void nodeText_data() {
    // Raw bytes, not a QString, because the name must reach the dictionary undecoded.
    QTest::addColumn<QByteArray>("name");  // cp1251
    QTest::addColumn<QString>("shown");
    QTest::newRow("star") << QByteArray("Verbs*hidden text") << QString("Verbs");
    QTest::newRow("blanks before star") << QByteArray("  Verbs  *x") << QString("  Verbs  ");
    QTest::newRow("no star, untrimmed") << QByteArray(" Plain ") << QString(" Plain ");
    QTest::newRow("first star cuts") << QByteArray("a*b*c") << QString("a");
    // An empty visible text must not suppress the node: nodeText still requires a topic here.
    QTest::newRow("star first") << QByteArray("*all hidden") << QString("");
    QTest::newRow("cyrillic") << QByteArray::fromStdString(Cp("Глаголы*скрыто")) << QString::fromUtf8("Глаголы");
  }
  void nodeText() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    TDictTopicsList d;
    // The same name goes in at all three levels, so each row tests the cutting of topic, group and
    // subgroup texts at once.
    d.AddNode(name.toStdString())->Groups()->AddNode(name.toStdString())->SubGroups()->AddNode(name.toStdString());
    QTreeWidget tree;
    FillTree(d, &tree);
    QTreeWidgetItem* topic = tree.topLevelItem(0);
    // QVERIFY returns from the test on failure, which keeps the lines below from following a null
    // pointer.
    QVERIFY(topic != nullptr);
    QCOMPARE(topic->text(0), shown);
    QCOMPARE(topic->child(0)->text(0), shown);
    QCOMPARE(topic->child(0)->child(0)->text(0), shown);
    // The record keeps its whole name; the tree only shows part of it.
    QCOMPARE(TreeItemNode(topic->child(0)->child(0))->Name.str(), name.toStdString());
  }

  void wholeDictionary() {
    TDictTopicsList d;
    MakeDict(d);
    QTreeWidget tree;
    // The widget has to be on screen and laid out, or the visualItemRect checks at the end would
    // say nothing about what is visible.
    tree.resize(300, 400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    FillTree(d, &tree);
    // Leaf topic and leaf group are there; topics expanded by one level only.
    QCOMPARE(Dump(tree), QString(kWholeDump));
    // Each node carries the dictionary's own record.
    QTreeWidgetItem* verbs = tree.topLevelItem(0);
    QCOMPARE(TreeItemNode(verbs), d.Node(0));
    QCOMPARE(TreeItemNode(verbs->child(0)->child(1)), d.Node(0)->Groups()->Node(0)->SubGroups()->Node(1));
    QCOMPARE(TreeItemNode(tree.topLevelItem(2)), d.Node(2));
    QCOMPARE(tree.currentItem(), verbs);
    QVERIFY(verbs->isSelected());
    // What shows: the groups, not the subgroups.
    QVERIFY(!tree.visualItemRect(verbs->child(1)).isEmpty());
    // "Present" sits under the collapsed "Tenses", and an item hidden that way has an empty
    // rectangle.
    QVERIFY(tree.visualItemRect(verbs->child(0)->child(0)).isEmpty());
    QVERIFY(tree.updatesEnabled());
  }

  void fillingTwiceGivesTheSameTree() {
    TDictTopicsList d;
    MakeDict(d);
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, QStringList{"foreign"});
    FillTree(d, &tree);
    const QString first = Dump(tree);
    // The expansion and the current item are both disturbed, so the second fill must reset them
    // and not just avoid doubling the nodes.
    tree.topLevelItem(0)->child(0)->setExpanded(true);
    tree.setCurrentItem(tree.topLevelItem(1));
    FillTree(d, &tree);
    QCOMPARE(Dump(tree), first);
    QCOMPARE(Dump(tree), QString(kWholeDump));
    QCOMPARE(tree.currentItem(), tree.topLevelItem(0));

    // A task fill after a whole fill leaves nothing of the earlier nodes.
    TTaskData task;
    // One subgroup entry is enough to bring in its group and topic, while the other topics vanish.
    task.NewContents()->Add(Entry("Nouns", "Animals", "Pets"));
    FillTreeForTask(d, &tree, task);
    QCOMPARE(Dump(tree), QString("[Nouns]2+\n [Animals]3\n  [Pets]4\n"));
    FillTreeForTask(d, &tree, task);
    QCOMPARE(Dump(tree), QString("[Nouns]2+\n [Animals]3\n  [Pets]4\n"));
  }

  void taskContents_data() {
    QTest::addColumn<QList<QStringList>>("entries");  // topic, group, subgroup[, tag]
    QTest::addColumn<QString>("dump");
    QTest::newRow("one subgroup; leaf topic and group gone")
        << QList<QStringList>{{"Verbs*hidden", "Tenses", "Present"}}
        << QString("[Verbs]2+\n [Tenses]3\n  [Present]4\n");
    // Case and outer blanks, tabs included, do not count in the match. The shown text comes from
    // the dictionary, so "NOUNS" still appears as "Nouns".
    QTest::newRow("other case and extra blanks")
        << QList<QStringList>{{"  verbs*HIDDEN ", "tenses\t", " PAST*Irregular  "}, {"NOUNS", " animals", "pets "}}
        << QString("[Verbs]2+\n [Tenses]3\n  [Past]4\n[Nouns]2+\n [Animals]3\n  [Pets]4\n");
    // Both entries fail: the first leaves "*hidden" off the topic, the second leaves "*irregular"
    // off the subgroup.
    QTest::newRow("hidden text is part of the key")
        << QList<QStringList>{{"Verbs", "Tenses", "Present"}, {"Verbs*hidden", "Tenses", "Past"}} << QString();
    QTest::newRow("tag of its own matches only tag 0")
        << QList<QStringList>{{"Nouns", "Animals", "Pets", "7"}, {"Verbs*hidden", "Tenses", "Present", "0"}}
        << QString("[Verbs]2+\n [Tenses]3\n  [Present]4\n");
    // "Lonely", "Empty" and "Pets" all exist, but not on one path; a match needs the whole chain.
    QTest::newRow("matches nothing") << QList<QStringList>{{"Lonely", "Empty", "Pets"}, {"Nouns", "Animals", "Cats"}}
                                     << QString();
    QTest::newRow("empty contents") << QList<QStringList>{} << QString();
  }
  void taskContents() {
    QFETCH(QList<QStringList>, entries);
    QFETCH(QString, dump);
    TDictTopicsList d;
    MakeDict(d);
    TTaskData task;
    TDataIndex* contents = task.NewContents();
    // The fourth field is optional and gives the tag; for example, a row with only three strings
    // is added with -1.
    for (const QStringList& e : entries)
      QVERIFY(contents->Add(Entry(FromQString(e[0]), FromQString(e[1]), FromQString(e[2]),
                                  e.size() > 3 ? e[3].toInt() : -1)));
    QTreeWidget tree;
    // Starting from a full tree shows that the task fill removes the nodes that do not match. It
    // also leaves no current item, although the whole fill had set one.
    FillTree(d, &tree);
    FillTreeForTask(d, &tree, task);
    QCOMPARE(Dump(tree), dump);
    QVERIFY(tree.currentItem() == nullptr);
    QVERIFY(tree.updatesEnabled());

    TZephCheckTree check;
    FillCheckTreeForTask(d, &check, task);
    QCOMPARE(Dump(check), dump);
    QVERIFY(check.currentItem() == nullptr);
  }

  void taskWithoutContentsGivesEmptyTree() {
    TDictTopicsList d;
    MakeDict(d);
    // Differs from the "empty contents" row, where the index exists but has no entries; both must
    // end with an empty tree.
    TTaskData task;  // no contents index
    QTreeWidget tree;
    FillTree(d, &tree);
    FillTreeForTask(d, &tree, task);
    QCOMPARE(tree.topLevelItemCount(), 0);
    TZephCheckTree check;
    FillCheckTree(d, &check);
    FillCheckTreeForTask(d, &check, task);
    QCOMPARE(check.topLevelItemCount(), 0);
  }

  void checkTreeWholeDictionary() {
    TDictTopicsList d;
    MakeDict(d);
    TZephCheckTree check;
    check.resize(300, 400);
    check.show();
    QVERIFY(QTest::qWaitForWindowExposed(&check));
    FillCheckTree(d, &check);
    QCOMPARE(Dump(check), QString(kWholeDump));
    // Unlike the plain tree, where the first topic becomes current, the check tree starts with no
    // current item.
    QVERIFY(check.currentItem() == nullptr);
    // Three topics, three groups and three subgroups; collapsed nodes are counted as well.
    QCOMPARE(check.AbsoluteCount(), 9);
    for (int i = 0; i < check.AbsoluteCount(); ++i) QCOMPARE(check.GetItemCheckState(i), csUnchecked);

    // The nodes are the check tree's own: checking a topic cascades to its subtree.
    check.ChangeNodeCheckState(check.topLevelItem(0), csChecked);
    // "Past" lies two levels below the checked topic, so this proves the state travels further
    // than the direct children.
    QCOMPARE(TZephCheckTree::NodeState(check.topLevelItem(0)->child(0)->child(1)), csChecked);
    QCOMPARE(TZephCheckTree::NodeState(check.topLevelItem(1)), csUnchecked);

    // A new fill starts again from the check tree's initial state.
    FillCheckTree(d, &check);
    QCOMPARE(check.AbsoluteCount(), 9);
    for (int i = 0; i < check.AbsoluteCount(); ++i) QCOMPARE(check.GetItemCheckState(i), csUnchecked);
    // Positions run depth first from 0: Verbs 0, Tenses 1, Present 2, Past 3.
    QCOMPARE(TreeItemNode(check.NodeAt(3)), d.Node(0)->Groups()->Node(0)->SubGroups()->Node(1));
  }
};

// The moc output is included below because the Q_OBJECT class is declared in this source and not
// in a header.
QTEST_MAIN(TreeFillTest)
#include "treefill_qtest.moc"
