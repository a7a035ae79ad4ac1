// The tips window: its size rule, its placement and what it paints.
#include <QFontMetrics>
#include <QImage>
#include <QtTest>
#include <functional>

#include "colors.h"
#include "cp1251.h"
#include "fontspec_qt.h"
#include "preferences.h"
#include "qtext.h"
#include "tipswindow.h"

namespace {

// Drives a real tips window the way a caller does: SetTipsText stores mode and lines,
// AdjustTipsSize grows a requested size to fit them, ShowTipsAt places the window. Expected sizes
// are computed here from font metrics, while painting is judged by grabbing the widget into an
// image and reading pixels. The shared state is the global Preferances, which init refills before
// each test, so a test can change a font freely. Translation lines are blue and transcription
// lines red, which lets InkBox locate each line by colour alone.
FontSpec Face(int pixels, TColor color) {
  FontSpec f;
  f.Name = "DejaVu Sans";
  // Stored negative, so Face(20, clBlue) gives Height -20; in the Windows font convention a
  // negative height measures the characters, not the whole line cell.
  f.Height = -pixels;
  f.Color = color;
  return f;
}

// Measuring through ToQFont makes the expected sizes follow whatever face the machine really
// supplies, instead of fixed pixel numbers.
QFontMetrics Metrics(const FontSpec& f) { return QFontMetrics(ToQFont(f)); }

// Bounding box of the pixels `ink` accepts, inside the 2-pixel frame.
QRect InkBox(const QImage& img, const std::function<bool(QColor)>& ink) {
  // Starts as a null rectangle, and uniting with one yields the other operand. If no pixel
  // matches, the result stays invalid, which callers test with isValid().
  QRect box;
  for (int y = 2; y < img.height() - 2; ++y)
    for (int x = 2; x < img.width() - 2; ++x)
      if (ink(img.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// The margin of 60 ignores greyish edge pixels. The input background 0x00CAFFCA has equal red and
// blue (0xCA), so neither predicate takes it for ink.
bool Bluish(QColor c) { return c.blue() - c.red() > 60; }
bool Reddish(QColor c) { return c.red() - c.blue() > 60; }

}  // namespace

class TipsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this before each test function and each data row. Every font gets its own size,
  // so picking the wrong mode or line shows up as a wrong measurement.
  void init() {
    SetDefaultPreferances(Preferances);
    Preferances.InputTipsTranslationFont = Face(20, clBlue);
    Preferances.InputTipsTranscriptionFont = Face(14, clRed);
    Preferances.OutputTipsTranslationFont = Face(30, clBlue);
    Preferances.OutputTipsTranscriptionFont = Face(9, clRed);
    Preferances.InputTipsColor = 0x00CAFFCA;
    Preferances.OutputTipsColor = 0x00FFE0C0;
  }
  // Also runs after a failed test, so altered fonts do not leak out.
  void cleanup() { SetDefaultPreferances(Preferances); }

  void createdHiddenInInputMode();
  void adjustTipsSize_data();
  void adjustTipsSize();
  void transcriptionDecodesAsCp1252();
  void showAndHide();
  void paintsBothLinesCentred();
  void onlyTheTranscription();
  void emptyTipIsAFramedBox();
  void outputModeColours();
};

void TipsWindowTest::createdHiddenInInputMode() {
  QWidget owner;
  owner.show();
  // Owned by its parent, which deletes it. The other tests put the window on the stack after the
  // owner, so it is destroyed first and detaches itself.
  auto* tips = new TTipsWindow(&owner);
  QCOMPARE(tips->parentWidget(), &owner);
  QVERIFY(!tips->isVisible());
  QCOMPARE(int(tips->Mode()), 1);
  QVERIFY(tips->testAttribute(Qt::WA_OpaquePaintEvent));  // never erased before painting
  QCOMPARE(int(tips->SetTipsText(0, "word", "w3:d")), 0);
  QCOMPARE(int(tips->Mode()), 0);
  QCOMPARE(tips->Line1(), std::string("word"));
  QCOMPARE(tips->Line2(), std::string("w3:d"));
  // Lines are capped: 300 bytes go in and 255 stay. The empty second argument must also replace
  // the earlier "w3:d".
  tips->SetTipsText(1, std::string(300, 'a'), "");
  QCOMPARE(tips->Line1().size(), size_t(255));
  QVERIFY(tips->Line2().empty());
}

// Each row gives a mode, two lines and the size requested by the caller. That size is a minimum,
// so rows start from tiny, generous and zero values.
void TipsWindowTest::adjustTipsSize_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("line1");
  QTest::addColumn<QString>("line2");
  QTest::addColumn<int>("givenW");
  QTest::addColumn<int>("givenH");
  QTest::newRow("input, both lines grow") << 1 << "translation" << "tr@nsl" << 10 << 10;
  QTest::newRow("input, large size kept") << 1 << "translation" << "tr@nsl" << 2000 << 500;
  QTest::newRow("input, only line 2") << 1 << "" << "tr@nsl" << 10 << 10;
  QTest::newRow("input, only line 1") << 1 << "translation" << "" << 10 << 10;
  QTest::newRow("output fonts") << 0 << "keyword" << "tr@nsl" << 10 << 10;
  QTest::newRow("long line 2 decides width") << 1 << "a" << "a very long transcription" << 10 << 10;
  // With nothing to measure only the fixed margin is left: width 0, height max(0, 0 + 0 + 6) = 6.
  QTest::newRow("both empty") << 1 << "" << "" << 0 << 0;
}

void TipsWindowTest::adjustTipsSize() {
  QFETCH(int, mode);
  QFETCH(QString, line1);
  QFETCH(QString, line2);
  QFETCH(int, givenW);
  QFETCH(int, givenH);
  QWidget owner;
  TTipsWindow tips(&owner);
  tips.SetTipsText(mode, FromQString(line1), FromQString(line2));

  const FontSpec& f1 = mode == 1 ? Preferances.InputTipsTranslationFont : Preferances.OutputTipsTranslationFont;
  const FontSpec& f2 = mode == 1 ? Preferances.InputTipsTranscriptionFont : Preferances.OutputTipsTranscriptionFont;
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  // An empty line must count for nothing. Measuring it anyway would add the width of its two
  // padding blanks and a full line height.
  if (!line1.isEmpty()) {
    w1 = Metrics(f1).horizontalAdvance(" " + line1 + " ");
    h1 = Metrics(f1).height();
  }
  if (!line2.isEmpty()) {
    w2 = Metrics(f2).horizontalAdvance(" " + line2 + " ");
    h2 = Metrics(f2).height();
  }
  int w = givenW, h = givenH;
  // Both arguments are in-out: the requested size goes in, the grown size comes back.
  tips.AdjustTipsSize(mode, w, h);
  QCOMPARE(w, std::max({givenW, w1, w2}));
  // For example, line heights 24 and 17 turn a requested 10 into 47, while a requested 500 stays
  // 500.
  QCOMPARE(h, std::max(givenH, h1 + h2 + 6));
}

void TipsWindowTest::transcriptionDecodesAsCp1252() {
  // Byte 0xE9 is e-acute in cp1252 and a Cyrillic letter in cp1251.
  Preferances.InputTipsTranscriptionFont = Face(60, clRed);
  const std::string bytes("\xE9\xE9\xE9\xE9");
  const int asCp1252 = Metrics(Preferances.InputTipsTranscriptionFont).horizontalAdvance(" " + ToQStringCp1252(bytes) + " ");
  const int asCp1251 = Metrics(Preferances.InputTipsTranscriptionFont).horizontalAdvance(" " + ToQString(bytes) + " ");
  // Equal widths could not tell the two decodings apart, so the test is skipped rather than passed
  // without proof.
  if (asCp1252 == asCp1251) QSKIP("the test face draws both letters equally wide");
  QWidget owner;
  TTipsWindow tips(&owner);
  tips.SetTipsText(1, "", bytes);
  // Starting from zero leaves the text alone to decide the width.
  int w = 0, h = 0;
  tips.AdjustTipsSize(1, w, h);
  QCOMPARE(w, asCp1252);
  // The first line stays cp1251.
  Preferances.InputTipsTranslationFont = Face(60, clBlue);
  tips.SetTipsText(1, bytes, "");
  // Without this reset the previous width would act as a minimum and could hide a narrower result.
  w = 0;
  tips.AdjustTipsSize(1, w, h);
  QCOMPARE(w, asCp1251);
}

void TipsWindowTest::showAndHide() {
  QWidget owner;
  owner.resize(400, 300);
  // A child widget counts as visible only while its ancestors are, so the owner has to be shown
  // first.
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  TTipsWindow tips(&owner);
  tips.SetTipsText(1, "word", "");
  tips.ShowTipsAt(30, 40, 120, 50);
  QVERIFY(tips.isVisible());
  QCOMPARE(tips.geometry(), QRect(30, 40, 120, 50));
  tips.HideTips();
  QVERIFY(!tips.isVisible());
  // Showing again after hiding must take the new rectangle, not the remembered one.
  tips.ShowTipsAt(5, 6, 70, 20);
  QVERIFY(tips.isVisible());
  QCOMPARE(tips.geometry(), QRect(5, 6, 70, 20));
}

void TipsWindowTest::paintsBothLinesCentred() {
  QWidget owner;
  owner.resize(500, 300);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  TTipsWindow tips(&owner);
  // H has no descender and is symmetric, so the ink's centre lies close to the centre of the text.
  tips.SetTipsText(1, "HHHH", "HHHHHH");
  // The wide minimum leaves free space at both sides, so left-aligned text would fail the centring
  // checks.
  int w = 200, h = 20;
  tips.AdjustTipsSize(1, w, h);
  tips.ShowTipsAt(10, 10, w, h);
  const QImage img = tips.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Holds at a device pixel ratio of 1, since grab() returns device pixels.
  QCOMPARE(img.size(), QSize(w, h));

  QCOMPARE(img.pixelColor(w - 4, h - 4), toQColor(Preferances.InputTipsColor));
  // Raised outer ring, lowered inner ring.
  const QColor hi = toQColor(clBtnHighlight), sh = toQColor(clBtnShadow);
  QCOMPARE(img.pixelColor(0, 0), hi);
  QCOMPARE(img.pixelColor(w - 1, h - 1), sh);
  // The top right corner belongs to both a light and a dark edge; the dark one has to win.
  QCOMPARE(img.pixelColor(w - 1, 0), sh);
  QCOMPARE(img.pixelColor(1, 1), sh);
  QCOMPARE(img.pixelColor(w - 2, h - 2), hi);

  const int h1 = Metrics(Preferances.InputTipsTranslationFont).height();
  const int h2 = Metrics(Preferances.InputTipsTranscriptionFont).height();
  const QRect ink1 = InkBox(img, Bluish), ink2 = InkBox(img, Reddish);
  QVERIFY(ink1.isValid() && ink2.isValid());
  // Line 1 from y = 0, line 2 one pixel below line 1's height; both centred.
  QVERIFY(ink1.bottom() < h1);
  QVERIFY2(ink2.top() >= h1 + 1 && ink2.bottom() < h1 + 1 + h2, qPrintable(QString::number(ink2.top())));
  // Two pixels of slack absorb integer halving and uneven glyph margins.
  QVERIFY(std::abs(ink1.center().x() - w / 2) <= 2);
  QVERIFY(std::abs(ink2.center().x() - w / 2) <= 2);
}

void TipsWindowTest::onlyTheTranscription() {
  QWidget owner;
  owner.resize(500, 300);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  TTipsWindow tips(&owner);
  tips.SetTipsText(1, "", "HHH");
  int w = 10, h = 10;
  tips.AdjustTipsSize(1, w, h);
  const int h2 = Metrics(Preferances.InputTipsTranscriptionFont).height();
  QCOMPARE(h, h2 + 6);
  tips.ShowTipsAt(0, 0, w, 120);  // taller than needed: the line still starts at y = 1
  const QImage img = tips.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect ink = InkBox(img, Reddish);
  QVERIFY(ink.isValid());
  QVERIFY(ink.top() >= 1);
  // Text centred vertically in the 120 pixels would fall far below this limit.
  QVERIFY2(ink.bottom() < 1 + h2, qPrintable(QString::number(ink.bottom())));
  QVERIFY(!InkBox(img, Bluish).isValid());
}

void TipsWindowTest::emptyTipIsAFramedBox() {
  QWidget owner;
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  TTipsWindow tips(&owner);
  tips.SetTipsText(1, "", "");
  // The size is passed straight in, without AdjustTipsSize, because there is no text to fit.
  tips.ShowTipsAt(0, 0, 40, 20);
  const QImage img = tips.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor bg = toQColor(Preferances.InputTipsColor);
  // Here any pixel differing from the background counts as ink, so stray marks of every colour are
  // caught.
  QVERIFY(!InkBox(img, [&](QColor c) { return c != bg; }).isValid());
  QCOMPARE(img.pixelColor(0, 0), toQColor(clBtnHighlight));
  QCOMPARE(img.pixelColor(1, 1), toQColor(clBtnShadow));
}

void TipsWindowTest::outputModeColours() {
  QWidget owner;
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  TTipsWindow tips(&owner);
  tips.SetTipsText(0, "HH", "");
  int w = 10, h = 10;
  tips.AdjustTipsSize(0, w, h);
  QCOMPARE(h, Metrics(Preferances.OutputTipsTranslationFont).height() + 6);
  tips.ShowTipsAt(0, 0, w, h);
  const QImage img = tips.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QCOMPARE(img.pixelColor(w - 3, h - 3), toQColor(Preferances.OutputTipsColor));
  // Bluish cannot be used here: the output background 0x00FFE0C0 has blue 255 and red 192, a
  // difference of 63, and would pass as ink. Requiring red below 150 excludes it.
  QVERIFY(InkBox(img, [](QColor c) { return c.blue() > 200 && c.red() < 150; }).isValid());
}

QTEST_MAIN(TipsWindowTest)
#include "tipswindow_qtest.moc"
