// F1 in every dialog of the trainer opens that dialog's help page.
#include <QTest>
#include <QTextBrowser>
#include <functional>
#include <memory>

#include "bkdatadialog.h"
#include "dataindex.h"
#include "defaultdictdialog.h"
#include "dicteditor.h"
#include "dictnode.h"
#include "finddialog.h"
#include "help.h"
#include "prefdialog.h"
#include "printselect.h"
#include "soundexport.h"
#include "soundmanager.h"
#include "taskeditor.h"
#include "tasklistdialog.h"
#include "tasks.h"
#include "taskselectdialog.h"
#include "testutil.h"

// Each data row pairs a help context number with a function that builds one dialog. The single
// test body then runs the same steps for all of them.
class HelpKeysTest : public QObject {
  Q_OBJECT
 private slots:
  void f1OpensTheDialogsPage_data() {
    QTest::addColumn<int>("context");
    QTest::addColumn<std::function<QDialog*()>>("make");
    // Only the factory is stored in the row. The dialog itself is built later, inside the test, so
    // just one exists at a time.
    auto add = [](const char* name, int context, std::function<QDialog*()> make) {
      QTest::newRow(name) << context << make;
    };
    add("default dictionary", kDefaultDictHelpContext,
        [this] { return new TDefaultDictDialog(nullptr, dir_ / "Zarnok.ini", false); });
    add("dictionary editor", kDictEditorHelpContext, [this] { return new TDictDataEditor(nullptr, &dict_); });
    // The context is given as a plain number here, so the page expected is 4.html.
    add("preferences", 4, [] { return new TPreferanceDialog(nullptr); });
    add("task list", kTaskListHelpContext, [this] { return new TTrainDataGroupDialog(nullptr, &dict_, &tasks_); });
    add("task editor", kTaskEditorHelpContext, [this] { return new TTaskDataEditor(nullptr, &dict_, task_); });
    add("task selection", kTaskSelectHelpContext, [this] { return new TTaskSelectDialog(nullptr, &tasks_); });
    add("print selection", kSetPrinterDataHelpContext,
        [this] { return new TSetPrinterDataDialog(nullptr, false, &dict_, nullptr, &selection_); });
    add("background material", kBkDataHelpContext,
        [this] { return new TBkDataDialog(nullptr, &dict_, nullptr, &selection_); });
    add("find", kFindDialogHelpContext, [] { return new TDictFindDialog(nullptr); });
    add("sound library", kSoundManagerHelpContext, [] { return new TSoundManagerDialog(nullptr); });
    add("sound export", kSoundExportHelpContext, [] { return new TSoundExportSetup(nullptr); });
  }

  void f1OpensTheDialogsPage() {
    QFETCH(int, context);
    QFETCH(std::function<QDialog*()>, make);
    // The dialogs are made without a parent, so this pointer is what deletes them, also when a
    // check below returns early.
    std::unique_ptr<QDialog> dialog(make());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    QTextBrowser* help = Help::window();
    QVERIFY(help != nullptr);
    QCOMPARE(help->source().fileName(), QString::number(context) + QStringLiteral(".html"));
    // Removing the window after each row keeps a page opened by one dialog from being taken for
    // the next one's.
    delete help;
  }

 private:
  // The factories pass pointers to these members, which outlive every dialog because they belong
  // to the test object.
  testutil::TempDir dir_;
  TDictTopicsList dict_;
  TTaskList tasks_;
  TTaskData task_;
  TDataIndex selection_;
};

QTEST_MAIN(HelpKeysTest)
#include "helpkeys_qtest.moc"
