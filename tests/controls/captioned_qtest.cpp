// The captioned panel, list box and memo: the band's place and paint, dragging
// by the band, double clicks on it, and the focus rules.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "qtestutil.h"
#include "captioned.h"
#include "colors.h"

namespace {

// Drives a caption panel, list box and memo through Qt Test and checks their geometry, pixels,
// position and focus. Before each test or data row init builds a window with one panel and one
// line edit, and cleanup deletes it along with its children. Tests set options first, then compare
// margins and grabbed pixels or send mouse and key events at fixed points. Those points rely on
// the band starting 3 pixels in and being 18 high, so a change of the band's size means changing
// them too.
const TColor kBand = RGBColor(200, 20, 20);

}  // namespace

class CaptionedTest : public QObject {
  Q_OBJECT

 private:
  QWidget* window_ = nullptr;
  TZephPanel* panel_ = nullptr;
  QLineEdit* edit_ = nullptr;

 private:
  // Makes edit_ the next stop after w, so that Tab has somewhere to go. It stands outside the
  // private slots because Qt Test would run it as a test there.
  void setTabOrderFor(QWidget* w) { QWidget::setTabOrder(w, edit_); }

 private slots:
  void init() {
    window_ = new QWidget;
    window_->resize(400, 300);
    panel_ = new TZephPanel(window_);
    panel_->setGeometry(20, 20, 200, 120);
    edit_ = new QLineEdit(window_);
    edit_->move(20, 250);
    // The focus tests depend on this: a widget reports hasFocus only in an active window.
    QVERIFY(testutil::ShowActive(window_));
  }

  void cleanup() {
    // Takes the panel, the line edit and any list box or memo a test parented to the window with
    // it. panel_ and edit_ keep their old values, so use them only after the next init.
    delete window_;
    window_ = nullptr;
  }

  void initialValues() {
    QCOMPARE(panel_->Options(), TZephComponentOptions(ocNoCaption));
    QCOMPARE(panel_->CaptionColor(), clActiveCaption);
    QCOMPARE(panel_->CaptionTextColor(), clInactiveCaptionText);
    QCOMPARE(panel_->TextAlign(), taLeftJustify);
    TZephListBox list;
    QCOMPARE(list.CaptionColor(), clInactiveCaption);
    QCOMPARE(list.Options(), TZephComponentOptions(ocNoCaption));
    TZephMemo memo;
    QCOMPARE(memo.CaptionColor(), clActiveCaption);
  }

  void bandTakesItsPlacePerOption() {
    // Taken while the caption is off. The band's margins are checked as an addition to these,
    // whatever the panel's own margins are.
    const QMargins plain = panel_->contentsMargins();
    QVERIFY(panel_->Band()->BandRect().isEmpty());
    panel_->SetOptions(0);
    // The top margin is 3 of border, 18 of band and 1 for the line under it, 22 in all. The small
    // band has 14 instead of 18, which gives 18. The band's width is 200 - 3 - 3 = 194.
    QCOMPARE(panel_->contentsMargins(), plain + QMargins(3, 22, 3, 3));
    QCOMPARE(panel_->Band()->BandRect(), QRect(3, 3, 194, 18));
    panel_->SetOptions(ocSmallCaption);
    QCOMPARE(panel_->contentsMargins(), plain + QMargins(3, 18, 3, 3));
    QCOMPARE(panel_->Band()->BandRect(), QRect(3, 3, 194, 14));
    panel_->SetOptions(ocNoCaption);
    QCOMPARE(panel_->contentsMargins(), plain);
  }

  void bandIsPaintedInTheCaptionColour() {
    panel_->SetOptions(0);
    panel_->SetCaptionColor(kBand);
    panel_->SetCaption("Title");
    const QImage img = panel_->grab().toImage();
    // x = 150 is well to the right of the short title, so this pixel shows the bare band.
    QCOMPARE(img.pixelColor(150, 10), toQColor(kBand));
    QCOMPARE(img.pixelColor(150, 21), toQColor(clBtnFace));  // the line under the band
    // The caption text is drawn at the band's left.
    bool text = false;
    for (int x = 5; x < 40; ++x)
      for (int y = 4; y < 20; ++y) text |= img.pixelColor(x, y) != toQColor(kBand);
    QVERIFY(text);
  }

