// The print selection dialog on a small dictionary:
//   Еда{Фрукты{Летние, Зимние*скрыто}, Овощи{Общее}}, Дом{Мебель{Общее, Кухня}}
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "captioned.h"
#include "checktree.h"
#include "checktreeindex.h"
#include "cp1251.h"
#include "dataindex.h"
#include "dictnode.h"
#include "indextestutil.h"
#include "prefdialog.h"
#include "printselect.h"
#include "tasks.h"

namespace {

using testutil::AddEntry;

// Drives TSetPrinterDataDialog over a small dictionary that init builds anew for each test. The
// usual course is to fill a TDataIndex, construct the dialog on it, change ticks in
// NavigatorTreeView, click a button, and compare the dialog's result and the index. Print gives
// result 1 and rewrites the index from the ticks; cancelling gives 2 and leaves it alone. Where a
// modal dialog would block the test, a timer queued beforehand operates it.
std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

QString Dump(const TDataIndex& index) { return testutil::IndexText(&index, true); }

QString States(const TZephCheckTree& tree) {
  // One digit per node in tree order: 1 unchecked, 2 checked, 3 a parent with only some of its
  // subgroups checked.
  QString s;
  for (int i = 0; i < tree.AbsoluteCount(); ++i) s += QString::number(tree.GetItemCheckState(i));
  return s;
}

}  // namespace

class PrintSelectTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TDictTopicsList> dict_;

 private slots:
  void init() {
    dict_ = testutil::MakeFoodAndHome({"Общее", "Кухня"});
  }
  void cleanup() { dict_.reset(); }

  void showsTheSelectionAndPrintRebuildsIt() {
    TDataIndex selection;
    AddEntry(selection, "Еда", "Фрукты", "Зимние*скрыто");
    AddEntry(selection, "Дом", "Мебель", "Чердак");  // no longer in the dictionary
    TSetPrinterDataDialog d(nullptr, false, dict_.get(), nullptr, &selection);
    QCOMPARE(d.windowTitle(), QStringLiteral("Печатать материал"));
    QCOMPARE(d.TreePanel->Caption(), U("Выберете темы для печати"));
    for (auto [button, caption] : {std::pair{d.PrintBitBtn, "Печать..."}, {d.CancelBitBtn, "Отмена"},
                                   {d.HelpBitBtn, "Помощь"}, {d.SelectAllBitBtn, "Выбрать все"},
                                   {d.UnselectAllBitBtn, "Не выбирать"}, {d.PreferancesBitBtn, "Установки..."}})
      QCOMPARE(button->text(), QString::fromUtf8(caption));
    QCOMPARE(d.NavigatorTreeView->currentItem(), d.NavigatorTreeView->NodeAt(0));
    // The shown subgroup is checked and its ancestors follow.
    QCOMPARE(States(*d.NavigatorTreeView), QStringLiteral("3312" "11" "1111"));
    QVERIFY(d.SelectAllBitBtn->isEnabled());
    QVERIFY(d.UnselectAllBitBtn->isEnabled());

    // Checking a parent checks the subgroups below it, so this one call adds both Мебель entries.
    d.NavigatorTreeView->ChangeNodeCheckState(d.NavigatorTreeView->NodeAt(6), csChecked);  // Дом
    QTest::mouseClick(d.PrintBitBtn, Qt::LeftButton);
    QCOMPARE(d.result(), 1);
    // Print rebuilds the index from the checked nodes in tree order, which drops Чердак.
    QCOMPARE(Dump(selection), QString::fromUtf8("Еда/Фрукты/Зимние*скрыто/-1;Дом/Мебель/Общее/-1;"
                                                "Дом/Мебель/Кухня/-1;"));
  }

  void cancelKeepsTheSelection() {
    TDataIndex selection;
    AddEntry(selection, "Еда", "Овощи", "Общее");
    for (int how : {0, 1}) {
      TSetPrinterDataDialog d(nullptr, false, dict_.get(), nullptr, &selection);
      // Without a changed tick, a cancel that stored the tree would give the same selection and go
      // unnoticed.
      d.NavigatorTreeView->ChangeNodeCheckState(d.NavigatorTreeView->NodeAt(0), csChecked);
      if (how == 0)
        QTest::mouseClick(d.CancelBitBtn, Qt::LeftButton);
      else
        QTest::keyClick(&d, Qt::Key_Escape);
      QCOMPARE(d.result(), 2);
      QCOMPARE(Dump(selection), QString::fromUtf8("Еда/Овощи/Общее/-1;"));
    }
  }

  void selectAllFlagChecksEveryNode() {
    TDataIndex selection;  // the results dialog passes a new empty index
    TSetPrinterDataDialog d(nullptr, true, dict_.get(), nullptr, &selection);
    QCOMPARE(States(*d.NavigatorTreeView), QStringLiteral("2222222222"));
    QVERIFY(!d.SelectAllBitBtn->isEnabled());
    QVERIFY(d.UnselectAllBitBtn->isEnabled());
    // Unchecking a subgroup enables "Выбрать все" again within the polling.
    d.NavigatorTreeView->ChangeNodeCheckState(d.NavigatorTreeView->NodeAt(2), csUnchecked);
    // The button follows the tree by polling and not at once, so the test waits up to a second for
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(d.SelectAllBitBtn->isEnabled(), 1000);
    QTest::mouseClick(d.UnselectAllBitBtn, Qt::LeftButton);
    QCOMPARE(States(*d.NavigatorTreeView), QStringLiteral("1111111111"));
    QTest::mouseClick(d.PrintBitBtn, Qt::LeftButton);
    QCOMPARE(selection.Count(), 0);  // the caller reports the empty choice
  }

  void taskShowsOnlyItsSubgroups() {
    TTaskData task;
    TDataIndex* contents = task.NewContents();
    AddEntry(*contents, "Дом", "Мебель", "Кухня");
    AddEntry(*contents, "Еда", "Фрукты", "Летние");
    TDataIndex selection;
    AddEntry(selection, "Дом", "Мебель", "Кухня");
    TSetPrinterDataDialog d(nullptr, false, dict_.get(), &task, &selection);
    // Еда{Фрукты{Летние}}, Дом{Мебель{Кухня}}
    QCOMPARE(d.NavigatorTreeView->AbsoluteCount(), 6);
    // The tree keeps the dictionary's order, not the task's: the three nodes of Еда come first,
    // unchecked, then the three of Дом, checked through the selection.
    QCOMPARE(States(*d.NavigatorTreeView), QStringLiteral("111222"));
    QTest::mouseClick(d.SelectAllBitBtn, Qt::LeftButton);
    QTest::mouseClick(d.PrintBitBtn, Qt::LeftButton);
    // Selecting all reaches only the nodes shown, so subgroups outside the task, such as Зимние,
    // stay out.
    QCOMPARE(Dump(selection), QString::fromUtf8("Еда/Фрукты/Летние/-1;Дом/Мебель/Кухня/-1;"));
  }

  void settingsButtonRunsThePreferencesDialogAndLeavesTheTree() {
    TDataIndex selection;
    AddEntry(selection, "Еда", "Фрукты", "Летние");
    TSetPrinterDataDialog d(nullptr, false, dict_.get(), nullptr, &selection);
    const QString before = States(*d.NavigatorTreeView);
    QString seen;
    // The click below blocks in the modal preferences dialog, so its closing must be queued first;
    // the timer fires in that dialog's event loop. If no such dialog is active, seen stays empty
    // and the title check fails.
    QTimer::singleShot(0, [&] {
      auto* prefs = qobject_cast<TPreferanceDialog*>(QApplication::activeModalWidget());
      if (prefs == nullptr) return;
      seen = prefs->windowTitle();
      prefs->reject();
    });
    QTest::mouseClick(d.PreferancesBitBtn, Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral("Предпочтения"));
    QCOMPARE(States(*d.NavigatorTreeView), before);
    QCOMPARE(d.result(), 0);  // the selection dialog did not close
  }

  void withoutDictionaryOrSelection() {
    // Dictionary, task and selection are all null: the tree is empty, select-all has nothing to
    // check, and Print still closes with 1.
    TSetPrinterDataDialog d(nullptr, true, nullptr, nullptr, nullptr);
    QCOMPARE(d.NavigatorTreeView->AbsoluteCount(), 0);
    QTest::mouseClick(d.PrintBitBtn, Qt::LeftButton);
    QCOMPARE(d.result(), 1);
  }

  void runnerAnswersWhetherPrintWasPressed() {
    TDataIndex selection;
    for (bool print : {true, false}) {
      // Queued before the call, because the runner returns only after its dialog has closed.
      QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TSetPrinterDataDialog*>(QApplication::activeModalWidget());
        if (d == nullptr) return;
        QTest::mouseClick(print ? d->PrintBitBtn : d->CancelBitBtn, Qt::LeftButton);
      });
      QCOMPARE(ExecuteSetPrinterDataDialog(nullptr, true, dict_.get(), nullptr, &selection), print);
      // The five are two subgroups of Фрукты, one of Овощи and two of Мебель.
      QCOMPARE(selection.Count(), 5);  // from the first run; the second was cancelled
    }
  }
};

QTEST_MAIN(PrintSelectTest)
#include "printselect_qtest.moc"
