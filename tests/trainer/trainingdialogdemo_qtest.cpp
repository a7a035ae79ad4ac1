// A training on the sample dictionary from start to results: two blocks
// answered by key presses (right, wrong, one through the pick list), then
// Stop, the results shown and the wrong words saved as a user dictionary
// that reads back.
//
// With ZARNOK_DEMO set the dialog runs modally with the real results dialog,
// for a person (or xdotool) at the display; the save goes to $ZARNOK_DEMO.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "cp1251.h"
#include "dictnode.h"
#include "fileprompts.h"
#include "gridcolumns.h"
#include "integeredit.h"
#include "listcombo.h"
#include "preferences.h"
#include "resultsdialog.h"
#include "stream.h"
#include "stringgrid.h"
#include "testutil.h"
#include "trainingdialog.h"
#include "trainrun.h"

namespace {

std::filesystem::path SampleDictionary() {
  // TEST_DATA_DIR is <source>/tests/trainer/data (which need not exist).
  return std::filesystem::path(TEST_DATA_DIR).parent_path().parent_path().parent_path() / "resources" / "dicts" /
         "training.txt";
}

void Type(const char* s) { QTest::keyClicks(QApplication::focusWidget(), s); }
void Key(int key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), m); }

}  // namespace

class TrainingDemoTest : public QObject {
  Q_OBJECT
 private slots:
  void twoBlocksToTheResults();
};

void TrainingDemoTest::twoBlocksToTheResults() {
  TDictTopicsList dict;
  QCOMPARE(dict.ImportFromText(SampleDictionary()), 0);
  TTrainDataList list(dict.NativeLanguage, dict.ForeignLanguage, 1);
  FillTrainDataList(&dict, list);
  QVERIFY(list.Count() >= 2);
  KeyCol = 0;
  TransCol = 1;
  const TPreferances saved = Preferances;
  Preferances.TrainingTips = 1;  // the full pick list
  Preferances.TrainingFlags = CheckAfterAnswer | KeepFiledLink;
  Preferances.TimeLimit = 10;

  if (const char* demo = std::getenv("ZARNOK_DEMO")) {
    const QString target = QString::fromLocal8Bit(demo);
    prompts::setResponder([target](const prompts::Request&) { return target; });
    const bool ok = ExecuteTrainingDialog(nullptr, &list);
    prompts::setResponder(nullptr);
    Preferances = saved;
    QVERIFY(ok);
    return;
  }

  std::vector<TTrainingResults> shown;
  testutil::TempDir dir;
  const std::filesystem::path file = dir / "wrong.utd";
  TMnemoraTreaningDialog::ResultsSeam = [&](QWidget* owner, const TTrainingResults& r) {
    shown.push_back(r);
    // The real results dialog, its save answered with a file of our own.
    TTreningResultDialog results(owner, r);
    prompts::setResponder([&](const prompts::Request&) { return QString::fromStdString(file.string()); });
    results.OnSaveList();
    prompts::setResponder(nullptr);
    QVERIFY(!results.DataBkGndPanel->isHidden());
  };
  {
    TMnemoraTreaningDialog d(nullptr, &list);
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.ZephStringGrid->setFocus();
    const TTrainDataBlock& first = *list.BlockAt(0)->Block;
    // Row 1 right, row 2 wrong, row 3 through the pick list (opened with
    // Alt+Down would be the box's; the list is chosen by its own item here).
    Type(first.Entry(0)->Word.Translation.str().c_str());
    Key(Qt::Key_Down);
    Type("wrong");
    Key(Qt::Key_Down);
    TIntegerEdit* ed = d.ZephStringGrid->CellEditor()->AsIntegerEdit();
    QCOMPARE(ed->EditorKind(), uint8_t(2));
    const std::string expected = first.Entry(2)->Word.Translation.str();
    ed->SetText(expected);  // as choosing the item puts it into the field
    QCOMPARE(ed->ListPopup()->Items().IndexOfText(expected) >= 0, true);
    QCOMPARE(d.AnswerCountPanel->text(), QString("3"));
    QCOMPARE(d.WrongAnswerPanel->text(), QString("1"));
    d.NextBitBtn->click();
    QCOMPARE(list.Current, 1);
    Type(list.BlockAt(1)->Block->Entry(0)->Word.Translation.str().c_str());
    d.StopBitBtn->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
  }
  TMnemoraTreaningDialog::ResultsSeam = nullptr;
  Preferances = saved;
  QCOMPARE(shown.size(), size_t(1));
  const int32_t firstCount = list.BlockAt(0)->Block->Count();
  QCOMPARE(shown[0].Total, firstCount + 1);
  QCOMPARE(shown[0].Wrong, firstCount - 2);  // the wrong one and the rest left empty
  TDictTopicsList reopened;
  TFileStream in(file, TFileStream::fmOpenRead);
  QVERIFY(reopened.LoadFromStream(&in));
  QCOMPARE(reopened.Count(), 1);
}

QTEST_MAIN(TrainingDemoTest)
#include "trainingdialogdemo_qtest.moc"
