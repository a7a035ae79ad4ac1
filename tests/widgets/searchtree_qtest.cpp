#include <QTest>
#include <QTreeWidget>

#include "cp1251.h"
#include "dictsearch.h"
#include "dicttestutil.h"
#include "qtext.h"
#include "searchtree.h"
#include "treeselect.h"

namespace {

std::string Cp(const char* utf8) { return cp1251::FromUtf8(utf8); }

QTreeWidgetItem* Node(QTreeWidgetItem* parent, const std::string& cp) {
  return new QTreeWidgetItem(parent, QStringList{ToQString(cp)});
}

TFindOptions Origin(uint8_t origin) {
  TFindOptions o;
  o.Origin = origin;
  return o;
}

}  // namespace

class SearchTreeTest : public QObject {
  Q_OBJECT

 private:
  QTreeWidget tree_;
  QTreeWidgetItem* animals_ = nullptr;
  QTreeWidgetItem* pets_ = nullptr;
  QTreeWidgetItem* home_ = nullptr;
  QTreeWidgetItem* yard_ = nullptr;
  QTreeWidgetItem* verbs_ = nullptr;

 private slots:
  void init() {
    tree_.clear();
    tree_.setHeaderHidden(true);
    // Shown names are untrimmed, as the tree filling puts them.
    animals_ = new QTreeWidgetItem(&tree_, QStringList{" Animals "});
    pets_ = Node(animals_, "Pets");
    home_ = Node(pets_, "Home");
    yard_ = Node(pets_, "Yard");
    verbs_ = new QTreeWidgetItem(&tree_, QStringList{"Verbs"});
    Node(Node(verbs_, Cp("Движение")), Cp("Быстро"));
    tree_.setCurrentItem(nullptr);
    tree_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree_));
  }

  void findsAnyNodeFromTheFirst() {
    TFindOptions o = Origin(0);
    QVERIFY(PathExistsInTree(o, "Animals->Pets->Home", &tree_));
    QVERIFY(PathExistsInTree(o, "animals->PETS->yard", &tree_));  // letter case
    // The given path is compared as it stands: its parts are not trimmed.
    QVERIFY(!PathExistsInTree(o, " animals -> PETS ->yard", &tree_));
    QVERIFY(PathExistsInTree(o, "Animals", &tree_));
    QVERIFY(PathExistsInTree(o, Cp("VERBS->ДВИЖЕНИЕ->быстро"), &tree_));
    QVERIFY(!PathExistsInTree(o, "Animals->Pets->Barn", &tree_));
    QVERIFY(!PathExistsInTree(o, "Pets->Home", &tree_));  // paths start at the top level
    QVERIFY(!PathExistsInTree(o, "", &tree_));
    // Origin 0 ignores the selection.
    tree_.setCurrentItem(verbs_);
    QVERIFY(PathExistsInTree(o, "Animals->Pets->Home", &tree_));
  }

  void originStartsAtTheCurrentNode() {
    TFindOptions o = Origin(1);
    QVERIFY(!PathExistsInTree(o, "Animals->Pets->Yard", &tree_));  // nothing selected
    tree_.setCurrentItem(yard_);
    QVERIFY(PathExistsInTree(o, "Animals->Pets->Yard", &tree_));   // the node itself
    QVERIFY(!PathExistsInTree(o, "Animals->Pets->Home", &tree_));  // before it
    QVERIFY(!PathExistsInTree(o, "Animals->Pets", &tree_));        // its parent
    QVERIFY(PathExistsInTree(o, Cp("Verbs->Движение->Быстро"), &tree_));  // past the parent's end
    tree_.setCurrentItem(pets_);
    QVERIFY(PathExistsInTree(o, "Animals->Pets->Home", &tree_));   // its descendants
  }

  void noTreeOrEmptyTree() {
    QVERIFY(!PathExistsInTree(Origin(0), "Animals", nullptr));
    QTreeWidget empty;
    QVERIFY(!PathExistsInTree(Origin(0), "Animals", &empty));
    QVERIFY(!PathExistsInTree(Origin(1), "Animals", &empty));
  }

  // The whole find command: search through the adapter, then select the first result's subgroup.
  void searchSelectsWhatItKeeps() {
    TDictTopicsList dict;
    TDictNode* pets = dict.AddNode("Animals*a")->Groups()->AddNode("Pets");
    pets->SubGroups()->AddNode("Home")->Words()->AddWord(testutil::MakeWord("one", "run", "", "", "1"));
    pets->SubGroups()->AddNode("Yard")->Words()->AddWord(testutil::MakeWord("two", "ran", "", "", "1"));
    // A subgroup the tree does not show (as with a task's tree).
    pets->SubGroups()->AddNode("Barn")->Words()->AddWord(testutil::MakeWord("three", "run", "", "", "1"));
    dict.AddNode("Verbs")->Groups()->AddNode(Cp("Движение"))->SubGroups()->AddNode(Cp("Быстро*скрыто"))
        ->Words()->AddWord(testutil::MakeWord(Cp("бежать"), "RUN", "", "", "1"));

    TTreeWidgetSearchTree view(&tree_);
    TFinderClass results;
    TFindOptions o;
    o.Text = "run";
    std::string first;
    QVERIFY(SearchDictionary(dict, &view, o, first, results));
    QCOMPARE(results.Count(), 2);
    QCOMPARE(first, std::string("Animals->Pets->Home||run"));
    QCOMPARE(results.Item(1)->Text, Cp("Verbs->Движение->Быстро||RUN"));

    // From the current node on only the later result stays; the main window selects it.
    tree_.setCurrentItem(yard_);
    o.Origin = 1;
    QVERIFY(SearchDictionary(dict, &view, o, first, results));
    QCOMPARE(results.Count(), 1);
    QVERIFY(SelectTreeNodeByPath(FinderResultPath(first), &tree_));
    QCOMPARE(FromQString(tree_.currentItem()->text(0)), Cp("Быстро"));

    // Selected at the end of the tree: nothing stays.
    o.Text = "one";
    QVERIFY(!SearchDictionary(dict, &view, o, first, results));
    QCOMPARE(results.Count(), 0);
  }

  void aTopicNamedWithAnArrow() {
    auto* topic = new QTreeWidgetItem(&tree_, QStringList{"A -> B"});
    Node(Node(topic, "G"), "S");
    const TFindOptions o = Origin(0);
    QVERIFY(PathExistsInTree(o, "A -> B->G->S", &tree_));
    QVERIFY(PathExistsInTree(o, "a -> b->g->s", &tree_));
    QVERIFY(!PathExistsInTree(o, "A->B->G->S", &tree_));
    // And the result found that way selects its node.
    TTreeWidgetSearchTree search(&tree_);
    QVERIFY(search.PathExistsInTree(o, "A -> B->G->S"));
    QVERIFY(SelectTreeNodeByPath("A -> B->G->S", &tree_));
    QCOMPARE(tree_.currentItem()->text(0), QStringLiteral("S"));
    QCOMPARE(tree_.currentItem()->parent()->parent(), topic);
  }
};

QTEST_MAIN(SearchTreeTest)
#include "searchtree_qtest.moc"
