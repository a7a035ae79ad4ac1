// The small dialogs of the trainer driven through their widgets: the
// open-dictionary dialog and its settings file, the background-trainer
// material dialog on the shared selection, and the about box. Runs under the
// trainer's application object, whose settings-write handler shows the box.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "bkdatadialog.h"
#include "captioned.h"
#include "checktree.h"
#include "cp1251.h"
#include "dataindex.h"
#include "defaultdictdialog.h"
#include "dialogtestutil.h"
#include "dictnode.h"
#include "fileprompts.h"
#include "help.h"
#include "indextestutil.h"
#include "inifile.h"
#include "messages.h"
#include "qtext.h"
#include "tasks.h"
#include "testutil.h"
#include "trainerabout.h"
#include "trainerpaths.h"

namespace {

using testutil::AddEntry;
using testutil::Boxes;
using testutil::Click;
using testutil::Prompts;
using testutil::WhenModal;

// Turns file bytes into a string unchanged, so CRLF line ends count in the comparisons.
std::string Text(const testutil::Bytes& b) { return std::string(b.begin(), b.end()); }

// Gives each entry as "topic/group/subgroup;" in index order, so one string checks both the
// contents and their order.
QString Dump(const TDataIndex& index) { return testutil::IndexText(&index, false); }

// "text=state" of every node in tree order.
QString States(TZephCheckTree* tree) {
  // Walks the flat numbering that NodeAt uses. In the result 1 is unchecked, 2 checked and 3
  // partly checked.
  QStringList out;
  for (int i = 0; i < tree->AbsoluteCount(); ++i)
    out << tree->NodeAt(i)->text(0) + "=" + QString::number(tree->GetItemCheckState(i));
  return out.join(',');
}

}  // namespace

// The tests share the dictionary tree and the global DefaultDictionary; init and cleanup reset
// both, so no test sees what another one wrote.
class SmallDialogsTest : public QObject {
  Q_OBJECT

 private:
  // The dialogs get only a raw pointer to this tree. As locals of a test they are gone before
  // cleanup releases it.
  std::unique_ptr<TDictTopicsList> dict_;

 private slots:
  // Runs before every test and every data row. Nodes are numbered from the top down, parents
  // first: 0 Еда, 1 Фрукты, 2 Летние, 3 Зимние, 4 Овощи, 5 Общее, 6 Дом, 7 Мебель, 8 Кухня. The
  // node numbers in the tests rely on this order.
  void init() {
    // Еда{Фрукты{Летние, Зимние*скрыто}, Овощи{Общее}}, Дом{Мебель{Кухня}}
    dict_ = testutil::MakeFoodAndHome({"Кухня"});
    DefaultDictionary = "/old/Словарь.tdd";
  }
  void cleanup() {
    // Closes a help window left by the test. Deleting a null pointer does nothing, so tests
    // without help need no condition.
    delete Help::window();
    dict_.reset();
    DefaultDictionary.clear();
  }

  // ---- open-dictionary dialog

  void defaultDictCancelWritesNothing() {
    testutil::TempDir dir;
    const auto ini = dir / "Zarnok.ini";
    const std::string before = "[background]\r\nLastFile=x.lst\r\n[Dictionary]\r\nActive=/old/Словарь.tdd\r\n";
    testutil::WriteFile(ini, before);
    // The last argument is the initial state of the check box.
    TDefaultDictDialog d(nullptr, ini, true);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Открыть словарь..."));
    QCOMPARE(d.DictDefaultEdit->text(), QStringLiteral("/old/Словарь.tdd"));
    QVERIFY(d.SelTaskOnStartUpCheckBox->isChecked());
    // Both fields are changed so that "Отмена" really has something to discard.
    d.DictDefaultEdit->setText(QStringLiteral("/new.tdd"));
    d.SelTaskOnStartUpCheckBox->setChecked(false);
    Click(d.CancelBitBtn);
    QCOMPARE(d.result(), 2);
    // The whole file is compared, so even rewriting it with the same values in another layout
    // would fail.
    QCOMPARE(Text(testutil::ReadFile(ini)), before);
    QCOMPARE(DefaultDictionary, std::string("/old/Словарь.tdd"));

    // The runner answers false on "Отмена" and leaves the flag alone.
    bool flag = true;
    // Must be set up before the runner is called, because the runner does not return until its
    // modal dialog is closed.
    WhenModal<TDefaultDictDialog>([](TDefaultDictDialog* dlg) { Click(dlg->CancelBitBtn); });
    QVERIFY(!ExecuteDefaultDictDialog(nullptr, &flag));
    QVERIFY(flag);
  }

