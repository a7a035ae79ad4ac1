// The 3D label: setter side effects, what its painting leaves on screen, the
// shared blink list and the fly-by colour.
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "colors.h"
#include "qtestutil.h"
#include "zephlabel.h"

namespace {

// The pixel tests compare colours exactly, so the main text, the highlight and the shadow each get
// a strong colour of their own. Counting one colour then shows whether that copy of the text was
// drawn.
const TColor kRed = RGBColor(255, 0, 0);
const TColor kBlue = RGBColor(0, 0, 255);
const TColor kGreen = RGBColor(0, 160, 0);

// A label whose "TrueType" test looks at a made-up family name.
class TTestLabel : public TZephLabel {
 public:
  using TZephLabel::TZephLabel;

 protected:
  // Keyed on the family name, so a test switches between scalable and bitmapped just by setting
  // the font, whatever fonts the machine has.
  bool IsTrueTypeFont() const override { return font().family() != "Bitmapped"; }
};

// Builds the label for the pixel tests: highlight red, shadow blue, text green. The caller owns it
// and may change single settings before taking a picture.
std::unique_ptr<TTestLabel> MakeLabel(TTextStyle style, bool light) {
  auto l = std::make_unique<TTestLabel>();
  QFont f = PlatformFont("Arial", -40, true);
  // Antialiased edges would blend into the background and match none of the three colours, which
  // would break the exact counts and the neighbour checks.
  f.setStyleStrategy(QFont::NoAntialias);
  l->setFont(f);
  // Switched off before the resize, so that the caption set later does not change the 120 by 60
  // area.
  l->SetAutoSize(false);
  l->resize(120, 60);
  l->SetTextStyle(style);
  l->SetLightTextStyle(light);
  l->SetHighlightColor(kRed);
  l->SetShadowColor(kBlue);
  l->SetFontColor(kGreen);
  l->SetCaption("HE");
  return l;
}

// A picture of the widget taken once, at construction. Later setter calls do not show in it, so a
// test takes a new one after each change it wants to see.
struct Pixels {
  QImage img;
  explicit Pixels(QWidget& w) : img(w.grab().toImage()) {}
  bool Is(int x, int y, TColor c) const {
    // A position outside the image counts as no match, so AllBeside may look one step past the
    // edge without reading invalid pixels.
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && img.pixelColor(x, y) == toQColor(c);
  }
  int Count(TColor c) const {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += Is(x, y, c);
    return n;
  }
  // Every pixel of colour `c` has a main-text pixel at (dx, dy) from it.
  bool AllBeside(TColor c, int dx, int dy) const {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (Is(x, y, c) && !Is(x + dx, y + dy, kGreen)) return false;
    // Also reached when the image has no pixel of colour `c` at all, so the tests check Count for
    // that colour first.
    return true;
  }
};

}  // namespace

// Qt Test runs each private slot as a separate test, with cleanup after it. The tests drive a
// label through its setters, then either read its state back or grab its picture and look at the
// pixels.
class ZephLabelTest : public QObject {
  Q_OBJECT

 private slots:
  // The labels of a test are destroyed when it returns, and the last one takes the shared blink
  // list with it. A label that outlives its test therefore fails here, before its list can affect
  // the next test.
  void cleanup() { QVERIFY(TBlinkList::Instance() == nullptr); }

  void initialValues() {
    TZephLabel l;
    QCOMPARE(l.TextStyle(), tsRecessed);
    QCOMPARE(l.BevelWidth(), 0);
    QCOMPARE(l.FrameSides(), TSides(0));
    QCOMPARE(l.BorderSides(), sdAll);
    QCOMPARE(l.ShadowDepth(), 2);
    QCOMPARE(l.BlinkIntervalOn(), uint16_t(500));
    QCOMPARE(l.BlinkIntervalOff(), uint16_t(500));
    QCOMPARE(l.BlinkColor(), clHighlight);
    QCOMPARE(l.BorderColor(), clBtnFace);
  }

  void angleAndRotationSideEffects() {
    TTestLabel l;
    QVERIFY(l.AutoSize());
    // Angles wrap into 0 to 359: 370 - 360 gives 10. Setting one also selects roFlat and turns
    // AutoSize off.
    l.SetAngle(370);
    QCOMPARE(l.Angle(), 10);
    QCOMPARE(l.Rotation(), roFlat);
    QVERIFY(!l.AutoSize());
    l.SetAngle(-90);
    QCOMPARE(l.Angle(), 270);
    // More than one turn below zero: a plain C++ remainder would leave -10, the label must report
    // 350.
    l.SetAngle(-370);
    QCOMPARE(l.Angle(), 350);
    l.SetRotation(roCurve);
    l.SetCenterPoint(cpLowerLeft);
    QCOMPARE(l.Angle(), 350);  // curve keeps angle and centre
    l.SetRotation(roFlat);
    QCOMPARE(l.Angle(), 0);
    QCOMPARE(l.CenterPoint(), cpCenter);
    l.SetAngle(45);
    l.SetRotation(roNone);
    QCOMPARE(l.Angle(), 0);
  }

