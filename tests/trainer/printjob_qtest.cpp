// The print job on a fake printer of exact metrics: A4 at 23 pixels per
// millimetre with the default margins (printable height 6556). A block of n
// words is 62 + 20 + n * 115 + 52 pixels high, so 21 words take 2549 (39 %).
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "cp1251.h"
#include "dataindex.h"
#include "messages/messages.h"
#include "preferences.h"
#include "printfakes.h"
#include "printjob.h"
#include "trainrun.h"

namespace {

// Runs TDataPrintDialog on a TFakePrintDevice and checks what the job leaves behind: its result
// code, the device's Events, the drawing log in device.Paper and the message boxes it asked for. A
// test fills list_ with AddBlock and selection_ with Select, then usually calls Run, which
// executes the dialog and looks in after each block. A block is printed only if both hold it, so
// the two helpers must build the same topic, group and name. init replaces the global Preferances
// and the message responder for each test, and cleanup undoes both.
std::string U(const char* utf8) { return cp1251::FromUtf8(utf8); }

// Two such blocks end at 5098 and fit in 6556; a third would end at 7647, so it has to start a new
// page.
constexpr int kFortyPercent = 21;

// Page labels "N из M", as the label showed them after each block.
QString PageOf(const QString& label) {
  // From "1 из 2 на принтере X" this keeps "1 из 2"; a label without the prefix comes back whole,
  // so a failed comparison shows it.
  const QString prefix = QStringLiteral("Печатается страница ");
  if (!label.startsWith(prefix)) return label;
  return label.mid(prefix.size()).section(QStringLiteral(" на "), 0, 0);
}

// The y of a logged "text X Y ..." line, or the line itself.
QString TextY(const std::string& line) {
  const QString l = QString::fromStdString(line);
  // Fields count from 0: "text 1900 250 ..." gives "250", while "newpage" passes through
  // unchanged.
  return l.startsWith(QStringLiteral("text ")) ? l.section(QLatin1Char(' '), 2, 2) : l;
}

}  // namespace

class PrintJobTest : public QObject {
  Q_OBJECT

 private:
  TPreferances saved_;
  std::unique_ptr<TTrainDataList> list_;
  TDataIndex selection_;
  std::vector<messages::Request> boxes_;
  // Button number the responder returns: 1 goes on printing after the misfit question, 2 aborts.
  // It is read when the question comes, so a test may set it at any time before Run.
  int answer_ = 1;

  // Block "Тема->Группа->name" with `words` words; `wide` makes its first key word 250 characters.
  void AddBlock(const char* name, int words, bool wide = false) {
    TTrainDataBlock* b = list_->AddBlock(MakeBlockName(U("Тема"), U("Группа"), U(name)));
    for (int i = 0; i < words; ++i) {
      TLessonData w;
      w.KeyWord = (wide && i == 0) ? std::string(250, 'k') : U("слово");
      w.Translation = "word";
      w.Transcription = "w3:d";
      b->AddEntry(w);
    }
  }
  void Select(const char* name) {
    TDataIndexEntry e;
    e.Topic = U("Тема");
    e.Group = U("Группа");
    e.SubGroup = U(name);
    selection_.Add(e);
  }

  // Runs the job; `labels` gets the label's page after every block drawn.
  int Run(TFakePrintDevice& device, std::vector<QString>* labels = nullptr,
          std::function<void(TDataPrintDialog&)> afterFirstBlock = {}) {
    TDataPrintDialog dialog(nullptr, list_.get(), &selection_, device);
    int blocks = 0;
    // Each block's drawing ends with one "line", so this hook fires once per block, inside exec
    // and with the dialog still alive. A later Run on the same device installs its own hook in
    // place of this one.
    device.Paper.OnLine = [&] {
      if (labels != nullptr) labels->push_back(PageOf(dialog.MessageLabel->text()));
      if (++blocks == 1 && afterFirstBlock) afterFirstBlock(dialog);
    };
    return dialog.exec();
  }

