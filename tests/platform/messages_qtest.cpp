// The message boxes: answers of each button, Esc and closing for both styles,
// what the box shows, the test seam, and a box over a stay-on-top window.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "cp1251.h"
#include "messages.h"

namespace {

using BoxFn = int (*)(QWidget*, const char*, const char*, int);

// Runs `action` on the box as soon as it is up; records what it showed.
struct BoxDriver {
  // What the box showed, copied before the action runs, so a test can compare it after the box
  // function has returned.
  QString title, text;
  QStringList buttons;
  Qt::WindowFlags flags;
  bool activeModal = false;
  QWidget* parentWindow = nullptr;
  // Counts the boxes that were caught. It stays 0 when the polls run out, which tells a test that
  // no box came up.
  int seen = 0;
  QObject guard;  // its destruction cancels the pending polls

  // Call this before the box function: that function blocks until the box closes, so the zero
  // timer can fire only inside the box's own event loop.
  void arm(std::function<void(QMessageBox*)> action) {
    QTimer::singleShot(0, &guard, [this, action] { poll(action, 200); });
  }

 private:
  void poll(std::function<void(QMessageBox*)> action, int triesLeft) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The cast gives null for no modal widget and for a modal widget of another class, so both
    // count as not up yet.
    if (box == nullptr || !box->isVisible()) {
      // 200 further tries at 10 ms give the box about two seconds. After that the driver stops
      // quietly, and nothing will close a box that comes up later.
      if (triesLeft > 0) QTimer::singleShot(10, &guard, [this, action, triesLeft] { poll(action, triesLeft - 1); });
      return;
    }
    ++seen;
    title = box->windowTitle();
    text = box->text();
    buttons.clear();
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    flags = box->windowFlags();
    activeModal = QApplication::activeModalWidget() == box;
    // window() climbs to the top-level window, so a box parented to an inner widget would still
    // report the window around it.
    parentWindow = box->parentWidget() != nullptr ? box->parentWidget()->window() : nullptr;
    // The action comes last because it closes the box; reading the caption, buttons or flags after
    // it would look at a box that is going away.
    action(box);
  }
};

// The source literals are UTF-8, while the box functions are given their text as cp1251 bytes.
std::string Cp(const char* utf8) { return cp1251::FromUtf8(utf8); }

// With n equal to 1 it clicks the default button, with any other n the last button that is not the
// default. Asking for 2 therefore needs a box with a second button.
void ClickButton(QMessageBox* box, int n) {
  QList<QAbstractButton*> bs = box->buttons();
  // The buttons in the order they were added: the first is the default one.
  QAbstractButton* first = box->defaultButton();
  QAbstractButton* other = nullptr;
  for (QAbstractButton* b : bs)
    if (b != first) other = b;
  QTest::mouseClick(n == 1 ? first : other, Qt::LeftButton);
}

}  // namespace

class MessagesTest : public QObject {
  Q_OBJECT
 private slots:
  void answers_data();
  void answers();
  void showsCaptionTextAndButtons();
  void ownerIsTheBoxParent();
  void responderAnswersWithoutABox();
  void comesAboveStayOnTopWindow();
};

// Makes 27 rows, nine for each of three kinds. With style 0 there is one button, so every way out
// answers 1. With style 1 Esc and closing answer 2, like the second button, while Enter presses
// the default button and answers 1.
void MessagesTest::answers_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("style");
  QTest::addColumn<QString>("how");
  QTest::addColumn<int>("expected");
  const char* names[] = {"error", "info", "question"};
  for (int kind = 0; kind < 3; ++kind) {
    // The tag joins kind, style and way out, as in "info style 1 esc", so a failure names its row
    // without ambiguity.
    auto row = [&](int style, const char* how, int expected) {
      QTest::addRow("%s style %d %s", names[kind], style, how) << kind << style << QString(how) << expected;
    };
    row(0, "first", 1);
    row(0, "esc", 1);
    row(0, "close", 1);
    row(0, "enter", 1);
    row(1, "first", 1);
    row(1, "second", 2);
    row(1, "esc", 2);
    row(1, "close", 2);
    row(1, "enter", 1);
  }
}