  void rotationNeedsAScalableFont() {
    TTestLabel l;
    QFont f = l.font();
    f.setFamily("Bitmapped");
    l.setFont(f);
    // The font gives way here: asking for an angle replaces the bitmapped family with Arial and
    // keeps the 30 degrees.
    l.SetAngle(30);
    QCOMPARE(l.font().family(), QString("Arial"));
    QCOMPARE(l.Angle(), 30);
    l.setFont(f);  // a rotated label given a bitmapped font goes straight
    QCOMPARE(l.Angle(), 0);
    l.SetRotation(roNone);
    l.SetRotation(roCurve);
    QCOMPARE(l.font().family(), QString("Arial"));
  }

  void bordersSwitchAutoSizeOff() {
    TZephLabel l;
    l.SetBorderWidth(2);
    QVERIFY(!l.AutoSize());
    TZephLabel m;
    m.SetShadowDepth(5);  // not a border: AutoSize stays
    QVERIFY(m.AutoSize());
    m.SetFrameSides(sdTop);
    QVERIFY(!m.AutoSize());
  }

  void raisedLightDrawsOnlyTheHighlightUpLeft() {
    auto l = MakeLabel(tsRaised, true);
    const Pixels p(*l);
    QVERIFY(p.Count(kGreen) > 50);
    QVERIFY(p.Count(kRed) > 10);
    QCOMPARE(p.Count(kBlue), 0);
    // A red pixel at (10, 10) needs a green one at (11, 11).
    QVERIFY(p.AllBeside(kRed, 1, 1));  // every red pixel sits up-left of the text
  }

  void recessedLightDrawsOnlyTheHighlightDownRight() {
    auto l = MakeLabel(tsRecessed, true);
    const Pixels p(*l);
    QVERIFY(p.Count(kRed) > 10);
    QCOMPARE(p.Count(kBlue), 0);
    QVERIFY(p.AllBeside(kRed, -1, -1));
  }

  void raisedDrawsBothCopies() {
    auto l = MakeLabel(tsRaised, false);
    const Pixels p(*l);
    QVERIFY(p.Count(kRed) > 10);
    QVERIFY(p.Count(kBlue) > 10);
    QVERIFY(p.AllBeside(kBlue, -1, -1));
  }

  void shadowIsOffsetByTheDepth() {
    auto l = MakeLabel(tsShadow, false);
    // Differs from the initial depth of 2, so the offset measured below can only come from this
    // setter.
    l->SetShadowDepth(3);
    const Pixels p(*l);
    QVERIFY(p.Count(kBlue) > 10);
    QCOMPARE(p.Count(kRed), 0);
    // The shadow reaches 3 further right and down than the text (the text
    // covers it up-left).
    auto extent = [&](TColor c) {
      // The largest x and the largest y are tracked separately, so the result is the lower right
      // corner of the colour's bounding box and need not be a coloured pixel itself.
      QPoint m(-1, -1);
      for (int y = 0; y < p.img.height(); ++y)
        for (int x = 0; x < p.img.width(); ++x)
          if (p.Is(x, y, c)) m = QPoint(qMax(m.x(), x), qMax(m.y(), y));
      return m;
    };
    QCOMPARE(extent(kBlue) - extent(kGreen), QPoint(3, 3));
  }

  void disabledLabelHasNo3DCopies() {
    // Run for straight and for flat rotated text, as both must drop the copies when disabled.
    for (TRotation rot : {roNone, roFlat}) {
      auto l = MakeLabel(tsRaised, false);
      l->SetRotation(rot);
      l->setEnabled(false);
      const Pixels p(*l);
      QCOMPARE(p.Count(kRed), 0);
      QCOMPARE(p.Count(kBlue), 0);
      // The font colour gives way too: disabled text appears in clGrayText with a clBtnHighlight
      // copy.
      QCOMPARE(p.Count(kGreen), 0);
      QVERIFY(p.Count(clGrayText) > 50);
      QVERIFY(p.Count(clBtnHighlight) > 10);
    }
  }

  void rotatedTextIsDrawn() {
    auto l = MakeLabel(tsNormal, false);
    l->resize(80, 120);
    l->SetAngle(90);
    const Pixels p(*l);
    QVERIFY(p.Count(kGreen) > 50);
    // Standing upright: the text is taller than wide.
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    // The starting values lie outside the 80 by 120 image, so the first green pixel replaces all
    // four.
    for (int y = 0; y < p.img.height(); ++y)
      for (int x = 0; x < p.img.width(); ++x)
        if (p.Is(x, y, kGreen)) {
          minX = qMin(minX, x), maxX = qMax(maxX, x), minY = qMin(minY, y), maxY = qMax(maxY, y);
        }
    QVERIFY(maxY - minY > maxX - minX);
  }