 private slots:
  void init() {
    // The copy must be taken before the defaults overwrite the global settings; the expected pixel
    // numbers rest on the default margins and cell sizes.
    saved_ = Preferances;
    SetDefaultPreferances(Preferances);
    list_ = std::make_unique<TTrainDataList>("", "", 1);
    selection_.Clear();
    boxes_.clear();
    answer_ = 1;
    messages::setResponder([this](const messages::Request& r) {
      boxes_.push_back(r);
      return answer_;
    });
  }
  void cleanup() {
    // The responder captured this, so it must not outlive the test object.
    messages::setResponder({});
    Preferances = saved_;
  }

  void threeBlocksOfFortyPercentTakeTwoPages() {
    for (const char* name : {"Первая", "Вторая", "Третья"}) AddBlock(name, kFortyPercent);
    AddBlock("Лишняя", kFortyPercent);  // in the list but not selected
    Select("Первая");
    Select("Нет такой");  // not in the list: skipped, no page of its own
    Select("Вторая");
    Select("Третья");
    TFakePrintDevice device;
    std::vector<QString> labels;
    QCOMPARE(Run(device, &labels), kPrintJobDone);
    QCOMPARE(device.DocumentName, QStringLiteral("Mnemora"));
    // Two pages give one "newpage": the first page needs none after "begin".
    QCOMPARE(device.Events, (std::vector<std::string>{"begin", "newpage", "end"}));
    // The total is already 2 when the first block is done, so pages are counted before the drawing
    // reaches the second one.
    QCOMPARE(labels, (std::vector<QString>{QStringLiteral("1 из 2"), QStringLiteral("1 из 2"),
                                           QStringLiteral("2 из 2")}));
    QVERIFY(boxes_.empty());
    // Page 1 holds the first two blocks one under the other; page 2 starts at the top again.
    std::vector<std::string> titles;
    for (const std::string& l : device.Paper.Log)
      if (l == "newpage" || l.find("Тема->Группа->") != std::string::npos) titles.push_back(l);
    QCOMPARE(titles.size(), size_t(4));
    QCOMPARE(TextY(titles[0]), QStringLiteral("250"));
    QCOMPARE(TextY(titles[1]), QStringLiteral("2799"));  // 250 + 2549
    QCOMPARE(TextY(titles[2]), QStringLiteral("newpage"));
    QCOMPARE(TextY(titles[3]), QStringLiteral("250"));
  }

  void labelNamesTheChosenPrinterOrTheDefault() {
    AddBlock("Первая", 1);
    Select("Первая");
    for (const QString& name : {QString(), QStringLiteral("LaserJet-2")}) {
      TFakePrintDevice device;
      device.Name = name;
      QString label;
      TDataPrintDialog dialog(nullptr, list_.get(), &selection_, device);
      QCOMPARE(dialog.MessageLabel->text(), QStringLiteral("Подготовка данных для печати документа."));
      QCOMPARE(dialog.windowTitle(), QStringLiteral("Печать данных"));
      device.Paper.OnLine = [&] { label = dialog.MessageLabel->text(); };
      QCOMPARE(dialog.exec(), kPrintJobDone);
      QCOMPARE(label, QStringLiteral("Печатается страница 1 из 1 на принтере ") +
                          (name.isEmpty() ? QStringLiteral("Принтер по умолчанию") : name));
    }
  }