  void defaultDictOkWritesTrimmedPathAndFlag_data() {
    QTest::addColumn<bool>("selectTask");
    QTest::addColumn<QString>("flagText");
    QTest::newRow("offer tasks") << true << "1";
    QTest::newRow("no tasks") << false << "0";
  }
  void defaultDictOkWritesTrimmedPathAndFlag() {
    QFETCH(bool, selectTask);
    QFETCH(QString, flagText);
    testutil::TempDir dir;
    const auto ini = dir / "Zarnok.ini";
    testutil::WriteFile(ini, "[background]\r\nLastFile=x.lst\r\n");
    // A long native path: kept whole, only the blanks around it go.
    const std::string path = "/home/ученик/" + std::string(300, 'd') + "/Мой словарь.utd";
    // Starts with the opposite flag, so the value that is saved can only come from the check box.
    TDefaultDictDialog d(nullptr, ini, !selectTask);
    d.show();
    // Blanks in front, and a tab and a blank behind; the blank inside "Мой словарь" must survive
    // the trimming.
    d.DictDefaultEdit->setText(QString::fromStdString("  " + path + "\t "));
    d.SelTaskOnStartUpCheckBox->setChecked(selectTask);
    Click(d.OkBitBtn);
    QCOMPARE(d.result(), 1);
    QCOMPARE(DefaultDictionary, path);
    QCOMPARE(d.SelectTask(), selectTask);
    const std::string text = Text(testutil::ReadFile(ini));
    QVERIFY(text.find("Active=" + path + "\r\n") != std::string::npos);
    QVERIFY(text.find("SelectTaskOnStartUp=" + flagText.toStdString()) != std::string::npos);
    // Saving adds to the file and keeps the sections it does not own.
    QVERIFY(text.find("[background]\r\nLastFile=x.lst") != std::string::npos);
    IniFile back(ini);
    QCOMPARE(back.ReadString("Dictionary", "Active", ""), path);
    // The default passed is the opposite of the expected value, so a missing key cannot pass for a
    // saved one.
    QCOMPARE(back.ReadBool("Dictionary", "SelectTaskOnStartUp", !selectTask), selectTask);
  }

  void defaultDictChangeLocationAsksForAFile() {
    testutil::TempDir dir;
    TDefaultDictDialog d(nullptr, dir / "Zarnok.ini", false);
    d.show();
    // A bare name with blanks around it: the prompt is expected to start from the trimmed name
    // inside the Data folder, as ".../Data/base.tdd".
    d.DictDefaultEdit->setText(QStringLiteral("  base.tdd "));
    {
      Prompts p(QStringLiteral("/data/chosen.utd"));
      Click(d.LocationChangeBitBtn);
      QCOMPARE(p.asked.size(), size_t(1));
      QCOMPARE(p.asked[0].kind, prompts::Kind::OpenFile);
      QCOMPARE(p.asked[0].title, QStringLiteral("Выбрать словарь..."));
      QCOMPARE(p.asked[0].filter,
               QStringLiteral("Базовые словари (*.tdd)|*.tdd|Пользовательские словари (*.utd)|*.utd"));
      // Only the end of the path is compared, since the folder in front of it depends on where the
      // program runs.
      QVERIFY2(p.asked[0].initial.endsWith("/Data/base.tdd"), qPrintable(p.asked[0].initial));
      QCOMPARE(d.DictDefaultEdit->text(), QStringLiteral("/data/chosen.utd"));
    }
    {
      // A full path is where the prompt starts; a cancelled prompt keeps the text.
      Prompts p{QString()};
      Click(d.LocationChangeBitBtn);
      QCOMPARE(p.asked[0].initial, QStringLiteral("/data/chosen.utd"));
      QCOMPARE(d.DictDefaultEdit->text(), QStringLiteral("/data/chosen.utd"));
    }
    // Choosing a file changes the edit field alone; the settings file is not created until "OK".
    QVERIFY(!std::filesystem::exists(dir / "Zarnok.ini"));
    Click(d.HelpBitBtn);
    QVERIFY(Help::window() != nullptr);
    QVERIFY(Help::window()->source().toString().contains("3.html"));
  }

  void defaultDictFailedWriteShowsTheBoxAndGoesOn() {
    testutil::TempDir dir;
    // An ordinary file takes the place of the folder, which makes the write fail for any user,
    // whatever the access rights.
    testutil::WriteFile(dir / "file", "x");
    const auto ini = dir / "file" / "Zarnok.ini";  // its folder is a file: no write can succeed
    Boxes boxes;
    TDefaultDictDialog d(nullptr, ini, true);
    d.show();
    d.DictDefaultEdit->setText(QStringLiteral("/new.tdd"));
    Click(d.OkBitBtn);
    QCOMPARE(boxes.asked.size(), size_t(1));
    QCOMPARE(boxes.asked[0].kind, messages::Kind::Error);
    QCOMPARE(boxes.asked[0].text,
             QString::fromUtf8("Не удалось записать настройки в файл ") + QString::fromStdString(ini.string()) + ".");
    // The dialog still closes as accepted and the new path holds for this session; only the file
    // on disk lacks it.
    QCOMPARE(d.result(), 1);
    QCOMPARE(DefaultDictionary, std::string("/new.tdd"));
  }

