// Real printing: the sample dictionary's subgroups chosen in the selection
// dialog and printed through the shared printer into a PDF file, read back
// with poppler's pdfinfo and pdftotext.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "checktree.h"
#include "cp1251.h"
#include "dataindex.h"
#include "dictnode.h"
#include "fontspec_qt.h"
#include "preferences.h"
#include "printjob.h"
#include "printselect.h"
#include "sharedprinter.h"
#include "trainrun.h"

namespace {

// The sample dictionary of the source tree (this file is tests/trainer/ in it).
QString SamplePath() {
  // __FILE__ is fixed at build time, so the test needs the source tree in the place it was built
  // from; two steps up from this directory lead to resources.
  return QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
                         QStringLiteral("/../../resources/dicts/training.txt"));
}

QString Run(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  // A tool that cannot start or runs longer than 20 seconds gives an empty string; the exit code
  // is not looked at. Callers see this as -1 pages or as missing text.
  if (!p.waitForFinished(20000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& file) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run(QStringLiteral("pdfinfo"), {file}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of pages first..last (all when 0).
QString PdfText(const QString& file, int first = 0, int last = 0) {
  QStringList args;
  // pdftotext counts pages from 1, so 0 is free to mean no limit. The final "-" sends the text to
  // standard output, where Run reads it.
  if (first > 0) args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
  args << file << QStringLiteral("-");
  return Run(QStringLiteral("pdftotext"), args);
}

}  // namespace

// Takes the whole path from dictionary to PDF: Choose fills a selection through the real dialog,
// Print hands it to the job, and the helpers above read the file back. dict_ and list_ are built
// once in initTestCase and shared by the tests. Each test prints to its own file name in dir_,
// which is deleted with the fixture.
class PrintPdfTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  std::unique_ptr<TDictTopicsList> dict_;
  std::unique_ptr<TTrainDataList> list_;
  QStringList labels_;  // the job's label texts, as often as the job let events through

  // Ticks the top-level nodes whose names are given (all with an empty list)
  // in the selection dialog and presses "Печать...".
  bool Choose(const QStringList& topics, TDataIndex& selection) {
    // With no topics the dialog's select-all flag checks every node, and the loop below then finds
    // nothing to tick.
    TSetPrinterDataDialog d(nullptr, topics.isEmpty(), dict_.get(), nullptr, &selection);
    for (int i = 0; i < d.NavigatorTreeView->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = d.NavigatorTreeView->topLevelItem(i);
      if (topics.contains(item->text(0))) d.NavigatorTreeView->ChangeNodeCheckState(item, csChecked);
    }
    // The dialog is not run with exec: the click alone stores the checked subgroups in selection
    // and sets the result to 1.
    QTest::mouseClick(d.PrintBitBtn, Qt::LeftButton);
    return d.result() == 1;
  }

  int Print(const QString& file, const TDataIndex& selection, bool cancelOnFirstPage = false) {
    // The job takes no printer argument and uses the shared one, so format, file and page size
    // must be set before it starts.
    SharedPrinter().setOutputFormat(QPrinter::PdfFormat);
    SharedPrinter().setOutputFileName(file);
    SharedPrinter().setPageSize(QPageSize(QPageSize::A4));
    labels_.clear();
    QTimer watch;
    // An interval of 0 fires whenever the job lets events through. The timer has to be started
    // first, because the call at the end returns only when the job is over.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
      auto* job = qobject_cast<TDataPrintDialog*>(QApplication::activeModalWidget());
      if (job == nullptr) return;
      const QString text = job->MessageLabel->text();
      if (labels_.isEmpty() || labels_.back() != text) labels_ << text;
      // The space after the 1 keeps page 10 and later ones from matching.
      if (cancelOnFirstPage && text.contains(QStringLiteral("страница 1 ")))
        QTest::mouseClick(job->CancelBitBtn, Qt::LeftButton);
    });
    watch.start();
    return ExecuteDataPrintDialog(nullptr, list_.get(), &selection);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is needed");
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty());
    InstallFontSubstitutions();
    SetDefaultPreferances(Preferances);
    dict_ = std::make_unique<TDictTopicsList>();
    QCOMPARE(dict_->ImportFromText(SamplePath().toStdString()), 0);
    // The import must come first: the list takes its two languages from the dictionary and is then
    // filled from it.
    list_ = std::make_unique<TTrainDataList>(dict_->NativeLanguage.view(), dict_->ForeignLanguage.view(), 1);
    FillTrainDataList(dict_.get(), *list_);
  }

  void verbsPrintOnOnePage() {
    TDataIndex selection;
    QVERIFY(Choose({QStringLiteral("Глаголы")}, selection));
    QCOMPARE(selection.Count(), 2);
    const QString file = dir_.filePath(QStringLiteral("verbs.pdf"));
    QCOMPARE(Print(file, selection), kPrintJobDone);
    QCOMPARE(PdfPages(file), 1);
    QVERIFY(labels_.contains(QStringLiteral("Печатается страница 1 из 1 на принтере Принтер по умолчанию")));
    const QString text = PdfText(file);
    for (const char* expected : {"Глаголы->Основные глаголы->Частые глаголы", "Глаголы->Движение->Глаголы движения",
                                 "идти", "приходить", "мочь, уметь", "be able", "возвращаться", "return"})
      QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // The absence proves something only because the loop above has found real text; an empty
    // string would pass here too.
    QVERIFY(!text.contains(QStringLiteral("mother")));  // another topic
  }

  void wholeDictionaryBreaksPagesAsTheLabelCounted() {
    TDataIndex selection;
    QVERIFY(Choose({}, selection));
    QCOMPARE(selection.Count(), list_->Count());
    const QString file = dir_.filePath(QStringLiteral("all.pdf"));
    QCOMPARE(Print(file, selection), kPrintJobDone);
    const int pages = PdfPages(file);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    // arg replaces both %1: for 3 pages the last label must read "страница 3 из 3", which ties the
    // job's own count to the file's.
    QCOMPARE(labels_.back(), QStringLiteral("Печатается страница %1 из %1 на принтере Принтер по умолчанию").arg(pages));
    // Blocks are whole: the first title on page 1, the last one alone at the end.
    QVERIFY(PdfText(file, 1, 1).contains(QStringLiteral("Люди и семья->Семья->Родственники")));
    QVERIFY(PdfText(file, pages, pages).contains(QStringLiteral("Школа и работа->Работа->Профессии")));
  }

  void cancelledJobLeavesNoFile() {
    TDataIndex selection;
    QVERIFY(Choose({}, selection));
    const QString file = dir_.filePath(QStringLiteral("cancelled.pdf"));
    QCOMPARE(Print(file, selection, true), kPrintJobCancelled);
    // No other test uses this name, so a file here could only come from the cancelled job.
    QVERIFY(!QFile::exists(file));
  }
};

QTEST_MAIN(PrintPdfTest)
#include "printpdf_qtest.moc"
