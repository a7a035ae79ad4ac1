// The application object: an exception escaping an event handler becomes one
// "Ошибка" box and the program goes on; a failed settings write shows its box.
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "application.h"
#include "cp1251.h"
#include "inifile.h"
#include "messages.h"
#include "testutil.h"

namespace {

// Records each request and answers 1 for as long as it lives. The responder holds this object's
// address, so the destructor takes it out before boxes goes away. Tests declare the log first, so
// it outlives their timers and targets.
struct BoxLog {
  QList<messages::Request> boxes;
  BoxLog() {
    messages::setResponder([this](const messages::Request& r) {
      boxes << r;
      return 1;
    });
  }
  ~BoxLog() { messages::setResponder(nullptr); }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT
 private slots:
  void exceptionFromQueuedSlotShowsOneBox();
  void exceptionFromTimerSlotShowsOneBox();
  void unknownExceptionShowsAGenericText();
  void failedIniWriteShowsTheBox();
};

void ApplicationTest::exceptionFromQueuedSlotShowsOneBox() {
  BoxLog log;
  // The exception carries CP1251 bytes, while the box is compared with Unicode text, so the
  // conversion on the way is tested too.
  const std::string text = cp1251::FromUtf8("Ошибка чтения данных из потока.");
  QObject target;
  QMetaObject::invokeMethod(&target, [text] { throw std::runtime_error(text); }, Qt::QueuedConnection);
  bool later = false;
  // Queued behind the throwing call for the same receiver, so once later is set the exception has
  // already been handled.
  QMetaObject::invokeMethod(&target, [&later] { later = true; }, Qt::QueuedConnection);
  QTRY_VERIFY(later);  // the loop went on to the next event
  QCOMPARE(log.boxes.size(), 1);
  QCOMPARE(log.boxes[0].kind, messages::Kind::Error);
  QCOMPARE(log.boxes[0].caption, QString::fromUtf8("Ошибка"));
  QCOMPARE(log.boxes[0].text, QString::fromUtf8("Ошибка чтения данных из потока."));
  QCOMPARE(log.boxes[0].style, 0);
}

void ApplicationTest::exceptionFromTimerSlotShowsOneBox() {
  BoxLog log;
  QTimer timer;
  timer.setInterval(1);
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] {
    // Only the first tick throws; reaching three shows that the timer survived and that one
    // failure gives one box.
    if (++ticks == 1) throw std::runtime_error("first tick failed");
  });
  timer.start();
  QTRY_VERIFY(ticks >= 3);  // the timer and the loop go on after the failure
  timer.stop();
  QCOMPARE(log.boxes.size(), 1);
  QCOMPARE(log.boxes[0].text, QString("first tick failed"));
}

void ApplicationTest::unknownExceptionShowsAGenericText() {
  BoxLog log;
  QObject target;
  // An int has no what() to show, so the box must fall back to a fixed text.
  QMetaObject::invokeMethod(&target, [] { throw 42; }, Qt::QueuedConnection);
  QTRY_COMPARE(log.boxes.size(), 1);
  QCOMPARE(log.boxes[0].caption, QString::fromUtf8("Ошибка"));
  QCOMPARE(log.boxes[0].text, QString::fromUtf8("Неизвестная ошибка."));
}

void ApplicationTest::failedIniWriteShowsTheBox() {
  BoxLog log;
  testutil::TempDir dir;
  testutil::WriteFile(dir / "file", "x");
  // The parent of this path is a regular file, not a folder, so the ini file cannot be created
  // there.
  const auto path = dir / "file" / "Zarnok.ini";
  IniFile ini(path);
  QVERIFY(!ini.WriteBool("StartUp", "DoYouKnowDlg", false));  // answers as before, no exception
  QCOMPARE(log.boxes.size(), 1);
  QCOMPARE(log.boxes[0].caption, QString::fromUtf8("Ошибка"));
  QCOMPARE(log.boxes[0].text,
           QString::fromUtf8("Не удалось записать настройки в файл ") + QString::fromStdString(path.string()) + ".");
}

int main(int argc, char** argv) {
  // Must exist before the tests run, since they deliver queued calls and timer events through its
  // event loop.
  Application app(argc, argv);
  ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "application_qtest.moc"