  // ---- background-trainer material dialog

  void bkDataShowsAndCollectsTheSelection() {
    TDataIndex selection;
    // The part from "*" on is kept in the index but does not appear in the tree, where this entry
    // reads "Зимние".
    AddEntry(selection, "Еда", "Фрукты", "Зимние*скрыто");
    AddEntry(selection, "Дом", "Мебель", "Кухня");
    // The null argument is the task: without one the whole dictionary is offered.
    TBkDataDialog d(nullptr, dict_.get(), nullptr, &selection);
    d.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("Материал для фонового тренинга..."));
    QVERIFY(d.NavigatorTreeView->CascadeChecks());
    QCOMPARE(d.TreePanel->Options() & ocNoCaption, ocNoCaption);
    QCOMPARE(d.NavigatorTreeView->currentItem(), d.NavigatorTreeView->topLevelItem(0));
    // The chosen subgroups come up checked, their ancestors partly or fully.
    QCOMPARE(States(d.NavigatorTreeView),
             QStringLiteral("Еда=3,Фрукты=3,Летние=1,Зимние=2,Овощи=1,Общее=1,Дом=2,Мебель=2,Кухня=2"));

    // Checks run both ways through the tree. Checking node 5 completes its parent "Овощи", and
    // unchecking node 6 clears "Мебель" and "Кухня" below it.
    d.NavigatorTreeView->ChangeNodeCheckState(d.NavigatorTreeView->NodeAt(5), csChecked);   // Общее
    d.NavigatorTreeView->ChangeNodeCheckState(d.NavigatorTreeView->NodeAt(6), csUnchecked); // Дом
    Click(d.SaveBitBtn);
    QCOMPARE(d.result(), 1);
    // The selection is rebuilt from the checked subgroups in tree order; topics and groups are not
    // entries of their own.
    QCOMPARE(Dump(selection), QStringLiteral("Еда/Фрукты/Зимние*скрыто;Еда/Овощи/Общее;"));
    QCOMPARE(selection.Get(0)->Tag, -1);

    // "Отмена" leaves the selection as it was; the runner answers false.
    WhenModal<TBkDataDialog>([](TBkDataDialog* dlg) {
      // Unchecking the first topic would empty the selection if "Отмена" saved it.
      dlg->NavigatorTreeView->ChangeNodeCheckState(dlg->NavigatorTreeView->NodeAt(0), csUnchecked);
      Click(dlg->CancelBitBtn);
    });
    QVERIFY(!ExecuteBkDataDialog(nullptr, 0, dict_.get(), nullptr, &selection));
    QCOMPARE(Dump(selection), QStringLiteral("Еда/Фрукты/Зимние*скрыто;Еда/Овощи/Общее;"));

