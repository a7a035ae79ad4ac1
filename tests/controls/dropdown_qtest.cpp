// The drop-down box driven through real key and mouse events: key routing
// while closed and open, cancelling by a click elsewhere, the focus after
// closing, and a pick-list choice made with the mouse.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "qtestutil.h"
#include "listcombo.h"

namespace {

// Every item ends with a semicolon, and the tests address the rows by index from 0: 0 is "alpha",
// 1 is "beta", 2 is "gamma".
const char* kItems = "alpha;beta;gamma;";

// Focus changes are counted apart from the log, so a focus move never disturbs an exact comparison
// of the logged words.
struct Logged {
  std::string log;
  int enters = 0;
  int exits = 0;
};

}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, and for each data row of
// keyRouting, so every run has its own window and an empty record. The box's handlers write into
// logged_, and the tests compare that record with the box's text, focus and open state.
class DropDownTest : public QObject {
  Q_OBJECT

 private:
  // Owns the box and the line edit through the Qt parent relation, so deleting it is enough to
  // remove all three.
  QWidget* window_ = nullptr;
  TListCombo* combo_ = nullptr;
  QLineEdit* other_ = nullptr;
  Logged logged_;

  // The space goes only between words, so two events read "closeup change" and no event at all
  // leaves an empty string.
  void Log(const char* what) {
    if (!logged_.log.empty()) logged_.log += ' ';
    logged_.log += what;
  }

