// The calculator pop-up worked with the mouse and the keys, and the
// calculator combo box around it.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "qtestutil.h"
#include "calculator.h"

// Works the combo box and its pop-up in a shown, active window, because keys go to whichever
// widget has the focus. Each test gets a new window from init. Most open the pop-up with Alt+Down,
// press keys or buttons, and then check the display, the combo's text and whether the pop-up is
// still open.
class CalculatorTest : public QObject {
  Q_OBJECT

 private:
  QWidget* window_ = nullptr;
  TCalcComboBox* combo_ = nullptr;
  QLineEdit* other_ = nullptr;

  // The pop-up is reached through the combo box, so this must not be called once combo_ is
  // deleted.
  TCalculatorPopup* Calc() const { return combo_->CalcPopup(); }

  // Sends the key to the focused widget rather than to the pop-up, so the way keys travel from the
  // edit to the calculator is tested too.
  static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* f = QApplication::focusWidget();
    QVERIFY(f);
    QTest::keyClick(f, key, mods);
  }

  // The button rectangles are in the pop-up's own coordinates, which is what mouseClick expects.
  void Click(TCalcButton b) { QTest::mouseClick(Calc(), Qt::LeftButton, {}, CalcButtonRect(b).center()); }

 private slots:
  void init() {
    window_ = new QWidget;
    window_->resize(300, 300);
    combo_ = new TCalcComboBox(window_);
    combo_->move(10, 10);
    other_ = new QLineEdit(window_);
    other_->move(10, 250);
    QVERIFY(testutil::ShowActive(window_));
    combo_->Edit()->setFocus();
    QTRY_VERIFY(combo_->Edit()->hasFocus());
    // A fixed separator keeps results such as "2.25" the same under every locale.
    Calc()->Engine().SetSeparator('.');
  }

  void cleanup() {
    // Deletes the combo box and the line edit too, as they are children of the window.
    delete window_;
    window_ = nullptr;
  }

  void layout() {
    QCOMPARE(combo_->width(), 122);
    QCOMPARE(combo_->DropDownWidth(), 106);
    QCOMPARE(combo_->DropDownHeight(), 151);
    QCOMPARE(CalcButtonRect(cb7), QRect(3, 28, 23, 23));
    QCOMPARE(CalcButtonRect(cbEquals), QRect(53, 124, 23, 23));
    // The button starts at x = 3 and is 23 wide, so 25 is its last column and 26 already lies in
    // the gap.
    QCOMPARE(CalcButtonAt(QPoint(25, 28)), int(cb7));
    QCOMPARE(CalcButtonAt(QPoint(26, 28)), -1);  // between two buttons
    // The last pixel of a button whose corner is at (79, 100): its far edges still belong to it.
    QCOMPARE(CalcButtonAt(QPoint(79 + 22, 100 + 22)), int(cbPlus));
  }

  void opensOnTheTextAndTheFirstDigitReplacesIt() {
    combo_->SetText("12.5");
    Key(Qt::Key_Down, Qt::AltModifier);
    QVERIFY(Calc()->isVisible());
    QCOMPARE(Calc()->size(), QSize(106, 151));
    QCOMPARE(Calc()->CalcDisplay(), std::string("12.5"));
    Click(cb7);
    QCOMPARE(Calc()->CalcDisplay(), std::string("7"));
    Click(cbPlus);
    Click(cb3);
    QVERIFY(combo_->DroppedDown());
    Click(cbEquals);  // "=" closes the calculator combo, accepting
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->GetText(), std::string("10"));
    QVERIFY(combo_->Edit()->hasFocus());
  }

  void aNonNumberOpensAsZero() {
    combo_->SetText("abc");
    Key(Qt::Key_Down, Qt::AltModifier);
    // Opening changes the combo's own text as well, not just the calculator's display.
    QCOMPARE(combo_->GetText(), std::string("0"));
    QCOMPARE(Calc()->CalcDisplay(), std::string("0"));
  }

  // A button works only if the mouse is released on the one that was pressed. Here neither 7 nor 8
  // is entered, and no button is left looking pressed.
  void pressDraggedToAnotherButtonDoesNothing() {
    Key(Qt::Key_Down, Qt::AltModifier);
    QTest::mousePress(Calc(), Qt::LeftButton, {}, CalcButtonRect(cb7).center());
    QVERIFY(!Calc()->ButtonRaised(cb7));
    QTest::mouseRelease(Calc(), Qt::LeftButton, {}, CalcButtonRect(cb8).center());
    QCOMPARE(Calc()->CalcDisplay(), std::string("0"));
    for (int i = 0; i < cbCount; ++i) QVERIFY(Calc()->ButtonRaised(TCalcButton(i)));
  }

  void equalsReleasedElsewhereEndsTheTracking() {
    Key(Qt::Key_Down, Qt::AltModifier);
    QTest::mousePress(Calc(), Qt::LeftButton, {}, CalcButtonRect(cbEquals).center());
    QVERIFY(Calc()->Tracking());
    // The point (2, 2) is outside every button. "=" would have closed the pop-up, so its staying
    // open shows that the press was dropped.
    QTest::mouseRelease(Calc(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!Calc()->Tracking());
    QVERIFY(combo_->DroppedDown());
  }

  void keysShowTheButtonPressedForAWhile() {
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_5);
    QCOMPARE(Calc()->CalcDisplay(), std::string("5"));
    QVERIFY(!Calc()->ButtonRaised(cb5));
    // Nothing is released here: the pressed look has to end by its own timer.
    QTRY_VERIFY_WITH_TIMEOUT(Calc()->ButtonRaised(cb5), 1000);
  }

  void popupGoneBeforeThePressedLookEnds() {
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_5);
    // Deleted while the pressed look is still pending; the wait of twice its length gives a
    // leftover timer time to fire.
    delete combo_;
    // The deleted combo box has already left its parent, so cleanup does not delete it again.
    combo_ = nullptr;
    QTest::qWait(2 * TCalculatorPopup::KeyPressLookMs);  // the pending timer must not fire on it
  }

  void shiftedKeysWithoutAButton() {
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_4);
    for (Qt::Key k : {Qt::Key_Minus, Qt::Key_Period, Qt::Key_Slash}) {
      Key(k, Qt::ShiftModifier);
      QCOMPARE(Calc()->CalcDisplay(), std::string("4"));
    }
    // The display alone might not reveal an operator press, so the pending operator is checked as
    // well.
    QCOMPARE(Calc()->Engine().Operator(), std::string());
    Key(Qt::Key_Equal, Qt::ShiftModifier);  // Shift with "=" works "+"
    QCOMPARE(Calc()->Engine().Operator(), std::string("+"));
    Key(Qt::Key_2);
    Key(Qt::Key_Backspace);  // CE
    QCOMPARE(Calc()->CalcDisplay(), std::string("0."));
  }

  void escPutsTheTextBack() {
    combo_->SetText("3");
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_9);
    Key(Qt::Key_Asterisk, Qt::KeypadModifier);
    Key(Qt::Key_9);
    // Esc drops the unfinished 9 * 9 and brings back the text from before the opening.
    Key(Qt::Key_Escape);
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->GetText(), std::string("3"));
  }

  void enterEvaluatesAndAccepts() {
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_9);
    Key(Qt::Key_Slash, Qt::KeypadModifier);
    Key(Qt::Key_4);
    // Enter works out 9 / 4 and closes the pop-up in one step.
    Key(Qt::Key_Return);
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->GetText(), std::string("2.25"));
  }

  void cancelByAClickElsewhereKeepsTheText() {
    combo_->SetText("8");
    Key(Qt::Key_Down, Qt::AltModifier);
    Click(cb2);
    Click(cbPlus);
    Click(cb5);
    // Clicking another widget closes the pop-up as a cancel, so the pending 2 + 5 is not worked
    // out.
    QTest::mouseClick(other_, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->GetText(), std::string("8"));
  }

  void acceptingAPendingOperationEvaluatesIt() {
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_6);
    Key(Qt::Key_Minus);
    Key(Qt::Key_2);
    // Alt+Down on an open pop-up closes it and accepts, so 6 - 2 is worked out first.
    Key(Qt::Key_Down, Qt::AltModifier);  // accept without "="
    QCOMPARE(combo_->GetText(), std::string("4"));
  }

  void clearedDisplayAcceptsAsEmpty() {
    combo_->SetText("5");
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_Delete);  // C
    QCOMPARE(Calc()->CalcDisplay(), std::string("0."));
    // A display of "0." left by C is accepted as empty text, not as a zero.
    Key(Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(combo_->GetText(), std::string());
  }

  void leavingWithANonNumberGivesZero() {
    combo_->SetText("x");
    other_->setFocus();
    QCOMPARE(combo_->GetText(), std::string("0"));
    // The text is corrected at once, but the focus comes back later, hence the wait.
    QTRY_VERIFY(combo_->Edit()->hasFocus());
  }
};

QTEST_MAIN(CalculatorTest)
#include "calculator_qtest.moc"