    // What one dialog saved, the next one shows (the shared selection).
    WhenModal<TBkDataDialog>([](TBkDataDialog* dlg) {
      QCOMPARE(dlg->NavigatorTreeView->GetItemCheckState(3), csChecked);
      QCOMPARE(dlg->NavigatorTreeView->GetItemCheckState(5), csChecked);
      QCOMPARE(dlg->NavigatorTreeView->GetItemCheckState(8), csUnchecked);
      Click(dlg->SaveBitBtn);
    });
    QVERIFY(ExecuteBkDataDialog(nullptr, 7, dict_.get(), nullptr, &selection));
    // Saving an untouched dialog gives the same two entries, neither lost nor doubled.
    QCOMPARE(selection.Count(), 2);
  }

  void bkDataWithATaskOffersOnlyItsSubgroups() {
    TTaskData task;
    // Case and surrounding blanks differ from the dictionary on purpose. The entry must still find
    // its node, and the tree shows the dictionary's spelling.
    AddEntry(*task.NewContents(), "дом ", "МЕБЕЛЬ", " кухня");
    AddEntry(*task.Contents, "Еда", "Овощи", "Общее");
    TDataIndex selection;
    AddEntry(selection, "Еда", "Овощи", "Общее");
    AddEntry(selection, "Еда", "Фрукты", "Летние");  // not in the task: not shown, dropped on saving
    TBkDataDialog d(nullptr, dict_.get(), &task, &selection);
    d.show();
    // The order is that of the dictionary, not of the task, which lists "Дом" first. Only "Общее"
    // is checked because the selection names it.
    QCOMPARE(States(d.NavigatorTreeView), QStringLiteral("Еда=2,Овощи=2,Общее=2,Дом=1,Мебель=1,Кухня=1"));
    Click(d.SaveBitBtn);
    QCOMPARE(Dump(selection), QStringLiteral("Еда/Овощи/Общее;"));

    // No dictionary: an empty tree, and saving gives an empty selection.
    TBkDataDialog empty(nullptr, nullptr, nullptr, &selection);
    QCOMPARE(empty.NavigatorTreeView->topLevelItemCount(), 0);
    // Saving replaces the selection even when there is no tree to choose from, so the entry kept
    // above is lost here.
    Click(empty.SaveBitBtn);
    QCOMPARE(selection.Count(), 0);
    Click(empty.HelpBitBtn);
    QVERIFY(Help::window()->source().toString().contains("10.html"));
  }

  // ---- about box

  void aboutBoxPagesAreClamped() {
    TAboutBox box(nullptr);
    box.show();
    QCOMPARE(box.windowTitle(), QStringLiteral("О программе"));
    QCOMPARE(box.PageControl->count(), 3);
    QCOMPARE(box.PageControl->tabText(0), QStringLiteral("Тех. поддержка"));
    QCOMPARE(box.PageControl->tabText(1), QStringLiteral("Авторы"));
    QCOMPARE(box.PageControl->tabText(2), QStringLiteral("Литература"));
    QCOMPARE(box.PageControl->currentIndex(), 0);
    QVERIFY(!box.LogoLabel->text().isEmpty());
    QVERIFY(ToQString(box.LiteratureMemo->Text())
                .startsWith(QStringLiteral("При создании базового комплекса были использованы следующие материалы:\r\n")));
    QCOMPARE(box.minimumSize(), box.maximumSize());  // a fixed-size box

    QCOMPARE(box.PageIndex, 0);
    QVERIFY(!box.BackSpeedButton->isEnabled() && box.NextSpeedButton->isEnabled());
    // The first page is noted before any step, to be compared again after the index is forced
    // below zero.
    QStringList texts{box.AuthorRichEdit->toPlainText()};
    box.PageControl->setCurrentIndex(1);
    // Five steps over four pages: the first three reach page 3 and the last two must stay there,
    // so texts[4] equals texts[3].
    for (int i = 0; i < 5; ++i) {
      // A disabled button ignores clicks, so past the end the slot is called directly to reach its
      // own limit.
      if (box.NextSpeedButton->isEnabled()) Click(box.NextSpeedButton);
      else box.OnNextAutors();  // a step past the last page stays there
      texts << box.AuthorRichEdit->toPlainText();
    }
    QCOMPARE(box.PageIndex, 3);
    QVERIFY(box.BackSpeedButton->isEnabled() && !box.NextSpeedButton->isEnabled());
    // A set drops equal texts; keeping the size of 4 proves that the pages differ.
    QCOMPARE(texts.mid(0, 4).count(), QSet<QString>(texts.begin(), texts.begin() + 4).size());  // four pages differ
    QCOMPARE(texts[4], texts[3]);
    // PageIndex can be set from outside without a check. ShowAuthorPage brings it into 0..3 before
    // using it: -7 becomes 0, and 99 below becomes 3.
    box.PageIndex = -7;
    box.ShowAuthorPage();
    QCOMPARE(box.PageIndex, 0);
    QCOMPARE(box.AuthorRichEdit->toPlainText(), texts[0]);
    box.PageIndex = 99;
    box.ShowAuthorPage();
    QCOMPARE(box.PageIndex, 3);
    Click(box.BackSpeedButton);
    QCOMPARE(box.PageIndex, 2);
    QVERIFY(box.AuthorRichEdit->isReadOnly());

    Click(box.OkBitBtn);
    // "OK" ends this box with 2, the value the other dialogs give for "Отмена"; it has no choice
    // to report.
    QCOMPARE(box.result(), 2);
  }

  void aboutBoxRunnerCloses() {
    // Escape alone has to end the modal loop, otherwise the runner below would not return.
    WhenModal<TAboutBox>([](TAboutBox* b) { QTest::keyClick(b, Qt::Key_Escape); });
    ShowAboutBox(nullptr);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }
};

// A hand-written main, because QTEST_MAIN would create a plain QApplication. The application
// object has to exist before any widget, and the result of qExec becomes the exit code, so
// failures reach the test runner.
int main(int argc, char** argv) {
  Application app(argc, argv);
  SmallDialogsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "smalldialogs_qtest.moc"