  void curvedTextWithoutRadiusGoesStraight() {
    auto l = MakeLabel(tsNormal, false);
    l->SetRotation(roCurve);
    // The label is 60 high, so a border of 40 is more than half its height.
    l->SetBorderWidth(40);  // the radii become negative
    const Pixels curved(*l);
    l->SetRotation(roNone);
    const Pixels straight(*l);
    QCOMPARE(curved.img, straight.img);
  }

  void atMost255CharactersAreDrawn() {
    TZephLabel l;
    l.SetAutoSize(false);
    // Wide enough that the row of dots is not cut off by the label's edge, which would hide a
    // difference in the text drawn.
    l.resize(2000, 20);
    l.SetTextStyle(tsNormal);
    const std::string dots(255, '.');
    l.SetCaption(dots);
    const QImage a = l.grab().toImage();
    l.SetCaption(dots + "WWWW");
    const QImage b = l.grab().toImage();
    QCOMPARE(a, b);
    // The first W is now character 255 and must appear, which shows that the limit is not lower
    // than 255.
    l.SetCaption(std::string(254, '.') + "WWWW");
    QVERIFY(l.grab().toImage() != a);
  }

  void noFrameWithoutSidesAndBorders() {
    TZephLabel l;
    l.SetAutoSize(false);
    l.resize(40, 20);
    l.SetColor(kRed);
    QCOMPARE(Pixels(l).Count(kRed), 40 * 20);
    l.SetFrameSides(sdTop);
    l.SetBorderOuter(fsFlat);
    l.SetFlatColor(kBlue);
    const Pixels p(l);
    QCOMPARE(p.Count(clBlack), 40);  // the top line
    // The black line takes one of the 20 rows and leaves 40 by 19. The ring is two rows of 40 plus
    // two columns of 19 - 2 = 17, so 114 pixels.
    QCOMPARE(p.Count(kBlue), 2 * 40 + 2 * 17);  // the flat ring inside it
  }

  void blinkListIsSharedAndFreedWithTheLastLabel() {
    auto a = std::make_unique<TZephLabel>();
    auto b = std::make_unique<TZephLabel>();
    TBlinkList* list = TBlinkList::Instance();
    QVERIFY(list);
    QCOMPARE(list->Count(), 2);
    QVERIFY(list->Running());
    QCOMPARE(list->Phase(), 1);
    // The interval belongs to the shared list, so a value set through one label is read back
    // through the other.
    a->SetBlinkIntervalOn(300);
    QCOMPARE(b->BlinkIntervalOn(), uint16_t(300));
    a->SetFontColor(kGreen);
    b->SetFontColor(kGreen);
    a->SetBlinkColor(kRed);
    b->SetBlinkColor(kRed);
    a->SetBlinking(true);
    // Ticks are called directly, so the test need not wait for the timer. The list starts in phase
    // 1, hence the first tick leads to phase 0.
    list->Tick();  // phase 0: normal colour, next interval Off
    QCOMPARE(list->Phase(), 0);
    QCOMPARE(list->TimerInterval(), 500);
    QCOMPARE(a->DrawingColor(), kGreen);
    list->Tick();  // phase 1: blink colour, next interval On
    QCOMPARE(list->TimerInterval(), 300);
    QCOMPARE(a->DrawingColor(), kRed);
    QCOMPARE(b->DrawingColor(), kGreen);  // not blinking: never alternates
    QCOMPARE(a->FontColor(), kGreen);     // blinking never touches the font
    a->SetBlinking(false);  // off in the blink phase: normal colour at once
    QCOMPARE(a->DrawingColor(), kGreen);
    a.reset();
    QCOMPARE(TBlinkList::Instance(), list);
    QCOMPARE(list->Count(), 1);
    b.reset();
    QVERIFY(TBlinkList::Instance() == nullptr);
  }

  void zeroIntervalStopsBlinking() {
    TZephLabel l;
    l.SetFontColor(kGreen);
    l.SetBlinkColor(kRed);
    l.SetBlinking(true);
    TBlinkList* list = TBlinkList::Instance();
    // Two ticks go from phase 1 to 0 and back to 1, where the blink colour shows.
    list->Tick();
    list->Tick();
    QCOMPARE(l.DrawingColor(), kRed);
    l.SetBlinkIntervalOff(0);
    // This tick enters phase 0, whose interval is now zero: the timer stops and the label stays in
    // its normal colour.
    list->Tick();
    QVERIFY(!list->Running());
    QCOMPARE(l.DrawingColor(), kGreen);
    l.SetBlinkIntervalOff(200);
    QVERIFY(list->Running());
    QCOMPARE(list->TimerInterval(), 200);
  }