  void listBoxAndMemoHostTheBand() {
    auto* list = new TZephListBox(window_);
    list->setGeometry(230, 20, 150, 120);
    list->SetOptions(0);
    list->SetCaptionColor(kBand);
    list->SetCaption("Words");
    // Thirty items are more than 120 pixels can show, which brings up the vertical scroll bar
    // checked below.
    for (int i = 0; i < 30; ++i) list->addItem(QString("item %1").arg(i));
    list->show();
    QTRY_COMPARE(list->viewport()->geometry().top(), 22 + 2);  // band, then the sunken edge
    QCOMPARE(list->grab().toImage().pixelColor(100, 10), toQColor(kBand));
    // The scroll bar stays below the band, inside the edge.
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    // Qt puts the scroll bar into a container widget. The container's geometry is in the list's
    // coordinates, while the bar's own is relative to the container.
    const QRect bar = list->verticalScrollBar()->parentWidget()->geometry();
    QCOMPARE(bar.top(), 22 + 2);
    // QRect::right() is the last column inside, hence the - 1; then come 3 of border and 2 of
    // sunken edge: 150 - 1 - 3 - 2 = 144.
    QCOMPARE(bar.right(), list->width() - 1 - 3 - 2);
    QCOMPARE(bar.bottom(), list->height() - 1 - 3 - 2);
    list->SetOptions(ocNoCaption);
    QTRY_COMPARE(list->verticalScrollBar()->parentWidget()->geometry().top(), list->frameWidth());
    auto* memo = new TZephMemo(window_);
    memo->setGeometry(230, 150, 150, 80);
    memo->SetOptions(ocSmallCaption);
    memo->show();
    QTRY_COMPARE(memo->viewport()->geometry().top(), 18 + 2);
  }

  void dragByTheBand() {
    panel_->SetOptions(0);
    const QPoint start = panel_->pos();
    QTest::mousePress(panel_, Qt::LeftButton, {}, QPoint(50, 10));
    // Built by hand so that the left button counts as held during the move. The point is 30 right
    // and 15 down from the press and already below the band, so a drag must go on outside it.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 25), panel_->mapToGlobal(QPointF(80, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel_, &move);
    // The point is relative to the panel, which has moved by now, so on the screen it lies another
    // 30, 15 further. The check below holds only if the release adds no movement.
    QTest::mouseRelease(panel_, Qt::LeftButton, {}, QPoint(80, 25));
    QCOMPARE(panel_->pos(), start + QPoint(30, 15));
  }

