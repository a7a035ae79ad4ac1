// The list pop-up and the two pop-up kinds of the list combo, driven through
// the combo as the grid's editor and the training dialog use it.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "qtestutil.h"
#include "listcombo.h"

namespace {

// "i00;i01;...;" for n items.
std::string Numbered(int n) {
  // The trailing ";" matters: the loader keeps an item only if a ";" follows it. Numbers are
  // padded to two digits, so n = 12 ends in "i11;".
  std::string s;
  for (int i = 0; i < n; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "i%02d;", i);
    s += buf;
  }
  return s;
}

}  // namespace

// Qt Test runs init() before each test slot and cleanup() after it, so no test sees another's
// text, items or open pop-up.
class ListComboTest : public QObject {
  Q_OBJECT

 private:
  QWidget* window_ = nullptr;
  TListCombo* combo_ = nullptr;
  QLineEdit* other_ = nullptr;

  // Keys go to whatever widget holds the focus, not to the combo by name, so the tests also cover
  // how keys travel while a pop-up is open. The check keeps keyClick from getting a null widget.
  static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* f = QApplication::focusWidget();
    QVERIFY(f);
    QTest::keyClick(f, key, mods);
  }

 private slots:
  void init() {
    window_ = new QWidget;
    window_->resize(300, 300);
    combo_ = new TListCombo(window_);
    combo_->move(10, 10);
    other_ = new QLineEdit(window_);
    other_->move(10, 250);
    // The window must be active before the focus is set, as hasFocus() stays false in an inactive
    // one.
    QVERIFY(testutil::ShowActive(window_));
    combo_->Edit()->setFocus();
    QTRY_VERIFY(combo_->Edit()->hasFocus());
  }

  void cleanup() {
    // Deleting the window deletes its child widgets too; init() sets the other pointers anew.
    delete window_;
    window_ = nullptr;
  }

  void rowHeightFromThePopupFont() {
    combo_->SetEditorKind(120, 2, "a;b;c;");
    TListBoxPopup* p = combo_->ListPopup();
    QCOMPARE(p->ItemHeight(), QFontMetrics(p->font()).height() + 4);
    // Three rows plus 8 pixels of border: with rows of 17 that is 3 * 17 + 8 = 59.
    QCOMPARE(p->height(), 3 * p->ItemHeight() + 8);
    QCOMPARE(combo_->DropDownHeight(), p->height());
    QCOMPARE(combo_->DropDownWidth(), 120);
    QCOMPARE(p->Items().ItemIndex, 0);
  }

  void emptyListSelectsNothing() {
    combo_->SetEditorKind(120, 2, "");
    TListBoxPopup* p = combo_->ListPopup();
    // An empty list has a fixed height of 30; the row formula would give just 8.
    QCOMPARE(p->height(), 30);
    QCOMPARE(p->Items().ItemIndex, -1);
    combo_->SetText("x");
    Key(Qt::Key_Down, Qt::AltModifier);
    QVERIFY(combo_->DroppedDown());
    QCOMPARE(p->Items().ItemIndex, -1);
    Key(Qt::Key_Return);
    QCOMPARE(combo_->GetText(), std::string("x"));
  }

  void opensWithTheTextOnTheLastVisibleRow() {
    const std::string items = Numbered(20);
    combo_->SetEditorKind(120, 2, items.c_str());
    TListBoxPopup* p = combo_->ListPopup();
    QCOMPARE(p->VisibleRows(), 9);
    combo_->SetText("i12");
    Key(Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(p->Items().ItemIndex, 12);
    // Item 12 sits on the last of 9 visible rows, so the top is 12 - 9 + 1 = 4 and the offset 12 -
    // 4 = 8. The thumb position is the index over the last index, 12 / 19.
    QCOMPARE(p->TopIndex(), 4);
    QCOMPARE(p->SelOffset(), 8);
    QCOMPARE(p->ThumbPos(), 12.0f / 19.0f);
    // Not among the items: the first row is lit and the text stays.
    Key(Qt::Key_Escape);
    combo_->SetText("zzz");
    Key(Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(p->Items().ItemIndex, 0);
    // Highlight and text are separate here: row 0 is lit, yet Enter hands back ListText().
    QCOMPARE(p->ListText(), std::string("zzz"));
    Key(Qt::Key_Return);
    QCOMPARE(combo_->GetText(), std::string("zzz"));
  }

  void heldDownButtonRepeats() {
    const std::string items = Numbered(12);
    combo_->SetEditorKind(120, 2, items.c_str());
    Key(Qt::Key_Down, Qt::AltModifier);
    TListBoxPopup* p = combo_->ListPopup();
    QVERIFY(p->Timer().isActive());
    QCOMPARE(p->Timer().interval(), 50);
    const TListGeometry g = ListPopupGeometry(p->width(), p->height(), p->ThumbPos());
    QTest::mousePress(p, Qt::LeftButton, {}, g.Down.center());
    QVERIFY(p->ScrollingDown());
    QCOMPARE(p->Items().ItemIndex, 0);  // the first step comes with the first tick
    // Ticks are made by hand, so the steps don't depend on the 50 ms clock. Eight of them light
    // rows 0 to 8, which all fit without scrolling.
    for (int i = 1; i <= 8; ++i) p->RepeatTick();
    QCOMPARE(p->Items().ItemIndex, 8);
    QCOMPARE(p->TopIndex(), 0);
    p->RepeatTick();  // the highlight is on the last visible row: the list scrolls
    QCOMPARE(p->Items().ItemIndex, 9);
    QCOMPARE(p->TopIndex(), 1);
    // Two of these ten ticks go from 9 to 11; the other eight must change nothing.
    for (int i = 0; i < 10; ++i) p->RepeatTick();
    QCOMPARE(p->Items().ItemIndex, 11);  // stops at the last item
    QCOMPARE(p->ThumbPos(), 1.0f);
    QCOMPARE(p->ListText(), std::string("i11"));
    // Released off the button: the box stays open.
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(!p->ScrollingDown());
    QVERIFY(combo_->DroppedDown());
    Key(Qt::Key_Return);
    QCOMPARE(combo_->GetText(), std::string("i11"));
    QVERIFY(!p->Timer().isActive());
  }

  void escRestoresTheSavedText() {
    combo_->SetEditorKind(120, 2, "a;b;c;");
    combo_->SetText("b");
    Key(Qt::Key_Down, Qt::AltModifier);
    TListBoxPopup* p = combo_->ListPopup();
    // This changes the pop-up's pending text to "c" while the box stays open; Esc must drop it.
    p->SelectIndex(2);
    QCOMPARE(p->ListText(), std::string("c"));
    Key(Qt::Key_Escape);
    QCOMPARE(combo_->GetText(), std::string("b"));
    QVERIFY(!p->Timer().isActive());
  }

  void thumbDrag() {
    const std::string items = Numbered(20);
    combo_->SetEditorKind(120, 2, items.c_str());
    combo_->SetText("i00");
    Key(Qt::Key_Down, Qt::AltModifier);
    TListBoxPopup* p = combo_->ListPopup();
    const QRect track = ListPopupGeometry(p->width(), p->height(), 0).Track;
    // A press at the very end of the track takes the thumb there at once: item 19, with top row 20
    // - 9 = 11.
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(track.center().x(), track.bottom()));
    QVERIFY(p->DraggingThumb());
    QCOMPARE(p->Items().ItemIndex, 19);
    QCOMPARE(p->TopIndex(), 11);
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(track.center().x(), track.bottom()));
    QVERIFY(!p->DraggingThumb());
    QVERIFY(combo_->DroppedDown());
    // Enter accepts the highlighted item, not the one clicked last.
    Key(Qt::Key_Return);
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->GetText(), std::string("i19"));
  }

  void thumbOnlyWhenTheItemsDoNotFit() {
    struct Case {
      int items;
      bool thumb;
    };
    // Nine rows fit, so 9 and 10 items are the two sides of the limit.
    for (const Case c : {Case{3, false}, Case{9, false}, Case{10, true}, Case{20, true}}) {
      const std::string items = Numbered(c.items);
      combo_->SetEditorKind(120, 2, items.c_str());
      // The combo is reused from case to case; this text puts the highlight, and with it the
      // thumb, at the start again.
      combo_->SetText("i00");
      Key(Qt::Key_Down, Qt::AltModifier);
      TListBoxPopup* p = combo_->ListPopup();
      QCOMPARE(p->ThumbShown(), c.thumb);
      // What the pop-up shows: the thumb's face, or the bare track.
      const TListGeometry g = ListPopupGeometry(p->width(), p->height(), p->ThumbPos());
      // The geometry yields a thumb rectangle even when no thumb is shown. Were it empty, the scan
      // below would visit no pixel and the cases without a thumb would pass unproved.
      QVERIFY(!g.Thumb.isEmpty());
      const QImage img = p->grab().toImage();
      const QRect inner = g.Thumb.adjusted(2, 2, -2, -2);  // clear of the track's own edges
      int differing = 0;
      for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) differing += img.pixelColor(x, y) != QColor(0xC0, 0xC0, 0xC0);
      // A bare track is plain C0C0C0 grey inside this rectangle, so a single other pixel means a
      // thumb was drawn.
      QCOMPARE(differing > 0, c.thumb);
      Key(Qt::Key_Escape);
    }
  }

  void pressOnAnItemReleasedOutsideLeavesTheBoxOpen() {
    combo_->SetEditorKind(120, 2, "a;b;c;");
    Key(Qt::Key_Down, Qt::AltModifier);
    TListBoxPopup* p = combo_->ListPopup();
    // Rows start 4 pixels down, so this point lies 3 pixels into the second row, "b".
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(20, 4 + p->ItemHeight() + 3));
    QCOMPARE(p->ListText(), std::string("b"));
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(20, p->height() + 40));
    QVERIFY(combo_->DroppedDown());
  }

  void calculatorKindEvaluatesLeftToRight() {
    combo_->SetEditorKind(0, 1, nullptr);
    // The calculator has its own fixed size; the width of 0 passed above plays no part.
    QCOMPARE(combo_->DropDownWidth(), 106);
    QCOMPARE(combo_->DropDownHeight(), 151);
    combo_->SetText("");
    Key(Qt::Key_Down, Qt::AltModifier);
    QVERIFY(combo_->CalcPopup()->isVisible());
    Key(Qt::Key_2);
    Key(Qt::Key_Plus, Qt::KeypadModifier);
    Key(Qt::Key_3);
    Key(Qt::Key_8, Qt::ShiftModifier);  // Shift+8 works "*"
    Key(Qt::Key_4);
    // The display shows the operand being typed, not the running total. Enter then works (2 + 3) *
    // 4 = 20; with the usual precedence it would be 14.
    QCOMPARE(combo_->CalcPopup()->CalcDisplay(), std::string("4"));
    Key(Qt::Key_Return);
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->GetText(), std::string("20"));
  }

  void calculatorEscKeepsTheText() {
    combo_->SetEditorKind(0, 1, nullptr);
    combo_->SetText("12.5");
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_7);
    // The first digit starts a new number instead of making "12.57".
    QCOMPARE(combo_->CalcPopup()->CalcDisplay(), std::string("7"));
    Key(Qt::Key_Escape);
    QCOMPARE(combo_->GetText(), std::string("12.5"));
  }

  void calculatorKindTurnsANonNumberIntoZeroOnExit() {
    combo_->SetEditorKind(0, 1, nullptr);
    combo_->SetText("abc");
    int exits = 0;
    combo_->OnExit = [&](QObject*) { ++exits; };
    other_->setFocus();
    // The text is already corrected when setFocus() returns, while the focus may come back later,
    // hence the waiting check below.
    QCOMPARE(combo_->GetText(), std::string("0"));
    QCOMPARE(exits, 1);
    QTRY_VERIFY(combo_->Edit()->hasFocus());
    // A number may leave.
    combo_->SetText("3,5");
    other_->setFocus();
    QTRY_VERIFY(other_->hasFocus());
    // A decimal comma counts as a number and is kept as typed.
    QCOMPARE(combo_->GetText(), std::string("3,5"));
  }

  void cancelDropDown() {
    combo_->SetEditorKind(120, 2, "a;b;");
    combo_->SetText("a");
    Key(Qt::Key_Down, Qt::AltModifier);
    combo_->ListPopup()->SelectIndex(1);
    // Closing from code has the same result as Esc: the highlighted "b" is dropped.
    combo_->CancelDropDown();
    QVERIFY(!combo_->DroppedDown());
    QCOMPARE(combo_->GetText(), std::string("a"));
  }
};

// This supplies main() with a QApplication. The .moc include is needed because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(ListComboTest)
#include "listcombo_qtest.moc"