  void flyByColour() {
    TZephLabel l;
    l.SetFontColor(kGreen);
    l.SetFlyByColor(kRed);
    l.SetFlyByEnabled(true);
    int enters = 0, leaves = 0;
    l.OnMouseEnter = [&](QObject*) { ++enters; };
    l.OnMouseLeave = [&](QObject*) { ++leaves; };
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&l, &enter);
    // Unlike blinking, fly-by changes the font colour itself, so the label has to remember the
    // earlier one and put it back on leave.
    QCOMPARE(l.FontColor(), kRed);
    QCOMPARE(l.DrawingColor(), kRed);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&l, &leave);
    QCOMPARE(l.FontColor(), kGreen);
    QCOMPARE(enters, 1);
    QCOMPARE(leaves, 1);
    // Switched off while the colour shows: the earlier colour comes back.
    QApplication::sendEvent(&l, &enter);
    l.SetFlyByEnabled(false);
    QCOMPARE(l.FontColor(), kGreen);
  }

  void layoutMovesStraightText() {
    auto l = MakeLabel(tsNormal, false);
    l->resize(120, 120);
    auto topRow = [&] {
      const Pixels p(*l);
      for (int y = 0; y < p.img.height(); ++y)
        for (int x = 0; x < p.img.width(); ++x)
          if (p.Is(x, y, kGreen)) return y;
      return -1;
    };
    const int top = topRow();
    l->SetLayout(tlCenter);
    const int centre = topRow();
    l->SetLayout(tlBottom);
    const int bottom = topRow();
    // Only the order is checked, since the exact rows depend on the font's metrics.
    QVERIFY(top < centre);
    QVERIFY(centre < bottom);
  }

  void backgroundIsTheParentsUntilAColourIsSet() {
    QWidget dialog;
    QPalette pal = dialog.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    dialog.setPalette(pal);
    dialog.setAutoFillBackground(true);
    dialog.resize(100, 60);
    auto* l = new TZephLabel(&dialog);
    l->SetAutoSize(false);
    l->setGeometry(10, 10, 60, 30);
    QVERIFY(l->ParentColor());
    // The point (60, 35) lies in the label, which covers x 10 to 69 and y 10 to 39. Each call
    // grabs the dialog again, so it sees the latest colour.
    auto inside = [&] { return dialog.grab().toImage().pixelColor(60, 35); };
    QCOMPARE(inside(), QColor(10, 200, 30));
    l->SetColor(clBtnFace);  // even the initial value, once set, is the label's own
    QVERIFY(!l->ParentColor());
    QCOMPARE(inside(), toQColor(clBtnFace));
    l->SetColor(kRed);
    QCOMPARE(inside(), toQColor(kRed));
  }

  void autoSizeInsideALayoutAsksTheLayout() {
    QWidget w;
    auto* column = new QVBoxLayout(&w);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* l = new TZephLabel(&w);
    row->addWidget(l, 1);
    auto* neighbour = new QWidget(&w);
    neighbour->setFixedSize(40, 20);
    row->addWidget(neighbour);
    w.resize(300, 80);
    QVERIFY(testutil::ShowActive(&w));
    l->SetCaption("Block");
    // Layout changes arrive as posted events, so the width is only settled once these are
    // processed.
    QApplication::processEvents();
    const int cell = l->width();
    QVERIFY(cell > l->sizeHint().width());  // the stretch gives it the row
    l->SetCaption("A");
    QCOMPARE(l->width(), cell);  // not shrunk to its text
    QVERIFY(!l->geometry().intersects(neighbour->geometry()));
    // A grown caption in a label that does not stretch gets the room it needs.
    row->setStretchFactor(l, 0);
    // The stretch between label and neighbour takes the spare width, so the label gets just its
    // size hint.
    row->insertStretch(1, 1);
    l->SetCaption("Block 1");
    QApplication::processEvents();
    const std::string longer = "The second block, with a longer name";
    l->SetCaption(longer);
    QApplication::processEvents();
    QVERIFY(l->sizeHint().width() < 250);
    QCOMPARE(l->width(), l->sizeHint().width());
    QVERIFY(!l->geometry().intersects(neighbour->geometry()));
    // Outside a layout the label still sizes itself to its text.
    TZephLabel free;
    // Without a parent there is no layout to ask, so the width changes within SetCaption and no
    // events need processing.
    free.SetCaption("A");
    const int narrow = free.width();
    free.SetCaption(longer);
    QVERIFY(free.width() > narrow);
  }
};

// Supplies main with a QApplication, which widgets need. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ZephLabelTest)
#include "zephlabel_qtest.moc"