  void noDragWithNoDragUsingCaption() {
    // ocNoCaption is not set here. The events are the same as in dragByTheBand, so the option
    // alone makes the difference.
    panel_->SetOptions(ocNoDragUsingCaption);
    const QPoint start = panel_->pos();
    QTest::mousePress(panel_, Qt::LeftButton, {}, QPoint(50, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 25), panel_->mapToGlobal(QPointF(80, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel_, &move);
    QTest::mouseRelease(panel_, Qt::LeftButton, {}, QPoint(80, 25));
    QCOMPARE(panel_->pos(), start);
  }

  void doubleClickOnTheBandChangesNothing() {
    panel_->SetOptions(0);
    auto* list = new TZephListBox(window_);
    list->setGeometry(230, 20, 150, 120);
    list->SetOptions(0);
    list->show();
    int dbl = 0;
    connect(list, &QListWidget::itemDoubleClicked, [&] { ++dbl; });
    // Gives the list an item that a double click falling through the band could activate; dbl must
    // stay 0.
    list->addItem("one");
    for (QWidget* w : {static_cast<QWidget*>(panel_), static_cast<QWidget*>(list)}) {
      const QRect before = w->geometry();
      QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(40, 10));
      QCOMPARE(w->geometry(), before);
    }
    QCOMPARE(dbl, 0);
  }

  void clickOnThePanelKeepsTheFocus() {
    edit_->setFocus();
    QTRY_VERIFY(edit_->hasFocus());
    // The first click meets the panel without a caption, the second one, at y = 10, the band.
    // Neither may take the focus from edit_.
    QTest::mouseClick(panel_, Qt::LeftButton, {}, QPoint(100, 80));
    QVERIFY(edit_->hasFocus());
    panel_->SetOptions(0);
    QTest::mouseClick(panel_, Qt::LeftButton, {}, QPoint(100, 10));
    QVERIFY(edit_->hasFocus());
  }

  // The memo has two alignment settings. Centre in either one gives centre, otherwise right in
  // either gives right, and left needs both to be left.
  void memoAlignment_data() {
    QTest::addColumn<int>("textAlign");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("shown");
    QTest::newRow("left") << int(taLeftJustify) << int(taLeftJustify) << int(Qt::AlignLeft);
    QTest::newRow("TextAlign centre") << int(taCenter) << int(taLeftJustify) << int(Qt::AlignHCenter);
    QTest::newRow("Alignment centre") << int(taLeftJustify) << int(taCenter) << int(Qt::AlignHCenter);
    QTest::newRow("TextAlign right") << int(taRightJustify) << int(taLeftJustify) << int(Qt::AlignRight);
    QTest::newRow("Alignment right") << int(taLeftJustify) << int(taRightJustify) << int(Qt::AlignRight);
    QTest::newRow("centre wins over right") << int(taRightJustify) << int(taCenter) << int(Qt::AlignHCenter);
  }

  void memoAlignment() {
    QFETCH(int, textAlign);
    QFETCH(int, alignment);
    QFETCH(int, shown);
    auto* memo = new TZephMemo(window_);
    memo->setGeometry(150, 150, 240, 100);
    memo->show();
    memo->SetText("short\r\nline");
    // Set after the text, so lines already in the memo must be realigned as well.
    memo->SetTextAlign(TAlignment(textAlign));
    memo->SetAlignment(TAlignment(alignment));
    QCOMPARE(int(memo->EffectiveAlignment()), shown);
    // Where the first line starts on screen.
    QTextCursor c(memo->document());
    // The new cursor stands at position 0, so cursorRect gives the x where the first line begins.
    memo->setTextCursor(c);
    const int x = memo->cursorRect().x();
    const int w = memo->viewport()->width();
    if (shown == int(Qt::AlignLeft)) QVERIFY(x < 10);
    // A centred word begins left of the middle, so its start is expected between a quarter and
    // half of the width.
    if (shown == int(Qt::AlignHCenter)) QVERIFY(x > w / 4 && x < w / 2);
    if (shown == int(Qt::AlignRight)) QVERIFY(x > w / 2);
    // Aligning must not touch the text, and the CR LF line end must come back as it was set.
    QCOMPARE(memo->Text(), std::string("short\r\nline"));
  }

  void tabInTheMemoMovesTheFocus() {
    auto* memo = new TZephMemo(window_);
    memo->setGeometry(150, 150, 240, 80);
    memo->show();
    setTabOrderFor(memo);
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClicks(memo, "ab");
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(!memo->hasFocus());
    // The Tab may not end up in the text as a character.
    QCOMPARE(memo->Text(), std::string("ab"));
  }

  void emptyListBoxShowsItsFocus() {
    auto* list = new TZephListBox(window_);
    list->setGeometry(230, 20, 150, 120);
    list->show();
    const QRect r = list->EmptyFocusRect();
    // Counts the pixels in the top row of the focus rectangle that differ from its centre, which
    // serves as the background.
    auto markPixels = [&] {
      const QImage img = list->viewport()->grab().toImage();
      const QColor base = img.pixelColor(r.center().x(), r.center().y());
      int n = 0;
      for (int x = r.left(); x <= r.right(); ++x) n += img.pixelColor(x, r.top()) != base;
      return n;
    };
    edit_->setFocus();
    QTRY_VERIFY(edit_->hasFocus());
    QCOMPARE(markPixels(), 0);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // A broken line is enough: more than a quarter of the row must be marked.
    QVERIFY(markPixels() > r.width() / 4);
    edit_->setFocus();
    QTRY_COMPARE(markPixels(), 0);
  }
};

QTEST_MAIN(CaptionedTest)
#include "captioned_qtest.moc"
