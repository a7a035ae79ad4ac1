// The spin edit: what typed text reads as, clamping when the focus leaves,
// and reading the typed text without waiting for the focus to leave.
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "spinedit.h"

class SpinEditTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void valueReadsTheTypedText_data();
  void valueReadsTheTypedText();
  void focusOutClamps_data();
  void focusOutClamps();
  void lettersCannotBeTyped();

 private:
  QWidget* window_ = nullptr;
  TSpinEdit* spin_ = nullptr;
  QLineEdit* other_ = nullptr;
  void type(const QString& text);
};

// Qt Test runs this before every test and every data row. The start value 1500 is no row's
// expected result, so a value left unchanged cannot pass.
void SpinEditTest::init() {
  window_ = new QWidget;
  auto* layout = new QVBoxLayout(window_);
  spin_ = new TSpinEdit;
  spin_->setRange(1000, 10000);
  spin_->setSingleStep(500);
  spin_->SetValue(1500);
  other_ = new QLineEdit;
  layout->addWidget(spin_);
  layout->addWidget(other_);
  window_->show();
  // Keyboard focus needs an active window, so the wait must come before setFocus().
  QVERIFY(QTest::qWaitForWindowActive(window_));
  spin_->setFocus();
  QVERIFY(spin_->hasFocus());
}

void SpinEditTest::cleanup() {
  // The layout made the window the parent of both fields, so this deletes them as well; their
  // pointers are stale until the next init().
  delete window_;
  window_ = nullptr;
}

// Selects and deletes first, so an empty text leaves the field empty. No Enter follows, which
// leaves the typed text uncommitted.
void SpinEditTest::type(const QString& text) {
  QLineEdit* edit = spin_->findChild<QLineEdit*>();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

void SpinEditTest::valueReadsTheTypedText_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("value");
  QTest::newRow("in range") << "2500" << 2500;
  QTest::newRow("empty is the minimum") << "" << 1000;
  QTest::newRow("a sign alone is the minimum") << "-" << 1000;
  QTest::newRow("below the range") << "5" << 1000;
  QTest::newRow("above the range") << "20000" << 10000;
  // Too long for any integer, yet it must clamp to the maximum and not fall back to the minimum as
  // the empty text does.
  QTest::newRow("beyond any integer") << "99999999999999999999" << 10000;
  QTest::newRow("negative") << "-7" << 1000;
}

void SpinEditTest::valueReadsTheTypedText() {
  QFETCH(QString, typed);
  QFETCH(int, value);
  type(typed);
  QVERIFY(spin_->hasFocus());
  // Value() goes first, while the field still has the focus; value() and the shown text are then
  // expected to agree with it.
  QCOMPARE(spin_->Value(), value);
  QCOMPARE(spin_->value(), value);
  QCOMPARE(spin_->text(), QString::number(value));
}

void SpinEditTest::focusOutClamps_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("above") << "20000" << "10000";
  QTest::newRow("below") << "5" << "1000";
  QTest::newRow("empty") << "" << "1000";
  QTest::newRow("in range") << "3000" << "3000";
}

void SpinEditTest::focusOutClamps() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  type(typed);
  other_->setFocus();
  QTRY_VERIFY(other_->hasFocus());
  QCOMPARE(spin_->text(), shown);
  QCOMPARE(spin_->value(), shown.toInt());
}

void SpinEditTest::lettersCannotBeTyped() {
  type("1a2b");
  // The text is compared before Value() is called, because that call replaces the 12 with the
  // clamped 1000.
  QCOMPARE(spin_->text(), QString("12"));
  QCOMPARE(spin_->Value(), 1000);
}

QTEST_MAIN(SpinEditTest)
#include "spinedit_qtest.moc"