void MessagesTest::answers() {
  QFETCH(int, kind);
  QFETCH(int, style);
  QFETCH(QString, how);
  QFETCH(int, expected);
  // The order must match the names in answers_data, since the kind column indexes both arrays.
  const BoxFn fns[] = {ErrorMessageExt, InfoMessageExt, QuestionMessageExt};
  BoxDriver d;
  d.arm([how](QMessageBox* box) {
    if (how == "first") ClickButton(box, 1);
    else if (how == "second") ClickButton(box, 2);
    else if (how == "esc") QTest::keyClick(box, Qt::Key_Escape);
    else if (how == "enter") QTest::keyClick(box, Qt::Key_Return);
    else box->close();
  });
  // Blocks until the armed action closes the box, so all the fields of the driver are filled once
  // it returns.
  const int r = fns[kind](nullptr, "caption", "text", style);
  QCOMPARE(d.seen, 1);
  QCOMPARE(d.buttons.size(), style == 1 ? 2 : 1);
  QCOMPARE(r, expected);
  // A box left open would be the active modal widget for the next row, and that row's driver would
  // act on it instead of its own box.
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void MessagesTest::showsCaptionTextAndButtons() {
  struct Case {
    BoxFn fn;
    const char* caption;
    int style;
  };
  const Case cases[] = {{ErrorMessageExt, "Ошибка", 0}, {ErrorMessageExt, "Ошибка", 1},
                        {InfoMessageExt, "Информация", 0}, {QuestionMessageExt, "Внимание", 1}};
  for (const Case& c : cases) {
    BoxDriver d;
    // Esc closes a box of either style, so one action serves the whole table; the answer is not
    // checked here.
    d.arm([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    const std::string caption = Cp(c.caption);
    const std::string text = Cp("Строка для поиска не может быть пустой.");
    c.fn(nullptr, caption.c_str(), text.c_str(), c.style);
    QCOMPARE(d.title, QString::fromUtf8(c.caption));
    QCOMPARE(d.text, QString::fromUtf8("Строка для поиска не может быть пустой."));
    QCOMPARE(d.buttons.size(), c.style == 1 ? 2 : 1);
  }
}

void MessagesTest::ownerIsTheBoxParent() {
  QWidget owner;
  owner.resize(200, 100);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  BoxDriver d;
  d.arm([](QMessageBox* box) { ClickButton(box, 2); });
  QCOMPARE(QuestionMessageExt(&owner, "q", "t", 1), 2);
  QCOMPARE(d.parentWindow, &owner);
}

void MessagesTest::responderAnswersWithoutABox() {
  QList<messages::Request> seen;
  messages::setResponder([&](const messages::Request& r) {
    seen << r;
    return 2;
  });
  const std::string caption = Cp("Внимание"), text = Cp("Удалить?");
  QCOMPARE(QuestionMessageExt(nullptr, caption.c_str(), text.c_str(), 1), 2);
  // A style 0 box has one button and answers 1, so the 2 can only come from the responder.
  QCOMPARE(ErrorMessageExt(nullptr, "E", nullptr, 0), 2);  // the responder's answer as it stands
  // While a responder is set no box comes up, so it has to be taken out before the real box is
  // tried below.
  messages::setResponder(nullptr);
  QCOMPARE(seen.size(), 2);
  QCOMPARE(seen[0].kind, messages::Kind::Question);
  QCOMPARE(seen[0].caption, QString::fromUtf8("Внимание"));
  QCOMPARE(seen[0].text, QString::fromUtf8("Удалить?"));
  QCOMPARE(seen[0].style, 1);
  QCOMPARE(seen[1].kind, messages::Kind::Error);
  // The null text pointer arrives as an empty string. QString compares null and empty as equal, so
  // this does not tell the two apart.
  QCOMPARE(seen[1].text, QString());
  QCOMPARE(seen[1].style, 0);
  // Without the responder the real box comes back.
  BoxDriver d;
  d.arm([](QMessageBox* box) { ClickButton(box, 1); });
  QCOMPARE(InfoMessageExt(nullptr, "i", "t", 0), 1);
  QCOMPARE(d.seen, 1);
}

void MessagesTest::comesAboveStayOnTopWindow() {
  // Without a stay-on-top window the box is an ordinary dialog.
  {
    BoxDriver d;
    d.arm([](QMessageBox* box) { ClickButton(box, 1); });
    ErrorMessageExt(nullptr, "E", "t", 0);
    QVERIFY(!(d.flags & Qt::WindowStaysOnTopHint));
  }
  QWidget splash(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
  splash.resize(300, 200);
  splash.show();
  QVERIFY(QTest::qWaitForWindowExposed(&splash));
  QWidget owner;
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  // The cast gives both list elements the type QWidget*; a bare nullptr beside &owner would leave
  // the list without a single element type. The box must rise above the splash window with and
  // without an owner.
  for (QWidget* o : {static_cast<QWidget*>(nullptr), &owner}) {
    BoxDriver d;
    bool boxActive = false;
    d.arm([&boxActive](QMessageBox* box) {
      // Activation has to be tested inside the action, before the click, because the box is gone
      // once the call returns.
      boxActive = QTest::qWaitForWindowActive(box) && QApplication::activeWindow() == box;
      ClickButton(box, 1);
    });
    QCOMPARE(ErrorMessageExt(o, "E", "t", 0), 1);
    QCOMPARE(d.seen, 1);
    QVERIFY(d.flags & Qt::WindowStaysOnTopHint);
    QVERIFY(d.activeModal);
    QVERIFY(boxActive);
  }
}

// QTEST_MAIN supplies main() with the application object that the widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(MessagesTest)
#include "messages_qtest.moc"
