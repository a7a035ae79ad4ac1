// The walks between a dictionary check tree and a subgroup index, and the
// select-all polling, on a small dictionary:
//   Еда{Фрукты{Летние, Зимние*скрыто}, Овощи{Общее}}, Дом{Мебель{Общее, Кухня}, Пустая{}}
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "checktree.h"
#include "checktreeindex.h"
#include "cp1251.h"
#include "dataindex.h"
#include "dictnode.h"
#include "indextestutil.h"
#include "treefill.h"
#include "treeroles.h"

namespace {

using testutil::AddEntry;

std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

QString Dump(const TDataIndex& index) { return testutil::IndexText(&index, true); }

}  // namespace

class CheckTreeIndexTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TDictTopicsList> dict_;
  std::unique_ptr<TZephCheckTree> tree_;

  // Every node's state in tree order, e.g. "3 2 ...".
  QString States() const {
    QString s;
    for (int i = 0; i < tree_->AbsoluteCount(); ++i) s += QString::number(tree_->GetItemCheckState(i));
    return s;
  }

 private slots:
  void init() {
    dict_ = testutil::MakeFoodAndHome({"Общее", "Кухня"});
    dict_->Node(1)->Groups()->AddNode(U("Пустая"));
    tree_ = std::make_unique<TZephCheckTree>();
    FillCheckTree(*dict_, tree_.get());
    QCOMPARE(tree_->AbsoluteCount(), 11);
  }
  void cleanup() {
    tree_.reset();
    dict_.reset();
  }

  void collectTakesCheckedSubgroupsWithTheirOwnTopicAndGroup() {
    TDataIndex index;
    AddEntry(index, "Старое", "Старое", "Старое");  // emptied first
    // "Общее" twice, under different groups; "Зимние" keeps its hidden text.
    for (int i : {3, 5, 8}) tree_->ChangeNodeCheckState(tree_->NodeAt(i), csChecked);
    CollectCheckedSubgroups(*tree_, index);
    QCOMPARE(Dump(index), QString::fromUtf8("Еда/Фрукты/Зимние*скрыто/-1;Еда/Овощи/Общее/-1;"
                                            "Дом/Мебель/Общее/-1;"));
    // A fully checked group and topic add nothing of their own.
    tree_->ChangeNodeCheckState(tree_->NodeAt(6), csChecked);
    CollectCheckedSubgroups(*tree_, index);
    QCOMPARE(index.Count(), 4);
    // Only state 2 counts: a subgroup marked partly checked is left out.
    tree_->SetItemCheckState(9, csPartlyChecked);
    CollectCheckedSubgroups(*tree_, index);
    QCOMPARE(index.Count(), 3);
    // Nothing checked: an empty index.
    SetAllCheckStates(*tree_, csUnchecked);
    CollectCheckedSubgroups(*tree_, index);
    QCOMPARE(index.Count(), 0);
  }

  void collectStopsAtATopLevelNodeThatIsNoTopic() {
    // A subgroup record at the top level ends the walk; later topics are not visited.
    TDictNode stray(dkSubGroup, U("Чужой"));
    auto* item = new QTreeWidgetItem;
    item->setData(0, TreeNodeDataRole, QVariant::fromValue(static_cast<void*>(&stray)));
    tree_->insertTopLevelItem(1, item);  // between "Еда" and "Дом"
    SetAllCheckStates(*tree_, csChecked);
    TDataIndex index;
    CollectCheckedSubgroups(*tree_, index);
    QCOMPARE(Dump(index), QString::fromUtf8("Еда/Фрукты/Летние/-1;Еда/Фрукты/Зимние*скрыто/-1;Еда/Овощи/Общее/-1;"));
    // A top-level node without a record ends it too.
    delete tree_->takeTopLevelItem(1);
    tree_->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{QStringLiteral("x")}));
    SetAllCheckStates(*tree_, csChecked);
    CollectCheckedSubgroups(*tree_, index);
    QCOMPARE(index.Count(), 0);
  }

  void showChecksFoundSubgroupsWithEventsAndCascade() {
    int events = 0;
    tree_->OnStateChange = [&](QObject*, QTreeWidgetItem*, TZephCheckState) { ++events; };
    TDataIndex index;
    AddEntry(index, "Еда", "Фрукты", "Летние");
    AddEntry(index, "Еда", "Фрукты", "Зимние*скрыто");
    AddEntry(index, " дом ", "МЕБЕЛЬ", "кухня");  // looked up trimmed and upper-cased
    AddEntry(index, "Еда", "Фрукты", "Осенние");  // no such subgroup: not shown
    AddEntry(index, "Дом", "Фрукты", "Летние");   // the right names under the wrong topic
    CheckIndexedSubgroups(*tree_, index);
    // Еда partly (Овощи unchecked), Фрукты full, Дом and Мебель partly.
    QCOMPARE(States(), QStringLiteral("32221" "1" "33121"));
    QVERIFY(events >= 3);
    // Round trip: the shown index collects back without the missing entries.
    TDataIndex back;
    CollectCheckedSubgroups(*tree_, back);
    QCOMPARE(Dump(back),
             QString::fromUtf8("Еда/Фрукты/Летние/-1;Еда/Фрукты/Зимние*скрыто/-1;Дом/Мебель/Кухня/-1;"));
  }

  void scanAndSetAll() {
    bool allChecked = false, allUnchecked = false;
    ScanCheckStates(*tree_, allChecked, allUnchecked);
    QVERIFY(!allChecked && allUnchecked);
    int events = 0;
    tree_->OnStateChange = [&](QObject*, QTreeWidgetItem*, TZephCheckState) { ++events; };
    SetAllCheckStates(*tree_, csChecked);
    QCOMPARE(events, 0);
    ScanCheckStates(*tree_, allChecked, allUnchecked);
    QVERIFY(allChecked && !allUnchecked);
    tree_->SetItemCheckState(10, csPartlyChecked);
    ScanCheckStates(*tree_, allChecked, allUnchecked);
    QVERIFY(!allChecked && !allUnchecked);
    TZephCheckTree empty;
    ScanCheckStates(empty, allChecked, allUnchecked);
    QVERIFY(allChecked && allUnchecked);
  }

  void selectAllPollingFollowsTheTree() {
    QWidget owner;
    auto* selectAll = new QPushButton(&owner);
    auto* unselectAll = new QPushButton(&owner);
    int earlier = 0;
    tree_->OnStateChange = [&](QObject*, QTreeWidgetItem*, TZephCheckState) { ++earlier; };
    {
      TCheckTreeSelectAll poll(tree_.get(), selectAll, unselectAll, &owner);
      QCOMPARE(poll.Timer()->interval(), 200);
      QVERIFY(poll.Timer()->isActive());
      QVERIFY(poll.Changed());
      poll.Tick();  // nothing checked yet
      QVERIFY(selectAll->isEnabled());
      QVERIFY(!unselectAll->isEnabled());
      QVERIFY(!poll.Changed());

      QTest::mouseClick(selectAll, Qt::LeftButton);
      QCOMPARE(States(), QStringLiteral("22222222222"));
      QVERIFY(!selectAll->isEnabled());
      QVERIFY(unselectAll->isEnabled());

      // Unchecking one subgroup re-enables "select all" within a tick of the real timer.
      tree_->ChangeNodeCheckState(tree_->NodeAt(2), csUnchecked);
      QVERIFY(earlier > 0);  // the handler set before still runs
      QVERIFY(poll.Changed());
      QTRY_VERIFY(selectAll->isEnabled());
      QVERIFY(unselectAll->isEnabled());
      QVERIFY(!poll.Changed());

      // Checking it again (the tree is then all checked) disables it again.
      tree_->ChangeNodeCheckState(tree_->NodeAt(2), csChecked);
      QTRY_VERIFY(!selectAll->isEnabled());

      QTest::mouseClick(unselectAll, Qt::LeftButton);
      QCOMPARE(States(), QStringLiteral("11111111111"));
      QVERIFY(selectAll->isEnabled());
      QVERIFY(!unselectAll->isEnabled());
    }
    // Gone: the tree's own handler is back.
    const int before = earlier;
    tree_->ChangeNodeCheckState(tree_->NodeAt(2), csChecked);
    QVERIFY(earlier > before);
  }

  void pollingOutlivesItsTreeAndButtons() {
    QWidget owner;
    auto* selectAll = new QPushButton(&owner);
    auto* unselectAll = new QPushButton(&owner);
    TCheckTreeSelectAll poll(tree_.get(), selectAll, unselectAll, &owner);
    tree_.reset();  // the tree goes first, as when a dialog's widgets are torn down
    poll.MarkChanged();
    poll.Tick();
    poll.SelectAll();
    poll.UnselectAll();
    QTest::qWait(3 * TCheckTreeSelectAll::kPollInterval);  // the real timer ticks too
    QVERIFY(selectAll->isEnabled());                          // untouched
    delete selectAll;
    delete unselectAll;
    tree_ = std::make_unique<TZephCheckTree>();
    TCheckTreeSelectAll second(tree_.get(), new QPushButton(&owner), new QPushButton(&owner), &owner);
    qDeleteAll(owner.findChildren<QPushButton*>());
    second.MarkChanged();
    second.Tick();
    second.SelectAll();
  }
};

QTEST_MAIN(CheckTreeIndexTest)
#include "checktreeindex_qtest.moc"