  // Keys go where the application sends them: to the focus widget.
  static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* f = QApplication::focusWidget();
    // A failed check returns from this helper alone, which keeps the key from being sent to a null
    // widget. The calling test goes on with the failure recorded.
    QVERIFY(f);
    QTest::keyClick(f, key, mods);
  }

  // Relies on the focus that init() put in the edit. It drops the "dropdown" entry at the end, so
  // a log expected after Open() covers only what follows the opening.
  void Open() {
    Key(Qt::Key_Down, Qt::AltModifier);
    QVERIFY(combo_->DroppedDown());
    logged_.log.clear();
  }

 private slots:
  // The order matters: the text is set before the handlers are attached, so "change" is not logged
  // for it, and the handlers are attached before the window is shown, so the first focus makes
  // enters 1. The focus tests count from that 1.
  void init() {
    window_ = new QWidget;
    window_->resize(300, 200);
    combo_ = new TListCombo(window_);
    combo_->move(10, 10);
    other_ = new QLineEdit(window_);
    other_->move(10, 80);
    // 150 is the width the popup must have, which popupOpensBelowTheBox checks; kind 2 opens the
    // list built from kItems.
    combo_->SetEditorKind(150, 2, kItems);
    combo_->SetText("beta");
    logged_ = Logged();
    combo_->OnDropDown = [this](QObject*) { Log("dropdown"); };
    combo_->OnCloseUp = [this](QObject*) { Log("closeup"); };
    combo_->OnChange = [this](QObject*) { Log("change"); };
    combo_->OnEnter = [this](QObject*) { ++logged_.enters; };
    combo_->OnExit = [this](QObject*) { ++logged_.exits; };
    QVERIFY(testutil::ShowActive(window_));
    combo_->Edit()->setFocus();
    QTRY_VERIFY(combo_->Edit()->hasFocus());
  }

  void cleanup() {
    // Deletes the children too. After destroyedWhileOpen the box has already left its parent's
    // child list, so it is not deleted twice.
    delete window_;
    window_ = nullptr;
  }

  // One row is one run of keyRouting. Keys and modifiers travel as int and are cast back there.
  // The word "change" in the expected log also tells keyRouting which text to expect.
  void keyRouting_data() {
    QTest::addColumn<QString>("state");  // closed, open, disabled, readonly
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("openAfter");
    const int alt = Qt::AltModifier, none = Qt::NoModifier;
    QTest::newRow("closed Alt+Down opens") << "closed" << int(Qt::Key_Down) << alt << "dropdown" << true;
    QTest::newRow("closed Alt+Up opens") << "closed" << int(Qt::Key_Up) << alt << "dropdown" << true;
    QTest::newRow("closed Down does nothing") << "closed" << int(Qt::Key_Down) << none << "" << false;
    QTest::newRow("closed Up does nothing") << "closed" << int(Qt::Key_Up) << none << "" << false;
    QTest::newRow("closed Enter does nothing") << "closed" << int(Qt::Key_Return) << none << "" << false;
    QTest::newRow("closed Esc does nothing") << "closed" << int(Qt::Key_Escape) << none << "" << false;
    QTest::newRow("open Alt+Down accepts") << "open" << int(Qt::Key_Down) << alt << "closeup change" << false;
    QTest::newRow("open Alt+Up accepts") << "open" << int(Qt::Key_Up) << alt << "closeup change" << false;
    QTest::newRow("open Enter accepts") << "open" << int(Qt::Key_Return) << none << "closeup change" << false;
    QTest::newRow("open Esc cancels") << "open" << int(Qt::Key_Escape) << none << "closeup" << false;
    QTest::newRow("open Down stays open") << "open" << int(Qt::Key_Down) << none << "" << true;
    QTest::newRow("open Up stays open") << "open" << int(Qt::Key_Up) << none << "" << true;
    QTest::newRow("disabled Alt+Down") << "disabled" << int(Qt::Key_Down) << alt << "" << false;
    QTest::newRow("read-only Alt+Down") << "readonly" << int(Qt::Key_Down) << alt << "" << false;
  }

  // The picked row 2 differs from the starting text, so accepting and cancelling can be told
  // apart: "open Enter accepts" logs "closeup change" and leaves "gamma", while "open Esc cancels"
  // logs "closeup" and leaves "beta".
  void keyRouting() {
    QFETCH(QString, state);
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, log);
    QFETCH(bool, openAfter);
    if (state == "open") {
      Open();
      // A row picked with the mouse is what acceptance would take.
      combo_->ListPopup()->SelectIndex(2);
    } else if (state == "disabled") {
      combo_->setEnabled(false);
    } else if (state == "readonly") {
      combo_->SetReadOnly(true);
    }
    logged_.log.clear();
    // A disabled widget gives up the focus, so Key() would no longer reach the box's edit; the
    // press is sent to the edit directly.
    if (state == "disabled")
      QTest::keyClick(combo_->Edit(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    else
      Key(Qt::Key(key), Qt::KeyboardModifiers(mods));
    QCOMPARE(QString::fromStdString(logged_.log), log);
    QCOMPARE(combo_->DroppedDown(), openAfter);
    const bool accepted = log.contains("change");
    QCOMPARE(QString::fromStdString(combo_->GetText()), accepted ? QString("gamma") : QString("beta"));
  }

  // A close-up handler that reads the text still gets the old value: "beta" inside OnCloseUp,
  // "alpha" once the key has been handled. This handler replaces the logging one from init().
  void closeUpBeforeTextChanges() {
    std::string textAtCloseUp;
    combo_->OnCloseUp = [&](QObject*) { textAtCloseUp = combo_->GetText(); };
    Open();
    combo_->ListPopup()->SelectIndex(0);
    Key(Qt::Key_Return);
    QCOMPARE(textAtCloseUp, std::string("beta"));
    QCOMPARE(combo_->GetText(), std::string("alpha"));
  }

  // Row 0 is selected first, so a click that accepted instead of cancelling would show as "alpha"
  // and a logged "change". The single exit shows that the focus left the box as a whole.
  void clickElsewhereCancelsAndTheOtherGetsTheClick() {
    Open();
    combo_->ListPopup()->SelectIndex(0);
    QTest::mouseClick(other_, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!combo_->DroppedDown());
    QVERIFY(!combo_->ListPopup()->isVisible());
    QCOMPARE(combo_->GetText(), std::string("beta"));
    QCOMPARE(QString::fromStdString(logged_.log), QString("closeup"));
    QTRY_VERIFY(other_->hasFocus());
    QCOMPARE(logged_.exits, 1);
  }

  // Opening moves the focus from the edit to the box, and closing moves it back. Both moves stay
  // inside the control, so neither may count as an enter or exit.
  void focusReturnsToTheEditWithoutASecondEnter() {
    QCOMPARE(logged_.enters, 1);
    Open();
    QVERIFY(combo_->hasFocus());  // the box routes the keys while open
    Key(Qt::Key_Escape);
    QVERIFY(!combo_->DroppedDown());
    QVERIFY(combo_->Edit()->hasFocus());
    QCOMPARE(logged_.enters, 1);
    QCOMPARE(logged_.exits, 0);
  }

  // The popup is a window of its own, yet the main window must stay the active one and the box
  // must keep the focus even while a mouse button is pressed on the list; otherwise keys would
  // stop reaching the box.
  void popupNeverTakesTheFocus() {
    Open();
    TListBoxPopup* popup = combo_->ListPopup();
    QVERIFY(popup->isVisible());
    QVERIFY(popup->isWindow());
    QVERIFY(QApplication::activeWindow() == window_);
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(10, 5));
    QVERIFY(combo_->hasFocus());
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(10, 5));
  }

  void popupOpensBelowTheBox() {
    Open();
    const QPoint boxTop = combo_->mapToGlobal(QPoint(0, 0));
    TListBoxPopup* popup = combo_->ListPopup();
    // The box ends at its top + height - 1, so the added 1 leaves one pixel row free between box
    // and popup.
    QCOMPARE(popup->pos(), QPoint(boxTop.x(), boxTop.y() + combo_->height() + 1));
    QCOMPARE(popup->width(), 150);
    QCOMPARE(popup->height(), combo_->DropDownHeight());
  }

  // With the window top 60 pixels above the screen's last row, the list has to go above the box.
  // Its last pixel row then lies on the box's first: for a box top of 900 and a popup height of
  // 60, the popup starts at 841 and ends at 900.
  void popupOpensAboveNearTheScreenBottom() {
    const QRect screen = combo_->screen()->geometry();
    window_->move(screen.left(), screen.bottom() - 60);
    // The window system may carry out the move later, so the test waits for it before opening.
    QTRY_COMPARE(window_->pos().y(), screen.bottom() - 60);
    Open();
    const QPoint boxTop = combo_->mapToGlobal(QPoint(0, 0));
    TListBoxPopup* popup = combo_->ListPopup();
    QCOMPARE(popup->pos().y(), boxTop.y() - popup->height() + 1);
  }

  void zeroDropDownWidthIsTheBoxWidth() {
    combo_->SetEditorKind(0, 2, kItems);
    Open();
    QCOMPARE(combo_->ListPopup()->width(), combo_->width());
  }

  // The text is emptied first, so "gamma" can only come from the click.
  void pickWithTheMouse() {
    combo_->SetText("");
    Open();
    TListBoxPopup* popup = combo_->ListPopup();
    // Rows start 4 pixels below the popup's top. With an item height of 16, row 2 covers 36 to 51
    // and the click lands at 50; dividing 50 by 16 without taking off the 4 would give row 3,
    // which does not exist.
    const int ih = popup->ItemHeight();
    // Row 2 ("gamma"), two pixels above its bottom: still that row.
    const QPoint at(20, 2 + 2 + 2 * ih + ih - 2);
    QTest::mouseClick(popup, Qt::LeftButton, {}, at);
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->Edit()->text(), QString("gamma"));
    QVERIFY(combo_->Edit()->hasFocus());
  }

  // A click on the box's own button while the list is open takes the selected row, unlike a click
  // on another widget, which cancels.
  void buttonClickOpensAndSecondClickAccepts() {
    const QPoint button(combo_->width() - 5, combo_->height() / 2);
    QTest::mouseClick(combo_, Qt::LeftButton, {}, button);
    QVERIFY(combo_->DroppedDown());
    combo_->ListPopup()->SelectIndex(0);
    logged_.log.clear();
    QTest::mouseClick(combo_, Qt::LeftButton, {}, button);
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(QString::fromStdString(logged_.log), QString("closeup change"));
    QCOMPARE(combo_->GetText(), std::string("alpha"));
  }

  // The resize at the end changes the width by one pixel because Qt sends no resize event for an
  // unchanged size, and the edit is laid out anew only then.
  void kindZeroNeverOpens() {
    combo_->SetEditorKind(0, 0, nullptr);
    logged_.log.clear();
    Key(Qt::Key_Down, Qt::AltModifier);
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(QString::fromStdString(logged_.log), QString());
    // The edit covers the button area from the next layout on.
    combo_->resize(combo_->width() + 1, combo_->height());
    QCOMPARE(combo_->Edit()->width(), combo_->width() - 3);
  }

  void textRules() {
    logged_.log.clear();
    combo_->SetText("beta");
    QCOMPARE(QString::fromStdString(logged_.log), QString());  // identical text: no OnChange
    // QLineEdit::setText clears the modified flag, yet after SetText it must be set, even for
    // identical text.
    QVERIFY(combo_->Edit()->isModified());
    // Zero does not mean an empty field: it sets the limit to 255, and the 300 characters below
    // are cut to that.
    combo_->SetMaxLength(0);
    QCOMPARE(combo_->GetMaxLength(), 255);
    combo_->SetText(std::string(300, 'x'));
    QCOMPARE(combo_->GetText().size(), size_t(255));
    // Characters cp1251 cannot hold are refused.
    combo_->SetText("");
    // Each of the four characters is a single QChar, so each gets its own key press; only the
    // second is dropped.
    for (QChar ch : QString::fromUtf8("a\u4e2db\u0436")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(combo_->Edit(), &press);
    }
    QCOMPARE(combo_->Edit()->text(), QString::fromUtf8("ab\u0436"));
  }

  void borderStyleKeepsTheText() {
    combo_->SetBorderStyle(0);
    QCOMPARE(combo_->GetText(), std::string("beta"));
  }

  // Whether SetBounds may change the height depends on the height at that moment. If the minimum
  // were 20, asking for 40 at height 20 would leave 20; after a plain resize to 40, asking for 50
  // gives 50.
  void minSizing() {
    combo_->SetMinSizing(true);
    const int minH = combo_->MinHeight();
    combo_->resize(combo_->width(), 5);
    QCOMPARE(combo_->height(), minH);
    combo_->SetBounds(0, 0, 100, minH + 20);  // at the minimum: stays there
    QCOMPARE(combo_->height(), minH);
    combo_->resize(100, minH + 20);
    combo_->SetBounds(0, 0, 100, minH + 30);  // above it: free
    QCOMPARE(combo_->height(), minH + 30);
  }

  // One press, drag and release picks a row. Qt keeps sending mouse events to the widget that was
  // pressed, so the move and the release go to the box, not the popup. Entering the list ends the
  // tracking and selects the row under the mouse.
  void dragFromTheButtonIntoThePopup() {
    combo_->SetText("");
    const QPoint button(combo_->width() - 5, combo_->height() / 2);
    QTest::mousePress(combo_, Qt::LeftButton, {}, button);
    QVERIFY(combo_->DroppedDown());
    QVERIFY(combo_->Tracking());
    TListBoxPopup* popup = combo_->ListPopup();
    // Three pixels into row 1: with an item height of 16 this is y = 23, and 23 less the 4 above
    // the rows lies in the second 16 pixels.
    const QPoint inList = popup->mapToGlobal(QPoint(20, 2 + 2 + popup->ItemHeight() + 3));
    QMouseEvent move(QEvent::MouseMove, combo_->mapFromGlobal(inList), inList, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(combo_, &move);
    QVERIFY(!combo_->Tracking());
    QCOMPARE(popup->Items().ItemIndex, 1);
    QMouseEvent up(QEvent::MouseButtonRelease, combo_->mapFromGlobal(inList), inList, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(combo_, &up);
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->GetText(), std::string("beta"));
  }

  // The zero timer can fire only if events are processed during the wait, so a plain sleep would
  // leave ran false.
  void waitWithMessagesProcessesEvents() {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    WaitWithMessages(20);
    QVERIFY(ran);
    WaitWithMessages(0);  // one pass, no wait
  }

  void destroyedWhileOpen() {
    Open();
    // QPointer turns null when its object is destroyed, which shows that the popup went with the
    // box.
    QPointer<TListBoxPopup> popup = combo_->ListPopup();
    delete combo_;
    combo_ = nullptr;
    QVERIFY(popup.isNull());
    // The application filter is gone with the box: clicks go on as usual.
    QTest::mouseClick(other_, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(other_->hasFocus());
  }

  // Counts handler calls per key, and key presses arriving at the window. F5 and Shift type
  // nothing, so they have no press stage; Return and Esc do.
  void closedBoxRunsTheKeyStagesOncePerKey() {
    int downs = 0, presses = 0, reachedWindow = 0;
    combo_->OnKeyDown = [&](QObject*, uint16_t&, TShiftState) { ++downs; };
    combo_->OnKeyPress = [&](QObject*, char&) { ++presses; };
    struct Counter : QObject {
      int* n;
      explicit Counter(int* c) : n(c) {}
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++*n;
        // Returning false lets the event go on, so counting does not alter the routing.
        return false;
      }
    } counter(&reachedWindow);
    window_->installEventFilter(&counter);
    struct Case {
      Qt::Key key;
      int downs, presses;
    };
    // Esc runs the box's own key-down handling, which fires OnKeyDown once more.
    for (const Case c : {Case{Qt::Key_F5, 1, 0}, Case{Qt::Key_Return, 1, 1}, Case{Qt::Key_Shift, 1, 0},
                         Case{Qt::Key_Escape, 2, 1}}) {
      downs = presses = reachedWindow = 0;
      Key(c.key);
      QCOMPARE(downs, c.downs);
      QCOMPARE(presses, c.presses);
      QCOMPARE(reachedWindow, 1);  // the key still goes on to the window (its default button)
    }
    window_->removeEventFilter(&counter);
  }

  // The focus going to another window and coming back leaves both counts alone; only a move to
  // another widget of the same window is an exit.
  void anotherWindowTakingTheFocusIsNoExit() {
    QCOMPARE(logged_.enters, 1);
    QWidget box;  // a message box over the window, say
    auto* button = new QLineEdit(&box);
    QVERIFY(testutil::ShowActive(&box));
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    QCOMPARE(logged_.exits, 0);
    box.hide();
    QVERIFY(testutil::ShowActive(window_));
    QTRY_VERIFY(combo_->Edit()->hasFocus());
    QCOMPARE(logged_.enters, 1);
    QCOMPARE(logged_.exits, 0);
    // Inside the window the focus still counts.
    other_->setFocus();
    QTRY_VERIFY(other_->hasFocus());
    QCOMPARE(logged_.exits, 1);
  }

  // Losing the focus to another window must neither change the text nor pull the focus back, so
  // the other field's focus is checked again at the end.
  void calculatorKeepsItsTextWhileAnotherWindowHasTheFocus() {
    combo_->SetEditorKind(0, 1, nullptr);
    combo_->SetText("abc");
    QWidget box;
    auto* field = new QLineEdit(&box);
    QVERIFY(testutil::ShowActive(&box));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(combo_->GetText(), std::string("abc"));
    QVERIFY(field->hasFocus());
  }
};

// Supplies main() with a QApplication and runs the slots. The moc file is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(DropDownTest)
#include "dropdown_qtest.moc"