  // Each row breaks one limit only: 60 words keep the 3450-pixel width of three minimum columns,
  // and the single wide word keeps the block 249 pixels high.
  void misfitQuestionSecondButtonAborts_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("wide");
    QTest::newRow("taller than the page") << 60 << false;  // 7034 > 6556
    QTest::newRow("wider than the page") << 1 << true;     // 3 x 250 x 20 > 4385
  }
  void misfitQuestionSecondButtonAborts() {
    QFETCH(int, words);
    QFETCH(bool, wide);
    AddBlock("Большая", words, wide);
    Select("Большая");
    answer_ = 2;
    TFakePrintDevice device;
    QCOMPARE(Run(device), kPrintJobCancelled);
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].kind, messages::Kind::Error);
    QCOMPARE(boxes_[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(boxes_[0].text, QStringLiteral("Несоответствие между размером листа и требованиям к полям "
                                            "печатаемых данных. Продолжить печать?"));
    QCOMPARE(boxes_[0].style, 1);
    // The document was already begun when the question came, so refusing ends in "abort" and not
    // "end".
    QCOMPARE(device.Events, (std::vector<std::string>{"begin", "abort"}));
    QVERIFY(device.Paper.Log.empty());
  }

  void misfitContinuedStartsOnTheFirstPageAndCountsPages() {
    AddBlock("Большая", 60);  // taller than a page
    AddBlock("Малая", kFortyPercent);
    AddBlock("Ещё", kFortyPercent);
    Select("Большая");
    Select("Малая");
    Select("Ещё");
    answer_ = 1;
    TFakePrintDevice device;
    std::vector<QString> labels;
    QCOMPARE(Run(device, &labels), kPrintJobDone);
    QCOMPARE(boxes_.size(), size_t(1));
    // No blank first page; the total is the job's own paging, not -1.
    QCOMPARE(device.Events, (std::vector<std::string>{"begin", "newpage", "end"}));
    // The 7034-pixel block takes page 1 alone; the other two end at 5098 on page 2.
    QCOMPARE(labels, (std::vector<QString>{QStringLiteral("1 из 2"), QStringLiteral("2 из 2"),
                                           QStringLiteral("2 из 2")}));
    // Log[0] is the pen entry, so Log[1] is the first title; 250 is the top margin of 230 plus the
    // gap of 20.
    QCOMPARE(TextY(device.Paper.Log[1]), QStringLiteral("250"));
  }

  void cancelFinishesTheBlockAndAborts_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Отмена") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("closing the window") << 2;
  }
  void cancelFinishesTheBlockAndAborts() {
    QFETCH(int, how);
    for (const char* name : {"Первая", "Вторая", "Третья"}) {
      AddBlock(name, kFortyPercent);
      Select(name);
    }
    TFakePrintDevice device;
    bool visibleAfter = false;
    // The lambda runs inside the job, after the first block's closing line, so the cancel comes
    // with two blocks still to print.
    const int result = Run(device, nullptr, [&](TDataPrintDialog& dialog) {
      if (how == 0) QTest::mouseClick(dialog.CancelBitBtn, Qt::LeftButton);
      if (how == 1) QTest::keyClick(&dialog, Qt::Key_Escape);
      if (how == 2) dialog.close();
      // On failure QVERIFY leaves only the lambda; visibleAfter then stays false and the check
      // after Run fails too.
      QVERIFY(dialog.Cancelled());
      visibleAfter = dialog.isVisible();  // only the flag was set
    });
    QCOMPARE(result, kPrintJobCancelled);
    QVERIFY(visibleAfter);
    QCOMPARE(device.Events, (std::vector<std::string>{"begin", "abort"}));
    // One closing line means the first block was completed and no other was.
    QCOMPARE(device.Paper.Only("line").size(), size_t(1));
  }

  void printerThatCannotStart() {
    AddBlock("Первая", 1);
    Select("Первая");
    TFakePrintDevice device;
    device.BeginSucceeds = false;
    device.Name = QStringLiteral("LaserJet-2");
    QCOMPARE(Run(device), kPrintJobCancelled);
    // A document that never began gets no "abort".
    QCOMPARE(device.Events, (std::vector<std::string>{"begin"}));
    QCOMPARE(boxes_.size(), size_t(1));
    QCOMPARE(boxes_[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(boxes_[0].text, QStringLiteral("Не удалось начать печать на принтере LaserJet-2."));
    QVERIFY(device.Paper.Log.empty());
  }

  void nothingToPrintClosesAtOnce() {
    TFakePrintDevice device;
    // One device serves all the runs in this test, so its Events gather over them; the check for
    // emptiness further down covers the first three together.
    QCOMPARE(Run(device), kPrintJobCancelled);  // empty list and selection
    AddBlock("Первая", 1);
    QCOMPARE(Run(device), kPrintJobCancelled);  // empty selection
    {
      TDataPrintDialog dialog(nullptr, nullptr, nullptr, device);
      QCOMPARE(dialog.exec(), kPrintJobCancelled);
    }
    QVERIFY(device.Events.empty());
    // Only unknown entries: the document is begun and ended empty.
    Select("Нет такой");
    QCOMPARE(Run(device), kPrintJobDone);
    QCOMPARE(device.Events, (std::vector<std::string>{"begin", "end"}));
    QVERIFY(device.Paper.Log.empty());
  }
};

QTEST_MAIN(PrintJobTest)
#include "printjob_qtest.moc"
